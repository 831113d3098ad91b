/*
 * Exposes the app state's children as rows and passes edits back to it. Reading goes straight to
 * the state on each call, and its changed signal is forwarded as childrenChanged. The edits all
 * run through store(), which handles a missing state and reports failures in the user's language.
 * setAppState() has to come first; until then the list is empty and edits do nothing.
 */
#include "features/tracker/tracker_child_picker_state.h"

#include <QVariantMap>

#include "features/tracker/tracker_texts.h"
#include "features/store_write.h"

TrackerChildPickerState::TrackerChildPickerState(QObject *parent)
    : QObject(parent)
{
}

void TrackerChildPickerState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    // Drops the link to the previous state first, or its changes would keep triggering
    // childrenChanged here.
    QObject::disconnect(_subscription);
    _appState = state;
    if (_appState)
        _subscription = connect(_appState, &AppState::changed, this, &TrackerChildPickerState::childrenChanged);
    Q_EMIT childrenChanged();
}

QVariantList TrackerChildPickerState::children() const
{
    QVariantList rows;
    if (!_appState)
        return rows;
    for (const ChildProfile &child : _appState->children()) {
        rows << QVariantMap {
            { QStringLiteral("id"), child.id() },
            { QStringLiteral("name"), child.name() },
            { QStringLiteral("current"), child.id() == _appState->currentChildId() },
        };
    }
    return rows;
}

void TrackerChildPickerState::select(const QString &childId)
{
    // The lambda uses _appState unchecked; store() returns before running it when there is no
    // state.
    store([&] { _appState->selectChild(childId); });
}

void TrackerChildPickerState::rename(const QString &childId, const QString &name)
{
    store([&] { _appState->updateChild(childId, name); });
}

void TrackerChildPickerState::add(const QString &name)
{
    store([&] { _appState->addChild(name); });
}

template<typename Operation>
void TrackerChildPickerState::store(Operation operation)
{
    if (!_appState)
        return;
    StoreWrite::run("a child", operation, [this](const QString &error) {
        // Without texts the message falls back to English, so a failure is still reported.
        Q_EMIT storeFailed(TrackerTexts::_storeFailure(
            _texts ? _texts->localizations() : AppLocalizations(QStringLiteral("en")), error));
        // The rows re-read what the state still holds.
        Q_EMIT childrenChanged();
    });
}
