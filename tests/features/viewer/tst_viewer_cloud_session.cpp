#include <QImage>
#include <QtTest>

#include "features/viewer/watch/watch_display_state.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "viewer_media_fixture.h"

namespace {

StreamHistoryItem::Fields cloudCamera(const CloudStandIn &cloud, const QString &streamId, const QString &code)
{
    return { .name = "Nursery", .streamId = streamId, .code = code, .serverWs = cloud.relayUrl(),
        .serverHttp = cloud.httpBase(), .connectionMethod = "cloud" };
}

/// The viewer is live on its current peer, which has decoded frames (each peer counts its own).
bool liveAgain(const ViewerScreenState &state)
{
    return state.statusMessage() == QLatin1String("Live") && state.peerConnection()
        && state.rendererPeer() == state.peerConnection() && framesOf(state) > 5;
}

/// An offerer of the test's own on the relay: a camera peer on the test source that sends its offer and its
/// candidates and takes the viewer's answer, but never the viewer's candidates.
class DeafOfferer
{
public:
    DeafOfferer(const CloudStandIn &cloud, const QString &streamId, const QString &code)
        : _client(cloud.relayUrl(), QStringLiteral("deaf-camera"))
    {
        QObject::connect(&_client, &SignalingClient::eventReceived, [this](const Json &event) { receive(event); });
        _client.connect(code, Json::object(), QStringLiteral("source"), streamId);
    }
    bool startCapture() { return _capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))); }
    CameraPeer *peer() const { return _peer.get(); }
    QString offerSdp;
    bool registered = false;
    int candidatesSent = 0;
    int viewerCandidatesIgnored = 0;

private:
    void receive(const Json &event)
    {
        const QString type = textOf(event, "type");
        if (type == "registered")
            registered = true;
        if (type == "viewer-joined") {
            const QString viewer = textOf(event, "clientId");
            WebRtcPeer::Config config;
            config.addLoopbackAddress = true;
            _peer = std::make_unique<CameraPeer>(&_capture, config);
            QObject::connect(_peer.get(), &WebRtcPeer::localDescriptionCreated,
                [this, viewer](const QString &kind, const QString &sdp) {
                    offerSdp = sdp;
                    _client.send(Json { { "type", kind.toStdString() }, { "target", viewer.toStdString() },
                        { "description", Json { { "type", kind.toStdString() }, { "sdp", sdp.toStdString() } } } });
                });
            QObject::connect(_peer.get(), &WebRtcPeer::localCandidateGathered,
                [this, viewer](const IceCandidate &candidate) {
                    if (candidate.candidate.isEmpty())
                        return;
                    ++candidatesSent;
                    _client.send(Json { { "type", "candidate" }, { "target", viewer.toStdString() },
                        { "candidate",
                            Json { { "candidate", candidate.candidate.toStdString() },
                                { "sdpMid", candidate.sdpMid.value_or(QString()).toStdString() },
                                { "sdpMLineIndex", candidate.sdpMLineIndex.value_or(0) } } } });
                });
            _peer->start();
        } else if (type == "answer" && _peer) {
            _peer->setRemoteDescription(
                QStringLiteral("answer"), QString::fromStdString(event["description"].value("sdp", "")));
        } else if (type == "candidate") {
            ++viewerCandidatesIgnored;
        }
    }

    SignalingClient _client;
    CapturePipeline _capture;
    std::unique_ptr<CameraPeer> _peer;
};

} // namespace

