#pragma once

#include <stdexcept>

#include <QString>

/// A WHIP publication that could not start. The text names what failed, never the URL (it may carry the pairing
/// code) nor the token.
class WhipError : public std::runtime_error
{
public:
    explicit WhipError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
