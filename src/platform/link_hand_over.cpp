#include "platform/link_hand_over.h"

#include <memory>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include "platform/platform_log.h"

namespace {

constexpr const char *kSocketName = "velmora-links";

} // namespace

LinkHandOver::LinkHandOver(QObject *parent)
    : QObject(parent)
{
}

LinkHandOver::~LinkHandOver() = default;

QString LinkHandOver::socketPath()
{
    // Qt's runtime location is $XDG_RUNTIME_DIR, checked to be the user's own with mode 0700 (or a private folder
    // it makes when the variable is unset).
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
        .filePath(QString::fromLatin1(kSocketName));
}

bool LinkHandOver::handOver(const QString &link, const QString &path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kHandOverMs))
        return false;
    const QByteArray bytes = link.toUtf8();
    socket.write(bytes);
    if (!bytes.isEmpty() && !socket.waitForBytesWritten(kHandOverMs))
        return false;
    // The end of the link is the end of the connection.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kHandOverMs);
    return true;
}

bool LinkHandOver::listen(const QString &path)
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // handOver() found no one listening, so a socket file left there is one of an app that ended abruptly.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            qCWarning(lcPlatform).noquote() << "Velmora link hand-over unavailable:" << server->errorString();
            delete server;
            return false;
        }
    }
    _server = server;
    connect(_server, &QLocalServer::newConnection, this, &LinkHandOver::_accept);
    return true;
}

QString LinkHandOver::serverPath() const
{
    return _server ? _server->fullServerName() : QString();
}

void LinkHandOver::_accept()
{
    // One hand-over per connection: the link is complete when the sender closes.
    struct Incoming
    {
        QByteArray bytes;
        bool dropped = false;
    };
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        auto incoming = std::make_shared<Incoming>();
        // A sender that never finishes is cut off and its link dropped, so no connection stays open for ever.
        QTimer::singleShot(kHandOverMs, socket, [socket, incoming] {
            incoming->dropped = true;
            socket->abort();
        });
        auto take = [socket, incoming] {
            if (incoming->dropped)
                return;
            incoming->bytes.append(socket->read(kMaxLinkBytes + 1 - incoming->bytes.size()));
            if (incoming->bytes.size() > kMaxLinkBytes) {
                incoming->dropped = true;
                socket->abort();
            }
        };
        connect(socket, &QLocalSocket::readyRead, socket, take);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, incoming, take] {
            take();
            socket->deleteLater();
            if (!incoming->dropped)
                Q_EMIT linkReceived(QString::fromUtf8(incoming->bytes));
        });
    }
}
