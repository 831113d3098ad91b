#pragma once

#include <stdexcept>

#include <QString>

/// A discovery socket that cannot be bound, or a query that cannot be sent. It reaches the caller of the
/// broadcaster's start or of a search.
class DiscoveryError : public std::runtime_error
{
public:
    explicit DiscoveryError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
