#include "platform/bounded_tcp_server.h"

#include <QTcpSocket>

namespace {

const char kPendingBytes[] = "velmoraPendingBytes";
const char kGuardName[] = "velmoraRequestGuard";

} // namespace

BoundedTcpServer::BoundedTcpServer(qint64 limitBytes, QObject *parent)
    : QTcpServer(parent)
    , _limitBytes(limitBytes)
{
}

void BoundedTcpServer::requestHandled(QTcpSocket *socket)
{
    socket->setProperty(kPendingBytes, qint64(0));
}

void BoundedTcpServer::release(QTcpSocket *socket)
{
    // The guard's connection lives and dies with its context object.
    delete socket->findChild<QObject *>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly);
}

void BoundedTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // Connected before the HTTP layer's own handler, so it runs first on every arrival of data.
    auto *guard = new QObject(socket);
    guard->setObjectName(QLatin1String(kGuardName));
    connect(socket, &QTcpSocket::readyRead, guard, [this, socket] {
        const qint64 pending = socket->property(kPendingBytes).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kPendingBytes, pending);
        if (pending <= _limitBytes)
            return;
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    });
    addPendingConnection(socket);
    Q_EMIT newConnection();
}
