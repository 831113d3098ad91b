#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/media/ice_candidate.h"
#include "platform/media/viewer_peer.h"

/**
 * The viewer's peer connections to the camera, one per offer: the current one (`_peerConnection`, replaced only
 * once the next offer's answer has been sent) and the one answering an offer. The camera's candidates go to the
 * peer of the newest offer from the moment it exists (the engine queues them until the offer is set), so none is
 * lost. The previous peer is closed once the new answer is sent, a half-built one when its offer fails: after an
 * answer at most one peer is held.
 *
 * Lives on the UI thread. Signals come from every held peer; a closed peer says nothing more.
 */
class ViewerPeerHolder : public QObject
{
    Q_OBJECT
public:
    using PeerFactory = std::function<ViewerPeer *(const WebRtcPeer::Config &config, QObject *parent)>;

    explicit ViewerPeerHolder(QObject *parent = nullptr);
    ~ViewerPeerHolder() override;

    /// How peers are made; by default a ViewerPeer of the media engine.
    void setPeerFactory(PeerFactory factory) { _factory = std::move(factory); }

    /**
     * Starts answering an offer from `source` with a new peer. False (and nothing held) when the peer could not be
     * made or refused the offer; the current peer stays.
     */
    bool acceptOffer(const QString &source, const QString &type, const QString &sdp, const WebRtcPeer::Config &config);
    /// The camera's candidate, for the peer of its newest offer; dropped while no peer exists.
    void addRemoteCandidate(const IceCandidate &candidate);
    /// Closes every held peer (the camera stopped); a later offer is answered again.
    void closeAll();
    /// Closes every held peer for good (the screen closes): no offer is answered any more, also not one whose
    /// answering is under way.
    void shutDown();

    /// `_peerConnection`: the peer whose answer went out last.
    ViewerPeer *current() const { return _current; }
    ViewerPeer *answering() const { return _answering; }
    const QString &currentSource() const { return _currentSource; }
    /// Peers held and not closed (at most two: the current one and one answering).
    int livePeerCount() const;

Q_SIGNALS:
    /// Send this answer to `target` now; the peer becomes current when the handler has returned.
    void answerReady(const QString &target, const QString &sdp);
    /// The answer was sent and its peer is now the current one.
    void currentChanged();
    /// An offer could not be answered; its half-built peer is closed.
    void offerFailed(const QString &reason);
    void localCandidateGathered(const QString &target, const IceCandidate &candidate);
    /// A connection state or an ICE connection state of a held peer, in the engine's W3C name.
    void peerStateChanged(const QString &state);
    /// Media of this kind began to arrive on `peer`.
    void trackAdded(ViewerPeer *peer, const QString &kind);

private:
    void attach(ViewerPeer *peer, const QString &source);
    void handleAnswer(ViewerPeer *peer, const QString &source, const QString &sdp);
    void handleFailure(ViewerPeer *peer, const QString &reason);
    void release(ViewerPeer *peer);

    PeerFactory _factory;
    QPointer<ViewerPeer> _current;
    QString _currentSource;
    QPointer<ViewerPeer> _answering;
    bool _shutDown = false;
};
