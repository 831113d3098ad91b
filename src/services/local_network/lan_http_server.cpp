/*
 * Puts a handler function behind Qt's HTTP server and writes the answers to the socket itself.
 * `listenOn` binds a TCP server with the connection limits; each parsed request then reaches
 * `handleRequest`, which asks the handler and either writes its answer or leaves the socket to the
 * WebSocket upgrade. Upgraded sockets come back through `acceptWebSockets` and go to the second
 * callback. `_shutDown` is checked on both paths, so neither callback runs once `shutDown` has
 * been called.
 */
#include "services/local_network/lan_http_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include "platform/bounded_tcp_server.h"
#include "platform/peer_address.h"

namespace {

// A Connection header may list several tokens, so "keep-alive, Upgrade" must match "upgrade";
// comparing the whole value would miss it.
bool hasToken(const QByteArray &headerValue, const char *token)
{
    const QList<QByteArray> parts = headerValue.split(',');
    for (const QByteArray &part : parts) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The HTTP layer upgrades exactly the requests it parsed as upgrades to "websocket": it hands such a socket to its
// WebSocket server when the handler claims the request, and closes it otherwise.
bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return hasToken(request.value(QByteArrayLiteral("connection")), "upgrade")
        && request.value(QByteArrayLiteral("upgrade")).trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 204: return QByteArrayLiteral("No Content");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 429: return QByteArrayLiteral("Too Many Requests");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 503: return QByteArrayLiteral("Service Unavailable");
    default: return QByteArrayLiteral("Status");
    }
}

} // namespace

LanHttpServer::LanHttpServer(Handler handler, WebSocketHandler webSocketHandler, QObject *parent)
    : QAbstractHttpServer(parent)
    , _handler(std::move(handler))
    , _webSocketHandler(std::move(webSocketHandler))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &LanHttpServer::acceptWebSockets);
}

LanHttpServer::~LanHttpServer() = default;

std::optional<QString> LanHttpServer::listenOn(const QHostAddress &address, quint16 port)
{
    BoundedTcpServer::Limits limits;
    limits.pendingBytes = kMaxBodyBytes + kMaxHeaderBytes;
    limits.idleMs = _deadlineMs;
    limits.connections = kMaxConnections;
    limits.connectionsPerAddress = kMaxConnectionsPerAddress;
    limits.reserveDescriptors = kReserveDescriptors;
    auto *server = new BoundedTcpServer(limits, this);
    if (!server->listen(address, port)) {
        // The reason has to be copied before the server that holds it is deleted. `_tcpServer` is
        // not touched on this path, so after a failed first call `port` still returns 0.
        const QString reason = server->errorString();
        delete server;
        return reason;
    }
    bind(server);
    _tcpServer = server;
    return std::nullopt;
}

quint16 LanHttpServer::port() const
{
    return _tcpServer ? _tcpServer->serverPort() : 0;
}

void LanHttpServer::shutDown()
{
    // Set before anything is closed, so a request or upgrade still in flight is aborted instead of
    // reaching the callbacks.
    _shutDown = true;
    if (!_tcpServer)
        return;
    _tcpServer->close();
    // Accepted sockets are found as children of the TCP server; the list is taken first because
    // aborting may change the set of children.
    const QList<QTcpSocket *> connections = _tcpServer->findChildren<QTcpSocket *>();
    for (QTcpSocket *connection : connections)
        connection->abort();
}

bool LanHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (_shutDown) {
        socket->abort();
        return false;
    }
    BoundedTcpServer::requestHandled(socket);
    const bool upgrade = isWebSocketUpgrade(request);
    const std::optional<Answer> answer = _handler(Request { request, peerAddressText(socket->peerAddress()), upgrade });
    // No answer means different things: an upgrade is claimed by returning true with nothing
    // written, while a plain request gets a 404 so that its client is not left waiting.
    if (!answer) {
        if (upgrade) {
            BoundedTcpServer::release(socket);
            BoundedTcpServer::watchWebSocketFrames(socket);
            return true;
        }
        write(socket, Answer { 404, {}, {} });
        return true;
    }
    write(socket, *answer);
    // An upgrade request that was answered must not be upgraded: declining it makes the HTTP layer close the
    // connection after the answer.
    return !upgrade;
}

void LanHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request has been answered in handleRequest already.
}

void LanHttpServer::write(QTcpSocket *socket, const Answer &answer)
{
    // The status line goes out by hand: the responder knows only its own list of codes.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // The length is what tells a keep-alive client where the body ends; an empty body is sent as
    // 0.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    socket->write(head);
    socket->write(answer.body);
}

void LanHttpServer::acceptWebSockets()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (_shutDown)
            socket->abort();
        else
            _webSocketHandler(std::move(socket));
    }
}
