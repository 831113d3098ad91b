/*
 * Talks to the desktop's notification service over D-Bus without blocking: each request gets a
 * pending-call watcher, whose finished signal settles the future handed out earlier. initialize()
 * reports a missing service as a plain false, while show() reports failure as an exception in its
 * future. show() does not look at what initialize() found, so it can be called without it.
 */
#include "platform/desktop_notifications.h"

#include <memory>
#include <stdexcept>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <QVariantMap>

#include "platform/platform_log.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The service's own choice of how long a notification stays.
constexpr int kServerDefaultExpiry = -1;

// Gives a future that has already finished with an exception, so callers handle an early failure
// just as they handle a failed call.
template<typename T>
QFuture<T> failed(const QString &message)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise.finish();
    return promise.future();
}

} // namespace

struct DesktopNotifications::Bus
{
    QDBusConnection connection;
};

DesktopNotifications::DesktopNotifications(const QString &appName, QObject *parent)
    : DesktopNotifications(appName, QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifications::DesktopNotifications(const QString &appName, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , _appName(appName)
    , _bus(std::make_unique<Bus>(Bus { bus }))
{
}

// Defined here because the unique_ptr needs the complete Bus type to delete it.
DesktopNotifications::~DesktopNotifications() = default;

QFuture<bool> DesktopNotifications::initialize()
{
    // Shared with the reply's lambda, which keeps the promise alive after this function returns.
    // If this object goes first, the watcher and lambda go with it, and the unfinished promise
    // cancels its future.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (_bus->connection.isConnected()) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
        auto *watcher = new QDBusPendingCallWatcher(_bus->connection.asyncCall(call, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, promise](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            _available = !w->isError();
            if (!_available)
                qCInfo(lcPlatform).noquote() << "no desktop notifications:" << w->error().message();
            promise->addResult(_available);
            promise->finish();
        });
        return future;
    }
#endif
    _available = false;
    promise->addResult(false);
    promise->finish();
    return future;
}

QFuture<uint> DesktopNotifications::show(int id, const QString &summary, const QString &body)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!_bus->connection.isConnected())
        return failed<uint>(QStringLiteral("no session bus"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and types are those of Notify's signature. The zero must be unsigned and means
    // that no earlier notification is replaced, so showing the same `id` twice makes two
    // notifications.
    call << _appName << uint(0) << QString() << summary << body << QStringList() << QVariantMap()
         << kServerDefaultExpiry;
    auto promise = std::make_shared<QPromise<uint>>();
    promise->start();
    QFuture<uint> future = promise->future();
    auto *watcher = new QDBusPendingCallWatcher(_bus->connection.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [promise, id](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // The typed reply also counts as an error when the service answers with something other
        // than one unsigned integer.
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            qCInfo(lcPlatform).noquote() << "notification" << id << "not shown:" << reply.error().message();
            promise->setException(std::make_exception_ptr(std::runtime_error(reply.error().message().toStdString())));
        } else {
            // This is the number the service gave the notification; the caller's `id` appears only
            // in the log.
            promise->addResult(reply.value());
        }
        promise->finish();
    });
    return future;
#else
    Q_UNUSED(id)
    Q_UNUSED(summary)
    Q_UNUSED(body)
    return failed<uint>(QStringLiteral("no notification service on this desktop"));
#endif
}
