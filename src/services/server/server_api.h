#pragma once

#include <chrono>
#include <optional>

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include "models/json_support.h"
#include "services/server/event_log_entry.h"
#include "services/server/server_api_error.h"
#include "services/server/stream_route.h"

struct HttpResponse;

/**
 * HTTP client of a stream server: the API server in the cloud, or a camera's LAN server, which answers the route
 * and event-log paths in the same form. Made per use with one base address; keeps no other state.
 *
 * Every call gives up after the deadline (8 s), and stops reading an answer longer than kMaxAnswerBytes: a server
 * (a camera's LAN server is anyone's on the network) cannot make the app hold an answer of any size. Only a 200
 * answer counts: any other status yields nothing (an empty list for the activity). Time-outs, transport failures,
 * a longer answer, a base that is not a URL and a 200 answer that is not a JSON object finish the future with a
 * ServerApiError.
 */
class ServerApi
{
public:
    static constexpr std::chrono::milliseconds kRequestDeadline { 8000 };
    /// The servers answer an activity log of their newest 100 entries, tens of kilobytes, and the other answers are
    /// smaller still; reading an answer of this size costs about 30 times as much memory on the way.
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;

    explicit ServerApi(QString serverHttp, std::chrono::milliseconds deadline = kRequestDeadline);

    const QString &serverHttp() const { return _serverHttp; }

    /// GET <base>/api/streams/<id>/route?code=...&<some metadata keys>; the answer's `route` object.
    QFuture<std::optional<StreamRoute>> streamRoute(
        const Json &metadata, const QString &code, const QString &streamId) const;
    /// POST <base>/api/streams/allocate; latitude and longitude are sent only when both are known.
    QFuture<std::optional<StreamRoute>> allocateStream(const Json &client, const QString &code,
        std::optional<double> latitude, std::optional<double> longitude, const QString &region,
        const QString &streamId) const;
    /// POST to the events address; the answer is ignored.
    QFuture<void> logEvent(const QString &code, const Json &data, const QString &streamId, const QString &type) const;
    /// GET the events address; the object items of the answer's `events`, in the order received (newest first).
    QFuture<QList<EventLogEntry>> activity(const QString &code, const QString &streamId) const;
    /// POST <base>/api/streams/<id>/watch-token?code=...; the whole answer object (`token`, `expiresAt`).
    QFuture<std::optional<Json>> createWatchAccessToken(
        const Json &client, const QString &code, const QString &streamId, const QString &viewerDeviceId) const;

    /// The query of a route lookup: code first, then the listed metadata keys that hold a value, then the
    /// capability list joined by ",".
    static QList<QPair<QString, QString>> routeQuery(const Json &metadata, const QString &code);

private:
    using Query = QList<QPair<QString, QString>>;

    QUrl address(const QString &path, const std::optional<Query> &query) const;
    QUrl eventsAddress(const QString &code, const QString &streamId) const;

    QString _serverHttp;
    std::chrono::milliseconds _deadline;
};
