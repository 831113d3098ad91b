#pragma once

#include <functional>
#include <memory>

#include <QSignalSpy>

#include "camera_test_fixture.h"
#include "platform/media/camera_peer.h"
#include "platform/media/ice_candidate.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

/// A viewer on the camera's LAN server, as the app's viewer is: it answers the camera's offer with a peer of the
/// media engine, trickles candidates both ways and keeps every message it receives.
class LanViewer
{
public:
    LanViewer(quint16 port, const QString &clientId, const QString &deviceId)
        : LanViewer(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port), clientId, deviceId)
    {
    }
    /// The same viewer on another signalling server (the relay). `onLoopback`: the camera shares this host's
    /// loopback; off for a viewer on a test LAN host of its own (an added loopback address would be its only one).
    LanViewer(const QString &serverWs, const QString &clientId, const QString &deviceId, bool onLoopback = true)
        : client(serverWs, clientId)
        , _deviceId(deviceId)
    {
        WebRtcPeer::Config config;
        config.addLoopbackAddress = onLoopback;
        peer = std::make_unique<ViewerPeer>(config);
        QObject::connect(&client, &SignalingClient::eventReceived, [this](const Json &event) { receive(event); });
        QObject::connect(peer.get(), &WebRtcPeer::localDescriptionCreated, [this](const QString &type, const QString &sdp) {
            client.send(Json { { "type", type.toStdString() }, { "target", _camera.toStdString() },
                { "description", Json { { "type", type.toStdString() }, { "sdp", sdp.toStdString() } } } });
        });
        QObject::connect(peer.get(), &WebRtcPeer::localCandidateGathered, [this](const IceCandidate &candidate) {
            if (candidate.candidate.isEmpty())
                return;
            client.send(Json { { "type", "candidate" }, { "target", _camera.toStdString() },
                { "candidate",
                    Json { { "candidate", candidate.candidate.toStdString() },
                        { "sdpMid", candidate.sdpMid.value_or(QString()).toStdString() },
                        { "sdpMLineIndex", candidate.sdpMLineIndex.value_or(0) } } } });
        });
    }
    void join(const AppState &camera)
    {
        client.connect(camera.sourcePairingCode(),
            Json { { "deviceName", "Kitchen tablet" }, { "deviceId", _deviceId.toStdString() } },
            QStringLiteral("viewer"), camera.sourceStreamId());
    }
    void say(Json message) { client.send(message); }
    std::vector<Json> ofType(const char *type) const
    {
        std::vector<Json> list;
        for (const Json &event : events) {
            if (event.value("type", "") == type)
                list.push_back(event);
        }
        return list;
    }
    quint64 frames() const { return peer->videoSink()->framesReceived(); }

    SignalingClient client;
    std::unique_ptr<ViewerPeer> peer;
    std::vector<Json> events;

private:
    void receive(const Json &event)
    {
        events.push_back(event);
        const std::string type = event.value("type", "");
        if (type == "offer") {
            _camera = QString::fromStdString(event.value("from", ""));
            peer->setRemoteDescription(QStringLiteral("offer"),
                QString::fromStdString(event["description"].value("sdp", "")));
        } else if (type == "candidate") {
            const Json &candidate = event["candidate"];
            IceCandidate ice;
            ice.candidate = QString::fromStdString(candidate.value("candidate", ""));
            if (candidate.contains("sdpMid") && candidate["sdpMid"].is_string())
                ice.sdpMid = QString::fromStdString(candidate["sdpMid"].get<std::string>());
            if (candidate.contains("sdpMLineIndex") && candidate["sdpMLineIndex"].is_number_integer())
                ice.sdpMLineIndex = candidate["sdpMLineIndex"].get<int>();
            peer->addRemoteCandidate(ice);
        }
    }

    QString _deviceId;
    QString _camera;
};

/// A LAN-only camera on the test source, as shipped: its viewers join from 127.0.0.1, so their peers gather on
/// loopback without any test switch.
struct LanCamera
{
    /// `apiBase`: where the camera posts its events (none listens by default).
    explicit LanCamera(const QString &apiBase = {})
        : installation(apiBase.isEmpty() ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) : apiBase,
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()))
    {
    }
    bool start(bool approval, const StreamScreenState::Timing &timing = fastTiming(),
        std::function<Timestamp()> monitoringClock = {})
    {
        port = closedPort();
        installation.setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = approval,
            .cloudStreaming = false,
            .localNetworkStreaming = true,
            .localNetworkPort = port });
        state = std::make_unique<StreamScreenState>(*installation.appState);
        state->setTiming(timing);
        state->setMonitoringClock(std::move(monitoringClock));
        QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
        state->initState();
        return (finished.wait(kTestWaitBackstopMs) || !finished.isEmpty()) && state->hasLocalStream();
    }
    /// The browser viewer page of this camera, on loopback (the suite's network has no LAN address).
    QString watchUrl(const QString &code = {}) const
    {
        const AppState &app = *installation.appState;
        return QStringLiteral("http://127.0.0.1:%1/watch/%2?code=%3")
            .arg(port)
            .arg(app.sourceStreamId(), code.isEmpty() ? app.sourcePairingCode() : code);
    }
    std::unique_ptr<LanViewer> viewer(const QString &clientId, const QString &deviceId)
    {
        auto viewer = std::make_unique<LanViewer>(port, clientId, deviceId);
        viewer->join(*installation.appState);
        return viewer;
    }

    CameraInstallation installation;
    quint16 port = 0;
    std::unique_ptr<StreamScreenState> state;
};
