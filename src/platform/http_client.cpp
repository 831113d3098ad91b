#include "platform/http_client.h"

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>

namespace {

// Connection-level and proxy failures; higher codes describe an HTTP status the server did send.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// One exchange in flight: its own access manager (clients are made per use and keep nothing between calls),
// the reply and the deadline timer. It deletes itself once the promise is settled.
class Exchange : public QObject
{
public:
    struct Limits
    {
        std::chrono::milliseconds deadline;
        std::chrono::milliseconds connect;
        std::chrono::milliseconds head;
        qint64 maxBodyBytes;
    };

    explicit Exchange(const Limits &limits)
        : _maxBodyBytes(limits.maxBodyBytes)
    {
        _promise.start();
        arm(_deadline, limits.deadline, QStringLiteral("The request timed out after %1 ms"));
        arm(_connectTimer, limits.connect, QStringLiteral("No connection within %1 ms"));
        arm(_headTimer, limits.head, QStringLiteral("No answer head within %1 ms"));
    }

    QFuture<HttpResponse> future() { return _promise.future(); }

    void start(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body)
    {
        // Qt 6.4 never reports an empty upload as sent (no requestSent), so a request without a body has none.
        _reply = body.isEmpty() ? _network.sendCustomRequest(request, verb)
                                : _network.sendCustomRequest(request, verb, body);
        connect(_reply, &QNetworkReply::finished, this, &Exchange::finish);
        if (_maxBodyBytes >= 0) {
            // The access manager reads on a thread of its own; without a bounded buffer it could take in far more
            // than the cap before the progress signal that aborts it reaches this thread.
            _reply->setReadBufferSize(_maxBodyBytes + 1);
            connect(_reply, &QNetworkReply::downloadProgress, this, &Exchange::checkSize);
        }
        // The request is written once the connection stands; the head limit counts from there.
        connect(_reply, &QNetworkReply::requestSent, this, [this] {
            _connectTimer.stop();
            startIfLimited(_headTimer);
        });
        connect(_reply, &QNetworkReply::metaDataChanged, this, [this] {
            _connectTimer.stop();
            _headTimer.stop();
        });
        _deadline.start();
        startIfLimited(_connectTimer);
    }

private:
    void arm(QTimer &timer, std::chrono::milliseconds interval, const QString &message)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
        timer.setInterval(interval);
        connect(&timer, &QTimer::timeout, this, [this, message, ms = interval.count()] { expire(message.arg(ms)); });
    }

    static void startIfLimited(QTimer &timer)
    {
        if (timer.intervalAsDuration().count() > 0)
            timer.start();
    }

    void checkSize(qint64 received)
    {
        if (received <= _maxBodyBytes || _tooLarge)
            return;
        _tooLarge = true;
        _reply->abort();
    }

    void expire(const QString &message)
    {
        if (_timeoutMessage.isEmpty())
            _timeoutMessage = message;
        _reply->abort(); // finishes the reply synchronously with OperationCanceledError
    }

    void finish()
    {
        for (QTimer *timer : { &_deadline, &_connectTimer, &_headTimer })
            timer->stop();
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (_tooLarge) {
            settleWithError(HttpError(HttpError::Kind::TooLarge,
                QStringLiteral("The answer is longer than %1 bytes").arg(_maxBodyBytes)));
        } else if (!_timeoutMessage.isEmpty()) {
            settleWithError(HttpError(HttpError::Kind::Timeout, _timeoutMessage));
        } else if (status.isValid() && isRedirect(status.toInt())) {
            settleWithError(HttpError(HttpError::Kind::Redirect,
                QStringLiteral("The server answered %1 (a redirect, not followed)").arg(status.toInt())));
        } else if (!status.isValid() || isTransportFailure(_reply->error())) {
            // No complete HTTP answer; an error status alone (404, 500) is still an answer.
            settleWithError(HttpError(HttpError::Kind::Transport, _reply->errorString()));
        } else {
            _promise.addResult(HttpResponse { status.toInt(), _reply->readAll(), _reply->rawHeaderPairs() });
            _promise.finish();
        }
        _reply->deleteLater();
        // The exchange's own access manager goes with it, and with it the connection, a kept-alive one included.
        deleteLater();
    }

    void settleWithError(const HttpError &error)
    {
        _promise.setException(std::make_exception_ptr(error));
        _promise.finish();
    }

    QNetworkAccessManager _network;
    QNetworkReply *_reply = nullptr;
    QTimer _deadline;
    QTimer _connectTimer;
    QTimer _headTimer;
    QPromise<HttpResponse> _promise;
    qint64 _maxBodyBytes;
    QString _timeoutMessage; ///< set by the limit that ended the exchange
    bool _tooLarge = false;
};

} // namespace

std::optional<QByteArray> HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QFuture<HttpResponse> HttpClient::get(const QUrl &url, const Headers &headers) const
{
    return send("GET", url, {}, headers);
}

QFuture<HttpResponse> HttpClient::post(const QUrl &url, const QByteArray &body, const Headers &headers) const
{
    return send("POST", url, body, headers);
}

QFuture<HttpResponse> HttpClient::send(
    const QByteArray &verb, const QUrl &url, const QByteArray &body, const Headers &headers) const
{
    QNetworkRequest request(url);
    // Qt 6 follows redirects by default; here a redirect is the answer, and an error (see the class comment).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    auto *exchange = new Exchange({ _deadline, _connectLimit, _headLimit, _maxBodyBytes });
    QFuture<HttpResponse> future = exchange->future();
    exchange->start(verb, request, body);
    return future;
}
