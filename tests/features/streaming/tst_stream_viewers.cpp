#include <array>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "camera_test_fixture.h"
#include "lan_test_camera.h"
#include "services/streaming/peer_connection_setup.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/ice_candidate.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"
#include "services/audio/monitor_audio_service.h"
#include "services/local_network/local_lan_stream_server.h"
#include "support/cloud_stand_in.h"

namespace {

int httpStatus(const QString &url)
{
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(kTestWaitBackstopMs))
        return 0;
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

class TestStreamViewers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameSubnet_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same /24") << "192.168.1.20" << "192.168.1.7" << true;
        QTest::newRow("other third part") << "192.168.2.20" << "192.168.1.7" << false;
        QTest::newRow("leading zero differs") << "192.168.01.20" << "192.168.1.7" << false;
        QTest::newRow("three parts") << "192.168.1" << "192.168.1.7" << false;
        QTest::newRow("empty") << "" << "192.168.1.7" << false;
    }
    void sameSubnet()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(StreamScreenState::_sameIpv4Subnet(a, b), same);
    }

    void candidateRewrite_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("sent");
        const QString tail = QStringLiteral(" 50000 typ host");
        QTest::newRow("loopback v4") << "candidate:1 1 UDP 2015363327 127.0.0.1" + tail
                                     << "candidate:1 1 UDP 2015363327 192.168.1.7" + tail;
        QTest::newRow("loopback v6") << "candidate:1 1 UDP 2015363327 ::1" + tail
                                     << "candidate:1 1 UDP 2015363327 192.168.1.7" + tail;
        QTest::newRow("localhost any case") << "candidate:1 1 UDP 2015363327 LocalHost" + tail
                                            << "candidate:1 1 UDP 2015363327 192.168.1.7" + tail;
        QTest::newRow("real address") << "candidate:1 1 UDP 2015363327 10.0.0.4" + tail
                                      << "candidate:1 1 UDP 2015363327 10.0.0.4" + tail;
        QTest::newRow("too few fields") << "candidate:1 1 UDP 2015363327 127.0.0.1"
                                        << "candidate:1 1 UDP 2015363327 127.0.0.1";
    }
    void candidateRewrite()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, sent);
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ws://127.0.0.1:1/ws"));
        StreamScreenState state(*installation.appState);
        QCOMPARE(state._rewriteLocalIceCandidate(candidate, "viewer", QStringLiteral("192.168.1.7")), sent);
        // Without a usable LAN host (the server is stopped) nothing is rewritten.
        QCOMPARE(state._rewriteLocalIceCandidate(candidate, "viewer", std::nullopt), candidate);
    }

    void directRoute_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("isDirect");
        QTest::newRow("direct off") << false << false << true << false;
        QTest::newRow("direct the only route") << true << false << false << true;
        // Beside other routes the viewer's address decides; with no LAN server there is nothing to compare with.
        QTest::newRow("direct beside the cloud") << true << true << false << false;
    }
    void directRoute()
    {
        QFETCH(bool, direct);
        QFETCH(bool, cloud);
        QFETCH(bool, local);
        QFETCH(bool, isDirect);
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ws://127.0.0.1:1/ws"));
        installation.setSettings(
            { .cloudStreaming = cloud, .localNetworkStreaming = local, .directConnectionStreaming = direct });
        StreamScreenState state(*installation.appState);
        QCOMPARE(state._isDirectViewerConnection(Json { { "ipAddress", "192.168.1.20" } }), isDirect);
    }

    void sdpSummary()
    {
        QCOMPARE(PeerConnectionSetup::_sdpCandidateSummary(std::nullopt), "(no sdp)");
        QCOMPARE(PeerConnectionSetup::_sdpCandidateSummary(QStringLiteral("v=0\r\nm=audio\r\n")),
            "(sdp candidates: none)");
        QString sdp = QStringLiteral("v=0\n");
        for (int i = 0; i < 10; ++i)
            sdp += QStringLiteral("a=candidate:%1 1 UDP 1 10.0.0.%1 5000 typ host\r\n").arg(i);
        const QString summary = PeerConnectionSetup::_sdpCandidateSummary(sdp);
        QCOMPARE(summary.count(QStringLiteral("a=candidate:")), 8);
        QVERIFY(summary.startsWith("(sdp candidates: a=candidate:0 1 UDP 1 10.0.0.0 5000 typ host | "));
        QVERIFY(!summary.contains('\r'));
    }

    /// A LAN viewer without approval: it decodes the camera, gets still frames twice a second, and leaving
    /// takes everything down.
    void lanViewerWatchesAndLeaves()
    {
        LanCamera camera;
        QVERIFY(camera.start(false));
        std::unique_ptr<LanViewer> viewer = camera.viewer("lan-1", "tablet-1");

        QTRY_VERIFY(viewer->frames() > 5);
        QCOMPARE(camera.state->viewers(), 1);
        QCOMPARE(camera.state->quality(), QStringLiteral("Good"));
        QVERIFY(viewer->ofType("viewer-approval-pending").empty());
        const Json offer = viewer->ofType("offer").front();
        QCOMPARE(textOf(offer, "target"), "lan-1");
        QVERIFY(offer["lullabyVolume"].is_number_float());
        QVERIFY(offer["lullabies"].is_array());
        QVERIFY(camera.state->frameBroadcastRunning());

        // Still frames: the first at once, then every 500 ms, each a PNG for this viewer alone.
        // Eight more take about 4 s; the limit leaves a loaded machine's late timers three times that, and still
        // fails a broadcast that sends one and stops or slows to seconds apart.
        const size_t before = viewer->ofType("fallback-frame").size();
        QElapsedTimer stillFrames;
        stillFrames.start();
        QTRY_VERIFY(viewer->ofType("fallback-frame").size() - before >= 8);
        QVERIFY2(stillFrames.elapsed() < 12000, QByteArray::number(stillFrames.elapsed()));
        const std::vector<Json> frames = viewer->ofType("fallback-frame");
        const Json &last = frames.back();
        QCOMPARE(textOf(last, "encoding"), "png-base64");
        QCOMPARE(textOf(last, "target"), "lan-1");
        QCOMPARE(textOf(last, "from"), camera.state->clientId());
        const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(last.value("image", "")));
        QVERIFY(png.startsWith("\x89PNG"));
        // The LAN server keeps the newest one for polling viewers: nothing newer than the newest.
        const qint64 newest = viewer->ofType("fallback-frame").back()["streamTimeMillis"].get<qint64>();
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/fallback-frame?code=%2")
                                 .arg(camera.port)
                                 .arg(camera.installation.appState->sourcePairingCode());
        QCOMPARE(httpStatus(base + QStringLiteral("&after=0")), 200);
        QCOMPARE(httpStatus(base + QStringLiteral("&after=%1").arg(newest + 60'000)), 204);

        // Leaving: no peer, "Ready", and the broadcast stops.
        viewer->client.close();
        QTRY_COMPARE(camera.state->viewers(), 0);
        QCOMPARE(camera.state->quality(), StreamScreenState::kReady);
        QVERIFY(!camera.state->frameBroadcastRunning());
        QVERIFY(!camera.state->peerOf("lan-1"));
    }

    /// Approval on: an unknown device waits for the user; denied it is turned away and asked again, allowed and
    /// trusted it connects at once from then on.
    void approval()
    {
        LanCamera camera;
        QVERIFY(camera.start(true));
        QSignalSpy asked(camera.state.get(), &StreamScreenState::viewerApprovalRequested);

        std::unique_ptr<LanViewer> first = camera.viewer("lan-1", "tablet-1");
        QTRY_COMPARE(asked.size(), 1);
        QTRY_COMPARE(first->ofType("viewer-approval-pending").size(), size_t(1));
        QCOMPARE(textOf(first->ofType("viewer-approval-pending").front(), "viewerDeviceId"), "tablet-1");
        asked.clear();
        ViewerApprovalRequest *request = camera.state->pendingApprovals().front();
        QCOMPARE(request->deviceName(), "Kitchen tablet");
        // Waiting for an answer, the viewer has no peer, so its commands and talk state reach nothing.
        first->say(Json { { "type", "talk-state" }, { "active", true } });
        first->say(Json { { "type", "viewer-media-preference" }, { "videoEnabled", false } });
        first->say(Json { { "type", "monitor-command" }, { "command", "white_noise" },
            { "options", Json { { "enabled", true } } } });
        QTest::qWait(200);
        QCOMPARE(camera.state->viewers(), 0);
        QVERIFY(!camera.state->heardTalkViewerId());
        QCOMPARE(camera.state->lastCommand(), QString());
        QVERIFY(!camera.state->monitorAudio()->whiteNoisePlaying());

        request->deny();
        QTRY_COMPARE(first->ofType("viewer-rejected").size(), size_t(1));
        QTRY_VERIFY(!first->ofType("closed").empty());
        QCOMPARE(camera.state->viewers(), 0);
        QVERIFY(!camera.installation.appState->isTrustedViewerDevice("tablet-1"));
        QVERIFY(camera.state->pendingApprovals().isEmpty());

        // Nothing remembered: the same device is asked again; allowed with "never ask again" it connects.
        std::unique_ptr<LanViewer> again = camera.viewer("lan-2", "tablet-1");
        QTRY_COMPARE(asked.size(), 1);
        asked.clear();
        camera.state->pendingApprovals().front()->approve(true);
        QTRY_VERIFY(again->frames() > 5);
        // Admitted, the same command is obeyed.
        again->say(Json { { "type", "monitor-command" }, { "command", "white_noise" },
            { "options", Json { { "enabled", true } } } });
        QTRY_VERIFY(camera.state->monitorAudio()->whiteNoisePlaying());
        QTRY_VERIFY(!camera.state->lastCommand().isEmpty());
        QVERIFY(camera.installation.appState->isTrustedViewerDevice("tablet-1"));

        // Trusted: the next join of that device is not asked about.
        std::unique_ptr<LanViewer> trusted = camera.viewer("lan-3", "tablet-1");
        QTRY_VERIFY(trusted->frames() > 5);
        QVERIFY(trusted->ofType("viewer-approval-pending").empty());
        QCOMPARE(asked.size(), 0);
        QCOMPARE(camera.state->viewers(), 2);

        // A viewer that leaves while it waits takes its question with it; a late answer connects nothing.
        std::unique_ptr<LanViewer> gone = camera.viewer("lan-4", "phone-9");
        QTRY_COMPARE(camera.state->pendingApprovals().size(), 1);
        QPointer<ViewerApprovalRequest> withdrawn = camera.state->pendingApprovals().front();
        gone->client.close();
        QTRY_VERIFY(camera.state->pendingApprovals().isEmpty());
        if (withdrawn)
            withdrawn->approve(false);
        QTest::qWait(300);
        QVERIFY(!camera.state->peerOf("lan-4"));
        QCOMPARE(camera.state->viewers(), 2);
    }

    /// Two talkers in turn: only the first one whose audio arrived is heard, the other after it stops. One viewer
    /// turning its video off leaves the other's video running.
    void talkBackAndVideoPreference()
    {
        LanCamera camera;
        QVERIFY(camera.start(false));
        std::unique_ptr<LanViewer> first = camera.viewer("lan-1", "tablet-1");
        QTRY_VERIFY(first->frames() > 5);
        std::unique_ptr<LanViewer> second = camera.viewer("lan-2", "tablet-2");
        QTRY_VERIFY(second->frames() > 5);
        CameraPeer *firstPeer = camera.state->peerOf("lan-1");
        CameraPeer *secondPeer = camera.state->peerOf("lan-2");
        QTRY_VERIFY(firstPeer->hasTalkAudio() && secondPeer->hasTalkAudio());

        first->peer->setTalkBackEnabled(true);
        second->peer->setTalkBackEnabled(true);
        // Sending without saying so is not heard.
        QTest::qWait(500);
        QVERIFY(!camera.state->heardTalkViewerId());
        QCOMPARE(firstPeer->talkAudioLevel(), 0.0);

        second->say(Json { { "type", "talk-state" }, { "active", true } });
        QTRY_COMPARE(camera.state->heardTalkViewerId(), std::optional<QString>("lan-2"));
        first->say(Json { { "type", "talk-state" }, { "active", true } });
        // The first viewer's audio arrived first: it is heard now, the second is not.
        QTRY_COMPARE(camera.state->heardTalkViewerId(), std::optional<QString>("lan-1"));
        QTRY_VERIFY(firstPeer->talkAudioLevel() > 0.01);
        QVERIFY(!secondPeer->talkAudioEnabled());
        first->say(Json { { "type", "talk-state" }, { "active", false } });
        QTRY_COMPARE(camera.state->heardTalkViewerId(), std::optional<QString>("lan-2"));
        QTRY_VERIFY(secondPeer->talkAudioLevel() > 0.01);
        QVERIFY(!firstPeer->talkAudioEnabled());

        // Video off for the second viewer: its frames stop while the first keeps receiving; then back on.
        // Counted in the first viewer's frames, not in time, so a loaded machine measures the same thing.
        second->say(Json { { "type", "viewer-media-preference" }, { "videoEnabled", false } });
        QTRY_VERIFY(!secondPeer->videoEnabled());
        const quint64 drainFrom = first->frames();
        QTRY_VERIFY(first->frames() >= drainFrom + 5); // frames already on the way arrive
        const quint64 pausedAt = second->frames();
        const quint64 firstAt = first->frames();
        QTRY_VERIFY(first->frames() >= firstAt + 10);
        QVERIFY2(second->frames() - pausedAt <= 2, qPrintable(QString::number(second->frames() - pausedAt)));
        second->say(Json { { "type", "viewer-media-preference" }, { "videoEnabled", true } });
        const quint64 resumedFrom = second->frames();
        QTRY_VERIFY(second->frames() > resumedFrom + 3);

        // The heard viewer leaving: nobody else talks, nobody is heard.
        first->say(Json { { "type", "talk-state" }, { "active", false } });
        second->client.close();
        QTRY_COMPARE(camera.state->viewers(), 1);
        QVERIFY(!camera.state->heardTalkViewerId());
    }

    /// A watch display on the cloud relay, and the screen closing while a question is open.
    void watchDisplayOnRelay();
    /// Eight viewers joining and leaving at random: nothing is left behind and the steady ones keep decoding.
    void viewersComeAndGo();
};

void TestStreamViewers::watchDisplayOnRelay()
{
    CloudStandIn cloud;
    QVERIFY(cloud.start());
    CameraInstallation installation(cloud.httpBase(), cloud.relayUrl());
    const quint16 lanPort = closedPort();
    installation.setSettings({ .showTimeOverlay = false,
        .requireViewerApproval = true,
        .cloudStreaming = true,
        .localNetworkStreaming = true,
        .localNetworkPort = lanPort });
    AppState &appState = *installation.appState;
    auto state = std::make_unique<StreamScreenState>(appState);
    state->setTiming(fastTiming());
    QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
    state->initState();
    QVERIFY(finished.wait(kTestWaitBackstopMs) || !finished.isEmpty());
    QVERIFY(state->signalingClient());

    // A watch display that never answers the offer still gets still frames, through the relay.
    SignallingViewer watch(cloud.relayUrl(), QStringLiteral("watch-1"));
    watch.client.connect(appState.sourcePairingCode(),
        Json { { "deviceName", "Wrist" }, { "deviceId", "watch-device" }, { "watchDisplay", true } },
        QStringLiteral("viewer"), appState.sourceStreamId());
    QTRY_COMPARE(state->pendingApprovals().size(), 1);
    // Allowed without "never ask again", a watch display is trusted all the same.
    state->pendingApprovals().front()->approve(false);
    QVERIFY(appState.isTrustedViewerDevice("watch-device"));
    QTRY_COMPARE(watch.ofType("offer").size(), size_t(1));
    QTRY_VERIFY(watch.ofType("fallback-frame").size() >= 3);
    const Json frame = watch.ofType("fallback-frame").back();
    QCOMPARE(textOf(frame, "target"), "watch-1");
    QCOMPARE(textOf(frame, "from"), state->clientId());
    // The LAN server keeps the picture too, although no LAN viewer exists.
    QCOMPARE(httpStatus(QStringLiteral("http://127.0.0.1:%1/api/fallback-frame?code=%2&after=0")
                            .arg(lanPort)
                            .arg(appState.sourcePairingCode())),
        200);

    // Joining again under the same client id: still one peer and one entry, and a fresh offer.
    state->_handleViewerJoined(Json { { "type", "viewer-joined" }, { "clientId", "watch-1" },
        { "metadata", Json { { "deviceId", "watch-device" }, { "watchDisplay", true } } } });
    QTRY_COMPARE(watch.ofType("offer").size(), size_t(2));
    QCOMPARE(state->viewers(), 1);
    QVERIFY(state->frameBroadcastRunning());

    // Closing the screen with a question open answers it as "nothing": no rejection is sent, nothing crashes.
    SignallingViewer stranger(cloud.relayUrl(), QStringLiteral("stranger"));
    stranger.join(appState.sourcePairingCode(), appState.sourceStreamId());
    QTRY_COMPARE(state->pendingApprovals().size(), 1);
    QPointer<ViewerApprovalRequest> open = state->pendingApprovals().front();
    state->dispose();
    QVERIFY(state->pendingApprovals().isEmpty());
    QVERIFY(!state->frameBroadcastRunning());
    QTest::qWait(200);
    QVERIFY(stranger.ofType("viewer-rejected").empty());
    QVERIFY(!open);
}

void TestStreamViewers::viewersComeAndGo()
{
    // A bounded soak: eight viewer slots filled and emptied at random.
    const int seconds = qEnvironmentVariableIntValue("VELMORA_SOAK_SECONDS") > 0
        ? qEnvironmentVariableIntValue("VELMORA_SOAK_SECONDS")
        : 12;
    LanCamera camera;
    QVERIFY(camera.start(false));
    const int baseFeeds = camera.state->capture()->feedCount();
    struct Slot
    {
        std::unique_ptr<LanViewer> viewer;
        QElapsedTimer age;
    };
    std::array<Slot, 8> slots;
    QRandomGenerator random(4242);
    int joins = 0;
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < seconds * 1000) {
        Slot &slot = slots[random.bounded(int(slots.size()))];
        if (slot.viewer) {
            slot.viewer->client.close();
            slot.viewer.reset();
        } else {
            ++joins;
            slot.viewer = camera.viewer(QStringLiteral("soak-%1").arg(joins), QStringLiteral("device-%1").arg(joins));
            slot.age.start();
        }
        QTest::qWait(150 + random.bounded(450));
    }

    // Whoever stayed long enough to connect keeps decoding while the others came and went.
    std::vector<std::pair<LanViewer *, quint64>> settled;
    for (Slot &slot : slots) {
        if (slot.viewer && slot.age.elapsed() > 6000)
            settled.emplace_back(slot.viewer.get(), slot.viewer->frames());
    }
    for (const auto &[viewer, frames] : settled)
        QTRY_VERIFY2(viewer->frames() > frames + 5, qPrintable(viewer->client.clientId()));

    for (Slot &slot : slots) {
        if (slot.viewer)
            slot.viewer->client.close();
    }
    QTRY_COMPARE(camera.state->viewers(), 0);
    for (Slot &slot : slots)
        slot.viewer.reset();
    // No peer is left behind: every viewer's feed was taken off the capture.
    QTRY_COMPARE(camera.state->capture()->feedCount(), baseFeeds);
    QCOMPARE(camera.state->quality(), StreamScreenState::kReady);
    QVERIFY(!camera.state->frameBroadcastRunning());
    QVERIFY(joins >= 8);
}

QTEST_MAIN(TestStreamViewers)
#include "tst_stream_viewers.moc"
