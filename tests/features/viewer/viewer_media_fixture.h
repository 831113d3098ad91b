#pragma once

#include <memory>

#include <QPointer>

#include "features/streaming/lan_test_camera.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"
#include "platform/platform_channel.h"
#include "services/platform/background_mode_service.h"
#include "support/cloud_stand_in.h"
#include "viewer_test_fixture.h"

/// The camera on the cloud route of the stand-in, on the test source; its viewers on this computer reach it on
/// loopback.
struct CloudCamera
{
    explicit CloudCamera(const CloudStandIn &cloud)
        : installation(cloud.httpBase(), cloud.relayUrl())
    {
    }
    bool start()
    {
        installation.setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = false,
            .cloudStreaming = true,
            .localNetworkStreaming = false,
            .localNetworkPort = closedPort() });
        state = std::make_unique<StreamScreenState>(*installation.appState);
        state->setTiming(fastTiming());
        state->setLoopbackIce(true);
        QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
        state->initState();
        return (finished.wait(kTestWaitBackstopMs) || !finished.isEmpty()) && state->hasLocalStream()
            && state->signalingClient();
    }
    void stop()
    {
        state->dispose();
        state.reset();
    }
    AppState &appState() { return *installation.appState; }

    CameraInstallation installation;
    std::unique_ptr<StreamScreenState> state;
};

/// Counts the viewer's peers that exist (made and not yet destroyed).
struct PeerCensus
{
    ViewerPeerHolder::PeerFactory factory(std::function<void(ViewerPeer *)> made = {})
    {
        return [this, made](const WebRtcPeer::Config &config, QObject *parent) {
            auto *peer = new ViewerPeer(config, parent);
            ++madeCount;
            ++alive;
            QObject::connect(peer, &QObject::destroyed, [this] { --alive; });
            if (made)
                made(peer);
            return peer;
        };
    }
    int madeCount = 0;
    int alive = 0;
};

inline quint64 framesOf(const ViewerScreenState &state)
{
    return state.rendererPeer() ? state.rendererPeer()->videoSink()->framesReceived() : 0;
}

/// Where the picture was at one moment: its peer and how many frames that peer had decoded.
struct FrameMark
{
    explicit FrameMark(const ViewerScreenState &state)
        : peer(state.rendererPeer())
        , frames(framesOf(state))
    {
    }
    QPointer<ViewerPeer> peer;
    quint64 frames;
};

/// The picture is live: frames arrived since `mark` (on its peer or a new one) and nothing says otherwise.
inline bool showsLivePicture(const ViewerScreenState &state, const FrameMark &mark)
{
    const quint64 since = state.rendererPeer() == mark.peer ? mark.frames : 0;
    return state.rendererPeer() && framesOf(state) > since + 5 && state.notLiveText().isEmpty()
        && state.receiveWatchdog().flow() == ReceiveWatchdog::Flow::Flowing;
}

/// The media section of `kind` in an SDP.
inline QString mediaSection(const QString &sdp, const QString &kind)
{
    for (const QString &section : sdp.split(QStringLiteral("m="))) {
        if (section.startsWith(kind))
            return section;
    }
    return {};
}

/// Opens and connects a viewer of a saved camera, on loopback ICE.
inline void openViewer(ViewerScreenState &state, PeerCensus &census)
{
    state.setLoopbackIce(true);
    state.setPeerFactory(census.factory());
    state.initState();
    state.handleFirstFrame();
}

/// The picture-in-picture channel of a platform whose native side enters it.
class EnteringChannel : public PlatformChannel
{
public:
    QString name() const override { return QString::fromLatin1(BackgroundModeService::kChannelName); }
    ChannelReply invoke(const QString &, const nlohmann::ordered_json &) override { return ChannelReply::answer(true); }
};
