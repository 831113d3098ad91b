#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "platform/media/gst_post.h"
#include "platform/media/ice_candidate.h"

#include <gst/webrtc/webrtc.h>

struct PeerContext;

/**
 * One WebRTC peer connection: a pipeline of its own around one webrtcbin, so that a failing or closing peer never
 * touches the camera's capture or any other peer. The base does what both ends share: ICE configuration, local
 * candidates (with their mid), remote candidates (checked against the remote description, queued until it is set),
 * connection and ICE state in W3C names, statistics as W3C-style report maps, and the negotiation state machine.
 * CameraPeer (offers) and ViewerPeer (answers) add the media.
 *
 * Lives on the UI thread; every signal is emitted there. GStreamer callbacks only post to it. A description or
 * candidate from the remote side is checked before webrtcbin sees it: a bad one fails this peer (errorRaised, state
 * "failed") and nothing else.
 */
class WebRtcPeer : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        /// W3C-style URLs ("stun:host:port"); none on the LAN. webrtcbin takes one STUN server: the first is used.
        QStringList iceServerUrls;
        /// libnice skips loopback; tests within one host add 127.0.0.1 to the ICE agent.
        bool addLoopbackAddress = false;
        /// Publishing to a media server: the offer's lines send only, and nothing is received.
        bool sendOnly = false;
    };

    enum class Negotiation { Stable, HaveLocalOffer, HaveRemoteOffer, Closed };
    Q_ENUM(Negotiation)

    ~WebRtcPeer() override;

    QString connectionState() const { return _connectionState; }
    QString iceConnectionState() const { return _iceConnectionState; }
    /// "new", "gathering" or "complete".
    QString iceGatheringState() const { return _iceGatheringState; }
    Negotiation negotiation() const { return _negotiation; }
    QString localDescription() const { return _localSdp; }
    /// The local description as it stands now, with the candidates gathered so far (for peers that do not trickle).
    QString currentLocalDescription() const;
    QString remoteDescription() const { return _remoteSdp; }
    bool isClosed() const { return _negotiation == Negotiation::Closed; }

    /// Checks and adds (or queues, before the remote description) a candidate. False when it was refused.
    bool addRemoteCandidate(const IceCandidate &candidate);

    /// Stops this peer's media at once; the states read "closed" (as in W3C, no state events follow).
    void close();

    /// W3C-style reports (outbound-rtp, inbound-rtp, transport, ...), delivered on the UI thread; empty when closed.
    void getStats(std::function<void(const QList<QVariantMap> &reports)> done);

Q_SIGNALS:
    /// The local description has been set; send it ("offer" or "answer"). Local candidates follow it, never precede.
    void localDescriptionCreated(const QString &type, const QString &sdp);
    void localCandidateGathered(const IceCandidate &candidate);
    void connectionStateChanged(const QString &state);
    void iceConnectionStateChanged(const QString &state);
    void iceGatheringStateChanged(const QString &state);
    /// Media from the remote side has started to arrive on a line of this kind ("audio" or "video").
    void remoteTrackAdded(const QString &kind);
    void errorRaised(const QString &message);

protected:
    WebRtcPeer(const Config &config, QObject *parent);
    const Config &config() const { return _config; }

    /// Makes the pipeline and its webrtcbin; false (and failed) when webrtcbin is missing.
    bool createPipeline();
    bool play();
    GstElement *pipeline() const { return _pipeline; }
    GstElement *webrtc() const { return _webrtc; }

    /// Incoming RTP of this kind goes to `element`'s sink pad (the first of a prepared receive chain).
    void setReceiveChain(const QString &kind, GstElement *element);

    void createOffer();
    void createAnswer();
    /// Applies a description that the derived class has checked; `applied` runs on the UI thread afterwards.
    void applyRemoteDescription(GstWebRTCSDPType type, const QString &sdp, std::function<void()> applied);
    void fail(const QString &reason);

    /// Stops feeding media into the pipeline; runs before the pipeline stops.
    virtual void stopMedia() {}
    /// Adds what webrtcbin does not report (frames, audio levels) to the reports.
    virtual void amendStats(QList<QVariantMap> &reports) const {}
    /// Element messages (level) of this peer's pipeline.
    virtual void handleElementMessage(const GstStructure *structure) {}
    /// An error from `source`; true when it stays within an optional branch the derived class has dealt with, so
    /// that the peer goes on.
    virtual bool absorbsError(GstObject *source, const QString &text) { return false; }
    /// webrtcbin asks for an offer (media is ready). Only the offering side acts on it.
    virtual void negotiationNeeded() {}
    /// The connection reached "connected".
    virtual void connected() {}

private:
    static GstBusSyncReply onBusSync(GstBus *bus, GstMessage *message, gpointer context);
    static void onNegotiationNeeded(GstElement *webrtc, gpointer context);
    static void onIceCandidate(GstElement *webrtc, guint mline, gchar *candidate, gpointer context);
    static void onConnectionState(GObject *webrtc, GParamSpec *, gpointer context);
    static void onIceConnectionState(GObject *webrtc, GParamSpec *, gpointer context);
    static void onIceGatheringState(GObject *webrtc, GParamSpec *, gpointer context);
    static void onPadAdded(GstElement *webrtc, GstPad *pad, gpointer context);
    static void onDescriptionCreated(GstPromise *promise, gpointer context);

    void handleBusMessage(GstMessage *message);
    void handleDescriptionCreated(const QString &type, const QString &sdp, const QString &error);
    void handleLocalCandidate(int mline, const QString &text);
    void setConnectionState(const QString &state);
    void setIceConnectionState(const QString &state);
    void setIceGatheringState(const QString &state);
    void flushRemoteCandidates();
    bool addCheckedCandidate(const IceCandidate &candidate);
    void teardown();
    void correctKinds(QList<QVariantMap> &reports) const;

    Config _config;
    OwnerGuardPtr _guard;
    std::shared_ptr<PeerContext> _context;
    GstElement *_pipeline = nullptr;
    GstElement *_webrtc = nullptr;
    Negotiation _negotiation = Negotiation::Stable;
    bool _failed = false;
    bool _localDescriptionSent = false;
    bool _remoteDescriptionSet = false;
    QString _localSdp;
    QString _remoteSdp;
    QStringList _mids;
    QList<IceCandidate> _pendingLocalCandidates;
    QList<IceCandidate> _pendingRemoteCandidates;
    QString _connectionState = QStringLiteral("new");
    QString _iceConnectionState = QStringLiteral("new");
    QString _iceGatheringState = QStringLiteral("new");
};
