#include "platform/bounded_tcp_server.h"

#include <utility>

#include <QTcpSocket>
#include <QTimer>

#include "platform/client_frame_check.h"
#include "platform/descriptor_budget.h"
#include "platform/peer_address.h"

namespace {

const char kGuardName[] = "velmoraRequestGuard";
// Accepting stops for good when the system refuses an accept (no descriptor left); try again after a pause.
constexpr int kAcceptRetryMs = 250;

// The per-connection state of the HTTP phase; deleted with the socket or when the connection leaves HTTP.
class RequestGuard : public QObject
{
public:
    explicit RequestGuard(QTcpSocket *socket) : QObject(socket) { setObjectName(QLatin1String(kGuardName)); }

    qint64 pendingBytes = 0;
    QTimer deadline { this };
};

RequestGuard *guardOf(QTcpSocket *socket)
{
    return static_cast<RequestGuard *>(
        socket->findChild<QObject *>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly));
}

// Stands between a socket and the WebSocket layer, which reads the socket from a queued slot of readyRead. Each
// arrival is taken out of the socket first (a direct slot, connected before the layer's), checked, and its whole
// frames are put back just before the layer's read runs; so the layer never sees a frame whose header has not
// been checked, and nothing of an unmasked frame or after it.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QTcpSocket *socket) : QObject(socket), _socket(socket) {}

    void start()
    {
        if (!_socket->isOpen())
            return; // the peer left before the upgrade went on
        // The HTTP layer has put the upgrade request back for the handshake, which reads it next; anything behind
        // it is frames.
        const QByteArray buffered = _socket->peek(_socket->bytesAvailable());
        const qsizetype headEnd = buffered.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            _socket->abort();
            return;
        }
        connect(_socket, &QTcpSocket::readyRead, this, &FrameWatch::takeArrivals);
        const qsizetype framesAt = headEnd + 4;
        if (framesAt == buffered.size())
            return;
        const QByteArray all = _socket->read(buffered.size());
        unget(all.left(framesAt));
        // Frames sent before the server's answer: an unmasked one ends the connection before the handshake.
        if (!take(all.mid(framesAt)))
            _socket->abort();
    }

private:
    void takeArrivals()
    {
        if (_releasing)
            return;
        take(_socket->readAll());
    }

    // False once the stream has failed the check.
    bool take(const QByteArray &bytes)
    {
        if (_check.failed())
            return false;
        _held += bytes;
        _check.feed(bytes.constData(), bytes.size());
        if (!std::exchange(_releasePosted, true))
            QMetaObject::invokeMethod(this, &FrameWatch::release, Qt::QueuedConnection);
        return !_check.failed();
    }

    void release()
    {
        _releasePosted = false;
        const qint64 count = _check.releasable() - _heldFrom;
        if (count > 0) {
            unget(_held.left(count));
            _held.remove(0, count);
            _heldFrom += count;
            _releasing = true;
            Q_EMIT _socket->readyRead();
            _releasing = false;
        }
        // Queued behind the WebSocket layer's read of the frames before it, so that its answers to them go first.
        if (_check.failed())
            QMetaObject::invokeMethod(this, &FrameWatch::closeAsProtocolError, Qt::QueuedConnection);
    }

    void unget(const QByteArray &bytes)
    {
        for (qsizetype i = bytes.size(); i-- > 0;)
            _socket->ungetChar(bytes[i]);
    }

    void closeAsProtocolError()
    {
        if (std::exchange(_closing, true))
            return;
        _held.clear();
        // A close frame with code 1002, unmasked as a server's frames are; then the connection ends.
        _socket->write(QByteArray::fromHex("880203ea"));
        _socket->flush();
        QMetaObject::invokeMethod(_socket, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
    }

    QTcpSocket *_socket;
    ClientFrameCheck _check;
    QByteArray _held; // bytes that passed the check and wait for Qt to read them
    qint64 _heldFrom = 0; // stream position of _held's first byte
    bool _releasePosted = false;
    bool _releasing = false;
    bool _closing = false;
};

} // namespace

BoundedTcpServer::BoundedTcpServer(qint64 limitBytes, QObject *parent)
    : BoundedTcpServer(Limits { limitBytes }, parent)
{
}

BoundedTcpServer::BoundedTcpServer(const Limits &limits, QObject *parent)
    : QTcpServer(parent)
    , _limits(limits)
{
    connect(this, &QTcpServer::acceptError, this, &BoundedTcpServer::resumeAfterAcceptError);
}

void BoundedTcpServer::requestHandled(QTcpSocket *socket)
{
    if (RequestGuard *guard = guardOf(socket)) {
        guard->pendingBytes = 0;
        if (guard->deadline.interval() > 0)
            guard->deadline.start();
    }
}

void BoundedTcpServer::release(QTcpSocket *socket)
{
    // The guard's connection and its deadline live and die with it.
    delete guardOf(socket);
}

void BoundedTcpServer::watchWebSocketFrames(QTcpSocket *socket)
{
    // The HTTP layer puts the upgrade request back into the socket's buffer after the handler has claimed it,
    // and its WebSocket server reads the request only from the event loop: the watch starts in between.
    auto *watch = new FrameWatch(socket);
    QMetaObject::invokeMethod(watch, &FrameWatch::start, Qt::QueuedConnection);
}

void BoundedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    const QString address = peerAddressText(socket->peerAddress());
    if (!admit(address)) {
        socket->abort();
        delete socket;
        return;
    }
    count(socket, address);
    watchRequests(socket);
    addPendingConnection(socket);
    Q_EMIT newConnection();
}

bool BoundedTcpServer::admit(const QString &address) const
{
    if (_limits.reserveDescriptors > 0 && !DescriptorBudget::hasRoom(_limits.reserveDescriptors))
        return false;
    if (_limits.connections > 0 && _open >= _limits.connections)
        return false;
    return _limits.connectionsPerAddress <= 0 || _openByAddress.value(address) < _limits.connectionsPerAddress;
}

void BoundedTcpServer::count(QTcpSocket *socket, const QString &address)
{
    ++_open;
    ++_openByAddress[address];
    // Counted until it disconnects: the WebSocket layer keeps an upgraded socket's object after the end.
    auto *counted = new QObject(socket);
    connect(counted, &QObject::destroyed, this, [this, address] {
        --_open;
        auto it = _openByAddress.find(address);
        if (it != _openByAddress.end() && --*it <= 0)
            _openByAddress.erase(it);
    });
    connect(socket, &QAbstractSocket::disconnected, counted, &QObject::deleteLater);
}

void BoundedTcpServer::watchRequests(QTcpSocket *socket)
{
    // Connected before the HTTP layer's own handler, so it runs first on every arrival of data.
    auto *guard = new RequestGuard(socket);
    connect(socket, &QTcpSocket::readyRead, guard, [this, socket, guard] {
        guard->pendingBytes += socket->bytesAvailable();
        if (guard->pendingBytes <= _limits.pendingBytes)
            return;
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    });
    if (_limits.idleMs > 0) {
        // A connection that never completes a request (or never another one) holds a descriptor for nothing.
        guard->deadline.setSingleShot(true);
        guard->deadline.setInterval(_limits.idleMs);
        connect(&guard->deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        guard->deadline.start();
    }
}

void BoundedTcpServer::resumeAfterAcceptError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::SocketResourceError)
        QTimer::singleShot(kAcceptRetryMs, this, &QTcpServer::resumeAccepting);
}
