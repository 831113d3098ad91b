#include "services/connectivity/capture_whip_peer_connection.h"

#include "platform/media/camera_peer.h"

namespace {

// A media server gets the camera's media on send-only lines and no ICE servers; the offer goes out whole once
// gathering ends, so candidates are not trickled.
WebRtcPeer::Config sendOnlyConfig()
{
    WebRtcPeer::Config config;
    config.sendOnly = true;
    return config;
}

} // namespace

CaptureWhipPeerConnection::CaptureWhipPeerConnection(CapturePipeline *capture, QObject *parent)
    : WhipPeerConnection(parent)
    , _peer(std::make_unique<CameraPeer>(capture, sendOnlyConfig()))
{
    connect(_peer.get(), &WebRtcPeer::localDescriptionCreated, this, [this](const QString &type, const QString &sdp) {
        if (type == QLatin1String("offer"))
            Q_EMIT offerCreated(sdp);
    });
    connect(_peer.get(), &WebRtcPeer::iceGatheringStateChanged, this, [this](const QString &state) {
        if (state == QLatin1String("complete"))
            Q_EMIT gatheringCompleted();
    });
    connect(_peer.get(), &CameraPeer::answerApplied, this, &WhipPeerConnection::answerApplied);
    // Queued: the engine raises some errors inside the call that caused them (a start that fails at once).
    connect(_peer.get(), &WebRtcPeer::errorRaised, this, &WhipPeerConnection::failed, Qt::QueuedConnection);
}

CaptureWhipPeerConnection::~CaptureWhipPeerConnection() = default;

void CaptureWhipPeerConnection::createSendOnlyOffer()
{
    _peer->start(); // a failure arrives through errorRaised
}

QString CaptureWhipPeerConnection::localDescriptionSdp() const
{
    return _peer->currentLocalDescription();
}

bool CaptureWhipPeerConnection::isGatheringComplete() const
{
    return _peer->iceGatheringState() == QLatin1String("complete");
}

void CaptureWhipPeerConnection::applyAnswer(const QString &sdp)
{
    _peer->setRemoteDescription(QStringLiteral("answer"), sdp);
}

void CaptureWhipPeerConnection::close()
{
    _peer->close();
}
