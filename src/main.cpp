#include <optional>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/app_shell.h"
#include "features/startup/app_language.h"
#include "features/startup/startup_warm_up.h"
#include "platform/desktop_deep_links.h"
#include "platform/profile_lock.h"
#include "platform/keychain_secure_store.h"
#include "platform/media/media_runtime.h"
#include "platform/platform_log.h"
#include "platform/preference_store.h"
#include "platform/quit_signals.h"
#include "platform/store_error.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// The one window of a start that found its profile held by another instance.
int showProfileInUse(QGuiApplication &app, qint64 holderPid)
{
    AppTexts texts;
    texts.setLanguage(AppLanguage::resolve(std::nullopt, QLocale::system().uiLanguages()));
    const QString message = texts.t(QStringLiteral("profileInUse"));
    qCritical().noquote() << message << "(process" << holderPid << "holds the profile)";
    QQmlApplicationEngine engine;
    engine.setInitialProperties({{QStringLiteral("message"), message}, {QStringLiteral("okText"), texts.t(QStringLiteral("ok"))}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            required property string message
            required property string okText
            visible: true
            width: 380
            height: 170
            title: "Velmora"
            Label {
                anchors.fill: parent
                anchors.margins: 20
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: message
            }
            footer: DialogButtonBox {
                Button { text: okText; onClicked: Qt.exit(1) }
            }
            onClosing: Qt.exit(1)
        }
    )");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    keepDebugLinesOffUnlessAsked();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // A logout, a shutdown or Ctrl-C quits as closing the window does: what was typed is stored, the camera
    // released and the profile lock removed on the way out.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption testSource(QStringLiteral("test-source"),
        QStringLiteral("The camera station captures a test picture and tone instead of the devices."));
    parser.addOption(testSource);
    parser.addPositionalArgument(QStringLiteral("link"),
        QStringLiteral("A camera's link or pairing text (also a velmora: link) to connect to."), QStringLiteral("[link]"));
    parser.process(app);
    if (parser.isSet(testSource))
        MediaRuntime::requestTestSource(true);
    if (parser.positionalArguments().size() > 1)
        parser.showHelp(1);
    // One app per user: a later start hands its link to the running one and ends.
    const QString link = parser.positionalArguments().value(0);
    const std::unique_ptr<DesktopDeepLinks> deepLinks = DesktopDeepLinks::claim(link);
    if (!deepLinks)
        return 0;
    // One app per profile, too: a start in another session of the same user hands its link to the app that holds
    // the profile, or says that the profile is in use, and ends before it reads or writes any of it.
    ProfileLock profileLock;
    const ProfileLock::Claim claim = profileLock.claim(link, deepLinks->handOverPath());
    switch (claim) {
    case ProfileLock::Claim::Held:
    case ProfileLock::Claim::FolderNotWritable:
        break;
    case ProfileLock::Claim::HandedOver:
        return 0;
    case ProfileLock::Claim::InUse:
        return showProfileInUse(app, profileLock.holderPid());
    }

    // Begun before the store opens and the views load, so that its threads run beside them.
    StartupWarmUp warmUp;

    // The store's values are in memory from here on; the state reads them synchronously.
    std::optional<PreferenceStore> preferences;
    try {
        preferences.emplace(PreferenceStore::open(PreferenceStore::defaultFilePath()));
    } catch (const StoreError &error) {
        qCritical().noquote() << "Cannot open the preferences:" << error.message();
        return 1;
    }
    KeychainSecureStore secureStore;
    AppState state(*preferences, secureStore);
    if (claim == ProfileLock::Claim::FolderNotWritable)
        state.noteFolderNotWritable(profileLock.folder());
    AppShell shell(state, QLocale::system().uiLanguages());
    AppShell::setInstance(&shell);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Velmora/App/Main.qml")));
    warmUp.finish();

    // The root view is up with the state's constructor values; the stored ones follow once the intro shows.
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    bootstrapAfterFirstFrame(window, state);
    deepLinks->raiseOnLink(window);
    return app.exec();
}
