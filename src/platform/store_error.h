#pragma once

#include <stdexcept>
#include <string>

#include <QString>

/**
 * Raised by the preference and secure stores. A read of a key that holds a value of another form, a file that
 * cannot be written and a keychain that refuses an operation all reach the caller as a StoreError.
 */
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
