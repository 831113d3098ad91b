#pragma once

#include <stdexcept>

#include <QString>

/**
 * A failed call of ServerApi that reaches its caller: no answer within the deadline, a transport failure, a base
 * address or answer that is not what it must be (format), or JSON of the wrong shape (type). A server's non-200
 * answer is not an error.
 */
class ServerApiError : public std::runtime_error
{
public:
    enum class Kind { Timeout, Transport, Format, Type };

    ServerApiError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString())
        , _kind(kind)
    {
    }
    Kind kind() const { return _kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind _kind;
};
