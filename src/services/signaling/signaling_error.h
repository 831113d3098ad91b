#pragma once

#include <stdexcept>

#include <QString>

/// A signalling address that is not a URI: the one failure SignalingClient::connect lets reach its caller.
class SignalingError : public std::runtime_error
{
public:
    explicit SignalingError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
