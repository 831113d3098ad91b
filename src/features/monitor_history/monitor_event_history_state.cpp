#include "features/monitor_history/monitor_event_history_state.h"

#include <QLocale>
#include <cmath>

#include "core/app_state.h"

MonitorEventHistoryState::MonitorEventHistoryState(QObject *parent)
    : QObject(parent)
{
}

void MonitorEventHistoryState::setAppState(AppState *state)
{
    if (state == _appState)
        return;
    QObject::disconnect(_subscription);
    _appState = state;
    if (_appState)
        _subscription = connect(_appState, &AppState::changed, this, &MonitorEventHistoryState::eventsChanged);
    Q_EMIT inputsChanged();
    Q_EMIT eventsChanged();
}

void MonitorEventHistoryState::setStreamId(const QString &streamId)
{
    if (streamId == _streamId)
        return;
    _streamId = streamId;
    Q_EMIT inputsChanged();
    Q_EMIT eventsChanged();
}

void MonitorEventHistoryState::setRole(const QString &role)
{
    if (role == _role)
        return;
    _role = role;
    Q_EMIT inputsChanged();
    Q_EMIT eventsChanged();
}

QVariantList MonitorEventHistoryState::events() const
{
    QVariantList rows;
    if (!_appState)
        return rows;
    const QLocale locale;
    for (const MonitorEventHistoryEntry &entry : _appState->monitorEventHistoryFor(_streamId, _role)) {
        const QDateTime local = entry.createdAt().toDateTime().toLocalTime();
        rows.append(QVariantMap {
            { QStringLiteral("type"), entry.type() },
            { QStringLiteral("time"), locale.toString(local, QLocale::ShortFormat) },
            { QStringLiteral("percent"), int(std::lround(entry.score() * 100)) },
        });
    }
    return rows;
}
