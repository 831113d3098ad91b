#include "services/connectivity/capture_whip_peer_connection.h"

#include "platform/media/whip_peer.h"

CaptureWhipPeerConnection::CaptureWhipPeerConnection(CapturePipeline *capture, QObject *parent)
    : WhipPeerConnection(parent)
    , _peer(std::make_unique<WhipPeer>(capture))
{
    connect(_peer.get(), &WebRtcPeer::localDescriptionCreated, this, [this](const QString &type, const QString &sdp) {
        if (type == QLatin1String("offer"))
            Q_EMIT offerCreated(sdp);
    });
    connect(_peer.get(), &WhipPeer::gatheringCompleted, this, &WhipPeerConnection::gatheringCompleted);
    connect(_peer.get(), &WhipPeer::answerApplied, this, &WhipPeerConnection::answerApplied);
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
    return _peer->gatheredLocalDescription();
}

bool CaptureWhipPeerConnection::isGatheringComplete() const
{
    return _peer->isGatheringComplete();
}

void CaptureWhipPeerConnection::applyAnswer(const QString &sdp)
{
    _peer->setRemoteDescription(QStringLiteral("answer"), sdp);
}

void CaptureWhipPeerConnection::close()
{
    _peer->close();
}
