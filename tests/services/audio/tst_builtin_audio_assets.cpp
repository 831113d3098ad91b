/*
 * Checks the sounds built into the program. Each asset is copied from the resources to a temporary
 * folder, its length is read with gst-discoverer-1.0, and it is then decoded in full to measure
 * length, peaks, fades and loudness. Every row that passes leaves its copy and its loudness
 * behind, and the last test compares these across all assets, so it depends on the rows having run
 * before it.
 */
#include <cmath>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// ok turns true only when everything has been measured. A decode that yields no samples can leave
// ok false with an empty error.
struct DecodedLevels
{
    bool ok = false;
    QString error;
    qint64 samples = 0;
    int rate = 0;
    int peak = 0; // largest absolute 16-bit sample
    qint64 clipped = 0; // samples at full scale
    double rmsDbfs = -200.0;
    int edgePeak = 0; // largest absolute sample in the first and last millisecond
};

// Decodes the whole file with GStreamer to mono 16-bit samples and measures them.
DecodedLevels decode(const QString &path)
{
    DecodedLevels result;
    // With one channel, each 16-bit value is one point in time, so samples divided by rate gives
    // seconds. The rate is left as the file has it. sync=false hands samples over as fast as they
    // decode instead of at playing speed.
    const QString description
        = QStringLiteral("filesrc name=src ! decodebin ! audioconvert ! audio/x-raw,format=S16LE,channels=1 ! "
                         "appsink name=sink sync=false");
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (!pipeline) {
        result.error = QString::fromUtf8(error ? error->message : "no pipeline");
        g_clear_error(&error);
        return result;
    }
    GstElement *src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    // Set as a property, so spaces or quotes in the path cannot upset the pipeline description.
    g_object_set(src, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(src);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    std::vector<qint16> pcm;
    // Blocks until a sample is ready and returns null at the end of the stream. Null does not tell
    // a complete decode from a failed one, hence the look at the bus afterwards.
    while (GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        if (result.rate == 0) {
            const GstStructure *caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
            gst_structure_get_int(caps, "rate", &result.rate);
        }
        GstMapInfo map;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto *data = reinterpret_cast<const qint16 *>(map.data);
            // The map size is in bytes, two for each sample.
            pcm.insert(pcm.end(), data, data + map.size / 2);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    GstBus *bus = gst_element_get_bus(pipeline);
    // Must come before the change to the NULL state, which flushes the bus and would discard the
    // error.
    GstMessage *failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (failure) {
        GError *err = nullptr;
        gst_message_parse_error(failure, &err, nullptr);
        result.error = QString::fromUtf8(err->message);
        g_clear_error(&err);
        gst_message_unref(failure);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    if (!result.error.isEmpty() || pcm.empty() || result.rate == 0)
        return result;

    double energy = 0.0;
    for (const qint16 value : pcm) {
        // Widened first, because the magnitude of -32768 does not fit in 16 bits.
        const int magnitude = std::abs(int(value));
        result.peak = std::max(result.peak, magnitude);
        result.clipped += (value == 32767 || value == -32768) ? 1 : 0;
        energy += double(value) * double(value);
    }
    // One millisecond in samples: 44 at a rate of 44100. The loop walks inwards from both ends at
    // once, and its second condition covers a file shorter than that.
    const size_t edge = size_t(result.rate / 1000);
    for (size_t i = 0; i < edge && i < pcm.size(); ++i) {
        result.edgePeak = std::max({ result.edgePeak, std::abs(int(pcm[i])), std::abs(int(pcm[pcm.size() - 1 - i])) });
    }
    result.samples = qint64(pcm.size());
    // Full scale is 32768, so an RMS of 3277 gives about -20 dBFS. The return above keeps an empty
    // list from being divided by zero here.
    result.rmsDbfs = 20.0 * std::log10(std::sqrt(energy / double(pcm.size())) / 32768.0);
    result.ok = true;
    return result;
}

// The duration gst-discoverer-1.0 reports, in seconds; negative when it fails.
double discoveredSeconds(const QString &path, QString *output)
{
    QProcess discoverer;
    discoverer.start(QStringLiteral("gst-discoverer-1.0"), { path });
    if (!discoverer.waitForFinished(30'000) || discoverer.exitCode() != 0)
        return -1.0;
    *output = QString::fromUtf8(discoverer.readAllStandardOutput());
    // "0:01:39.300000000" is read as 0 * 3600 + 1 * 60 + 39.3 = 99.3 seconds.
    const auto match = QRegularExpression(QStringLiteral(R"(Duration: (\d+):(\d\d):(\d\d(?:\.\d+)?))")).match(*output);
    if (!match.hasMatch())
        return -1.0;
    return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
}

} // namespace

class TestBuiltinAudioAssets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void asset_data();
    void asset();
    void evenLoudnessAndSize();

private:
    // Shared by all rows and kept until the end, since the last test adds up the files in it.
    QTemporaryDir _dir;
    QList<double> _loudness;
};

void TestBuiltinAudioAssets::initTestCase()
{
    gst_init(nullptr, nullptr);
    QVERIFY(_dir.isValid());
    // Checked once here; otherwise a missing tool would look like every asset failing to decode.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gst-discoverer-1.0")).isEmpty(),
        "gst-discoverer-1.0 (gstreamer1.0-plugins-base-apps) is missing");
}

void TestBuiltinAudioAssets::asset_data()
{
    // The asset paths the lullaby records and the player name, and each file's length as made.
    QTest::addColumn<QString>("asset");
    QTest::addColumn<double>("seconds");
    QTest::newRow("white noise") << "audio/white_noise.wav" << 30.0;
    QTest::newRow("default") << "audio/lullaby_baby_sleep_music.mp3" << 99.3;
    QTest::newRow("twinkle") << "audio/lullaby_twinkle_twinkle.mp3" << 80.0;
    QTest::newRow("orvane") << "audio/lullaby_orvane.mp3" << 108.0;
    QTest::newRow("little princess") << "audio/lullaby_little_princess.mp3" << 76.8;
    QTest::newRow("cute") << "audio/lullaby_cute_lullaby.mp3" << 88.6;
    QTest::newRow("free instrumental") << "audio/lullaby_free_instrumental.mp3" << 102.9;
    QTest::newRow("au clair de la lune") << "audio/lullaby_au_clair_de_la_lune.mp3" << 101.1;
    QTest::newRow("music box fireplace") << "audio/lullaby_music_box_fireplace.mp3" << 102.9;
    QTest::newRow("baby music box") << "audio/lullaby_baby_music_box.mp3" << 101.1;
    QTest::newRow("lullaby loop") << "audio/lullaby_baby_lullaby_loop.mp3" << 123.4;
}

void TestBuiltinAudioAssets::asset()
{
    QFETCH(QString, asset);
    QFETCH(double, seconds);

    // What the program carries: the resource, written out so that GStreamer's own tools can read it.
    QFile resource(QStringLiteral(":/assets/") + asset);
    QVERIFY2(resource.open(QIODevice::ReadOnly), qPrintable(asset + QStringLiteral(" is not a resource")));
    const QString path = _dir.filePath(QFileInfo(asset).fileName());
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    QCOMPARE(copy.write(resource.readAll()), resource.size());
    // Writes out what is still buffered, so that the other process sees the whole file.
    copy.close();

    QString report;
    const double discovered = discoveredSeconds(path, &report);
    QVERIFY2(discovered > 0, qPrintable(asset + QStringLiteral(" does not decode: ") + report));
    // MP3 frames round the end up by a few milliseconds.
    QVERIFY2(std::abs(discovered - seconds) < 0.25, qPrintable(QString::number(discovered)));
    // The white noise is a WAV file of 30 seconds, which this range would reject.
    if (asset.endsWith(QLatin1String(".mp3")))
        QVERIFY(discovered >= 60.0 && discovered <= 180.0);

    const DecodedLevels levels = decode(path);
    QVERIFY2(levels.ok, qPrintable(levels.error));
    // A second, independent length: counted from the decoded samples and not taken from what the
    // discoverer reports.
    QVERIFY(std::abs(double(levels.samples) / levels.rate - seconds) < 0.25);
    QCOMPARE(levels.clipped, 0);
    QVERIFY2(levels.peak < 29'000, qPrintable(QString::number(levels.peak))); // about 1 dB of headroom at least
    // Both ends fade to near silence, so a player that pauses between loops does not click.
    QVERIFY2(levels.edgePeak < 330, qPrintable(QString::number(levels.edgePeak)));
    // Reached only when all checks above have passed, so a failed row leaves the list short.
    _loudness << levels.rmsDbfs;
}

// Qt Test runs the slots in the order they are declared, so this comes after all rows of asset().
// Run by itself it fails at the first check.
void TestBuiltinAudioAssets::evenLoudnessAndSize()
{
    // One value for each row of asset_data(), so a new asset changes this number. It also keeps
    // the dereferences below away from an empty list.
    QCOMPARE(_loudness.size(), 11);
    const auto [quietest, loudest] = std::minmax_element(_loudness.cbegin(), _loudness.cend());
    QVERIFY2(*loudest - *quietest < 2.0, qPrintable(QStringLiteral("%1 .. %2 dBFS").arg(*quietest).arg(*loudest)));
    QVERIFY(*quietest > -24.0 && *loudest < -18.0);

    qint64 total = 0;
    for (const QFileInfo &file : QDir(_dir.path()).entryInfoList(QDir::Files))
        total += file.size();
    qInfo("built-in sounds: %.2f MB in all", double(total) / 1e6);
    QVERIFY(total < 8'000'000);
}

QTEST_GUILESS_MAIN(TestBuiltinAudioAssets)
#include "tst_builtin_audio_assets.moc"
