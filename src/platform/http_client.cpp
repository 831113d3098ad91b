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

// One exchange in flight: its own access manager (clients are made per use and keep nothing between calls),
// the reply and the deadline timer. It deletes itself once the promise is settled.
class Exchange : public QObject
{
public:
    Exchange(std::chrono::milliseconds deadline, qint64 maxBodyBytes)
        : _maxBodyBytes(maxBodyBytes)
    {
        _promise.start();
        _deadline.setSingleShot(true);
        _deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
        _deadline.setInterval(deadline);
        connect(&_deadline, &QTimer::timeout, this, &Exchange::expire);
    }

    QFuture<HttpResponse> future() { return _promise.future(); }

    void start(const QByteArray &verb, const QNetworkRequest &request, const QByteArray &body)
    {
        _reply = _network.sendCustomRequest(request, verb, body);
        connect(_reply, &QNetworkReply::finished, this, &Exchange::finish);
        if (_maxBodyBytes >= 0)
            connect(_reply, &QNetworkReply::downloadProgress, this, &Exchange::checkSize);
        _deadline.start();
    }

private:
    void checkSize(qint64 received)
    {
        if (received <= _maxBodyBytes || _tooLarge)
            return;
        _tooLarge = true;
        _reply->abort();
    }

    void expire()
    {
        _timedOut = true;
        _reply->abort(); // finishes the reply synchronously with OperationCanceledError
    }

    void finish()
    {
        _deadline.stop();
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (_tooLarge) {
            settleWithError(HttpError(HttpError::Kind::TooLarge,
                QStringLiteral("The answer is longer than %1 bytes").arg(_maxBodyBytes)));
        } else if (_timedOut) {
            settleWithError(HttpError(HttpError::Kind::Timeout,
                QStringLiteral("The request timed out after %1 ms").arg(_deadline.intervalAsDuration().count())));
        } else if (!status.isValid() || isTransportFailure(_reply->error())) {
            // No complete HTTP answer; an error status alone (404, 500) is still an answer.
            settleWithError(HttpError(HttpError::Kind::Transport, _reply->errorString()));
        } else {
            _promise.addResult(HttpResponse { status.toInt(), _reply->readAll() });
            _promise.finish();
        }
        _reply->deleteLater();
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
    QPromise<HttpResponse> _promise;
    qint64 _maxBodyBytes;
    bool _timedOut = false;
    bool _tooLarge = false;
};

} // namespace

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
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    auto *exchange = new Exchange(_deadline, _maxBodyBytes);
    QFuture<HttpResponse> future = exchange->future();
    exchange->start(verb, request, body);
    return future;
}
