#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QPromise>
#include <QString>

#include "platform/keep_awake.h"

class QDBusConnection;
class QDBusPendingCallWatcher;

/**
 * The desktop's keep-awake over D-Bus: the session's screen saver (org.freedesktop.ScreenSaver Inhibit/UnInhibit,
 * which keeps the display on) and logind's "idle:sleep" block inhibitor on the system bus (a descriptor held open;
 * closing it ends the block). Each is used where present; a missing bus or service is skipped without a word.
 *
 * Every call is asynchronous with a short deadline, so a hung service delays acquire()'s future, never the UI
 * thread. An inhibitor that answers after release() or after the lock is gone is let go as soon as it arrives.
 */
class KeepAwakeLock : public QObject, public KeepAwake
{
    Q_OBJECT

public:
    /// How long one D-Bus call may take before its inhibitor counts as absent.
    static constexpr int kCallTimeoutMs = 2000;

    /// Over this computer's session and system buses. `reason` is what the desktop shows for the hold.
    explicit KeepAwakeLock(const QString &reason, QObject *parent = nullptr);
    /// Over the given buses (a disconnected one is skipped), so tests can give private buses with stub services.
    KeepAwakeLock(const QString &reason, const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
        QObject *parent = nullptr);
    ~KeepAwakeLock() override;

    QFuture<void> acquire() override;
    void release() override;
    bool isHeld() const override { return _wanted; }

    /// What the desktop granted and is held now.
    bool holdsScreenSaver() const { return _cookie.has_value(); }
    bool holdsSleepInhibitor() const;

private:
    void _inhibitScreenSaver(const QString &path);
    void _screenSaverAnswered(QDBusPendingCallWatcher *call, const QString &path);
    void _inhibitSleep();
    void _sleepInhibitorAnswered(QDBusPendingCallWatcher *call);
    void _finishAcquireWhenSettled();

    // The D-Bus side stays out of this header, so that users of the lock need no QtDBus of their own.
    struct Buses;

    QString _reason;
    std::unique_ptr<Buses> _buses;
    bool _wanted = false;
    bool _screenSaverPending = false;
    bool _sleepPending = false;
    std::optional<uint> _cookie;
    QString _cookiePath; ///< the object path that gave the cookie, which takes it back
    std::optional<QPromise<void>> _acquiring;
};
