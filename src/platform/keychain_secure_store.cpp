#include "platform/keychain_secure_store.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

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
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : _service(std::move(service)) {}

void KeychainSecureStore::fallBackToMemory()
{
    if (_memoryFallback)
        return;
    _memoryFallback = true;
    qCWarning(lcPlatform) << "Velmora secure store: no keychain backend; secrets are kept in memory for this run only";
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
        fallBackToMemory();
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
        fallBackToMemory();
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
        fallBackToMemory();
        _memory.remove(key);
        return;
    }
    throw StoreError(QStringLiteral("secure store removal of %1 failed: %2").arg(key, job.errorString()));
}
