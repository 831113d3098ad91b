#include "features/settings/settings_working_copy.h"

#include <QCoreApplication>

#include "features/settings/settings_context.h"

SettingsWorkingCopy::SettingsWorkingCopy(SettingsContext &context, QObject *parent)
    : QObject(parent), _context(context)
{
    // Connected before any tab, so that the tabs read a copy that already follows the current child.
    connect(&_context, &SettingsContext::stateChanged, this, &SettingsWorkingCopy::_follow);
    _typingPause.setSingleShot(true);
    _typingPause.setInterval(kTypingPauseMs);
    connect(&_typingPause, &QTimer::timeout, this, &SettingsWorkingCopy::finishTyping);
    connect(&_context, &SettingsContext::aboutToStore, this, &SettingsWorkingCopy::finishTyping);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SettingsWorkingCopy::finishTyping);
    _follow();
}

SettingsWorkingCopy::~SettingsWorkingCopy()
{
    finishTyping(); // the page closes
}

void SettingsWorkingCopy::_follow()
{
    AppState *state = _context.appState();
    if (!state)
        return;
    if (!_taken || state->currentChildId() != _settingsChildId)
        _takeFromState();
    // Every change of the state is passed on: a failed save also asks the controls to re-read.
    Q_EMIT changed();
}

void SettingsWorkingCopy::_takeFromState()
{
    AppState *state = _context.appState();
    _settings = state->monitorSettings();
    _settingsChildId = state->currentChildId();
    _taken = true;
}

bool SettingsWorkingCopy::edit(const BabyMonitorSettings::Changes &changes)
{
    if (!_context.appState())
        return false;
    _settings = _settings.copyWith(changes);
    Q_EMIT changed();
    return _save(); // what was typed before is in the copy and saved with it
}

void SettingsWorkingCopy::editTyped(const BabyMonitorSettings::Changes &changes)
{
    if (!_context.appState())
        return;
    _settings = _settings.copyWith(changes);
    Q_EMIT changed();
    _typedUnsaved = true;
    _typingPause.start();
}

void SettingsWorkingCopy::finishTyping()
{
    if (_typedUnsaved && _context.appState())
        _save();
}

bool SettingsWorkingCopy::_save()
{
    _typedUnsaved = false;
    _typingPause.stop();
    const BabyMonitorSettings next = _settings;
    const bool saved = _context.store([&next](AppState &state) { state.saveMonitorSettings(next); });
    if (!saved) {
        _takeFromState();
        Q_EMIT changed();
    }
    return saved;
}

void SettingsWorkingCopy::adopt(const BabyMonitorSettings::Changes &changes)
{
    _settings = _settings.copyWith(changes);
    Q_EMIT changed();
}
