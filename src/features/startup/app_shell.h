#pragma once

#include <memory>

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/startup/startup_gate_state.h"

class QQmlEngine;
class QJSEngine;

/**
 * The root of the UI tree as QML sees it (singleton `AppShell`): the one app state, the text lookup and the
 * start-up gate. It keeps the interface language in step with the state: the chosen language, else the system's
 * preferred ones, re-settled on every change of the state, so a new choice takes effect at once.
 *
 * main() makes it and installs it with setInstance() before the first view is created; it outlives the engine.
 */
class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppState *appState READ appState CONSTANT)
    Q_PROPERTY(AppTexts *texts READ texts CONSTANT)
    Q_PROPERTY(StartupGateState *gate READ gate CONSTANT)

public:
    /// `systemLanguages` are the system's preferred languages, best first (QLocale::uiLanguages()).
    AppShell(AppState &state, QStringList systemLanguages, std::unique_ptr<IntroTimer> introTimer = {},
             QObject *parent = nullptr);
    ~AppShell() override;

    static void setInstance(AppShell *shell);
    static AppShell *create(QQmlEngine *, QJSEngine *);

    AppState *appState() const { return &_state; }
    AppTexts *texts() const { return _texts.get(); }
    StartupGateState *gate() const { return _gate.get(); }

private:
    void followLanguage();

    AppState &_state;
    QStringList _systemLanguages;
    std::unique_ptr<AppTexts> _texts;
    std::unique_ptr<StartupGateState> _gate;
};
