#include "features/viewer/session/viewer_peer_holder.h"

#include "features/features_log.h"
#include "platform/media/media_runtime.h"
#include "platform/media/viewer_peer.h"

ViewerPeerHolder::ViewerPeerHolder(QObject *parent)
    : QObject(parent)
    , _factory([](const WebRtcPeer::Config &config, QObject *owner) { return new ViewerPeer(config, owner); })
{
}

ViewerPeerHolder::~ViewerPeerHolder()
{
    shutDown();
}

bool ViewerPeerHolder::acceptOffer(
    const QString &source, const QString &type, const QString &sdp, const WebRtcPeer::Config &config)
{
    if (_shutDown)
        return false;
    // A later offer replaces one still being answered: its camera has moved on, so its peer is of no more use.
    if (ViewerPeer *stale = _answering) {
        _answering = nullptr;
        release(stale);
    }
    ViewerPeer *peer = _factory(config, this);
    if (_shutDown) {
        release(peer);
        return false;
    }
    if (!peer || peer->isClosed()) {
        release(peer);
        Q_EMIT offerFailed(QStringLiteral("The viewer's peer connection could not be made"));
        return false;
    }
    _answering = peer;
    attach(peer, source);
    if (!peer->setRemoteDescription(type, sdp)) {
        // The peer has failed and said why (errorRaised); a peer that refused without failing goes here.
        if (_answering == peer)
            handleFailure(peer, QStringLiteral("The camera's offer was refused"));
        return false;
    }
    return true;
}

void ViewerPeerHolder::attach(ViewerPeer *peer, const QString &source)
{
    connect(peer, &WebRtcPeer::localDescriptionCreated, this, [this, peer, source](const QString &type, const QString &sdp) {
        if (type == QLatin1String("answer") && peer == _answering)
            handleAnswer(peer, source, sdp);
    });
    connect(peer, &WebRtcPeer::errorRaised, this, [this, peer](const QString &reason) {
        if (peer == _answering)
            handleFailure(peer, reason);
    });
    connect(peer, &WebRtcPeer::localCandidateGathered, this, [this, source](const IceCandidate &candidate) {
        Q_EMIT localCandidateGathered(source, candidate);
    });
    connect(peer, &WebRtcPeer::connectionStateChanged, this, &ViewerPeerHolder::peerStateChanged);
    connect(peer, &WebRtcPeer::iceConnectionStateChanged, this, &ViewerPeerHolder::peerStateChanged);
    connect(peer, &WebRtcPeer::remoteTrackAdded, this, [this, peer](const QString &kind) {
        Q_EMIT trackAdded(peer, kind);
    });
}

void ViewerPeerHolder::handleAnswer(ViewerPeer *peer, const QString &source, const QString &sdp)
{
    QPointer<ViewerPeerHolder> self(this);
    Q_EMIT answerReady(source, sdp);
    if (!self || peer != _answering)
        return; // closed while the answer went out
    ViewerPeer *previous = _current;
    _current = peer;
    _currentSource = source;
    _answering = nullptr;
    release(previous);
    Q_EMIT currentChanged();
}

void ViewerPeerHolder::handleFailure(ViewerPeer *peer, const QString &reason)
{
    qCWarning(lcFeatures).noquote() << "viewer could not answer the offer:" << reason;
    _answering = nullptr;
    release(peer);
    Q_EMIT offerFailed(reason);
}

void ViewerPeerHolder::addRemoteCandidate(const IceCandidate &candidate)
{
    ViewerPeer *peer = _answering ? _answering.data() : _current.data();
    if (peer)
        peer->addRemoteCandidate(candidate);
}

void ViewerPeerHolder::closeAll()
{
    ViewerPeer *answering = _answering;
    ViewerPeer *current = _current;
    _answering = nullptr;
    _current = nullptr;
    _currentSource.clear();
    release(answering);
    release(current);
}

void ViewerPeerHolder::shutDown()
{
    _shutDown = true;
    closeAll();
}

int ViewerPeerHolder::livePeerCount() const
{
    int count = 0;
    for (const QPointer<ViewerPeer> &peer : { _current, _answering }) {
        if (peer && !peer->isClosed())
            ++count;
    }
    return count;
}

void ViewerPeerHolder::release(ViewerPeer *peer)
{
    if (!peer)
        return;
    // Silenced first: a closing peer's queued events must not reach the screen.
    peer->disconnect(this);
    peer->close();
    // Its pipeline's streaming threads freed their buffers into the allocator's arenas; once the peer is gone that
    // memory goes back, or each camera restart would keep the last pipeline's high-water mark.
    connect(peer, &QObject::destroyed, [] { MediaRuntime::releaseFreedMemory(); });
    peer->deleteLater();
}
