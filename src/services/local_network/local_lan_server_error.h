#pragma once

#include <stdexcept>

#include <QString>

/// The LAN stream server could not listen (port in use, no permission); the message carries the system's reason.
class LocalLanServerError : public std::runtime_error
{
public:
    explicit LocalLanServerError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
