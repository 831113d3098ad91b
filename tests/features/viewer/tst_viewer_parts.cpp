/*
 * Feeds fixed input to the viewer's small classes and compares the results, with no window, server
 * or clock involved. A test function takes its rows from the function of the same name ending in
 * _data, where there is one. The lullaby choice, the label history and the rate meter keep state
 * between calls, so their expected values depend on what earlier inputs left behind, and the order
 * of those inputs is part of the test.
 */
#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include "features/viewer/session/history_thumbnail.h"
#include "features/viewer/session/viewer_route.h"
#include "features/viewer/sheets/lullaby_choice.h"
#include "features/viewer/status/connection_status_history.h"
#include "features/viewer/status/receive_rate_meter.h"

namespace {

// One entry of a statistics report. The key is a parameter because the meter takes both "kind" and
// "mediaType", and the byte count is a variant so that a test can pass it as a number or as text.
QVariantMap report(const char *kindKey, const QString &kind, const QVariant &bytes)
{
    return { { QString::fromLatin1(kindKey), kind }, { QStringLiteral("bytesReceived"), bytes } };
}

const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

} // namespace

/// The viewer's small units: the route of a connection method, the lullaby choice, the connection label history,
/// the receive rate meter and the thumbnail picture.
class TestViewerParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void routeByMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("signaling");
        QTest::addColumn<int>("iceServers");
        QTest::newRow("cloud") << "cloud" << false << true << 1;
        QTest::newRow("unknown is as cloud") << "satellite" << false << true << 1;
        QTest::newRow("local") << "local" << true << true << 0;
        QTest::newRow("direct") << "direct" << true << true << 0;
        // A custom server goes without signalling, yet its peer configuration still lists one ICE
        // server: neither column follows from the other.
        QTest::newRow("custom") << "custom" << false << false << 1;
    }
    void routeByMethod()
    {
        QFETCH(QString, method);
        QFETCH(bool, local);
        QFETCH(bool, signaling);
        QFETCH(int, iceServers);
        const ViewerRoute route(method);
        QCOMPARE(route._isLocalConnection(), local);
        QCOMPARE(route.pollsStillFrames(), local);
        QCOMPARE(route.usesSignaling(), signaling);
        const Json config = route.peerConnectionConfig();
        QCOMPARE(int(config["iceServers"].size()), iceServers);
        QCOMPARE(config["sdpSemantics"], "unified-plan");
    }

    void customPlaybackPage_data()
    {
        QTest::addColumn<QString>("serverHttp");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https page") << "https://media.example/play/s1?code=1" << true;
        QTest::newRow("http with port") << "http://10.0.0.5:8889/live" << true;
        QTest::newRow("no scheme") << "media.example/play" << false;
        QTest::newRow("no host") << "https:///play" << false;
        QTest::newRow("file with a host") << "file://host/etc/passwd" << false;
        QTest::newRow("script") << "javascript://host/alert(1)" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "nourl" << false;
    }
    void customPlaybackPage()
    {
        QFETCH(QString, serverHttp);
        QFETCH(bool, accepted);
        QCOMPARE(ViewerRoute::customPlaybackUrl(serverHttp).has_value(), accepted);
    }

    void watchDisplayAndMetadata_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<bool>("watch");
        // One side below 260 is enough, whatever the other is; 260 itself is already a normal
        // window.
        QTest::newRow("259 wide") << QSizeF(259, 480) << true;
        QTest::newRow("259 high") << QSizeF(800, 259) << true;
        QTest::newRow("260") << QSizeF(260, 480) << false;
        // A default QSizeF is -1 by -1, which a bare "less than 260" would take for a watch. In
        // the next row the height of 100 would pass too, so one unusable side must rule out the
        // whole size.
        QTest::newRow("unknown size") << QSizeF() << false;
        QTest::newRow("not a number") << QSizeF(std::nan(""), 100) << false;
    }
    void watchDisplayAndMetadata()
    {
        QFETCH(QSizeF, window);
        QFETCH(bool, watch);
        QCOMPARE(ViewerRoute::isWatchDisplay(window), watch);
        const Json extra = ViewerRoute::extraMetadata(QStringLiteral("id-1"), ViewerRoute::isWatchDisplay(window));
        QCOMPARE(extra.value("viewerClientId", ""), "id-1");
        // The key is absent, never false, for a normal window.
        QCOMPARE(extra.contains("watchDisplay"), watch);
        QCOMPARE(extra.size(), watch ? 2u : 1u);
    }

    void lullabies_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("selected");
        QTest::newRow("nothing sent") << QStringList { R"({"type":"status"})" } << "" << "default_lullaby";
        QTest::newRow("list and choice") << QStringList { R"({"lullabies":[{"id":"a","name":"A"},{"id":"b"}],
                                                             "selectedLullabyId":"b"})" }
                                         << "a,b" << "b";
        QTest::newRow("choice not listed falls to the first")
            << QStringList { R"({"lullabies":[{"id":"a"},{"id":"b"}],"selectedLullabyId":"zz"})" } << "a,b" << "a";
        // Of four entries one survives: the empty id, the missing id and the bare 3 are dropped,
        // while the number 7 is kept as the text "7". No choice was sent and the default is not in
        // the list, so the selection falls to "7".
        QTest::newRow("bad entries dropped") << QStringList { R"({"lullabies":[{"id":""},{"name":"x"},3,{"id":7}]})" }
                                             << "7" << "7";
        QTest::newRow("not a list keeps the list")
            << QStringList { R"({"lullabies":[{"id":"a"}]})", R"({"lullabies":"none","selectedLullabyId":""})" } << "a"
            << "a";
        // With the list emptied there is no first entry to fall to, so the selection stays at the
        // "a" of the first message.
        QTest::newRow("empty list empties") << QStringList { R"({"lullabies":[{"id":"a"}]})", R"({"lullabies":[]})" }
                                            << "" << "a";
    }
    void lullabies()
    {
        QFETCH(QStringList, messages);
        QFETCH(QString, ids);
        QFETCH(QString, selected);
        LullabyChoice choice;
        for (const QString &message : messages)
            choice._updateLullabies(Json::parse(message.toStdString()));
        QStringList listed;
        for (const LullabyChoice::Entry &entry : choice.lullabies)
            listed.append(entry.id);
        QCOMPARE(listed.join(u','), ids);
        QCOMPARE(choice.selectedLullabyId, selected);
    }

    void labelHistoryKeepsTheNewest72()
    {
        ConnectionStatusHistory history;
        QCOMPARE(history.label(), "Unknown");
        QVERIFY(history.samples().isEmpty());
        history.setLabel(QStringLiteral("Live preview")); // a still frame takes no sample
        QVERIFY(history.samples().isEmpty());
        // Even steps are "Weak" and odd ones "Good", so a kept range shifted by one entry would
        // swap the scores expected at the two ends.
        for (int i = 0; i < 100; ++i)
            history.setLabelAndSample(i % 2 ? QStringLiteral("Good") : QStringLiteral("Weak"));
        QCOMPARE(history.samples().size(), 72);
        // Oldest first: the 29th change (a "Weak", index 28) is the first one kept, the last change the last.
        QCOMPARE(history.scores().first(), 0.32);
        QCOMPARE(history.scores().last(), 1.0);
        QCOMPARE(history.label(), "Good");
    }

    void receiveRates()
    {
        ReceiveRateMeter meter;
        // The first sample only sets the totals.
        meter.sample({ report("kind", "audio", 50'000), report("kind", "video", 1'000'000) }, kStart);
        QCOMPARE(meter.audioKbps(), 0.0);
        QCOMPARE(meter.lastAudioBytesReceived(), 50'000);
        // 250,000 more audio bytes over 2.000 s; no video report: the video total stays and gives 0.
        meter.sample({ report("mediaType", "audio", QStringLiteral("300000")) }, kStart.addMSecs(2000));
        // 250,000 bytes are 2,000,000 bits, and over 2,000 ms that gives 1000 kbit/s. This report
        // used the other key and sent its bytes as text, so both forms must be read.
        QCOMPARE(meter.audioKbps(), 1000.0);
        QCOMPARE(meter.videoKbps(), 0.0);
        QCOMPARE(meter.lastVideoBytesReceived(), 1'000'000);
        // Several reports of a kind: the last one counts; one without bytes is skipped.
        meter.sample({ report("kind", "video", 1'100'000), report("kind", "video", 1'250'000),
                         QVariantMap { { "kind", "video" } }, report("kind", "data", 9'000'000) },
            kStart.addMSecs(4000));
        // The base is still the 1,000,000 of the first sample, but the time runs from the previous
        // sample: 250,000 bytes over 2 s. Taking the first video report instead would give 400,
        // and adding the two up 5400.
        QCOMPARE(meter.videoKbps(), 1000.0);
        // A new peer counts from zero: the negative difference is clamped to 0.
        meter.sample({ report("kind", "audio", 10), report("kind", "video", 20) }, kStart.addMSecs(6000));
        QCOMPARE(meter.audioKbps(), 0.0);
        QCOMPARE(meter.videoKbps(), 0.0);
        // No time between samples: the rates stay as they were.
        meter.sample({ report("kind", "audio", 100'010) }, kStart.addMSecs(6000));
        QCOMPARE(meter.audioKbps(), 0.0);
        // The total moves on even when no rate can be worked out, so the next sample is measured
        // from 100,010 and not from 10.
        QCOMPARE(meter.lastAudioBytesReceived(), 100'010);
    }

    void thumbnailIs360PixelsWidePng()
    {
        QImage picture(1280, 720, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPG"));
        const QByteArray png = HistoryThumbnail::_makeThumbnailBytes(jpeg);
        QVERIFY(png.startsWith("\x89PNG"));
        const QImage thumbnail = QImage::fromData(png, "PNG");
        // The width is fixed and the height follows the picture's shape: 720 * 360 / 1280 is
        // 202.5, rounded up to 203.
        QCOMPARE(thumbnail.size(), QSize(360, 203));
        QVERIFY(HistoryThumbnail::_makeThumbnailBytes("not a picture").isEmpty());
    }
};

// QImage reads and writes pictures without a QGuiApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestViewerParts)
#include "tst_viewer_parts.moc"
