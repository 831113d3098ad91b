#include <QImage>
#include <QtTest>

#include "support/sample_nursery_picture.h"
#include "viewer_test_fixture.h"

namespace {

StreamHistoryItem::Fields camera(const QString &method, const TestCarrier &carrier)
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456", .serverWs = carrier.wsUrl(),
        .serverHttp = carrier.httpUrl(), .connectionMethod = method };
}

ViewerScreenState::Timing fastStillFrames()
{
    ViewerScreenState::Timing timing = ViewerInstallation::fastViewerTiming();
    timing.stillFrames.intervalMs = 80;
    return timing;
}

bool connectScreen(ViewerScreenState &state)
{
    QSignalSpy finished(&state, &ViewerScreenState::connectFinished);
    state.initState();
    state.handleFirstFrame();
    return !finished.isEmpty() || finished.wait(kTestWaitBackstopMs);
}

QList<LoopbackHttpServer::Request> framePolls(const LoopbackHttpServer &server)
{
    QList<LoopbackHttpServer::Request> polls;
    for (const LoopbackHttpServer::Request &request : server.requests()) {
        if (request.path == QLatin1String("/api/fallback-frame"))
            polls.append(request);
    }
    return polls;
}

} // namespace

/// Still frames on the viewer screen's state, against a carrier of the test's own that registers the viewer and
/// never offers: polled from a LAN camera, pushed over signalling, never polled from a cloud camera.
class TestViewerStillFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lanCameraShowsThePolledFrame_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("local") << "local";
        QTest::newRow("direct") << "direct";
    }
    void lanCameraShowsThePolledFrame()
    {
        QFETCH(QString, method);
        ViewerInstallation viewer;
        TestCarrier carrier;
        const QByteArray png = sampleNurseryPicture();
        carrier.server.setHandler([&](const QHttpServerRequest &request) {
            if (request.url().path() != QLatin1String("/api/fallback-frame"))
                return QHttpServerResponse(QByteArray("[]"), QHttpServerResponse::StatusCode::Ok);
            QHttpServerResponse response(QByteArray("image/png"), png);
            response.setHeader("x-tavrin-stream-time", "1700000000000");
            return response;
        });
        auto state = viewer.open(viewer.save(camera(method, carrier)));
        state->setTiming(fastStillFrames());
        QVERIFY(connectScreen(*state));
        carrier.say(Json { { "type", "registered" } });
        // The register shows the waiting text, and the next poll's frame replaces it; the waiting text may be gone
        // before it can be read, so only its replacement is awaited.
        QTRY_COMPARE(state->statusMessage(), "Live");
        QCOMPARE(state->connectionStatus(), "Live preview");
        QCOMPARE(*state->_fallbackFrame, png);
        QVERIFY(state->showsStillFrame());
        QCOMPARE(state->stillFrameLabel(), "Live preview");
        QCOMPARE(state->cameraStatus().streamTimeMillis, std::optional<qint64>(1700000000000));
        QVERIFY(state->_currentStreamTime().has_value());
        // Polling started after the register and asks with the frame's time once it has one.
        QTRY_VERIFY(framePolls(carrier.server).size() >= 2);
        const QList<LoopbackHttpServer::Request> polls = framePolls(carrier.server);
        QCOMPARE(polls.first().query.toString(), "code=123456");
        QCOMPARE(polls.at(1).query.queryItemValue("after"), "1700000000000");

        // A status saying "Connecting" reads as the preview while a still frame is there (its viewer count tells
        // when it has been taken in: the screen changes for other reasons too).
        carrier.say(Json { { "type", "status" }, { "quality", "Connecting" }, { "viewers", 3 } });
        QTRY_COMPARE(state->cameraStatus().viewerCount, std::optional(3));
        QCOMPARE(state->connectionStatus(), "Live preview");

        state->dispose();
        QVERIFY(!state->anyTimerActive());
    }

    void cloudCameraNeverPollsButTakesPushedFrames()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = viewer.open(viewer.save(camera("cloud", carrier)), QSizeF(250, 400));
        state->setTiming(fastStillFrames());
        QVERIFY(connectScreen(*state));
        QVERIFY(!state->fallbackFramePoller());
        const QByteArray png = sampleNurseryPicture();
        carrier.say(Json { { "type", "fallback-frame" }, { "encoding", "png-base64" },
            { "image", png.toBase64().toStdString() }, { "streamTimeMillis", 1700000000500.4 } });
        QTRY_VERIFY(state->_fallbackFrame && *state->_fallbackFrame == png);
        // A still, pushed as polled, is the preview: never called live.
        QCOMPARE(state->connectionStatus(), "Live preview");
        QCOMPARE(state->statusMessage(), "Live");
        QCOMPARE(state->stillFrameLabel(), "Live preview");
        QCOMPARE(state->cameraStatus().streamTimeMillis, std::optional<qint64>(1700000000500));
        // A bad frame is ignored: the last one stays.
        carrier.say(Json { { "type", "fallback-frame" }, { "image", "***" } });
        carrier.say(Json { { "type", "registered" } });
        QTRY_COMPARE(state->statusMessage(), english("waitingForCamera"));
        QCOMPARE(*state->_fallbackFrame, png);
        QVERIFY(framePolls(carrier.server).isEmpty());
    }
};

QTEST_MAIN(TestViewerStillFrames)
#include "tst_viewer_still_frames.moc"
