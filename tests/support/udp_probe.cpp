// A small UDP sender and receiver for tests on test LAN hosts.
//   udp_probe send <address> <port> <text> [<multicast interface address>]
//   udp_probe receive <port> <count> <timeout ms> [<multicast group> <interface address>]
// The receiver prints "ready" once bound, then "<sender address> <text>" per datagram, and exits after <count>
// datagrams (0) or at the time-out (1).
#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Finds the interface that carries exactly this address; without a match the result is an invalid
// QNetworkInterface.
QNetworkInterface interfaceWithAddress(const QHostAddress &address)
{
    for (const QNetworkInterface &candidate : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : candidate.addressEntries()) {
            if (entry.ip() == address)
                return candidate;
        }
    }
    return {};
}

int send(const QStringList &args)
{
    QUdpSocket socket;
    const QHostAddress target(args.value(0));
    if (args.size() > 3) {
        // The multicast interface is an option of an open socket, so the socket is bound first;
        // port 0 lets the system pick the sending port.
        socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
        socket.setMulticastInterface(interfaceWithAddress(QHostAddress(args.value(3))));
    }
    const qint64 sent = socket.writeDatagram(args.value(2).toUtf8(), target, quint16(args.value(1).toUInt()));
    if (sent < 0) {
        QTextStream(stderr) << socket.errorString() << "\n";
        return 1;
    }
    socket.waitForBytesWritten(1000);
    return 0;
}

// Returns 0 once the count is reached, 1 at the time-out and 2 if binding or joining fails, so a
// caller can tell a missing datagram from a failed setup.
int receive(QCoreApplication &app, const QStringList &args)
{
    QUdpSocket socket;
    const quint16 port = quint16(args.value(0).toUInt());
    int remaining = args.value(1).toInt();
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        QTextStream(stderr) << socket.errorString() << "\n";
        return 2;
    }
    // The group is joined only when the interface address is given too (five arguments); with
    // fewer, the socket takes what reaches the port without a join.
    if (args.size() > 4 && !socket.joinMulticastGroup(QHostAddress(args.value(3)),
                                                      interfaceWithAddress(QHostAddress(args.value(4))))) {
        QTextStream(stderr) << socket.errorString() << "\n";
        return 2;
    }
    QTextStream out(stdout);
    // Flushed at once, since a parent reading through a pipe waits for this line before it sends.
    // A datagram that comes before the event loop runs stays queued in the socket.
    out << "ready\n" << Qt::flush;
    QObject::connect(&socket, &QUdpSocket::readyRead, &app, [&] {
        // One readyRead can stand for several datagrams, so the queue is drained each time.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            // Going through the IPv4 number gives plain dotted form, even for an IPv4-mapped IPv6
            // sender address.
            out << QHostAddress(datagram.senderAddress().toIPv4Address()).toString() << ' '
                << QString::fromUtf8(datagram.data()) << "\n" << Qt::flush;
            // With a count of 2, the first datagram leaves 1 and the second leaves 0, which ends
            // the event loop.
            if (--remaining == 0)
                app.exit(0);
        }
    });
    // The limit covers the whole wait and does not restart with each datagram.
    QTimer::singleShot(args.value(2).toInt(), &app, [&] { app.exit(1); });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taking the mode off leaves the address (send) or the port (receive) at index 0.
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == QLatin1String("send") && args.size() >= 3)
        return send(args);
    if (mode == QLatin1String("receive") && args.size() >= 3)
        return receive(app, args);
    QTextStream(stderr) << "usage: udp_probe send|receive ...\n";
    return 64;
}
