#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/app_state.h"
#include "core/app_texts.h"

/**
 * What every part of the settings page shares: the app state it edits, the text lookup, and the one way a change
 * is stored. A change AppState could not store changes nothing there, so a failed store is told here (a snack bar
 * with the error) and announced as a change, which makes every control re-read what AppState holds. UI thread only;
 * owned by the page.
 */
class SettingsContext : public QObject
{
    Q_OBJECT

public:
    explicit SettingsContext(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);

    /// The text of `key` in the interface language (the key itself without a text lookup).
    QString text(const QString &key) const;
    /// Runs `operation` on the app state; a StoreError it raises is shown, not passed on. False when it failed or
    /// there is no app state.
    bool store(const std::function<void(AppState &)> &operation);
    /// The snack bar's text for a change that could not be stored.
    QString failureText(const QString &error) const;

Q_SIGNALS:
    /// The app state changed, or a store failed: every control re-reads it.
    void stateChanged();
    /// The interface language changed: texts made here are made again.
    void languageChanged();
    void snackRequested(const QString &text);
    /// An operation is about to be stored: a text still being typed is saved first, in its order.
    void aboutToStore();

private:
    void _reportFailure(const QString &error);

    QPointer<AppState> _appState;
    QPointer<AppTexts> _texts;
};
