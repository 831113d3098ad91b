#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

/** A failed HTTP exchange: no answer within the deadline, a transport failure (refused, DNS, reset...), an
 * answer longer than the client accepts, or a redirect (which is never followed). */
class HttpError : public std::runtime_error
{
public:
    enum class Kind { Timeout, Transport, TooLarge, Redirect };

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
    QList<QPair<QByteArray, QByteArray>> headers; ///< as received; names compared without case by header()

    /// The first header of that name; none when the answer carried none.
    std::optional<QByteArray> header(const QByteArray &name) const;
};

/**
 * One HTTP request with a whole-request deadline: the time from sending to the last byte of the answer, so a
 * server that accepts and never answers, or one that trickles its answer, fails in the same bounded time
 * (QNetworkRequest's transfer timeout only measures inactivity). Runs on the calling thread's event loop; the
 * future finishes with the answer or with an HttpError. A client made with a body limit stops reading an answer
 * whose body grows past it, so a peer cannot make the app hold an answer of any size.
 *
 * Two optional phase limits sit inside the deadline: the connect limit ends a request whose connection is not made
 * (and the request written) in time, the head limit one whose status line and headers do not follow in time; both
 * fail as Timeout. Every exchange has its own connection, closed as soon as the exchange ends.
 *
 * No redirect is followed: a 3xx answer ends the exchange as a Redirect error, and nothing is asked of the place it
 * names. The servers this app speaks to (cameras on the network, the stream server) answer where they are asked; a
 * redirect from one of them could point the app at any host, its own loopback services included, and would carry
 * the request's query (a pairing code) along.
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

    /// Set before sending; zero (the default) leaves the phase to the whole-request deadline.
    HttpClient &setConnectLimit(std::chrono::milliseconds limit)
    {
        _connectLimit = limit;
        return *this;
    }
    HttpClient &setHeadLimit(std::chrono::milliseconds limit)
    {
        _headLimit = limit;
        return *this;
    }

    QFuture<HttpResponse> get(const QUrl &url, const Headers &headers = {}) const;
    QFuture<HttpResponse> post(const QUrl &url, const QByteArray &body, const Headers &headers = {}) const;

private:
    QFuture<HttpResponse> send(
        const QByteArray &verb, const QUrl &url, const QByteArray &body, const Headers &headers) const;

    std::chrono::milliseconds _deadline;
    qint64 _maxBodyBytes;
    std::chrono::milliseconds _connectLimit { 0 };
    std::chrono::milliseconds _headLimit { 0 };
};
