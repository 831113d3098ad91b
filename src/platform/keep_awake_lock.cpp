#include "platform/keep_awake_lock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

#include "platform/platform_log.h"

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// Some desktops serve the screen saver only at this older path.
const QString kScreenSaverLegacyPath = QStringLiteral("/ScreenSaver");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");

QString applicationName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

void unInhibitScreenSaver(const QDBusConnection &bus, const QString &path, uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kScreenSaverService, path, kScreenSaverInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    bus.send(call); // nothing can be done about a refusal, so nobody waits for the answer
}

/// The service is there but has no screen saver at that path, as opposed to there being no service at all.
bool missingAtPath(const QDBusError &error)
{
    return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod
        || error.type() == QDBusError::UnknownInterface;
}

} // namespace

struct KeepAwakeLock::Buses
{
    QDBusConnection session;
    QDBusConnection system;
    QDBusUnixFileDescriptor sleepInhibitor; ///< logind's block lasts while this descriptor is open
};

KeepAwakeLock::KeepAwakeLock(const QString &reason, QObject *parent)
    : KeepAwakeLock(reason, QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent)
{
}

KeepAwakeLock::KeepAwakeLock(
    const QString &reason, const QDBusConnection &sessionBus, const QDBusConnection &systemBus, QObject *parent)
    : QObject(parent)
    , _reason(reason)
    , _buses(std::make_unique<Buses>(Buses { sessionBus, systemBus, {} }))
{
}

KeepAwakeLock::~KeepAwakeLock()
{
    release();
}

bool KeepAwakeLock::holdsSleepInhibitor() const
{
    return _buses->sleepInhibitor.isValid();
}

QFuture<void> KeepAwakeLock::acquire()
{
    _wanted = true;
    if (!_cookie && !_screenSaverPending && _buses->session.isConnected())
        _inhibitScreenSaver(kScreenSaverPath);
    // logind hands its inhibitor over as a descriptor, which a bus without descriptor passing cannot carry.
    if (!_buses->sleepInhibitor.isValid() && !_sleepPending && _buses->system.isConnected()
        && _buses->system.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing))
        _inhibitSleep();
    if (!_screenSaverPending && !_sleepPending)
        return QtFuture::makeReadyFuture();
    if (!_acquiring) {
        _acquiring.emplace();
        _acquiring->start();
    }
    return _acquiring->future();
}

void KeepAwakeLock::release()
{
    _wanted = false;
    if (_cookie) {
        unInhibitScreenSaver(_buses->session, _cookiePath, *_cookie);
        _cookie.reset();
    }
    _buses->sleepInhibitor = QDBusUnixFileDescriptor(); // closing our copy of the descriptor ends logind's block
    // Nobody waits for a hold that was let go; a request still out is undone when its answer arrives.
    if (_acquiring) {
        _acquiring->finish();
        _acquiring.reset();
    }
}

void KeepAwakeLock::_inhibitScreenSaver(const QString &path)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kScreenSaverService, path, kScreenSaverInterface, QStringLiteral("Inhibit"));
    call << applicationName() << _reason;
    _screenSaverPending = true;
    auto *watcher = new QDBusPendingCallWatcher(_buses->session.asyncCall(call, kCallTimeoutMs));
    // The watcher outlives a lock destroyed meanwhile, so that a cookie granted after that is still given back.
    connect(watcher, &QDBusPendingCallWatcher::finished,
        [self = QPointer<KeepAwakeLock>(this), bus = _buses->session, path](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            if (self) {
                self->_screenSaverAnswered(answer, path);
                return;
            }
            const QDBusPendingReply<uint> reply = *answer;
            if (reply.isValid())
                unInhibitScreenSaver(bus, path, reply.value());
        });
}

void KeepAwakeLock::_screenSaverAnswered(QDBusPendingCallWatcher *call, const QString &path)
{
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError() && _wanted && path == kScreenSaverPath && missingAtPath(reply.error())) {
        _inhibitScreenSaver(kScreenSaverLegacyPath);
        return;
    }
    _screenSaverPending = false;
    if (reply.isError()) {
        qCDebug(lcPlatform).noquote() << "No screen saver inhibitor:" << reply.error().name()
                                      << reply.error().message();
    } else if (_wanted) {
        _cookie = reply.value();
        _cookiePath = path;
    } else {
        unInhibitScreenSaver(_buses->session, path, reply.value());
    }
    _finishAcquireWhenSettled();
}

void KeepAwakeLock::_inhibitSleep()
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << applicationName() << _reason << QStringLiteral("block");
    _sleepPending = true;
    auto *watcher = new QDBusPendingCallWatcher(_buses->system.asyncCall(call, kCallTimeoutMs));
    // A descriptor that arrives after the lock is gone closes with its reply when the watcher goes.
    connect(watcher, &QDBusPendingCallWatcher::finished,
        [self = QPointer<KeepAwakeLock>(this)](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            if (self)
                self->_sleepInhibitorAnswered(answer);
        });
}

void KeepAwakeLock::_sleepInhibitorAnswered(QDBusPendingCallWatcher *call)
{
    _sleepPending = false;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    if (reply.isError()) {
        qCDebug(lcPlatform).noquote() << "No sleep inhibitor:" << reply.error().name() << reply.error().message();
    } else if (_wanted) {
        _buses->sleepInhibitor = reply.value();
    }
    _finishAcquireWhenSettled();
}

void KeepAwakeLock::_finishAcquireWhenSettled()
{
    if (_screenSaverPending || _sleepPending || !_acquiring)
        return;
    _acquiring->finish();
    _acquiring.reset();
}
