#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QUrl>

#include "services/connectivity/whip_peer_connection.h"

class CapturePipeline;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

/**
 * Publishes the camera's stream to a user's own media server by WHIP: one POST of a send-only SDP offer (with the
 * candidates gathered within a limit), the answer in the reply, and a DELETE of the resource the server names to
 * end it. Any 2xx reply is accepted; its Location, resolved against the publish URL, is the resource.
 *
 * A plain object on the UI thread, owned by the camera screen. The bearer token comes from the secure store
 * through the caller and is never logged; neither is the publish URL, which may carry the pairing code.
 */
class CustomWhipPublisher : public QObject
{
    Q_OBJECT
public:
    /// Makes the peer connection for the captured stream (the caller binds the stream).
    using PeerFactory = std::function<std::unique_ptr<WhipPeerConnection>()>;

    struct Limits
    {
        int gatheringMs = 4000;
        int publishMs = 10000;
        int stopMs = 4000;
    };

    explicit CustomWhipPublisher(QObject *parent = nullptr);
    ~CustomWhipPublisher() override;

    void setLimits(const Limits &limits) { _limits = limits; }

    /**
     * Ends any publication first, then publishes to `publishUrl` (absolute, with scheme and host). The future
     * finishes when the server's answer is applied, or fails with WhipError. A failed start keeps its peer
     * connection until the next stop or start.
     */
    QFuture<void> start(const QString &bearerToken, PeerFactory makePeer, const QUrl &publishUrl);
    /// The same with a send-only peer connection on the media engine, fed by `stream`.
    QFuture<void> start(const QString &bearerToken, CapturePipeline *stream, const QUrl &publishUrl);
    /// Ends the publication: DELETE of the resource (when the server named one), then the peer closes. Never
    /// fails; a failed DELETE is only written to the debug log. A start still under way fails as stopped.
    QFuture<void> stop();

    bool hasPeerConnection() const { return _peer != nullptr; }
    std::optional<QUrl> resourceUrl() const { return _resourceUrl; }

private:
    void publish(PeerFactory makePeer);
    void offerReady(const QString &offerSdp);
    void sendOffer();
    void publishReplied(QNetworkReply *reply);
    void succeed();
    void fail(const QString &message);
    void abandonStart();

    QNetworkAccessManager *_network;
    Limits _limits;
    std::unique_ptr<WhipPeerConnection> _peer;
    std::optional<QUrl> _resourceUrl;
    QString _token; ///< trimmed; also authorises the DELETE on the same origin
    QUrl _publishUrl;

    // The start under way, if any.
    std::shared_ptr<QPromise<void>> _starting;
    quint64 _generation = 0;
    QString _offerSdp;
    bool _offerSent = false;
    QTimer *_gatheringTimer = nullptr;
    QNetworkReply *_publishReply = nullptr;
};
