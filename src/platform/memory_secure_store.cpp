/*
 * Keeps values in a hash for the life of the object; read, write and remove each pass checkFailing
 * first, so a store set to fail throws StoreError before the hash is touched.
 */
#include "platform/memory_secure_store.h"

#include "platform/store_error.h"

std::optional<QString> MemorySecureStore::read(const QString &key)
{
    checkFailing(key);
    auto it = _values.constFind(key);
    if (it == _values.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecureStore::write(const QString &key, const QString &value)
{
    checkFailing(key);
    _values.insert(key, value);
}

void MemorySecureStore::remove(const QString &key)
{
    checkFailing(key);
    _values.remove(key);
}

void MemorySecureStore::checkFailing(const QString &key) const
{
    if (_failing)
        throw StoreError(QStringLiteral("secure store unavailable for %1").arg(key));
}
