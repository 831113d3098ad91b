#pragma once

#include <memory>

#include <QFuture>
#include <QObject>
#include <QString>

class QDBusConnection;

/**
 * The desktop's notifications: the freedesktop Notifications service (org.freedesktop.Notifications Notify) on
 * the session bus. Each notification is new (replaces-id 0); the app's own id of a notification stays the
 * caller's key. A missing bus or service fails only the notification asked for, so a caller that also shows a
 * snack bar or plays a sound goes on as if nothing happened.
 *
 * Every call is asynchronous with a short deadline, so a hung service never holds the UI thread. Other desktops
 * have no such service: there every call fails as unsupported. UI thread only.
 */
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCallTimeoutMs = 2000;

    /// On this computer's session bus. `appName` is the name the desktop shows as the sender.
    explicit DesktopNotifications(const QString &appName, QObject *parent = nullptr);
    /// On the given bus, so tests can give a private bus with a stub service.
    DesktopNotifications(const QString &appName, const QDBusConnection &bus, QObject *parent = nullptr);
    ~DesktopNotifications() override;

    /// Asks whether the service answers (its server information); the future yields the answer, never fails.
    QFuture<bool> initialize();
    /// Whether the last initialize() found the service.
    bool isAvailable() const { return _available; }

    /// Shows one notification: `summary` as its title, `body` as its text. The future yields the service's id of
    /// it, or fails (std::runtime_error) when no service took it. `id` is the caller's key, for the log only.
    QFuture<uint> show(int id, const QString &summary, const QString &body);

private:
    struct Bus;

    QString _appName;
    std::unique_ptr<Bus> _bus;
    bool _available = false;
};
