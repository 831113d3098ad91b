/*
 * Serves a JSON API under /api/streams and passes WebSocket connections at /ws to the signalling
 * relay. handleRequest sees each request first: an accepted upgrade comes back later through
 * acceptWebSockets, and anything else goes to route, which picks a handler by path and method. The
 * handlers keep nothing themselves; stream state sits in the registry, which is also given to the
 * relay. Apart from allocate, which claims a stream, each handler has the registry check the code
 * before it reads a body or stream data.
 */
#include "cloud_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

#include "platform/bounded_tcp_server.h"

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse json(const Json &body, Status status = Status::Ok)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), dumpJson(body).toUtf8(), status);
}

QHttpServerResponse failure(Status status, const char *error)
{
    return json(Json { { "ok", false }, { "error", error } }, status);
}

// A wrong code answers exactly as an unknown stream does, so codes cannot be probed stream by stream.
QHttpServerResponse notFound()
{
    return failure(Status::NotFound, "not found");
}

// Unparsable bodies, arrays and bare values all give nullopt, so callers can look up keys without
// checking the kind again.
std::optional<Json> bodyObject(const QHttpServerRequest &request)
{
    std::optional<Json> body = tryParseJson(request.body());
    if (!body || !body->is_object())
        return std::nullopt;
    return body;
}

bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

// The registry is declared before the relay in the class, so it exists when the relay receives it
// and is destroyed after it. Keep that order.
CloudServer::CloudServer(QObject *parent)
    : QAbstractHttpServer(parent)
    , _relay(_registry)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &CloudServer::acceptWebSockets);
}

quint16 CloudServer::start(const QHostAddress &address, quint16 port)
{
    // The limit covers headers and body together: 1,048,576 + 65,536 = 1,114,112 bytes. The body
    // alone is checked again in route.
    auto *server = new BoundedTcpServer(kMaxBodyBytes + kMaxHeaderBytes, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    // bind expects a server that is already listening, hence listen comes first.
    bind(server);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(address.toString())
        : address.toString();
    // Fills only what is still empty, so addresses set before start survive it.
    if (_serverHttp.isEmpty())
        _serverHttp = QStringLiteral("http://%1:%2").arg(host).arg(server->serverPort());
    if (_serverWs.isEmpty())
        _serverWs = QStringLiteral("ws://%1:%2/ws").arg(host).arg(server->serverPort());
    return server->serverPort();
}

void CloudServer::setPublicAddresses(const QString &serverHttp, const QString &serverWs)
{
    _serverHttp = serverHttp;
    _serverWs = serverWs;
}

void CloudServer::acceptWebSockets()
{
    // Drains the whole queue, as several connections may be waiting by the time the slot runs.
    while (hasPendingWebSocketConnections())
        _relay.accept(nextPendingWebSocketConnection());
}

bool CloudServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    BoundedTcpServer::requestHandled(socket);
    if (isWebSocketUpgrade(request)) {
        // Writing nothing and claiming the request lets the HTTP layer hand the socket to the relay.
        if (request.url().path() != QLatin1String("/ws"))
            return false;
        // Must happen before returning true, after which the socket changes hands.
        BoundedTcpServer::release(socket);
        return true;
    }
    route(request).write(makeResponder(request, socket));
    return true;
}

// Reached when handleRequest returns false, which it does only for an upgrade on a path other than
// /ws; route answers unknown API paths itself.
void CloudServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    notFound().write(makeResponder(request, socket));
}

QHttpServerResponse CloudServer::route(const QHttpServerRequest &request)
{
    // Checked before the path, so an oversized body gets 413 even on an unknown path; exactly 1
    // MiB still passes.
    if (request.body().size() > kMaxBodyBytes)
        return failure(Status::PayloadTooLarge, "too large");
    const QString path = request.url().path();
    if (path == QLatin1String("/api/streams/allocate")) {
        return request.method() == Method::Post ? allocate(request)
                                                : failure(Status::MethodNotAllowed, "method not allowed");
    }
    // The id is a single path segment: /api/streams/abc/route gives "abc" and "route".
    // QUrl::path() decodes first, so an id containing %2F turns into two segments and does not
    // match.
    static const QRegularExpression streamPath(QStringLiteral("^/api/streams/([^/]+)/(route|events|watch-token)$"));
    const QRegularExpressionMatch match = streamPath.match(path);
    if (!match.hasMatch())
        return notFound();
    const QString streamId = match.captured(1);
    const QString action = match.captured(2);
    // FullyDecoded turns %2B into "+", while a literal "+" stays as it is. Without the parameter
    // the code is empty.
    const QString code = QUrlQuery(request.url()).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const Method method = request.method();
    if (action == QLatin1String("route") && method == Method::Get)
        return streamRoute(streamId, code);
    if (action == QLatin1String("events") && method == Method::Post)
        return postEvent(request, streamId, code);
    if (action == QLatin1String("events") && method == Method::Get)
        return readEvents(streamId, code);
    if (action == QLatin1String("watch-token") && method == Method::Post)
        return watchToken(request, streamId, code);
    // The path was known but the method did not fit. The code has not been checked yet, so the
    // answer is the same whether or not the stream exists.
    return failure(Status::MethodNotAllowed, "method not allowed");
}

