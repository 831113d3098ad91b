/*
 * Sends a batch of monitor alerts as events, one after another, and adds sound and motion alerts
 * to the stored history. Each step starts when the previous event has settled, so order is kept
 * and one failed event does not hold up the rest.
 */
#include "features/streaming/monitoring/monitor_alert_log.h"

#include "core/app_state.h"
#include "platform/future_callbacks.h"
#include "features/store_write.h"

namespace {

QString eventTypeOf(MonitorAlertType type)
{
    switch (type) {
    case MonitorAlertType::sound:
        return QStringLiteral("sound_detected");
    case MonitorAlertType::motion:
        return QStringLiteral("motion_detected");
    case MonitorAlertType::dangerZone:
        return QStringLiteral("danger_zone_motion_detected");
    case MonitorAlertType::lowBattery:
        return QStringLiteral("battery_low");
    case MonitorAlertType::connectionWeak:
        return QStringLiteral("connection_weak");
    }
    // Reached only by a value outside the listed types.
    return QString();
}

} // namespace

MonitorAlertLog::MonitorAlertLog(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

void MonitorAlertLog::log(QList<MonitorAlert> alerts)
{
    if (!_context.open() || alerts.isEmpty())
        return;
    const MonitorAlert alert = alerts.takeFirst();
    // The remaining alerts travel in the capture, and `log` calls itself with them until the list
    // is empty. For sound, low battery and motion, three events go out in turn and history lines
    // follow the first and third. If the screen closes during a wait, the current alert gets no
    // history line and the rest are dropped.
    auto next = [this, alert, alerts] {
        if (!_context.open())
            return;
        _addHistoryEntry(alert);
        log(alerts);
    };
    whenSettled(
        _context.logEvent(eventTypeOf(alert.type), alert.toJson()), this, next, [next](std::exception_ptr) { next(); });
}

void MonitorAlertLog::_addHistoryEntry(const MonitorAlert &alert)
{
    if (alert.type != MonitorAlertType::sound && alert.type != MonitorAlertType::motion)
        return;
    const std::optional<StreamSession> &session = _context.session();
    AppState &appState = _context.appState;
    // Without a session the entry falls back to the stored source stream id and carries no child.
    // A session whose child name is empty still passes that empty name, but the stream is called
    // "Camera stream".
    const QString streamId = session ? session->streamId() : appState.sourceStreamId();
    const QString streamName
        = session && !session->childName().isEmpty() ? session->childName() : QStringLiteral("Camera stream");
    const std::optional<QString> childId = session ? std::optional(session->childId()) : std::nullopt;
    const std::optional<QString> childName = session ? std::optional(session->childName()) : std::nullopt;
    // The alert itself has gone out to the viewers; only its line in the history is missing, which is said.
    StoreWrite::run(
        "an alert-history entry",
        [&] {
            appState.addMonitorEventHistory(streamId, QStringLiteral("camera"),
                alert.type == MonitorAlertType::sound ? QStringLiteral("sound") : QStringLiteral("motion"),
                alert.score, alert.threshold, childId, childName, streamName);
        },
        [this](const QString &) {
            if (_context.storeFailed)
                _context.storeFailed();
        });
}
