// One end of the pairing test across two test LAN hosts, run inside a host's namespace. Writes JSON lines.
//
//   pairing_lan_driver camera <port>                  a LAN-only camera on the test source
//   pairing_lan_driver app <address> <code> <port>    pairs by the typed address and code, then watches the camera
//   pairing_lan_driver viewer <server> <code> <id>     looks the stream up on a cloud server, watches it by its relay

#include <cstdio>

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "features/streaming/lan_test_camera.h"
#include "pairing_flow_fixture.h"
#include "platform/future_callbacks.h"
#include "services/server/server_api.h"

namespace {

// Flushed line by line because standard output to a pipe is buffered in blocks, and a reader
// waiting for the next line would otherwise not get it in time.
void say(const Json &line)
{
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
}

// Ends the program when the test closes our standard input.
void quitWhenInputCloses(QObject *owner)
{
    // Descriptor 0 is standard input.
    auto *input = new QSocketNotifier(0, QSocketNotifier::Read, owner);
    QObject::connect(input, &QSocketNotifier::activated, owner, [input] {
        char buffer[256];
        // Reading drains whatever arrived, since the notifier keeps firing while data is waiting.
        // The bytes themselves are ignored; 0 means end of input and a negative result an error,
        // and both end the program.
        if (::read(0, buffer, sizeof buffer) <= 0) {
            // A closed input stays readable, so the notifier would go on firing until the event
            // loop stops.
            input->setEnabled(false);
            QCoreApplication::quit();
        }
    });
}

// The camera lives on this stack frame, which lasts as long as exec() runs, so the callback can
// hold it by reference.
int runCamera(quint16 port)
{
    LanCamera camera;
    camera.installation.setSettings({ .showTimeOverlay = false,
        .requireViewerApproval = false,
        .cloudStreaming = false,
        .localNetworkStreaming = true,
        .localNetworkPort = port });
    camera.port = port;
    camera.state = std::make_unique<StreamScreenState>(*camera.installation.appState);
    camera.state->setTiming(fastTiming());
    // Connected before initState(), so the report is not missed however soon the start finishes.
    // The stream id and code are read only then, and the other end needs both to pair.
    QObject::connect(camera.state.get(), &StreamScreenState::startFinished, [&camera] {
        const AppState &app = *camera.installation.appState;
        say({ { "streamId", app.sourceStreamId().toStdString() }, { "code", app.sourcePairingCode().toStdString() },
            { "local", camera.state->hasLocalStream() } });
    });
    camera.state->initState();
    return QCoreApplication::exec();
}

int runApp(const QString &address, const QString &code, quint16 port)
{
    // Both server addresses are on this host's own loopback, so neither leads to the camera's
    // host; the typed address has to do that.
    CameraInstallation app(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), QStringLiteral("ws://127.0.0.1:9/ws"));
    app.setSettings({ .localNetworkPort = port });
    PairingFlows flows(*app.appState);
    // Stays empty until the flow asks for a viewer, and is kept out here so that it outlives the
    // callback that fills it.
    std::unique_ptr<LanViewer> viewer;
    QTimer report;
    QObject::connect(&flows, &PairingFlows::snackRequested, [](const QString &text) {
        say({ { "snack", text.toStdString() } });
    });
    QObject::connect(&flows, &PairingFlows::viewerRequested, [&](const StreamHistoryItem &item) {
        // Prints the item beside the code found in the secure store under that stream's key, so
        // the reader can check what pairing saved.
        say({ { "item", item.toJson() }, { "storedCode", app.secureStore().values().value(
                                                      AppState::_historyCodeKey(item.streamId())).toStdString() } });
        viewer = std::make_unique<LanViewer>(item.serverWs(), QStringLiteral("lan-viewer"), "lan-viewer-device", false);
        viewer->client.connect(item.code(), Json { { "deviceName", "Other host" } }, QStringLiteral("viewer"),
            item.streamId());
        QObject::connect(&report, &QTimer::timeout, [&] { say({ { "frames", viewer->frames() } }); });
        // Sends the running frame count four times a second, so the reader can see whether it
        // grows.
        report.start(250);
    });
    // Comes after the connections above, so a message or viewer request raised during the call is
    // still reported.
    flows.connectFromLocalNetworkAddress(address, code);
    return QCoreApplication::exec();
}

// A viewer that has only what a pairing gives it: the server's address, the code and the stream.
int runRelayViewer(const QString &server, const QString &code, const QString &streamId)
{
    std::unique_ptr<LanViewer> viewer;
    QTimer report;
    QCoreApplication *app = QCoreApplication::instance();
    whenSettled(
        ServerApi(server).streamRoute(Json::object(), code, streamId), app,
        [&](const std::optional<StreamRoute> &route) {
            // No route at all and a route without a relay address are reported alike, as a null
            // route. No viewer is made, and the program idles until its input closes.
            if (!route || !route->serverWs()) {
                say({ { "route", nullptr } });
                return;
            }
            say({ { "route", route->serverWs()->toStdString() } });
            // The socket address comes from the looked-up route, not from the server argument,
            // which serves only for the lookup.
            viewer = std::make_unique<LanViewer>(*route->serverWs(), QStringLiteral("relay-viewer"),
                "relay-viewer-device", false);
            viewer->client.connect(code, Json { { "deviceName", "Other host" } }, QStringLiteral("viewer"), streamId);
            QObject::connect(&report, &QTimer::timeout, [&] {
                say({ { "frames", viewer->frames() }, { "offers", viewer->ofType("offer").size() } });
            });
            report.start(250);
        },
        [](const std::exception_ptr &error) { say({ { "routeError", exceptionText(error).toStdString() } }); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    quitWhenInputCloses(&application);
    const QStringList args = QCoreApplication::arguments();
    // The count includes the program's own name: "camera 9000" makes three arguments, and the
    // other two modes make five.
    if (args.size() == 3 && args[1] == QLatin1String("camera"))
        return runCamera(quint16(args[2].toUInt()));
    if (args.size() == 5 && args[1] == QLatin1String("app"))
        return runApp(args[2], args[3], quint16(args[4].toUInt()));
    if (args.size() == 5 && args[1] == QLatin1String("viewer"))
        return runRelayViewer(args[2], args[3], args[4]);
    // Reached on an unknown mode or a wrong argument count. The usage goes to standard error,
    // which keeps standard output to JSON lines.
    std::fprintf(stderr,
        "usage: pairing_lan_driver camera <port> | app <address> <code> <port> | viewer <server> <code> <id>\n");
    return 2;
}
