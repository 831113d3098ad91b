/*
 * Gives the settings page the child profiles and passes its edits on to the app state. Nothing is
 * cached: profiles and canRemove are worked out from the current state on each read, and the
 * context's stateChanged signal makes the page read them again. Each edit is a small function
 * handed to the context's store.
 */
#include "features/settings/children_settings_state.h"

#include "features/settings/settings_context.h"

ChildrenSettingsState::ChildrenSettingsState(SettingsContext &context, QObject *parent)
    : QObject(parent), _context(context)
{
    connect(&_context, &SettingsContext::stateChanged, this, &ChildrenSettingsState::changed);
}

QVariantList ChildrenSettingsState::profiles() const
{
    const AppState *state = _context.appState();
    // Without an app state the list is empty and, below, nothing can be removed.
    if (!state)
        return {};
    QVariantList rows;
    for (const ChildProfile &child : state->children()) {
        // The id identifies the child in the edit calls, so two children may share a name.
        rows.append(QVariantMap { { QStringLiteral("id"), child.id() },
                                  { QStringLiteral("name"), child.name() },
                                  { QStringLiteral("current"), child.id() == state->currentChildId() } });
    }
    return rows;
}

bool ChildrenSettingsState::canRemove() const
{
    const AppState *state = _context.appState();
    // A removal must leave at least one child, so two are needed.
    return state && state->children().size() > 1;
}

void ChildrenSettingsState::selectChild(const QString &childId)
{
    _context.store([&childId](AppState &state) { state.selectChild(childId); });
}

void ChildrenSettingsState::addChild(const QString &name)
{
    _context.store([&name](AppState &state) { state.addChild(name); });
}

void ChildrenSettingsState::renameChild(const QString &childId, const QString &name)
{
    _context.store([&](AppState &state) { state.updateChild(childId, name); });
}

void ChildrenSettingsState::removeChild(const QString &childId)
{
    _context.store([&childId](AppState &state) { state.removeChild(childId); });
}
