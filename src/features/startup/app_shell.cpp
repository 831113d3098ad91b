#include "features/startup/app_shell.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QLocale>

#include "features/features_log.h"
#include "features/startup/app_language.h"

namespace {
AppShell *s_instance = nullptr;
}

AppShell::AppShell(AppState &state, QStringList systemLanguages, std::unique_ptr<IntroTimer> introTimer,
                   QObject *parent)
    : QObject(parent)
    , _state(state)
    , _systemLanguages(std::move(systemLanguages))
    , _texts(std::make_unique<AppTexts>())
    , _gate(std::make_unique<StartupGateState>(state, *_texts, std::move(introTimer)))
{
    followLanguage();
    connect(&_state, &AppState::changed, this, &AppShell::followLanguage);
}

AppShell::~AppShell()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void AppShell::setInstance(AppShell *shell)
{
    s_instance = shell;
}

AppShell *AppShell::create(QQmlEngine *, QJSEngine *)
{
    if (!s_instance)
        qCCritical(lcFeatures) << "AppShell used before main() installed it";
    else
        QJSEngine::setObjectOwnership(s_instance, QJSEngine::CppOwnership);
    return s_instance;
}

void AppShell::followLanguage()
{
    const QString language = AppLanguage::resolve(_state.locale(), _systemLanguages);
    if (language != _texts->language()) {
        // The toolkit's own formats (dates, numbers) follow the interface language too.
        QLocale::setDefault(QLocale(language));
        _texts->setLanguage(language);
    }
    // Text layout and the controls' own arrangement follow the language's direction; the root view mirrors its
    // anchors and positioners by the same flag (texts.rightToLeft).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(_texts->rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}
