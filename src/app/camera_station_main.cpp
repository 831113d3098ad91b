// A headless camera station for manual runs: the camera screen's state without its view, on this installation's
// stored settings and identity. Prints what the camera screen shows (CameraStationReport) as it changes; Ctrl-C,
// SIGTERM and SIGHUP close the screen and quit.
//
//   velmora-camera [--test-source] [--help]

#include <cstdio>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include "app/camera_station_report.h"
#include "core/app_state.h"
#include "features/streaming/session/stream_screen_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/media/media_runtime.h"
#include "platform/platform_log.h"
#include "platform/preference_store.h"
#include "platform/quit_signals.h"
#include "platform/store_error.h"

namespace {

// The options and the environment; the returned option is --test-source.
QCommandLineOption describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Runs this computer as a Velmora camera without its window, on this user's stored settings and identity,\n"
        "and prints what the camera screen shows: the stream id, the pairing code, each route with its link or\n"
        "why it cannot start, and the camera's messages. Ctrl-C stops the camera.\n"
        "\n"
        "Environment (each for this run only; none is stored):\n"
        "  VELMORA_API_BASE            the API server, e.g. http://192.168.1.20:8790 (a stand-in's address)\n"
        "  VELMORA_RELAY_URL           the signalling relay, e.g. ws://192.168.1.20:8790/ws\n"
        "  VELMORA_PUBLIC_VIEWER_BASE  the site of the viewer links\n"
        "  VELMORA_GEO_BASE            the service that suggests a routing region\n"
        "  VELMORA_STUN_HOST           the STUN server given to viewers off the local network\n"
        "  VELMORA_TEST_MEDIA=1        the same as --test-source\n"
        "  VELMORA_TEST_CAMERAS=2      a second test camera with the test source\n"
        "  VELMORA_AUDIO_SINK          the GStreamer element that plays sound (e.g. fakesink)\n"
        "  QT_LOGGING_RULES            e.g. \"velmora.*.debug=true\" for the developers' lines (on stderr)"));
    parser.addHelpOption();
    const QCommandLineOption testSource(
        QStringLiteral("test-source"), QStringLiteral("Capture a test picture and tone instead of the devices."));
    parser.addOption(testSource);
    return testSource;
}

// --help answers without a display, before the GUI application looks for one.
bool asksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "-?" || argument == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    keepDebugLinesOffUnlessAsked();
    if (asksForHelp(argc, argv)) {
        QCoreApplication help(argc, argv);
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(help); // prints the help and ends the program
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));

    QCommandLineParser parser;
    const QCommandLineOption testSource = describeOptions(parser);
    parser.process(app);
    // Without the option, VELMORA_TEST_MEDIA=1 still asks for the test source.
    if (parser.isSet(testSource))
        MediaRuntime::requestTestSource(true);

    std::optional<PreferenceStore> preferences;
    try {
        preferences.emplace(PreferenceStore::open(PreferenceStore::defaultFilePath()));
    } catch (const StoreError &error) {
        std::fprintf(stderr, "Cannot open the preferences: %s\n", qPrintable(error.message()));
        return 1;
    }
    KeychainSecureStore secureStore;
    AppState state(*preferences, secureStore);
    try {
        state.load();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Some stored values could not be read: %s\n", error.what());
    }
    state.markLoaded();

    StreamScreenState camera(state);
    const CameraStationReport report(camera, state, [](const QString &lines) {
        std::printf("%s\n", qPrintable(lines));
        std::fflush(stdout);
    });

    QuitSignals quitSignals;
    QObject::connect(
        &quitSignals, &QuitSignals::quitRequested, &app,
        [&] {
            camera.dispose();
            // Leaves and closing handshakes get a moment to go out.
            QTimer::singleShot(500, &app, &QCoreApplication::quit);
        },
        Qt::SingleShotConnection);

    camera.initState();
    return app.exec();
}