Json CloudServer::routeObject(const QString &streamId) const
{
    Json route = Json::object();
    route["streamId"] = toStdString(streamId);
    route["serverHttp"] = toStdString(_serverHttp);
    route["serverWs"] = toStdString(_serverWs);
    route["metadata"] = _registry.metadata(streamId);
    return route;
}

QHttpServerResponse CloudServer::allocate(const QHttpServerRequest &request)
{
    const std::optional<Json> body = bodyObject(request);
    if (!body)
        return failure(Status::BadRequest, "bad request");
    QString streamId;
    QString code;
    // Stays null without a client object. It is obtained from body, which must therefore outlive
    // the claim below.
    const Json *client = nullptr;
    try {
        streamId = JsonRead::text(*body, "streamId").value_or(QString());
        code = JsonRead::text(*body, "code").value_or(QString());
        client = JsonRead::object(*body, "client");
        // The results of these three reads are dropped; they only make a field of the wrong type
        // end in 400.
        JsonRead::text(*body, "region");
        JsonRead::number(*body, "latitude");
        JsonRead::number(*body, "longitude");
    } catch (const JsonTypeError &) {
        return failure(Status::BadRequest, "bad request");
    }
    // Missing fields were read as empty strings and are refused here. A code of 256 characters
    // passes, 257 does not.
    if (!StreamRegistry::isValidStreamId(streamId) || code.isEmpty() || code.size() > 256)
        return failure(Status::BadRequest, "bad request");
    switch (_registry.claim(streamId, code, client ? *client : Json::object())) {
    case StreamRegistry::Claim::Accepted:
        break;
    case StreamRegistry::Claim::WrongCode:
        return failure(Status::Forbidden, "forbidden");
    case StreamRegistry::Claim::Full:
        return failure(Status::ServiceUnavailable, "full");
    }
    return json(Json { { "ok", true }, { "route", routeObject(streamId) } });
}

QHttpServerResponse CloudServer::streamRoute(const QString &streamId, const QString &code)
{
    if (!_registry.admitsViewer(streamId, code))
        return notFound();
    return json(Json { { "ok", true }, { "route", routeObject(streamId) } });
}

QHttpServerResponse CloudServer::postEvent(
    const QHttpServerRequest &request, const QString &streamId, const QString &code)
{
    // Comes before the body is parsed, so a wrong code gets 404 even with a malformed body.
    if (!_registry.admitsViewer(streamId, code))
        return notFound();
    const std::optional<Json> body = bodyObject(request);
    QString type;
    const Json *data = nullptr;
    try {
        if (body) {
            type = JsonRead::text(*body, "type").value_or(QString());
            data = JsonRead::object(*body, "data");
        }
    } catch (const JsonTypeError &) {
        return failure(Status::BadRequest, "bad request");
    }
    // Also catches a missing or non-object body, which leaves type empty.
    if (type.isEmpty() || type.size() > 128)
        return failure(Status::BadRequest, "bad request");
    const Json entry = _registry.appendEvent(streamId, type, data ? *data : Json::object());
    // entry is const, so looking up "id" cannot insert it: appendEvent has to return an entry that
    // has one.
    return json(Json { { "ok", true }, { "id", entry["id"] } });
}

QHttpServerResponse CloudServer::readEvents(const QString &streamId, const QString &code)
{
    if (!_registry.admitsViewer(streamId, code))
        return notFound();
    return json(Json { { "ok", true }, { "events", _registry.events(streamId) } });
}

QHttpServerResponse CloudServer::watchToken(
    const QHttpServerRequest &request, const QString &streamId, const QString &code)
{
    // Only the pairing code itself may hand out tokens; a token cannot mint more tokens.
    if (!_registry.admitsOwner(streamId, code))
        return notFound();
    // Nothing is read from the body, but it must be a JSON object: {} passes, an empty body or []
    // gets 400.
    if (!bodyObject(request))
        return failure(Status::BadRequest, "bad request");
    const auto [token, expiresAt] = _registry.issueWatchToken(streamId);
    return json(Json { { "token", toStdString(token) }, { "expiresAt", toStdString(expiresAt.toIsoString()) } });
}
