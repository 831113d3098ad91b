/*
 * Holds the app state and text lookup the settings page currently works on, relays their signals
 * and runs its stores. Replacing either one moves the connections over and announces the change,
 * so listeners re-read. store() announces itself, runs the operation, and sends a failure through
 * _reportFailure.
 */
#include "features/settings/settings_context.h"

#include "features/store_write.h"

SettingsContext::SettingsContext(QObject *parent) : QObject(parent) {}

void SettingsContext::setAppState(AppState *state)
{
    if (_appState == state)
        return;
    // Without this a replaced state that lives on would keep making the page re-read.
    if (_appState)
        disconnect(_appState, nullptr, this, nullptr);
    _appState = state;
    if (_appState) {
        connect(_appState, &AppState::changed, this, &SettingsContext::stateChanged);
        // A detection nobody waits for can still fail to store its region; the page says so like any other save.
        connect(_appState, &AppState::routingRegionDetectionFailed, this, &SettingsContext::_reportFailure);
    }
    Q_EMIT stateChanged();
}

void SettingsContext::setTexts(AppTexts *texts)
{
    if (_texts == texts)
        return;
    if (_texts)
        disconnect(_texts, nullptr, this, nullptr);
    _texts = texts;
    if (_texts)
        connect(_texts, &AppTexts::languageChanged, this, &SettingsContext::languageChanged);
    Q_EMIT languageChanged();
}

QString SettingsContext::text(const QString &key) const
{
    return _texts ? _texts->t(key) : key;
}

bool SettingsContext::store(const std::function<void(AppState &)> &operation)
{
    if (!_appState)
        return false;
    // Must come before the operation: SettingsWorkingCopy answers by saving typed text, which
    // re-enters store(). That ends after one level, because its _save clears the unsaved flag
    // first.
    Q_EMIT aboutToStore();
    AppState &state = *_appState;
    return StoreWrite::run("a setting", [&] { operation(state); }, [this](const QString &error) { _reportFailure(error); });
}

QString SettingsContext::failureText(const QString &error) const
{
    return AppTexts::labelledText(text(QStringLiteral("settingsSaveFailed")), error,
                                  _texts ? _texts->language() : QStringLiteral("en"));
}

void SettingsContext::_reportFailure(const QString &error)
{
    Q_EMIT snackRequested(failureText(error));
    Q_EMIT stateChanged();
}
