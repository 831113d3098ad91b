#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include "models/json_support.h"
#include "services/local_network/lan_activity_log.h"
#include "services/local_network/lan_http_server.h"
#include "services/local_network/lan_rate_limiter.h"
#include "services/local_network/local_lan_server_info.h"

/**
 * The camera's own HTTP and WebSocket server on the local network (all IPv4 addresses, one port). It answers
 * health, still-frame, pairing, route and activity-log requests, serves the browser viewer page, and carries
 * signalling between the camera and LAN viewers on "/ws": viewers register with the stream id and pairing code,
 * the camera's messages reach them by target (or, for a few types, all of them), and a few types of viewer
 * messages reach the camera through eventReceived. Access to anything private needs `?code=` equal to the
 * pairing code. Requests and socket messages are rate limited per peer address; a viewer socket that has not
 * registered by the connection deadline is closed (1008), and client ids and texts of the viewer's metadata are
 * kept to PeerText's rule before they reach the camera.
 *
 * A plain object of the camera screen on the UI thread. The activity log, rate windows, still frame, stream id,
 * code and metadata survive stop and start; viewers and the port do not.
 */
class LocalLanStreamServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHttpRequestsPerWindow = 8;
    static constexpr int kSocketMessagesPerWindow = 40;
    static constexpr qsizetype kMaxMessageChars = 65536;
    static constexpr std::size_t kEventsPerAnswer = 100;
    /// How long a closing viewer socket may take to finish the closing handshake before it is cut.
    static constexpr int kCloseWaitMs = 2000;

    explicit LocalLanStreamServer(QObject *parent = nullptr);
    ~LocalLanStreamServer() override;

    /**
     * Stops a running server (its viewers hear "stream-stopped"), keeps the stream's identity and metadata, and
     * listens on 0.0.0.0:`port` (0: a port of the system's choice). Raises LocalLanServerError with the
     * system's reason when the port cannot be bound; the server then stays stopped.
     */
    LocalLanServerInfo start(const QString &code, const Json &metadata, quint16 port, const QString &streamId);
    /// Tells every viewer "stream-stopped", closes their sockets and the port. Nothing when stopped.
    void stop();
    /// Stops and ends the event stream (eventsClosed); the object is not used again.
    void dispose();

    /// Delivers one camera message to LAN viewers (see the class comment); `streamId` is set on the copy.
    void send(const Json &message);
    /// The latest still frame (PNG) and the camera's wall-clock time it was taken at, in ms since the epoch.
    void setFallbackFrame(QByteArray png, qint64 streamTimeMillis);

    bool isRunning() const { return !_http.isNull(); }
    const std::optional<LocalLanServerInfo> &info() const { return _info; }
    const QString &streamId() const { return _streamId; }
    const QString &code() const { return _code; }
    const Json &metadata() const { return _metadata; }
    const LanActivityLog &activityLog() const { return _log; }
    QStringList viewerIds() const;
    /// False for a viewer that is not registered, and for the browser viewer page this server serves: it ignores
    /// "fallback-frame" messages, so none is sent to it (send() drops them) and none need be made for it.
    bool takesStillFrames(const QString &clientId) const;

    /// For tests: the clock of the rate windows.
    void setClock(LanRateLimiter::Clock clock) { _rates.setClock(std::move(clock)); }
    /// For tests: how long a connection may take to complete a request, and a viewer socket to register, from the
    /// next start on (LanHttpServer::kConnectionDeadlineMs).
    void setConnectionDeadline(int ms) { _deadlineMs = ms; }

Q_SIGNALS:
    /// "viewer-joined", "viewer-left" and the viewer messages passed on to the camera, in order of occurrence.
    void eventReceived(const Json &event);
    void eventsClosed();

private:
    struct ViewerSocket
    {
        std::unique_ptr<QWebSocket> socket;
        QString address;
        QString clientId; ///< "" until registered
        bool browserPage = false; ///< registered with the browser viewer page's platform
        bool left = false;
        bool closing = false;
    };
    struct Viewer
    {
        QString clientId;
        ViewerSocket *connection;
    };

    std::optional<LanHttpServer::Answer> handleRequest(const LanHttpServer::Request &request);
    LanHttpServer::Answer route(const LanHttpServer::Request &request, const QStringList &segments);
    LanHttpServer::Answer stillFrame(const QHttpServerRequest &request, bool access) const;
    LanHttpServer::Answer events(const QHttpServerRequest &request, bool access);
    Json pairingAnswer(bool access) const;
    bool hasAccess(const QHttpServerRequest &request) const;
    bool isStreamPath(const QStringList &segments, const char *action) const;
    bool isWatchPath(const QStringList &segments) const;

    void acceptSocket(std::unique_ptr<QWebSocket> socket);
    void handleText(ViewerSocket *connection, const QString &text);
    void handleRegister(ViewerSocket *connection, const Json &message);
    void handleClosed(ViewerSocket *connection);
    void closeSocket(ViewerSocket *connection,
                     QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    bool isOpen(const ViewerSocket *connection) const;
    void refuse(ViewerSocket *connection, const char *reason);
    void removeViewer(ViewerSocket *connection);
    Viewer *findViewer(const QString &clientId);
    const Viewer *findViewer(const QString &clientId) const;
    void sendTo(ViewerSocket *connection, const QString &text);
    void forgetSocket(ViewerSocket *connection);
    void retire(std::unique_ptr<ViewerSocket> connection);
    void emitEvent(const Json &event);

    std::vector<Viewer> _viewers; // registration order
    std::vector<std::unique_ptr<ViewerSocket>> _sockets; // every upgraded socket of the running server
    // Records of sockets that have gone, kept until the event loop runs again: the camera may stop or restart
    // the server from inside an event, while the code that emitted it still holds the record.
    std::vector<std::unique_ptr<ViewerSocket>> _retired;
    LanActivityLog _log;
    LanRateLimiter _rates;
    QByteArray _frame;
    std::optional<qint64> _frameTime;
    QPointer<LanHttpServer> _http; // deleted later: stop may run inside one of its sockets' signals
    std::optional<LocalLanServerInfo> _info;
    QString _streamId;
    QString _code;
    Json _metadata = Json::object();
    int _deadlineMs = LanHttpServer::kConnectionDeadlineMs;
    bool _disposed = false;
};
