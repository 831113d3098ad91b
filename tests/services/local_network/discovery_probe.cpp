// A test driver for LAN discovery, started inside test LAN hosts. It prints what happens as JSON lines.
//   discovery_probe camera <payload file> <lifetime ms>
//       Runs a broadcaster whose payload function returns the file's text (re-read at every call); prints
//       {"event":"started"} or {"event":"error",...}, and {"event":"payload"} each time the payload is asked for.
//   discovery_probe search
//       Runs one search; prints {"event":"listening"}, then {"event":"found",...} per stream and
//       {"event":"done","elapsedMs":N}, or {"event":"error",...} (exit 2).
//   discovery_probe listen <ms>
//       Listens on the discovery port and group; prints {"event":"ready"}, then {"event":"datagram","atMs",
//       "from","to","data"} per datagram whose bytes are UTF-8.
//   discovery_probe send <file>...
//       Sends each file's bytes as one datagram, to the group and to broadcast.
//   discovery_probe hold <ms>
//       Binds the discovery port without sharing it; prints {"event":"ready"}.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QStringDecoder>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>

#include "models/json_support.h"
#include "services/local_network/discovery_error.h"
#include "services/local_network/discovery_socket.h"
#include "services/local_network/local_stream_discovery_broadcaster.h"
#include "services/local_network/local_stream_discovery_service.h"

namespace {

// Flushes after each line so that a process reading the output through a pipe sees an event when
// it happens, and not only when a buffer fills or the probe exits.
void print(const Json &line)
{
    QTextStream out(stdout);
    out << dumpJson(line) << "\n" << Qt::flush;
}

// The start of every line the probe prints. Callers add their own keys to the returned object
// before they print it.
Json event(const char *name)
{
    Json line = Json::object();
    line["event"] = name;
    return line;
}

void printError(const QString &message)
{
    Json line = event("error");
    line["message"] = toStdString(message);
    print(line);
}

// A file that cannot be opened gives the same empty bytes as an empty file, so `camera` and `send`
// carry on with an empty text instead of failing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The timer ends the process with exit code 0. A lifetime that is no number becomes 0 and ends it
// as soon as the event loop runs.
int camera(QCoreApplication &app, const QStringList &args)
{
    LocalStreamDiscoveryBroadcaster broadcaster;
    const QString path = args.value(0);
    try {
        // The event goes out before the file is read, so the output counts the requests even when
        // the file yields nothing.
        broadcaster.start([path] {
            print(event("payload"));
            return QString::fromUtf8(readFile(path));
        });
    } catch (const DiscoveryError &error) {
        printError(error.message());
        return 2;
    }
    print(event("started"));
    QTimer::singleShot(args.value(1).toInt(), &app, [&] { app.exit(0); });
    return app.exec();
}

int search(QCoreApplication &app)
{
    LocalStreamDiscoveryService service;
    QElapsedTimer elapsed;
    elapsed.start();
    QFutureWatcher<QList<DiscoveredVelmoraStream>> watcher;
    // Connected before setFuture(), so that a search that finishes at once cannot signal before
    // anyone listens.
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &app, [&] {
        try {
            // result() throws again what the search stored in its future, so a failed search
            // reaches the catch below without printing a stream.
            for (const DiscoveredVelmoraStream &stream : watcher.future().result()) {
                Json line = event("found");
                line["streamId"] = toStdString(stream.streamId);
                line["name"] = toStdString(stream.name);
                line["serverHttp"] = toStdString(stream.serverHttp);
                line["payload"] = toStdString(stream.payload);
                line["seenAt"] = toStdString(stream.seenAt.toIsoString());
                print(line);
            }
        } catch (const DiscoveryError &error) {
            printError(error.message());
            app.exit(2);
            return;
        }
        Json done = event("done");
        done["elapsedMs"] = elapsed.elapsed();
        print(done);
        app.exit(0);
    });
    watcher.setFuture(service.discover());
    // The handler above runs only inside exec(), so this line comes before any "found", "done" or
    // "error".
    print(event("listening"));
    return app.exec();
}

int listen(QCoreApplication &app, const QStringList &args)
{
    QUdpSocket socket;
    // The share flags let the probe bind the port next to other sockets on the same host that
    // share it too.
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), DiscoverySocket::kPort,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        printError(socket.errorString());
        return 2;
    }
    // Group membership belongs to an interface. Without one of this name no group is joined, and
    // the probe still listens on the bound port.
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (interface.name() == QLatin1String("eth0"))
            socket.joinMulticastGroup(DiscoverySocket::groupAddress(), interface);
    }
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&socket, &QUdpSocket::readyRead, &app, [&] {
        // Reads until nothing is pending, because readyRead is not signalled again while a
        // datagram is left unread.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            // Each datagram gets its own decoder. A decoder keeps state between calls, so a shared
            // one would carry an error or a cut-off character into the next datagram.
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8.decode(datagram.data());
            if (utf8.hasError())
                continue;
            Json line = event("datagram");
            line["atMs"] = elapsed.elapsed();
            line["from"] = toStdString(QHostAddress(datagram.senderAddress().toIPv4Address()).toString());
            line["to"] = toStdString(QHostAddress(datagram.destinationAddress().toIPv4Address()).toString());
            line["data"] = toStdString(text);
            print(line);
        }
    });
    print(event("ready"));
    QTimer::singleShot(args.value(0).toInt(), &app, [&] { app.exit(0); });
    return app.exec();
}

// Stops at the first file that cannot be sent; the files before it have gone out by then. Port 0
// leaves the source port to the system.
int send(const QStringList &files)
{
    QUdpSocket socket;
    socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    for (const QString &file : files) {
        QString error;
        if (!DiscoverySocket::sendFrom(socket, readFile(file), &error)) {
            printError(error);
            return 2;
        }
    }
    socket.waitForBytesWritten(1000);
    return 0;
}

// The exclusive bind makes other sockets on this host fail to bind the port until the timer ends
// the process. It fails itself, with exit code 2, if the port is already taken.
int hold(QCoreApplication &app, const QStringList &args)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), DiscoverySocket::kPort, QUdpSocket::DontShareAddress)) {
        printError(socket.errorString());
        return 2;
    }
    print(event("ready"));
    QTimer::singleShot(args.value(0).toInt(), &app, [&] { app.exit(0); });
    return app.exec();
}

} // namespace

// The mode is taken off the list first, so the size checks count only what follows it: `listen
// 500` leaves one argument. A wrong count falls through to the usage text and 64, which differs
// from the 2 of a failed mode.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == QLatin1String("camera") && args.size() == 2)
        return camera(app, args);
    if (mode == QLatin1String("search"))
        return search(app);
    if (mode == QLatin1String("listen") && args.size() == 1)
        return listen(app, args);
    if (mode == QLatin1String("send") && !args.isEmpty())
        return send(args);
    if (mode == QLatin1String("hold") && args.size() == 1)
        return hold(app, args);
    QTextStream(stderr) << "usage: discovery_probe camera|search|listen|send|hold ...\n";
    return 64;
}
