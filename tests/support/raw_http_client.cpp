/*
 * Sends prepared bytes over a fresh TCP connection and waits in a local event loop until a whole
 * response, a close, an error or the deadline ends the wait. exchange() gathers what arrives in
 * one buffer and has parse() read it again from the first byte each time, so parse() keeps no
 * state between calls. isRefused() uses a loop of the same kind to see how a connection attempt
 * ends.
 */
#include "support/raw_http_client.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

QByteArray RawHttpClient::Response::header(const QByteArray &name) const
{
    // When a name is repeated, the first one sent wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> RawHttpClient::Response::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first.toLower());
    return names;
}

RawHttpClient::Response RawHttpClient::parse(const QByteArray &bytes)
{
    Response response;
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return response;
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/"))
        return response;
    response.status = statusLine[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            response.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    // These statuses have no body even if a Content-Length is sent; waiting for one would last
    // until the deadline.
    const bool noBody = response.status < 200 || response.status == 204 || response.status == 304;
    const qint64 length = noBody ? 0 : response.header("content-length").toLongLong();
    const QByteArray rest = bytes.mid(headEnd + 4);
    // With Content-Length 5 and only "hel" here, received stays false though status and headers
    // are already filled in; "hello!" would give the body "hello".
    if (rest.size() < length)
        return response;
    response.body = rest.left(length);
    response.received = true;
    return response;
}

RawHttpClient::Response RawHttpClient::exchange(
    quint16 port, const QByteArray &request, int timeoutMs, const QHostAddress &host)
{
    QTcpSocket socket;
    QByteArray received;
    Response response;
    // The loop is the context of the connections below and is declared after the socket, so it is
    // destroyed first and takes the handlers with it before the socket's destructor can emit
    // anything.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(request); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        received += socket.readAll();
        response = parse(received);
        if (response.received)
            loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        response.closed = true;
        loop.quit();
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // A close by the server is reported as an error too; the disconnected handler deals with
        // that and records it.
        if (error != QAbstractSocket::RemoteHostClosedError)
            loop.quit();
    });
    socket.connectToHost(host, port);
    deadline.start(timeoutMs);
    loop.exec();
    if (!response.received) {
        // parse() returns a fresh Response, so the closed flag has to be carried over by hand.
        const bool closed = response.closed;
        response = parse(received + socket.readAll());
        response.closed = closed;
    }
    socket.abort();
    return response;
}

RawHttpClient::Response RawHttpClient::request(
    quint16 port, const QByteArray &method, const QByteArray &target, const QByteArray &body, int timeoutMs)
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // A POST or PUT without a body still says "Content-Length: 0", so the server knows that none
    // follows.
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "\r\n" + body;
    return exchange(port, bytes, timeoutMs);
}

QByteArray RawHttpClient::upgradeRequest(const QByteArray &target)
{
    // The key is fixed, so the accept value in a correct reply is the same each time.
    return "GET " + target
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

bool RawHttpClient::isRefused(quint16 port, const QHostAddress &host)
{
    QTcpSocket socket;
    QEventLoop loop;
    bool refused = false;
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // Other errors, and the timeout below, leave this false.
        refused = error == QAbstractSocket::ConnectionRefusedError;
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    socket.connectToHost(host, port);
    loop.exec();
    socket.abort();
    return refused;
}
