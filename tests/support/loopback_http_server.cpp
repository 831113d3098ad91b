/*
 * Answers HTTP requests through a handler the test supplies and records each one, while WebSocket
 * upgrades go to the base class's own server and the resulting sockets are collected here. A
 * request is recorded and signalled before it is answered, so a directly connected slot runs while
 * the client still waits. The URLs are usable only after start() has succeeded, since they contain
 * the port it stored.
 */
#include "support/loopback_http_server.h"

#include <QHttpServerResponder>
#include <QUrlQuery>

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QAbstractHttpServer(parent)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &LoopbackHttpServer::acceptWebSockets);
}

bool LoopbackHttpServer::start(const QHostAddress &address, quint16 port)
{
    _address = address;
    // listen() returns the bound port, or 0 on failure, so a request for port 0 stores the number
    // the system chose.
    _port = listen(address, port);
    return _port != 0;
}

QUrl LoopbackHttpServer::httpUrl(const QString &path) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(_address.toString()).arg(_port).arg(path));
}

QUrl LoopbackHttpServer::wsUrl(const QString &path) const
{
    return QUrl(QStringLiteral("ws://%1:%2%3").arg(_address.toString()).arg(_port).arg(path));
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The target "/a?x=1" is recorded as path "/a" and query x=1.
    Request record{request.method(), request.url().path(), QUrlQuery(request.url()), request.body(), {}};
    for (const auto &header : request.headers())
        record.headers.insert(header.first.toLower(), header.second);
    _requests.append(record);
    Q_EMIT requestReceived();

    // A claimed upgrade that is left unanswered is handed to the WebSocket server.
    if (record.headers.value("upgrade").trimmed().compare("websocket", Qt::CaseInsensitive) == 0)
        return true;

    QHttpServerResponse response = _handler ? _handler(request)
                                            : QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
    response.write(makeResponder(request, socket));
    return true;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound).write(makeResponder(request, socket));
}

void LoopbackHttpServer::acceptWebSockets()
{
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        QWebSocket *raw = socket.get();
        // Stored before the signal, so a slot already finds the socket in webSockets().
        _webSockets.push_back(std::move(socket));
        Q_EMIT webSocketAccepted(raw);
    }
}
