#pragma once

#include <chrono>
#include <stdexcept>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

/** A failed HTTP exchange: no answer within the deadline, a transport failure (refused, DNS, reset...), or an
 * answer longer than the client accepts. */
class HttpError : public std::runtime_error
{
public:
    enum class Kind { Timeout, Transport, TooLarge };

    HttpError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString())
        , _kind(kind)
    {
    }
    Kind kind() const { return _kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind _kind;
};

/// Any answer the server gave, whatever its status.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
};

/**
 * One HTTP request with a whole-request deadline: the time from sending to the last byte of the answer, so a
 * server that accepts and never answers, or one that trickles its answer, fails in the same bounded time
 * (QNetworkRequest's transfer timeout only measures inactivity). Runs on the calling thread's event loop; the
 * future finishes with the answer or with an HttpError. A client made with a body limit stops reading an answer
 * whose body grows past it, so a peer cannot make the app hold an answer of any size.
 */
class HttpClient
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr qint64 kUnlimitedBody = -1;

    explicit HttpClient(std::chrono::milliseconds deadline, qint64 maxBodyBytes = kUnlimitedBody)
        : _deadline(deadline)
        , _maxBodyBytes(maxBodyBytes)
    {
    }

    QFuture<HttpResponse> get(const QUrl &url, const Headers &headers = {}) const;
    QFuture<HttpResponse> post(const QUrl &url, const QByteArray &body, const Headers &headers = {}) const;

private:
    QFuture<HttpResponse> send(
        const QByteArray &verb, const QUrl &url, const QByteArray &body, const Headers &headers) const;

    std::chrono::milliseconds _deadline;
    qint64 _maxBodyBytes;
};
