#pragma once

#include <QHash>

#include "platform/secure_store.h"

/// A secure store that keeps its values in memory only: the fallback when no keychain backend exists, and a fake
/// for unit tests (which can make the next operation fail).
class MemorySecureStore : public SecureStore
{
public:
    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    /// Makes every later operation raise StoreError until called again with false (tests of failure paths).
    void setFailing(bool failing) { _failing = failing; }
    QHash<QString, QString> values() const { return _values; }

private:
    void checkFailing(const QString &key) const;

    QHash<QString, QString> _values;
    bool _failing = false;
};
