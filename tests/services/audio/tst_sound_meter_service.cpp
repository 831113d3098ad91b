/*
 * Checks how the meter turns RMS readings in dBFS into levels from 0 to 1, first with fixed
 * numbers and then with a running GStreamer pipeline. In the pipeline case a bus handler extracts
 * each reading on whichever thread posts it and queues it to the meter, whose `levels` signal a
 * spy records. Those queued calls run only while the test's event loop does, so the pipeline can
 * be finished before its readings have arrived.
 */
#include <cmath>
#include <limits>

#include <gst/gst.h>

#include <QPointer>
#include <QtTest>

#include "services/audio/sound_meter_service.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The first channel's RMS of a `level` message, in dBFS. At EOS `level` posts one more message that covers no
// samples (duration 0, RMS NaN); it measures nothing and is skipped.
std::optional<double> rmsOf(const GstStructure *structure)
{
    if (!gst_structure_has_name(structure, "level"))
        return std::nullopt;
    guint64 duration = 0;
    // Counting the closing message would make 31 readings instead of 30, and its NaN would map to
    // 0, below the loud tone's minimum.
    if (!gst_structure_get_uint64(structure, "duration", &duration) || duration == 0)
        return std::nullopt;
    const GValue *rms = gst_structure_get_value(structure, "rms");
    if (!rms)
        return std::nullopt;
    // GStreamer 1.22 posts a GValueArray here.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_TYPE(rms) == g_value_array_get_type()) {
        auto *array = static_cast<GValueArray *>(g_value_get_boxed(rms));
        if (array && array->n_values > 0)
            return g_value_get_double(g_value_array_get_nth(array, 0));
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return std::nullopt;
}

// Stands in for the capture pipeline's owner: a `level` element on a test tone, whose readings are posted from
// the streaming thread to the meter on the UI thread.
class LevelSource
{
public:
    LevelSource(const QString &wave, SoundMeterService *meter)
        : _meter(meter)
    {
        // Each buffer holds 4410 samples at 44100 Hz, which is 100 ms, and `interval` is the same
        // 100 ms in nanoseconds. So 30 buffers give 30 readings, and `sync=false` lets them run
        // faster than real time.
        const QString description = QStringLiteral(
            "audiotestsrc wave=%1 volume=0.8 num-buffers=30 samplesperbuffer=4410 ! "
            "audio/x-raw,rate=44100,channels=1 ! level interval=100000000 post-messages=true ! fakesink sync=false")
                                        .arg(wave);
        _pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
        GstBus *bus = gst_element_get_bus(_pipeline);
        // Installed before the pipeline starts, so that no reading is posted without the handler
        // seeing it.
        gst_bus_set_sync_handler(bus, &LevelSource::onBusSync, this, nullptr);
        gst_object_unref(bus);
        gst_element_set_state(_pipeline, GST_STATE_PLAYING);
    }
    ~LevelSource()
    {
        // Going to NULL first ends the streaming threads, so none of them can still call the
        // handler with this object once it is destroyed.
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        GstBus *bus = gst_element_get_bus(_pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(_pipeline);
    }
    bool finished() const { return _finished.loadAcquire(); }

private:
    static GstBusSyncReply onBusSync(GstBus *, GstMessage *message, gpointer self)
    {
        auto *source = static_cast<LevelSource *>(self);
        // An error also counts as finished, so a broken pipeline ends the wait and then shows up
        // as a wrong number of readings.
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            source->_finished.storeRelease(1);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
            if (const auto rms = rmsOf(gst_message_get_structure(message))) {
                QPointer<SoundMeterService> meter = source->_meter;
                QMetaObject::invokeMethod(
                    meter,
                    [meter, value = *rms] {
                        if (meter)
                            meter->submitRmsDbfs(value);
                    },
                    Qt::QueuedConnection);
            }
        }
        // A sync handler that returns GST_BUS_DROP owns the message and must release it, or every
        // message would leak.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    // Not owned; it has to outlive this source, which the test ensures by declaring the meter
    // first.
    SoundMeterService *_meter;
    GstElement *_pipeline = nullptr;
    // Written on the thread that posts the message and read by the test, hence the release and
    // acquire pair.
    QAtomicInt _finished;
};

} // namespace

