#pragma once

#include <functional>
#include <optional>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include "models/json_support.h"
#include "models/stream_session.h"
#include "services/monitoring/monitor_alert.h"

class AppState;

/**
 * Where the camera's alerts go: each is logged as its event, one after the other (each waits for the previous
 * one's delivery), and a sound or motion alert also enters this computer's alert history under the session's
 * stream (the camera's own stream id before the session exists). An entry whose storing fails stays in this run's
 * history.
 *
 * Lives on the UI thread, owned by the camera screen, which says how events are sent. Nothing is logged after
 * the screen has closed.
 */
class MonitorAlertLog : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        std::function<bool()> open; ///< the screen is still open
        AppState &appState; ///< the alert history
        std::function<const std::optional<StreamSession> &()> session;
        /// Finishes once the event is delivered or dropped; never fails.
        std::function<QFuture<void>(const QString &type, const Json &data)> logEvent;
        std::function<void()> storeFailed; ///< an alert's history entry could not be stored
    };

    explicit MonitorAlertLog(Context context, QObject *parent = nullptr);

    /// Logs the alerts in their order.
    void log(QList<MonitorAlert> alerts);

private:
    void _addHistoryEntry(const MonitorAlert &alert);

    Context _context;
};
