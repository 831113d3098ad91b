#pragma once

#include <QString>

#include "platform/memory_secure_store.h"
#include "platform/secure_store.h"

/**
 * The system keychain through QtKeychain: the Secret Service (gnome-keyring, KWallet) on Linux, the Credential
 * Manager on Windows. Entries live under the service name given to the constructor ("Velmora" in the app).
 *
 * Each call waits for its keychain job in a local event loop that skips user input, so the call is synchronous
 * for its caller while D-Bus traffic and timers go on.
 *
 * When the platform has no keychain backend at all (on Linux: no session bus, or no keychain service on it),
 * secrets are kept in memory for this run only: this is said once in the log, keepsSecretsForThisRunOnly() turns
 * true, and nothing is ever written in the clear (no insecure fallback). Any other keychain failure raises
 * StoreError.
 */
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Velmora"));

    std::optional<QString> read(const QString &key) override;
    void write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    /// True once the store has fallen back to memory because no backend exists.
    bool keepsSecretsForThisRunOnly() const override { return _memoryFallback; }

private:
    void fallBackToMemory(const QString &reason);

    QString _service;
    bool _memoryFallback = false;
    MemorySecureStore _memory;
};
