// One end of the LAN search test across test LAN hosts, run inside a host's namespace. Writes JSON lines.
//
//   lan_search_driver camera <port>   a LAN-only camera on the test source; prints its stream id and code
//   lan_search_driver app             the LAN search screen, the pairing flows and the viewer of the app; searches
//                                     at once and takes commands from standard input, one JSON object a line:
//                                     {"search":true}, {"select":<row>,"input":<text>}, {"connect":<pairing text>}

#include <cstdio>

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "features/home/pairing_flows.h"
#include "features/pairing/local_stream_search_screen_state.h"
#include "features/streaming/lan_test_camera.h"
#include "features/viewer/session/viewer_screen_state.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

namespace {

void say(const Json &line)
{
    std::printf("%s\n", line.dump().c_str());
    // Output to a pipe is buffered in blocks, so without the flush a reader waiting for a line
    // could wait until the program ends.
    std::fflush(stdout);
}

/// Each line of standard input to `handle`; the program ends when the input closes.
void readCommands(QObject *owner, std::function<void(const Json &)> handle)
{
    auto *input = new QSocketNotifier(0, QSocketNotifier::Read, owner);
    // Holds bytes between reads, because a read may end inside a line: {"search":tr stays here
    // until ue} and its newline arrive.
    auto *pending = new QByteArray;
    QObject::connect(input, &QSocketNotifier::activated, owner, [input, pending, handle] {
        char buffer[4096];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        // Zero is the end of input and a negative count an error; both end the program. The
        // notifier is switched off first because a descriptor at its end stays readable and would
        // keep firing.
        if (got <= 0) {
            input->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending->append(buffer, got);
        qsizetype end;
        while ((end = pending->indexOf('\n')) >= 0) {
            const std::optional<Json> command = tryParseJson(pending->left(end));
            pending->remove(0, end + 1);
            // Text that does not parse, and JSON other than an object, is dropped without an
            // answer.
            if (command && command->is_object())
                handle(*command);
        }
    });
}

int runCamera(quint16 port)
{
    LanCamera camera;
    // Local streaming on and cloud streaming off make the camera LAN-only; viewer approval is off,
    // as nobody is here to give it.
    camera.installation.setSettings({ .showTimeOverlay = false,
        .requireViewerApproval = false,
        .cloudStreaming = false,
        .localNetworkStreaming = true,
        .localNetworkPort = port });
    camera.port = port;
    camera.state = std::make_unique<StreamScreenState>(*camera.installation.appState);
    camera.state->setTiming(fastTiming());
    // Connected before initState() so that a start finishing at once is still reported.
    QObject::connect(camera.state.get(), &StreamScreenState::startFinished, [&camera] {
        const AppState &app = *camera.installation.appState;
        say({ { "streamId", app.sourceStreamId().toStdString() }, { "code", app.sourcePairingCode().toStdString() },
            { "local", camera.state->hasLocalStream() } });
    });
    QObject input;
    // The camera obeys no commands; its input is read only so that closing it ends the process.
    readCommands(&input, [](const Json &) {});
    camera.state->initState();
    return QCoreApplication::exec();
}

ViewerScreenState::Timing viewerTiming()
{
    ViewerScreenState::Timing timing;
    timing.statsIntervalMs = 500;
    return timing;
}

// Joins the search, the pairing flows and the viewer by their signals and reports each step as a
// JSON line. A chosen pairing text is only printed; connecting takes a separate connect command,
// so the caller carries the text from one to the other.
int runApp()
{
    // No server of the app's own answers: this LAN has no internet.
    CameraInstallation app(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), QStringLiteral("ws://127.0.0.1:9/ws"));
    LocalStreamSearchScreenState search;
    PairingFlows flows(*app.appState);
    std::unique_ptr<ViewerScreenState> viewer;
    QTimer report;
    // The signal comes at both ends of a search: at the start it gives a searching line, at the
    // end the list of cameras, which may be empty.
    QObject::connect(&search, &LocalStreamSearchScreenState::searchingChanged, [&] {
        if (search.searching())
            return say({ { "searching", true } });
        Json rows = Json::array();
        for (const DiscoveredVelmoraStream &camera : search.cameras())
            rows.push_back({ { "streamId", camera.streamId.toStdString() }, { "name", camera.name.toStdString() },
                { "serverHttp", camera.serverHttp.toStdString() }, { "seenAt", camera.seenAt.toIsoString().toStdString() } });
        say({ { "found", rows } });
    });
    QObject::connect(&search, &LocalStreamSearchScreenState::snackRequested,
        [](const QString &text) { say({ { "snack", text.toStdString() } }); });
    QObject::connect(&search, &LocalStreamSearchScreenState::pairingChosen,
        [](const QString &text) { say({ { "chosen", text.toStdString() } }); });
    QObject::connect(&flows, &PairingFlows::snackRequested,
        [](const QString &text) { say({ { "flowSnack", text.toStdString() } }); });
    QObject::connect(&flows, &PairingFlows::viewerRequested, [&](const StreamHistoryItem &item) {
        say({ { "item", item.toJson() } });
        // Each request replaces the viewer; the timer's lambda looks at the variable when it
        // fires, so it reports the current one.
        viewer = std::make_unique<ViewerScreenState>(*app.appState, item);
        viewer->setTiming(viewerTiming());
        // There is no view here, so the window size and the first frame it would report are
        // supplied by hand.
        viewer->setWindowSize(QSizeF(800, 600));
        viewer->initState();
        viewer->handleFirstFrame();
        QObject::connect(&report, &QTimer::timeout, [&] {
            const quint64 frames = viewer->rendererPeer() ? viewer->rendererPeer()->videoSink()->framesReceived() : 0;
            say({ { "frames", frames }, { "status", viewer->statusMessage().toStdString() } });
        });
        report.start(250);
    });
    // The keys are tested one by one, so a single object may hold several commands; they run in
    // the order search, select, connect.
    readCommands(&search, [&](const Json &command) {
        if (command.contains("search"))
            search.search();
        if (command.contains("select")) {
            search.selectStream(command["select"].get<int>());
            // If the choice leaves a prompt open, it is answered at once with the given input, or
            // with empty text when input is left out.
            if (PairingCodePrompt *prompt = search.prompt())
                prompt->dialogClosed(QString::fromStdString(command.value("input", std::string())));
        }
        if (command.contains("connect"))
            flows.connectFromPayload(QString::fromStdString(command["connect"].get<std::string>()));
    });
    search.search();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("camera"))
        return runCamera(quint16(args[2].toUInt()));
    if (args.size() == 2 && args[1] == QLatin1String("app"))
        return runApp();
    std::fprintf(stderr, "usage: lan_search_driver camera <port> | app\n");
    return 2;
}
