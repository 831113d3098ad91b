// The cloud stand-in: a small headless API server and signalling relay for tests and self-hosting.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include "cloud_server.h"

// Exit codes: 2 for arguments that cannot be used, 1 when the address cannot be bound, otherwise
// what the event loop returns.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-cloud"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velmora cloud stand-in: API server and signalling relay."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption publicHttp(QStringLiteral("public-http"),
        QStringLiteral("HTTP base that routes name (default: the listen address)."), QStringLiteral("url"));
    const QCommandLineOption publicWs(QStringLiteral("public-ws"),
        QStringLiteral("Relay address that routes name (default: ws://<listen>/ws)."), QStringLiteral("url"));
    parser.addOptions({ listen, port, publicHttp, publicWs });
    // For --help or an unknown option, process() ends the program itself, so the code below runs
    // only with options that parsed.
    parser.process(app);

    QTextStream err(stderr);
    const QHostAddress address(parser.value(listen));
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // A host name such as "localhost" gives a null address, as only literal IPs are parsed. The
    // range test must come before the cast to quint16 below: 70000 parses as a uint but would be
    // cut to 4464.
    if (address.isNull() || !portOk || portNumber > 65535) {
        err << "velmora-cloud: --listen needs an IP address and --port a number from 0 to 65535\n";
        return 2;
    }

    CloudServer server;
    // These two options have no default, so when just one is given the other is passed as an empty
    // string.
    if (parser.isSet(publicHttp) || parser.isSet(publicWs))
        server.setPublicAddresses(parser.value(publicHttp), parser.value(publicWs));
    // The result is the port really bound, which matters when 0 was asked for; a result of 0 means
    // failure.
    const quint16 bound = server.start(address, quint16(portNumber));
    if (bound == 0) {
        err << "velmora-cloud: cannot listen on " << address.toString() << ':' << portNumber << '\n';
        return 1;
    }
    // Tests read the port from this line.
    QTextStream(stdout) << "velmora-cloud listening on port " << bound << Qt::endl;
    return app.exec();
}