/// The viewer screen's state watching the real camera station over the cloud stand-in's relay, on loopback ICE.
class TestViewerCloudSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cloudRouteOffAndOnAtTheCamera()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        ViewerInstallation viewer(cloud.httpBase(), cloud.relayUrl());
        CloudCamera camera(cloud);
        QVERIFY(camera.start());
        auto state = viewer.open(viewer.save(
            cloudCamera(cloud, camera.appState().sourceStreamId(), camera.appState().sourcePairingCode())));
        PeerCensus census;
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        QSignalSpy dialogs(state.get(), &ViewerScreenState::streamStoppedDialogRequested);
        openViewer(*state, census);
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(liveAgain(*state));
        QVERIFY(mediaSection(camera.state->peerOf(state->viewerClientId())->remoteDescription(), "audio")
                    .contains("a=sendrecv"));
        QTRY_COMPARE(state->cameraStatus().viewerCount, std::optional(1));

        for (int round = 1; round <= 3; ++round) {
            QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, false)));
            QTRY_COMPARE(state->statusMessage(), english("streamStopped"));
            QCOMPARE(state->peers().livePeerCount(), 0);
            QVERIFY(!state->rendererHasStream());
            QVERIFY(settle(camera.state->_setConnectionModes(true, false, false, false)));
            QTRY_COMPARE(answered.size(), round + 1);
            QTRY_VERIFY(liveAgain(*state));
            // One answer per offer, and one peer alive.
            QCOMPARE(census.madeCount, round + 1);
            QTRY_COMPARE(census.alive, 1);
            QCOMPARE(state->peers().livePeerCount(), 1);
        }
        // "source-left" never shows the dialog.
        QCOMPARE(dialogs.size(), 0);
        QVERIFY(state->signalingClient() && !state->signalingClient()->isClosed());
    }

    /// A watch-display viewer (shorter side under 260) of a cloud camera gets the camera's still frames pushed over
    /// the relay, and never polls for them.
    void watchDisplayGetsPushedFrames()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        ViewerInstallation viewer(cloud.httpBase(), cloud.relayUrl());
        CloudCamera camera(cloud);
        QVERIFY(camera.start());
        auto state = viewer.open(viewer.save(
            cloudCamera(cloud, camera.appState().sourceStreamId(), camera.appState().sourcePairingCode())),
            QSizeF(250, 300));
        // The same window also takes the compact watch layout.
        state->watchDisplay()->setWindowSize(QSizeF(250, 300));
        PeerCensus census;
        openViewer(*state, census);
        QTRY_VERIFY(state->_fallbackFrame.has_value());
        QVERIFY(!QImage::fromData(*state->_fallbackFrame, "PNG").isNull());
        QVERIFY(state->cameraStatus().streamTimeMillis.has_value());
        QVERIFY(!state->fallbackFramePoller());
        QVERIFY(state->watchDisplay()->showsWatchLayout());
        // The layout shows the pushed still frame until the video has drawn its first frame.
        QCOMPARE(state->watchDisplay()->picture(), state->firstFrameRendered() ? WatchDisplayState::Picture::Video
                                                                               : WatchDisplayState::Picture::StillFrame);
        state->dispose();
    }

    void cameraClosedAndRestartedTwice()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        ViewerInstallation viewer(cloud.httpBase(), cloud.relayUrl());
        CloudCamera camera(cloud);
        QVERIFY(camera.start());
        auto state = viewer.open(viewer.save(
            cloudCamera(cloud, camera.appState().sourceStreamId(), camera.appState().sourcePairingCode())));
        PeerCensus census;
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        QSignalSpy dialogs(state.get(), &ViewerScreenState::streamStoppedDialogRequested);
        openViewer(*state, census);
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(liveAgain(*state));

        for (int round = 1; round <= 2; ++round) {
            camera.stop();
            QTRY_COMPARE(state->statusMessage(), english("streamStopped"));
            QTRY_COMPARE(dialogs.size(), 1);
            QTRY_COMPARE(census.alive, 0);
            QVERIFY(camera.start());
            QTRY_COMPARE(answered.size(), round + 1);
            QTRY_VERIFY(liveAgain(*state));
        }
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(census.alive, 1);
    }

    /// The camera's candidates reach the peer made for its offer even while that offer is still being answered:
    /// a camera that never takes the viewer's candidates can only be reached through them.
    void offererThatIgnoresOurCandidatesStillConnects()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        ViewerInstallation viewer(cloud.httpBase(), cloud.relayUrl());
        const QString streamId = QStringLiteral("deaf-stream");
        const QString code = QStringLiteral("424242");
        DeafOfferer offerer(cloud, streamId, code);
        QVERIFY(offerer.startCapture());
        auto state = viewer.open(viewer.save(cloudCamera(cloud, streamId, code)));
        // The camera has registered before the viewer joins.
        QTRY_VERIFY(offerer.registered);
        PeerCensus census;
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        openViewer(*state, census);
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(framesOf(*state) > 5);
        QCOMPARE(offerer.peer()->connectionState(), "connected");
        // The offer itself carried no address: everything came as trickled candidates.
        QVERIFY(!offerer.offerSdp.contains("a=candidate"));
        QVERIFY(offerer.candidatesSent > 0);
        QVERIFY(offerer.viewerCandidatesIgnored > 0);
    }
};

QTEST_MAIN(TestViewerCloudSession)
#include "tst_viewer_cloud_session.moc"
