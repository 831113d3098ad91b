// A headless camera station for manual runs: the camera screen's state without its view, on this installation's
// stored settings and identity. Prints the label, the start failure and snack-bar texts as they change; Ctrl-C,
// SIGTERM and SIGHUP close the screen and quit.
//
//   velmora-camera [--test-source]

#include <cstdio>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTimer>

#include "core/app_state.h"
#include "features/streaming/session/stream_screen_state.h"
#include "platform/keychain_secure_store.h"
#include "platform/media/media_runtime.h"
#include "platform/platform_log.h"
#include "platform/preference_store.h"
#include "platform/quit_signals.h"
#include "platform/store_error.h"

int main(int argc, char *argv[])
{
    keepDebugLinesOffUnlessAsked();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs this computer as a Velmora camera without its window."));
    parser.addHelpOption();
    const QCommandLineOption testSource(
        QStringLiteral("test-source"), QStringLiteral("Capture a test picture and tone instead of the devices."));
    parser.addOption(testSource);
    parser.process(app);
    MediaRuntime::requestTestSource(parser.isSet(testSource));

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
    QString shownQuality;
    QObject::connect(&camera, &StreamScreenState::changed, [&] {
        if (camera.quality() == shownQuality)
            return;
        shownQuality = camera.quality();
        std::printf("quality: %s\n", qPrintable(shownQuality));
        if (!camera.startError().isEmpty())
            std::printf("start failed: %s\n", qPrintable(camera.startError()));
        std::fflush(stdout);
    });
    QObject::connect(&camera, &StreamScreenState::snackBarRequested, [](const QString &text) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
    });
    QObject::connect(&camera, &StreamScreenState::startFinished, [&] {
        if (const auto &info = camera.lanServerInfo())
            std::printf("LAN viewer link: %s\n", qPrintable(info->webUrl()));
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
