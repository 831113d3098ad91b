/*
 * Fetches still frames over HTTP on a repeating timer and emits each usable one. A tick builds the
 * URL, marks a poll as open and hands the request to callbacks, which clear that mark and remember
 * the frame's stream time for the next request. A generation number ties each callback to the run
 * that began it.
 */
#include "features/viewer/picture/fallback_frame_poller.h"

#include <QUrlQuery>

#include "features/features_log.h"
#include "platform/future_callbacks.h"
#include "platform/http_client.h"

namespace {

constexpr int kStatusOk = 200;
const QByteArray kStreamTimeHeader = QByteArrayLiteral("x-tavrin-stream-time");

std::optional<qint64> streamTimeOf(const HttpResponse &response)
{
    const std::optional<QByteArray> text = response.header(kStreamTimeHeader);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Surrounding blanks are accepted, so " 1500 " gives 1500, while "15x" counts as no time at
    // all.
    const qint64 millis = text->trimmed().toLongLong(&ok);
    return ok ? std::optional(millis) : std::nullopt;
}

} // namespace

FallbackFramePoller::FallbackFramePoller(QString serverHttp, QString code, QObject *parent)
    : QObject(parent)
    , _serverHttp(std::move(serverHttp))
    , _code(std::move(code))
{
    _timer.setInterval(_timing.intervalMs);
    connect(&_timer, &QTimer::timeout, this, &FallbackFramePoller::_pollFallbackFrame);
}

void FallbackFramePoller::setTiming(const Timing &timing)
{
    _timing = timing;
    _timer.setInterval(timing.intervalMs);
}

void FallbackFramePoller::start()
{
    if (_timer.isActive())
        return;
    qCDebug(lcFeatures).noquote() << "starting still-frame polling of" << _serverHttp;
    _timer.start();
    // The timer first fires after a full interval, so the first poll is made here.
    _pollFallbackFrame();
}

void FallbackFramePoller::stop()
{
    _timer.stop();
    // The open request is not cancelled; its callbacks hold the old number and return early.
    // Clearing the mark lets a restart poll at once instead of waiting for that request.
    ++_generation;
    _inFlight = false;
}

QUrl FallbackFramePoller::pollUrl(const QString &serverHttp, const QString &code, std::optional<qint64> afterMillis)
{
    QUrl url(serverHttp, QUrl::StrictMode);
    // Text such as "camera/live" parses as a relative URL without a host, so validity alone is not
    // enough.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPath(QStringLiteral("/api/fallback-frame"));
    url.setFragment(QString());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("code"), code);
    if (afterMillis)
        query.addQueryItem(QStringLiteral("after"), QString::number(*afterMillis));
    url.setQuery(query);
    return url;
}

void FallbackFramePoller::_pollFallbackFrame()
{
    // With a 700 ms interval, a poll taking 1500 ms makes the ticks at 700 and 1400 do nothing;
    // the next request goes out at 2100.
    if (_inFlight)
        return;
    const QUrl url = pollUrl(_serverHttp, _code, _afterMillis);
    if (!url.isValid()) {
        qCDebug(lcFeatures) << "fallback polling failed: the camera's address does not parse";
        return;
    }
    _inFlight = true;
    HttpClient client(std::chrono::milliseconds(_timing.deadlineMs), _timing.maxBodyBytes);
    client.setConnectLimit(std::chrono::milliseconds(_timing.connectMs))
        .setHeadLimit(std::chrono::milliseconds(_timing.headMs));
    const quint64 generation = _generation;
    whenSettled(
        client.get(url), this,
        [this, generation](const HttpResponse &response) {
            // Checked before _finishPoll, since a late reply from a stopped run would otherwise
            // clear the mark of a newer run's poll.
            if (generation != _generation)
                return;
            _finishPoll();
            if (response.status != kStatusOk || response.body.isEmpty())
                return;
            const std::optional<qint64> streamTime = streamTimeOf(response);
            // A frame without a readable time is still emitted, but the last known time stays in
            // use for the next request.
            if (streamTime)
                _afterMillis = streamTime;
            Q_EMIT framePolled(response.body, streamTime);
        },
        [this, generation](const std::exception_ptr &error) {
            if (generation != _generation)
                return;
            qCDebug(lcFeatures).noquote() << "fallback polling failed:" << exceptionText(error);
            _finishPoll();
        });
}

void FallbackFramePoller::_finishPoll()
{
    _inFlight = false;
}
