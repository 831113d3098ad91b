#pragma once

#include <QPointer>

#include <atomic>
#include <memory>

#include "platform/media/webrtc_peer.h"

class CapturePipeline;
class EncodedFeed;

/**
 * A send-only peer connection for publishing the camera to a media server (WHIP): the capture's shared encoded video
 * and audio on two send-only lines, no ICE servers, no trickle. The offer follows start() through
 * localDescriptionCreated; gatheredLocalDescription() is the local description with the candidates gathered so far,
 * which is what goes to the server once gathering completes (or its wait runs out).
 *
 * Owned by its publisher on the UI thread; signals are emitted there.
 */
class WhipPeer : public WebRtcPeer
{
    Q_OBJECT
public:
    explicit WhipPeer(CapturePipeline *capture, QObject *parent = nullptr);
    ~WhipPeer() override;

    /// Builds the media and starts; false (and failed) when that fails.
    bool start();

    bool isGatheringComplete() const { return _gatheringComplete; }
    /// webrtcbin's current local description, with the gathered candidates; empty before the offer is set.
    QString gatheredLocalDescription() const;

    /// The server's answer: checked against our offer; anything unusable fails this peer. answerApplied follows.
    bool setRemoteDescription(const QString &type, const QString &sdp);

    quint64 videoFramesSent() const;

Q_SIGNALS:
    void gatheringCompleted();
    void answerApplied();

protected:
    void stopMedia() override;
    void connected() override;
    void negotiationNeeded() override { createOffer(); }

private:
    static void onGatheringState(GObject *webrtc, GParamSpec *, gpointer guard);
    bool buildMedia();

    QPointer<CapturePipeline> _capture;
    std::shared_ptr<EncodedFeed> _feed;
    OwnerGuardPtr _ownGuard;
    bool _gatheringComplete = false;
    bool _watchingGathering = false;
};
