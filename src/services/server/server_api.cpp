/*
 * Builds the requests to a stream server and turns the answers into routes, log entries and token
 * objects. Each call forms its address, starts a request under the object's deadline and the size
 * limit, and chains a step that reads the answer. An unusable address is caught on the spot and
 * returned as an already failed future, while transport errors are converted at the end of the
 * chain. Callers thus meet both kinds of failure in the future, as the same error type.
 */
#include "services/server/server_api.h"

#include <QPromise>

#include "platform/http_client.h"

namespace {

constexpr int kStatusOk = 200;
const HttpClient::Headers kJsonContent { { "content-type", "application/json" } };

// The promise is finished before its future is handed out, so the caller gets a settled future
// whose exception arrives the same way as one from a real request.
template <typename T> QFuture<T> failedFuture(const ServerApiError &error)
{
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

// Turns the transport layer's failure into the client's own error kind; the future type stays the caller's.
template <typename T> QFuture<T> withApiErrors(QFuture<T> future)
{
    // Only an HttpError is handled here; a ServerApiError thrown by an earlier step of the chain
    // passes through unchanged. The lambda always throws, and names T as its return type because
    // onFailed requires the type of the future it is attached to.
    return future.onFailed([](const HttpError &error) -> T {
        // An answer over the size limit counts as a malformed answer, not as a connection problem.
        // Redirects share the Transport kind with real transport failures.
        switch (error.kind()) {
        case HttpError::Kind::Timeout:
            throw ServerApiError(ServerApiError::Kind::Timeout, error.message());
        case HttpError::Kind::TooLarge:
            throw ServerApiError(ServerApiError::Kind::Format, error.message());
        case HttpError::Kind::Transport:
        case HttpError::Kind::Redirect:
            break;
        }
        throw ServerApiError(ServerApiError::Kind::Transport, error.message());
    });
}

// Separates two failures: a body such as "<html>" is no JSON and gives Format, while "[1]" is
// valid JSON of the wrong shape and gives Type.
Json bodyObject(const HttpResponse &response)
{
    std::optional<Json> body = tryParseJson(response.body);
    if (!body)
        throw ServerApiError(ServerApiError::Kind::Format, QStringLiteral("The answer is not JSON"));
    if (!body->is_object())
        throw ServerApiError(ServerApiError::Kind::Type, QStringLiteral("The answer is not a JSON object"));
    return std::move(*body);
}

std::optional<StreamRoute> routeOf(const HttpResponse &response)
{
    // The status is tested before the body is parsed, so a 404 with an HTML page means "no route"
    // and does not raise a Format error.
    if (response.status != kStatusOk)
        return std::nullopt;
    const Json body = bodyObject(response);
    auto route = body.find("route");
    // A missing, null or otherwise non-object route also means "no route"; only faults inside a
    // route object become errors.
    if (route == body.end() || !route->is_object())
        return std::nullopt;
    // StreamRoute reports a wrongly typed field with its own exception. It is translated here so
    // that callers of ServerApi need to handle one error type only.
    try {
        return StreamRoute::fromJson(*route);
    } catch (const JsonTypeError &error) {
        throw ServerApiError(ServerApiError::Kind::Type, error.message());
    }
}

QByteArray utf8Json(const Json &value)
{
    return dumpJson(value).toUtf8();
}

} // namespace

ServerApi::ServerApi(QString serverHttp, std::chrono::milliseconds deadline)
    : _serverHttp(std::move(serverHttp))
    , _deadline(deadline)
{
}

QUrl ServerApi::address(const QString &path, const std::optional<Query> &query) const
{
    // The path is appended to the base as text, and a query replaces whatever query that text had.
    QUrl url(_serverHttp + path, QUrl::StrictMode);
    // Validity alone is not enough: a base without a scheme, such as "myhost", still parses as a
    // relative URL, and no request could be sent to it.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw ServerApiError(
            ServerApiError::Kind::Format, QStringLiteral("Not a usable server address: %1").arg(_serverHttp));
    if (query) {
        QStringList items;
        // Key and value are encoded separately before they are joined, so a "&" or "=" inside a
        // value cannot split the query: code "a&b" becomes "code=a%26b". The encoded text is pure
        // ASCII, which makes fromLatin1 lossless.
        for (const auto &[key, value] : *query)
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QUrl ServerApi::eventsAddress(const QString &code, const QString &streamId) const
{
    // An empty code leaves the query out altogether instead of sending "code=", unlike the route
    // and watch-token calls, which send the key even then.
    std::optional<Query> query;
    if (!code.isEmpty())
        query = Query { { QStringLiteral("code"), code } };
    return address(QStringLiteral("/api/streams/%1/events").arg(streamId), query);
}

ServerApi::Query ServerApi::routeQuery(const Json &metadata, const QString &code)
{
    // The code is in the query even when the metadata is null or not an object.
    Query query { { QStringLiteral("code"), code } };
    if (!metadata.is_object())
        return query;
    for (const char *key : { "platform", "appVersion", "appBuildNumber", "protocolVersion", "minProtocolVersion" }) {
        auto it = metadata.find(key);
        if (it != metadata.end() && !it->is_null())
            query.append({ QString::fromLatin1(key), jsonToText(*it) });
    }
    // The list ["a","b"] becomes the single value "a,b", whose comma is percent-encoded later in
    // address(). An empty list still sends the key, with an empty value.
    auto capabilities = metadata.find("capabilities");
    if (capabilities != metadata.end() && capabilities->is_array()) {
        QStringList names;
        for (const Json &name : *capabilities)
            names.append(jsonToText(name));
        query.append({ QStringLiteral("capabilities"), names.join(QLatin1Char(',')) });
    }
    return query;
}

QFuture<std::optional<StreamRoute>> ServerApi::streamRoute(
    const Json &metadata, const QString &code, const QString &streamId) const
{
    using Result = std::optional<StreamRoute>;
    // address() throws right away, before any future exists, so without this try the exception
    // would leave the call itself. The routeOf step runs only when the request succeeded; a
    // transport failure skips it and goes to withApiErrors.
    try {
        const QUrl url = address(QStringLiteral("/api/streams/%1/route").arg(streamId), routeQuery(metadata, code));
        return withApiErrors(HttpClient(_deadline, kMaxAnswerBytes).get(url).then(routeOf));
    } catch (const ServerApiError &error) {
        return failedFuture<Result>(error);
    }
}

QFuture<std::optional<StreamRoute>> ServerApi::allocateStream(const Json &client, const QString &code,
    std::optional<double> latitude, std::optional<double> longitude, const QString &region,
    const QString &streamId) const
{
    using Result = std::optional<StreamRoute>;
    Json body = Json::object();
    body["streamId"] = toStdString(streamId);
    body["code"] = toStdString(code);
    body["region"] = toStdString(region);
    body["client"] = client;
    // Region detection can read one coordinate without the other. In that case neither is sent and
    // the body carries the region alone.
    if (latitude && longitude) {
        body["latitude"] = *latitude;
        body["longitude"] = *longitude;
    }
    try {
        // Without a query argument the address is used as built; here the code travels in the body
        // instead.
        const QUrl url = address(QStringLiteral("/api/streams/allocate"), std::nullopt);
        return withApiErrors(HttpClient(_deadline, kMaxAnswerBytes).post(url, utf8Json(body), kJsonContent).then(routeOf));
    } catch (const ServerApiError &error) {
        return failedFuture<Result>(error);
    }
}

QFuture<void> ServerApi::logEvent(
    const QString &code, const Json &data, const QString &streamId, const QString &type) const
{
    Json body = Json::object();
    body["type"] = toStdString(type);
    body["data"] = data;
    try {
        const QUrl url = eventsAddress(code, streamId);
        // The empty step drops the response and turns the chain into a QFuture<void>. The status
        // is not examined, so a 500 finishes normally and only a request that fails reaches the
        // caller as an error.
        return withApiErrors(
            HttpClient(_deadline, kMaxAnswerBytes).post(url, utf8Json(body), kJsonContent).then([](const HttpResponse &) {}));
    } catch (const ServerApiError &error) {
        return failedFuture<void>(error);
    }
}

QFuture<QList<EventLogEntry>> ServerApi::activity(const QString &code, const QString &streamId) const
{
    using Result = QList<EventLogEntry>;
    try {
        const QUrl url = eventsAddress(code, streamId);
        return withApiErrors(HttpClient(_deadline, kMaxAnswerBytes).get(url).then([](const HttpResponse &response) {
            Result entries;
            // Another status, a missing "events" and a null one all look like an empty log to the
            // caller. A value of any other kind than a list is an error.
            if (response.status != kStatusOk)
                return entries;
            const Json body = bodyObject(response);
            auto events = body.find("events");
            if (events == body.end() || events->is_null())
                return entries;
            if (!events->is_array())
                throw ServerApiError(ServerApiError::Kind::Type, QStringLiteral("\"events\" is not a list"));
            // Each entry is read on its own: one odd entry neither fails the log nor hides the others.
            for (const Json &item : *events) {
                // Skipping non-objects also keeps fromJson from throwing, as that is the one case
                // it rejects: [{"type":"x"}, 5] yields one entry.
                if (item.is_object())
                    entries.append(EventLogEntry::fromJson(item));
            }
            return entries;
        }));
    } catch (const ServerApiError &error) {
        return failedFuture<Result>(error);
    }
}

QFuture<std::optional<Json>> ServerApi::createWatchAccessToken(
    const Json &client, const QString &code, const QString &streamId, const QString &viewerDeviceId) const
{
    using Result = std::optional<Json>;
    Json body = Json::object();
    body["viewerDeviceId"] = toStdString(viewerDeviceId);
    body["client"] = client;
    try {
        const QUrl url = address(
            QStringLiteral("/api/streams/%1/watch-token").arg(streamId), Query { { QStringLiteral("code"), code } });
        return withApiErrors(HttpClient(_deadline, kMaxAnswerBytes)
                                 .post(url, utf8Json(body), kJsonContent)
                                 .then([](const HttpResponse &response) -> Result {
                                     // The lambda spells out its return type because nullopt and a
                                     // Json are different types and could not be deduced together.
                                     if (response.status != kStatusOk)
                                         return std::nullopt;
                                     return bodyObject(response);
                                 }));
    } catch (const ServerApiError &error) {
        return failedFuture<Result>(error);
    }
}
