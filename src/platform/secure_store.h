#pragma once

#include <optional>

#include <QString>

/**
 * A secure key-value store of texts (pairing codes, passwords, tokens). Calls are synchronous and return when the
 * backend has answered; a backend that refuses an operation raises StoreError. A missing key reads as std::nullopt;
 * a key that holds an empty text reads as an empty QString, which is not the same.
 *
 * Secrets must never be logged: implementations name keys in their errors, never values.
 */
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    virtual std::optional<QString> read(const QString &key) = 0;
    virtual void write(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    /// True when what is written lasts only until the program ends (no keychain in this session), so that a
    /// caller keeps any older copy it would otherwise drop and can tell the user.
    virtual bool keepsSecretsForThisRunOnly() const { return false; }
};
