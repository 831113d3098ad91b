#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QWebSocket>

class QTcpServer;

/**
 * The HTTP front end of the LAN stream server: one listening socket, requests answered by a handler function,
 * WebSocket upgrades accepted only where the handler says so. It writes exactly the headers an answer names (plus
 * Content-Length). A connection that sends more than a request's worth of bytes is cut (413), one that completes
 * no request within the connection deadline is cut, connections beyond the caps below are refused, and so is any
 * connection while the process is short of file descriptors. An upgraded connection is closed (1002) at the first
 * client frame without mask. Deleting the object closes the port and cuts every open HTTP connection.
 */
class LanHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;
    /// How long a connection may take to complete its next request; the cloud relay gives a socket as long to
    /// register. Browsers reopen a keep-alive connection the server has closed without the page noticing.
    static constexpr int kConnectionDeadlineMs = 15000;
    /// Connections from one address: a browser opens up to six per host plus the viewer socket, and a reload or a
    /// reconnect leaves the earlier ones closing for a while; a few tabs of one computer still fit.
    static constexpr int kMaxConnectionsPerAddress = 32;
    /// Connections in all: dozens of viewers on one network, far below the descriptors the process may open.
    static constexpr int kMaxConnections = 256;
    /// Descriptors always left to the rest of the camera: a viewer's media takes about twenty (sockets, GLib
    /// wakeups), and GLib aborts the process when it finds none.
    static constexpr int kReserveDescriptors = 128;

    struct Answer
    {
        int status = 200;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    struct Request
    {
        const QHttpServerRequest &http;
        QString peerAddress; ///< IPv4 peers in dotted form; "" when unknown
        bool webSocketUpgrade = false;
    };
    /// std::nullopt accepts a WebSocket upgrade; for any other request it must answer.
    using Handler = std::function<std::optional<Answer>(const Request &)>;
    using WebSocketHandler = std::function<void(std::unique_ptr<QWebSocket>)>;

    LanHttpServer(Handler handler, WebSocketHandler webSocketHandler, QObject *parent = nullptr);
    ~LanHttpServer() override;

    /// Listens on `address`:`port`; on failure returns the system's reason and listens nowhere.
    std::optional<QString> listenOn(const QHostAddress &address, quint16 port);
    /// For tests: the connection deadline of the next listenOn().
    void setConnectionDeadline(int ms) { _deadlineMs = ms; }
    quint16 port() const;
    /// Closes the port and cuts every HTTP connection now; later requests get no answer. The object may then be
    /// deleted later.
    void shutDown();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void acceptWebSockets();
    static void write(QTcpSocket *socket, const Answer &answer);

    Handler _handler;
    WebSocketHandler _webSocketHandler;
    QTcpServer *_tcpServer = nullptr;
    int _deadlineMs = kConnectionDeadlineMs;
    bool _shutDown = false;
};
