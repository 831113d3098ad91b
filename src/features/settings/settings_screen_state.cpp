/*
 * Ties the page's parts together: snack bar messages pass through to the page, and a new app state
 * or text lookup goes to the shared context, which tells the tabs.
 */
#include "features/settings/settings_screen_state.h"

SettingsScreenState::SettingsScreenState(QObject *parent) : QObject(parent)
{
    connect(&_context, &SettingsContext::snackRequested, this, &SettingsScreenState::snackRequested);
}

SettingsScreenState::~SettingsScreenState()
{
    // Not awaited: releasing the player ends a preview at once, and nothing here needs the answer.
    _previewAudio.dispose();
}

void SettingsScreenState::setAppState(AppState *state)
{
    if (_context.appState() == state)
        return;
    // The context goes first, so the working copy already follows the new state when
    // appStateChanged tells the view.
    _context.setAppState(state);
    Q_EMIT appStateChanged();
}

void SettingsScreenState::setTexts(AppTexts *texts)
{
    if (_context.texts() == texts)
        return;
    _context.setTexts(texts);
    Q_EMIT textsChanged();
}

QStringList SettingsScreenState::tabKeys()
{
    return { QStringLiteral("general"), QStringLiteral("children"), QStringLiteral("connections"),
             QStringLiteral("smartwatch"), QStringLiteral("storage"), QStringLiteral("lullabies"),
             QStringLiteral("advanced") };
}
