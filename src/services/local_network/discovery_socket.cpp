#include "services/local_network/discovery_socket.h"

#include <QVariant>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QStringDecoder>
#include <QUdpSocket>

#include "services/local_network/discovery_error.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr int kReceiveBufferBytes = 1024 * 1024;

bool hasIpv4(const QNetworkInterface &interface)
{
    for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return true;
    }
    return false;
}

// The interfaces a datagram goes out on: every one that is up, carries IPv4 and leaves this computer. Loopback is
// left out: a camera and a search on one computer still hear each other, as the kernel loops group and broadcast
// datagrams back to local sockets.
QList<QNetworkInterface> lanInterfaces()
{
    QList<QNetworkInterface> result;
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if ((interface.flags() & wanted) == wanted && !(interface.flags() & QNetworkInterface::IsLoopBack)
            && hasIpv4(interface))
            result.append(interface);
    }
    return result;
}

#ifdef Q_OS_UNIX
// Qt's ShareAddress sets SO_REUSEADDR only; port reuse needs the descriptor made here.
int bindSharedDescriptor(QString *error)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(DiscoverySocket::kPort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

} // namespace

QHostAddress DiscoverySocket::groupAddress()
{
    return QHostAddress(QStringLiteral("239.255.42.42"));
}

QHostAddress DiscoverySocket::broadcastAddress()
{
    return QHostAddress(QHostAddress::Broadcast);
}

DiscoverySocket::DiscoverySocket() = default;

DiscoverySocket::~DiscoverySocket()
{
    close();
}

void DiscoverySocket::open(Handler handler)
{
    close();
    auto socket = std::make_unique<QUdpSocket>();
#ifdef Q_OS_UNIX
    QString error;
    const int fd = bindSharedDescriptor(&error);
    if (fd < 0 || !socket->setSocketDescriptor(fd, QAbstractSocket::BoundState)) {
        if (fd >= 0) {
            error = socket->errorString();
            ::close(fd);
        }
        throw DiscoveryError(QStringLiteral("Could not bind the discovery port %1: %2").arg(kPort).arg(error));
    }
#else
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), kPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        throw DiscoveryError(
            QStringLiteral("Could not bind the discovery port %1: %2").arg(kPort).arg(socket->errorString()));
#endif
    // Room for bursts: anyone on the LAN can send 64 KB datagrams to this port, and a full buffer would drop the
    // beacons that arrive behind them while the UI thread is busy.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(kReceiveBufferBytes));
    bool joined = false;
    for (const QNetworkInterface &interface : lanInterfaces()) {
        if (interface.flags() & QNetworkInterface::CanMulticast)
            joined = socket->joinMulticastGroup(groupAddress(), interface) || joined;
    }
    if (!joined)
        socket->joinMulticastGroup(groupAddress()); // the system's choice; a failure leaves broadcast

    _handler = std::move(handler);
    _socket = std::move(socket);
    QObject::connect(_socket.get(), &QUdpSocket::readyRead, _socket.get(), [this] { readPending(); });
}

void DiscoverySocket::close()
{
    if (!_socket)
        return;
    // Closed now so that the port is free at once; deleted later because this may run inside its own readyRead.
    QUdpSocket *socket = _socket.release();
    socket->disconnect();
    socket->close();
    socket->deleteLater();
}

bool DiscoverySocket::isOpen() const
{
    return _socket != nullptr;
}

bool DiscoverySocket::send(const QByteArray &datagram, QString *error)
{
    if (!_socket) {
        if (error)
            *error = QStringLiteral("discovery socket is closed");
        return false;
    }
    return sendFrom(*_socket, datagram, error);
}

bool DiscoverySocket::sendFrom(QUdpSocket &socket, const QByteArray &datagram, QString *error)
{
    bool sentAny = false;
    QString lastError;
    auto sendTo = [&](const QHostAddress &target, int interfaceIndex) {
        QNetworkDatagram out(datagram, target, kPort);
        if (interfaceIndex > 0)
            out.setInterfaceIndex(uint(interfaceIndex));
        if (socket.writeDatagram(out) == datagram.size())
            sentAny = true;
        else
            lastError = socket.errorString();
    };

    const QList<QNetworkInterface> interfaces = lanInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (interface.flags() & QNetworkInterface::CanMulticast)
            sendTo(groupAddress(), interface.index());
        if (interface.flags() & QNetworkInterface::CanBroadcast)
            sendTo(broadcastAddress(), interface.index());
    }
    if (interfaces.isEmpty()) {
        // No interface of our own to choose: leave it to the routing table, which also reports an unreachable net.
        sendTo(groupAddress(), 0);
        sendTo(broadcastAddress(), 0);
    }
    if (!sentAny && error)
        *error = lastError.isEmpty() ? QStringLiteral("no network interface can send") : lastError;
    return sentAny;
}

std::optional<Json> DiscoverySocket::decode(const QByteArray &datagram)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(datagram);
    Q_UNUSED(text)
    if (utf8.hasError())
        return std::nullopt;
    std::optional<Json> value = tryParseJson(datagram);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

void DiscoverySocket::readPending()
{
    // The handler may close this socket: re-check before each read.
    while (_socket && _socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = _socket->receiveDatagram();
        if (std::optional<Json> message = decode(datagram.data()); message && _handler)
            _handler(*message, datagram.senderAddress());
    }
}
