/*
 * Answers HTTP requests on raw sockets in deliberately awkward ways and counts what happens.
 * _accept() collects each request's head, and _answer() then replies as the current mode says. The
 * flood modes go on in _feed(), driven by how fast the client reads. The mode is read again on
 * each write, so it has to stay the same while a flood is running. State of a single connection is
 * kept in properties of its socket.
 */
#include "support/hand_made_http_host.h"

#include <QTimer>

namespace {

constexpr qint64 kChunkBytes = 256 * 1024;
const QByteArray kChunkedHead = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                                                  "Transfer-Encoding: chunked\r\n\r\n");

} // namespace

HandMadeHttpHost::HandMadeHttpHost(QObject *parent)
    : QObject(parent)
{
    _server.listen(QHostAddress::LocalHost);
    connect(&_server, &QTcpServer::newConnection, this, &HandMadeHttpHost::_accept);
}

void HandMadeHttpHost::_accept()
{
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        ++_connections;
        _mostOpen = std::max(_mostOpen, ++_open);
        socket->setProperty("written", qint64(0));
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --_open;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Each connection gets one answer; whatever the client sends after its first head is
            // ignored.
            if (socket->property("answered").toBool())
                return;
            // A head may arrive in several pieces, so they are gathered until the blank line that
            // ends it.
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (!head.contains("\r\n\r\n"))
                return;
            socket->setProperty("answered", true);
            _requestLines.append(head.left(head.indexOf("\r\n")));
            _answer(socket);
        });
    }
}

void HandMadeHttpHost::_answer(QTcpSocket *socket)
{
    switch (_mode) {
    case Mode::Silent:
        return;
    case Mode::Held:
        _held.append(socket);
        return;
    case Mode::Frame:
        socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nx-tavrin-stream-time: ")
            + QByteArray::number(_streamTime) + QByteArrayLiteral("\r\nContent-Length: ")
            + QByteArray::number(_frame.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + _frame);
        return;
    case Mode::Flood:
        socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: ")
            + QByteArray::number(kFloodBytes) + QByteArrayLiteral("\r\n\r\n"));
        break;
    case Mode::EndlessFlood:
    case Mode::Trickle:
        socket->write(kChunkedHead);
        break;
    }
    if (_mode == Mode::Trickle) {
        // The timer belongs to the socket and goes with it. Each tick sends a complete chunk: the
        // length 1, then the byte x.
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write(QByteArrayLiteral("1\r\nx\r\n")); });
        drip->start(20);
        return;
    }
    // Write more whenever the client has taken what was written, until the socket closes.
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
        // A new block is added only while less than one block waits in the socket, so a client
        // that stops reading also stops the writing. This makes _mostWritten a measure of what a
        // client let in, plus what the buffers hold.
        if (socket->bytesToWrite() < kChunkBytes)
            _feed(socket);
    });
    _feed(socket);
}

void HandMadeHttpHost::_feed(QTcpSocket *socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    qint64 written = socket->property("written").toLongLong();
    // 100 MiB is exactly 400 blocks of 256 KiB, so the body ends precisely at its announced
    // length.
    if (_mode == Mode::Flood && written >= kFloodBytes)
        return;
    const QByteArray data(kChunkBytes, 'x');
    // A chunk's length is written in hexadecimal: 262144 bytes are announced as 40000.
    if (_mode == Mode::EndlessFlood)
        socket->write(QByteArray::number(kChunkBytes, 16) + "\r\n" + data + "\r\n");
    else
        socket->write(data);
    written += kChunkBytes;
    socket->setProperty("written", written);
    _mostWritten = std::max(_mostWritten, written);
}

void HandMadeHttpHost::answerHeld(int index, const QByteArray &json)
{
    // Entries are never removed, so a request keeps its number. An unknown number and a socket
    // already deleted both give null here.
    QTcpSocket *socket = _held.value(index);
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ")
        + QByteArray::number(json.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + json);
    // Closes only after the pending bytes have been written, so the answer is not cut off.
    socket->disconnectFromHost();
}
