#include "platform/keychain_secure_store.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

#include "platform/keychain_bus.h"
#include "platform/platform_log.h"
#include "platform/store_error.h"

namespace {

// Runs a keychain job to its end. Returns its error code; the job itself is kept for reading results.
QKeychain::Error runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

bool isMissingBackend(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return true;
    case QKeychain::OtherError:
        // Through libsecret, a session without a keychain fails like a keychain that refused: OtherError with
        // GLib's text ("Cannot autolaunch D-Bus without X11 $DISPLAY", "Failed to execute child process
        // “dbus-launch”", "Could not connect: …", "The name org.freedesktop.secrets was not provided by any
        // .service files"), translated with the user's language. So the bus is asked instead of the text.
        return !KeychainBus::hasKeychainService();
    default:
        return false;
    }
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : _service(std::move(service)) {}

void KeychainSecureStore::fallBackToMemory(const QString &reason)
{
    if (_memoryFallback)
        return;
    _memoryFallback = true;
    qCWarning(lcPlatform).noquote() << "Velmora secure store: no keychain backend (" + reason
                                           + "); secrets are kept in memory for this run only";
}

std::optional<QString> KeychainSecureStore::read(const QString &key)
{
    if (_memoryFallback)
        return _memory.read(key);
    QKeychain::ReadPasswordJob job(_service);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error == QKeychain::NoError)
        return job.textData();
    if (error == QKeychain::EntryNotFound)
        return std::nullopt;
    if (isMissingBackend(error)) {
        fallBackToMemory(job.errorString());
        return _memory.read(key);
    }
    throw StoreError(QStringLiteral("secure store read of %1 failed: %2").arg(key, job.errorString()));
}

void KeychainSecureStore::write(const QString &key, const QString &value)
{
    if (_memoryFallback) {
        _memory.write(key, value);
        return;
    }
    QKeychain::WritePasswordJob job(_service);
    job.setKey(key);
    job.setTextData(value);
    const QKeychain::Error error = runJob(job);
    if (error == QKeychain::NoError)
        return;
    if (isMissingBackend(error)) {
        fallBackToMemory(job.errorString());
        _memory.write(key, value);
        return;
    }
    throw StoreError(QStringLiteral("secure store write of %1 failed: %2").arg(key, job.errorString()));
}

void KeychainSecureStore::remove(const QString &key)
{
    if (_memoryFallback) {
        _memory.remove(key);
        return;
    }
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        return;
    if (isMissingBackend(error)) {
        fallBackToMemory(job.errorString());
        _memory.remove(key);
        return;
    }
    throw StoreError(QStringLiteral("secure store removal of %1 failed: %2").arg(key, job.errorString()));
}