class TestSoundMeterService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { gst_init(nullptr, nullptr); }
    void mapping_data();
    void mapping();
    void levelsAreDelivered();
    void stoppedCaptureFallsToSilence();
    void realLevelElement_data();
    void realLevelElement();
};

void TestSoundMeterService::mapping_data()
{
    // Between -60 and 0 dBFS the level is linear, (dbfs + 60) / 60: -45 gives 15 / 60 = 0.25 and
    // -6 gives 54 / 60 = 0.9. Values outside are clamped, and NaN counts as silence.
    QTest::addColumn<double>("dbfs");
    QTest::addColumn<double>("level");
    QTest::newRow("digital silence") << -kInf << 0.0;
    QTest::newRow("far below the floor") << -200.0 << 0.0;
    QTest::newRow("floor") << -60.0 << 0.0;
    QTest::newRow("-45") << -45.0 << 0.25;
    QTest::newRow("-30") << -30.0 << 0.5;
    QTest::newRow("-15") << -15.0 << 0.75;
    QTest::newRow("-6") << -6.0 << 0.9;
    QTest::newRow("full scale") << 0.0 << 1.0;
    QTest::newRow("above full scale") << 3.0 << 1.0;
    QTest::newRow("+inf") << kInf << 1.0;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestSoundMeterService::mapping()
{
    QFETCH(double, dbfs);
    QFETCH(double, level);
    QCOMPARE(SoundMeterService::levelForRmsDbfs(dbfs), level);
}

void TestSoundMeterService::levelsAreDelivered()
{
    SoundMeterService meter;
    QSignalSpy spy(&meter, &SoundMeterService::levels);
    QCOMPARE(meter.lastLevel(), 0.0);
    meter.submitRmsDbfs(-30.0);
    meter.submitRmsDbfs(-200.0);
    meter.submitRmsDbfs(12.0);
    // No event loop has run since the submissions, so the signal must be emitted within each call.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toDouble(), 0.5);
    QCOMPARE(spy.at(1).at(0).toDouble(), 0.0);
    QCOMPARE(spy.at(2).at(0).toDouble(), 1.0);
    QCOMPARE(meter.lastLevel(), 1.0);
}

void TestSoundMeterService::stoppedCaptureFallsToSilence()
{
    SoundMeterService meter(nullptr, 50);
    QSignalSpy spy(&meter, &SoundMeterService::levels);
    // No capture yet: nothing at all, not even a 0.
    meter.captureStopped();
    QTest::qWait(120);
    QCOMPARE(spy.size(), 0);

    // A stop notice drops a loud level to 0 once.
    meter.submitRmsDbfs(-6.0);
    meter.captureStopped();
    meter.captureStopped();
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toDouble(), 0.0);

    // Readings that simply stop coming do the same.
    meter.submitRmsDbfs(-6.0);
    // Signals so far are 0.9, 0, 0.9; the fourth comes without a stop notice, so it needs the
    // event loop that this wait runs.
    QTRY_COMPARE(spy.size(), 4);
    QCOMPARE(spy.at(3).at(0).toDouble(), 0.0);
    QCOMPARE(meter.lastLevel(), 0.0);
}

void TestSoundMeterService::realLevelElement_data()
{
    QTest::addColumn<QString>("wave");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // A sine at 0.8 of full scale has an RMS of about -4.9 dBFS.
    QTest::newRow("loud tone") << "sine" << 0.6 << 1.0;
    QTest::newRow("silence") << "silence" << 0.0 << 0.0;
}

void TestSoundMeterService::realLevelElement()
{
    QFETCH(QString, wave);
    QFETCH(double, minimum);
    QFETCH(double, maximum);

    SoundMeterService meter;
    QSignalSpy spy(&meter, &SoundMeterService::levels);
    LevelSource source(wave, &meter);
    QTRY_VERIFY(source.finished());
    // Finishing only means the last reading was queued; this wait lets the queued calls reach the
    // meter.
    QTRY_COMPARE(spy.size(), 30);
    for (const QList<QVariant> &emitted : spy) {
        const double level = emitted.at(0).toDouble();
        QVERIFY2(level >= minimum && level <= maximum,
            qPrintable(QStringLiteral("%1 of %2 levels").arg(level).arg(spy.size())));
    }
}

QTEST_GUILESS_MAIN(TestSoundMeterService)
#include "tst_sound_meter_service.moc"
