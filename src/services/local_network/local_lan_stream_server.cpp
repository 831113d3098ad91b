/*
 * Runs the LAN stream server: it answers HTTP requests, keeps the registered viewers and passes
 * messages between them and the camera. `start` opens a LanHttpServer whose two callbacks lead to
 * `handleRequest` and `acceptSocket`. A socket must register with the stream id and code before
 * its messages are relayed; `send` carries the camera's messages the other way. `_sockets` owns
 * the connections, while `_viewers` points into them. Listeners may call `stop` from inside an
 * event, so removed connections are parked in `_retired` until control is back in the event loop.
 */
#include "services/local_network/local_lan_stream_server.h"

#include <algorithm>

#include <QHttpServerRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include "models/timestamp.h"
#include "models/uuid.h"
#include "platform/peer_address.h"
#include "platform/peer_text.h"
#include "services/local_network/browser_viewer_page.h"
#include "services/local_network/lan_hosts.h"
#include "services/local_network/lan_viewer_metadata.h"
#include "services/local_network/local_lan_server_error.h"

namespace {

using Answer = LanHttpServer::Answer;
using Method = QHttpServerRequest::Method;

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kHtmlType = QByteArrayLiteral("text/html; charset=utf-8");

Answer jsonAnswer(int status, const Json &body)
{
    return Answer { status, { { QByteArrayLiteral("content-type"), kJsonType } }, dumpJson(body).toUtf8() };
}

Answer failure(int status, const char *error)
{
    return jsonAnswer(status, Json { { "ok", false }, { "error", error } });
}

Answer htmlAnswer(int status, const QByteArray &html)
{
    return Answer { status, { { QByteArrayLiteral("content-type"), kHtmlType } }, html };
}

Answer emptyAnswer(int status)
{
    return Answer { status, {}, {} };
}

Json typed(const char *type)
{
    Json message = Json::object();
    message["type"] = type;
    return message;
}

Json errorMessage(const char *text)
{
    Json message = typed("error");
    message["message"] = text;
    return message;
}

// Text form of a key of a socket message; absent or null is "".
QString textOf(const Json &message, const char *key)
{
    return JsonRead::textForm(message, key).value_or(QString());
}

// Viewer messages of other types, apart from "register" and "leave", are dropped without a reply.
bool isRelayedFromViewers(const QString &type)
{
    static const QStringList relayed { "answer", "candidate", "monitor-command", "talk-state",
                                       "viewer-media-preference" };
    return relayed.contains(type);
}

// The platform the browser viewer page registers with.
constexpr char kBrowserPagePlatform[] = "web-lan";

// Applies to messages without a target; a message naming a target is not checked against this
// list.
bool isBroadcastToViewers(const QString &type)
{
    static const QStringList broadcast { "status", "baby-event", "stream-stopped", "source-left" };
    return broadcast.contains(type);
}

// Empty parts are kept, so the route checks are exact: "/watch/abc" gives two segments, but
// "/watch/abc/" gives three and is no watch path.
QStringList pathSegments(const QString &path)
{
    return path.startsWith(QLatin1Char('/')) ? path.mid(1).split(QLatin1Char('/')) : QStringList { path };
}

// The stateless flag makes a sequence cut off at the end of the body an error too, instead of
// input held back for a next call.
QString strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw JsonTypeError(QStringLiteral("request body is not valid UTF-8"));
    return text;
}

} // namespace

LocalLanStreamServer::LocalLanStreamServer(QObject *parent)
    : QObject(parent)
{
}

// `stop` detaches the sockets and shuts the HTTP layer down, so their callbacks no longer reach
// this object while it is being destroyed.
LocalLanStreamServer::~LocalLanStreamServer()
{
    const QSignalBlocker blocker(this); // nobody listens to a server that is going away
    stop();
}

// Any running server is stopped first, so a failed start leaves none running, though the new
// stream id, code and metadata are already stored. Port 0 lets the system choose; the addresses
// are built from `http->port()`, the port really bound, and not from the argument.
LocalLanServerInfo LocalLanStreamServer::start(
    const QString &code, const Json &metadata, quint16 port, const QString &streamId)
{
    stop();
    _streamId = streamId;
    _code = code;
    _metadata = metadata.is_object() ? metadata : Json::object();

    auto *http = new LanHttpServer([this](const LanHttpServer::Request &request) { return handleRequest(request); },
                                   [this](std::unique_ptr<QWebSocket> socket) { acceptSocket(std::move(socket)); });
    http->setConnectionDeadline(_deadlineMs);
    if (const std::optional<QString> reason = http->listenOn(QHostAddress(QHostAddress::AnyIPv4), port)) {
        // `_http` has not been set yet, so this object is the only owner and must delete it here.
        delete http;
        throw LocalLanServerError(QStringLiteral("Could not listen on port %1: %2").arg(port).arg(*reason));
    }
    _http = http;
    _info = LocalLanServerInfo(LanHosts::current(), http->port(), _streamId, _code);
    Json data = Json::object();
    data["httpUrl"] = toStdString(_info->serverHttp());
    data["wsUrl"] = toStdString(_info->serverWs());
    _log.append(_streamId, QStringLiteral("local_lan_started"), std::move(data));
    return *_info;
}

void LocalLanStreamServer::stop()
{
    if (!_http)
        return;
    // Must come before the viewers are cleared, since the broadcast walks `_viewers`.
    send(typed("stream-stopped"));
    // Every socket gets its closing frame now; none finishes closing before the viewers are dropped, so they go
    // without a report, and the camera forgets its LAN viewers when it stops the server.
    std::vector<std::unique_ptr<ViewerSocket>> sockets = std::move(_sockets);
    _sockets.clear();
    _viewers.clear();
    for (const std::unique_ptr<ViewerSocket> &connection : sockets) {
        QWebSocket *socket = connection->socket.get();
        // Without this, the `disconnected` signal would call `handleClosed` for a connection that
        // has already been taken out of `_sockets`.
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        // Pushes the stop message and the closing frame towards the network now, as the socket is
        // about to be retired.
        socket->flush();
    }
    _http->shutDown();
    // Sockets before the HTTP layer that made them, and both only once the current signal has returned.
    for (std::unique_ptr<ViewerSocket> &connection : sockets)
        retire(std::move(connection));
    _http->deleteLater();
    _http = nullptr;
    _info.reset();
}

// After this, `emitEvent` stays silent, so `eventsClosed` marks the end of the events. A second
// call does nothing.
void LocalLanStreamServer::dispose()
{
    if (_disposed)
        return;
    stop();
    _disposed = true;
    Q_EMIT eventsClosed();
}

void LocalLanStreamServer::setFallbackFrame(QByteArray png, qint64 streamTimeMillis)
{
    _frame = std::move(png);
    _frameTime = streamTimeMillis;
}

// False for an unknown viewer and for the browser page, which is the same case in which `send`
// drops a "fallback-frame" message.
bool LocalLanStreamServer::takesStillFrames(const QString &clientId) const
{
    const Viewer *viewer = findViewer(clientId);
    return viewer && !viewer->connection->browserPage;
}

QStringList LocalLanStreamServer::viewerIds() const
{
    QStringList ids;
    for (const Viewer &viewer : _viewers)
        ids.append(viewer.clientId);
    return ids;
}

// ---- HTTP ----

std::optional<Answer> LocalLanStreamServer::handleRequest(const LanHttpServer::Request &request)
{
    const QString address = request.peerAddress.isEmpty() ? QStringLiteral("local") : request.peerAddress;
    const QString path = request.http.url().path();
    const QStringList segments = pathSegments(path);
    const bool limited = path == QLatin1String("/api/pairing") || path == QLatin1String("/ws")
        || isStreamPath(segments, "route") || isStreamPath(segments, "events") || isWatchPath(segments);
    // The prefix keeps HTTP requests and socket messages of one address in separate buckets of the
    // shared limiter. The check stands before the upgrade, so opening sockets is limited as well.
    if (limited && !_rates.allow(QStringLiteral("http:") + address, kHttpRequestsPerWindow))
        return failure(429, "rate limited");
    // The code is not checked here; `handleRegister` does that with the first useful message. A
    // plain request for /ws goes on to `route` and ends as 404.
    if (request.webSocketUpgrade && path == QLatin1String("/ws"))
        return std::nullopt;
    try {
        return route(request, segments);
    } catch (const std::exception &error) {
        // Through QString, so that bytes of the request quoted in the message cannot make the answer invalid.
        const std::string message = toStdString(QString::fromUtf8(error.what()));
        return jsonAnswer(500, Json { { "ok", false }, { "error", message } });
    }
}

// Access is worked out once and handed on, because the paths treat a missing code differently:
// health and pairing answer with less, the others refuse, and "/" ignores it.
Answer LocalLanStreamServer::route(const LanHttpServer::Request &request, const QStringList &segments)
{
    const QHttpServerRequest &http = request.http;
    const QString path = http.url().path();
    const bool access = hasAccess(http);
    if (path == QLatin1String("/api/health")) {
        Json body { { "ok", true }, { "server", "local-lan" } };
        if (access) {
            body["streamId"] = toStdString(_streamId);
            body["viewers"] = _viewers.size();
        }
        return jsonAnswer(200, body);
    }
    if (path == QLatin1String("/api/fallback-frame"))
        return stillFrame(http, access);
    if (path == QLatin1String("/api/pairing"))
        return _info ? jsonAnswer(200, pairingAnswer(access)) : failure(503, "not running");
    if (isStreamPath(segments, "route")) {
        if (!access)
            return failure(404, "stream not found");
        Json route = Json::object();
        route["streamId"] = toStdString(_streamId);
        route["serverHttp"] = toStdString(_info ? _info->serverHttp() : QString());
        route["serverWs"] = toStdString(_info ? _info->serverWs() : QString());
        route["metadata"] = _metadata;
        return jsonAnswer(200, Json { { "ok", true }, { "route", route } });
    }
    if (isStreamPath(segments, "events"))
        return events(http, access);
    if (path == QLatin1String("/"))
        return htmlAnswer(200, BrowserViewerPage::html());
    if (isWatchPath(segments)) {
        return access ? htmlAnswer(200, BrowserViewerPage::html())
                      : htmlAnswer(403, QByteArrayLiteral("<h1>Invalid Velmora link</h1>"));
    }
    return emptyAnswer(404);
}

Answer LocalLanStreamServer::stillFrame(const QHttpServerRequest &request, bool access) const
{
    if (!access)
        return failure(403, "forbidden");
    // Becomes true only if `after` parses as a number. With a frame time of 5000, after=5000 gives
    // 204 and after=4999 gives the picture; a missing or unreadable value also gives the picture.
    bool hasAfter = false;
    const QUrlQuery query(request.url());
    const qint64 after = query.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded).toLongLong(&hasAfter);
    if (_frame.isEmpty() || !_frameTime || (hasAfter && after >= *_frameTime))
        return emptyAnswer(204);
    return Answer { 200,
                    { { QByteArrayLiteral("content-type"), QByteArrayLiteral("image/png") },
                      { QByteArrayLiteral("cache-control"), QByteArrayLiteral("no-store") },
                      { QByteArrayLiteral("x-tavrin-stream-time"), QByteArray::number(*_frameTime) } },
                    _frame };
}

Answer LocalLanStreamServer::events(const QHttpServerRequest &request, bool access)
{
    if (!access)
        return failure(403, "forbidden");
    if (request.method() == Method::Get)
        return jsonAnswer(200, Json { { "ok", true }, { "events", _log.newest(kEventsPerAnswer) } });
    if (request.method() != Method::Post)
        return emptyAnswer(404);
    // Invalid UTF-8 is rejected before parsing, so nothing is logged for such a body.
    const Json body = parseJsonObject(strictUtf8(request.body()));
    // A missing type is logged as "event" and missing data as an empty map, so a body of {} still
    // adds an entry.
    const QString type = JsonRead::textForm(body, "type").value_or(QStringLiteral("event"));
    const auto data = body.find("data");
    _log.append(_streamId, type, data != body.end() ? *data : Json::object());
    return jsonAnswer(200, Json { { "ok", true } });
}

// `_info` must be set; `route` checks that first. The code and the browser link, which contains
// it, go only to a caller that already knows the code. Others are told that one is required.
Json LocalLanStreamServer::pairingAnswer(bool access) const
{
    Json answer = Json::object();
    answer["ok"] = true;
    answer["type"] = "tavrin_stream";
    answer["streamId"] = toStdString(_streamId);
    answer["serverHttp"] = toStdString(_info->serverHttp());
    answer["serverWs"] = toStdString(_info->serverWs());
    if (access) {
        answer["code"] = toStdString(_code);
        answer["web"] = toStdString(_info->webUrl());
    } else {
        answer["requiresPairingCode"] = true;
    }
    for (const char *key : { "childId", "childName" }) {
        const auto value = _metadata.find(key);
        if (value != _metadata.end() && !value->is_null())
            answer[key] = *value;
    }
    // Copied only once all fields are in, so the text repeats the whole answer except "ok" and
    // itself.
    Json payload = answer;
    payload.erase("ok");
    answer["payload"] = toStdString(dumpJson(payload));
    return answer;
}

bool LocalLanStreamServer::hasAccess(const QHttpServerRequest &request) const
{
    // An empty code opens nothing: a request without a code must never match a server that lacks one.
    const QUrlQuery query(request.url());
    // The value is decoded before comparing, so a code "a+b" sent as "a%2Bb" matches.
    return !_code.isEmpty() && query.hasQueryItem(QStringLiteral("code"))
        && query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded) == _code;
}

bool LocalLanStreamServer::isStreamPath(const QStringList &segments, const char *action) const
{
    return segments.size() == 4 && segments[0] == QLatin1String("api") && segments[1] == QLatin1String("streams")
        && segments[2] == _streamId && segments[3] == QLatin1String(action);
}

// An id other than the current stream's does not match, so such a link ends as an empty 404 and
// not as the 403 page.
bool LocalLanStreamServer::isWatchPath(const QStringList &segments) const
{
    return segments.size() == 2 && segments[0] == QLatin1String("watch") && segments[1] == _streamId;
}

// ---- viewer sockets ----

void LocalLanStreamServer::acceptSocket(std::unique_ptr<QWebSocket> socket)
{
    // Room for the longest allowed message in UTF-8; anything longer is refused by the socket itself.
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageChars * 3);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageChars * 3);
    auto connection = std::make_unique<ViewerSocket>();
    connection->address = peerAddressText(socket->peerAddress());
    if (connection->address.isEmpty())
        connection->address = QStringLiteral("local");
    connection->socket = std::move(socket);
    // The callbacks keep this plain pointer. It stays valid while `_sockets` owns the connection,
    // and `forgetSocket` and `stop` cut the signals before giving it up.
    ViewerSocket *raw = connection.get();
    QWebSocket *webSocket = raw->socket.get();
    connect(webSocket, &QWebSocket::textMessageReceived, this, [this, raw](const QString &text) { handleText(raw, text); });
    connect(webSocket, &QWebSocket::disconnected, this, [this, raw] { handleClosed(raw); });
    _sockets.push_back(std::move(connection));
    // A socket that never registers holds a connection for nothing.
    QTimer::singleShot(_deadlineMs, webSocket, [this, raw] {
        // `isOpen` has to come first: it only compares pointers, so `raw->clientId` is not read
        // once the connection has been dropped.
        if (isOpen(raw) && raw->clientId.isEmpty())
            closeSocket(raw, QWebSocketProtocol::CloseCodePolicyViolated);
    });
}

void LocalLanStreamServer::handleText(ViewerSocket *connection, const QString &text)
{
    // Messages may still arrive during the closing handshake; they must not register a viewer or
    // raise events.
    if (connection->closing)
        return;
    // Counted before parsing, so useless messages use up the allowance too. The key is the
    // address, so all sockets from one address share it.
    const bool allowed = _rates.allow(QStringLiteral("ws:") + connection->address, kSocketMessagesPerWindow);
    // The socket's own limit is in bytes and three times as large, so a plain ASCII text of twice
    // `kMaxMessageChars` passes there and is caught here.
    if (!allowed || text.size() > kMaxMessageChars) {
        refuse(connection, "rate limited");
        return;
    }
    const std::optional<Json> message = tryParseJson(text.toUtf8());
    // Text that is not JSON is ignored, while valid JSON that is not a map, such as [1], gets an
    // error reply.
    if (!message)
        return;
    if (!message->is_object()) {
        sendTo(connection, dumpJson(errorMessage("invalid json")));
        return;
    }
    const QString type = textOf(*message, "type");
    if (type == QLatin1String("register")) {
        handleRegister(connection, *message);
        return;
    }
    if (connection->clientId.isEmpty())
        return;
    if (type == QLatin1String("leave")) {
        // Tells `handleClosed` that the departure has been dealt with here.
        connection->left = true;
        removeViewer(connection);
        closeSocket(connection);
    } else if (isRelayedFromViewers(type)) {
        // The server vouches for the sender: nothing a viewer writes can pose as another viewer or stream.
        Json relayed = *message;
        relayed["from"] = toStdString(connection->clientId);
        relayed["streamId"] = toStdString(_streamId);
        relayed["localNetwork"] = true;
        emitEvent(relayed);
    }
}

// Registers the socket as a viewer, or refuses it. A second registration under the same id on the
// same socket adds no second viewer but is confirmed and reported again. An id held by another
// socket moves to this one, as when a viewer reconnects before its old socket has closed.
void LocalLanStreamServer::handleRegister(ViewerSocket *connection, const Json &message)
{
    // The id reaches the camera's log lines and screens: the same rule as the cloud relay's.
    const std::optional<QString> givenId = PeerText::clientId(textOf(message, "clientId"));
    if (!givenId || textOf(message, "role") != QLatin1String("viewer") || textOf(message, "streamId") != _streamId
        || _code.isEmpty() || textOf(message, "code") != _code) {
        refuse(connection, "invalid stream");
        return;
    }
    const QString clientId = givenId->isEmpty() ? newUuidV4() : *givenId;
    // A socket holds one registration: an earlier one under another id ends first, or it would linger forever.
    if (!connection->clientId.isEmpty() && connection->clientId != clientId)
        removeViewer(connection);
    // The old viewer goes first, so listeners see "viewer-left" before the new "viewer-joined".
    // `replaced` is copied out because `previous` points into `_viewers`, from which
    // `removeViewer` erases.
    if (Viewer *previous = findViewer(clientId); previous && previous->connection != connection) {
        ViewerSocket *replaced = previous->connection;
        removeViewer(replaced);
        closeSocket(replaced);
    }
    if (connection->closing)
        return; // the camera stopped the server on one of the viewer-left events
    // Set only now, because `removeViewer` above looks up the old registration by the id stored in
    // the connection.
    connection->clientId = clientId;
    if (!findViewer(clientId))
        _viewers.push_back(Viewer { clientId, connection });
    const auto given = message.find("metadata");
    const Json metadata = LanViewerMetadata::clean(given != message.end() ? *given : Json());
    connection->browserPage = textOf(metadata, "platform") == QLatin1String(kBrowserPagePlatform);

    Json registered = typed("registered");
    registered["role"] = "viewer";
    registered["streamId"] = toStdString(_streamId);
    registered["clientId"] = toStdString(clientId);
    // The confirmation goes out before the event, so it precedes anything a listener sends this
    // viewer in response.
    sendTo(connection, dumpJson(registered));

    Json logged = Json::object();
    logged["clientId"] = toStdString(clientId);
    logged["metadata"] = metadata;
    _log.append(_streamId, QStringLiteral("viewer_joined"), std::move(logged));

    Json joined = typed("viewer-joined");
    joined["streamId"] = toStdString(_streamId);
    joined["clientId"] = toStdString(clientId);
    joined["metadata"] = metadata;
    joined["connection"] = Json { { "ipAddress", toStdString(connection->address) } };
    joined["startedAt"] = toStdString(Timestamp::now().toIsoString());
    joined["localNetwork"] = true;
    // Stays last, since a listener may stop the server or reject the viewer from here.
    emitEvent(joined);
}

// With a target, the message goes to that viewer alone, whatever its type, and is dropped if the
// viewer is unknown. Without one, only the broadcast types go out. The stream id is overwritten
// with the current one in both cases.
void LocalLanStreamServer::send(const Json &message)
{
    if (!message.is_object())
        return;
    Json copy = message;
    copy["streamId"] = toStdString(_streamId);
    const QString text = dumpJson(copy);
    const QString type = textOf(copy, "type");
    const QString target = textOf(copy, "target");
    if (!target.isEmpty()) {
        Viewer *viewer = findViewer(target);
        if (!viewer)
            return;
        ViewerSocket *connection = viewer->connection;
        // A still frame is a PNG in Base64, twice a second: the page would only parse it to drop it.
        if (connection->browserPage && type == QLatin1String("fallback-frame"))
            return;
        // The rejection must be sent before the close below, because `sendTo` drops messages for a
        // closing connection.
        sendTo(connection, text);
        if (type == QLatin1String("viewer-rejected")) {
            connection->left = true;
            removeViewer(connection);
            closeSocket(connection);
        }
        return;
    }
    if (!isBroadcastToViewers(type))
        return;
    for (const Viewer &viewer : _viewers)
        sendTo(viewer.connection, text);
}

// The viewer, if registered, is not removed here; that happens in `handleClosed` once the socket
// has disconnected.
void LocalLanStreamServer::refuse(ViewerSocket *connection, const char *reason)
{
    sendTo(connection, dumpJson(errorMessage(reason)));
    closeSocket(connection);
}

// Compares addresses without reading through `connection`, so a pointer to a dropped connection
// may be passed. A socket in its closing handshake still counts as open.
bool LocalLanStreamServer::isOpen(const ViewerSocket *connection) const
{
    return std::any_of(_sockets.begin(), _sockets.end(),
                       [connection](const auto &owned) { return owned.get() == connection; });
}

void LocalLanStreamServer::closeSocket(ViewerSocket *connection, QWebSocketProtocol::CloseCode code)
{
    if (connection->closing || !connection->socket)
        return;
    // Set before `close`, so a nested call returns above and no further text is sent.
    connection->closing = true;
    QWebSocket *socket = connection->socket.get();
    socket->close(code);
    // A peer that never answers the closing handshake is cut.
    QTimer::singleShot(kCloseWaitMs, socket, [socket] { socket->abort(); });
}

// The viewer is removed first, as that needs the connection's id. If a listener stops the server
// on that event, `forgetSocket` finds nothing and returns.
void LocalLanStreamServer::handleClosed(ViewerSocket *connection)
{
    if (!connection->left)
        removeViewer(connection);
    forgetSocket(connection);
}

// Does nothing for a connection without a registration, so repeated calls give one log entry and
// one event. Both id and connection must match: when a replaced socket finally closes, the viewer
// that took over its id stays.
void LocalLanStreamServer::removeViewer(ViewerSocket *connection)
{
    const auto it = std::find_if(_viewers.begin(), _viewers.end(), [connection](const Viewer &viewer) {
        return viewer.clientId == connection->clientId && viewer.connection == connection;
    });
    if (connection->clientId.isEmpty() || it == _viewers.end())
        return;
    const QString clientId = it->clientId;
    // Erased before the event, so a listener asking for `viewerIds` no longer sees this viewer.
    _viewers.erase(it);
    Json logged = Json::object();
    logged["clientId"] = toStdString(clientId);
    _log.append(_streamId, QStringLiteral("viewer_left"), std::move(logged));
    Json left = typed("viewer-left");
    left["clientId"] = toStdString(clientId);
    left["streamId"] = toStdString(_streamId);
    left["localNetwork"] = true;
    emitEvent(left);
}

const LocalLanStreamServer::Viewer *LocalLanStreamServer::findViewer(const QString &clientId) const
{
    return const_cast<LocalLanStreamServer *>(this)->findViewer(clientId);
}

// The pointer leads into `_viewers` and must not be used after viewers are added or removed.
LocalLanStreamServer::Viewer *LocalLanStreamServer::findViewer(const QString &clientId)
{
    const auto it = std::find_if(
        _viewers.begin(), _viewers.end(), [&clientId](const Viewer &viewer) { return viewer.clientId == clientId; });
    return it != _viewers.end() ? &*it : nullptr;
}

void LocalLanStreamServer::sendTo(ViewerSocket *connection, const QString &text)
{
    if (!connection->closing && connection->socket)
        connection->socket->sendTextMessage(text);
}

// Called from the socket's own `disconnected` signal, so the connection is handed to `retire` and
// not destroyed on the spot.
void LocalLanStreamServer::forgetSocket(ViewerSocket *connection)
{
    const auto it = std::find_if(_sockets.begin(), _sockets.end(),
                                 [connection](const auto &owned) { return owned.get() == connection; });
    if (it == _sockets.end())
        return;
    std::unique_ptr<ViewerSocket> owned = std::move(*it);
    _sockets.erase(it);
    owned->socket->disconnect(this);
    retire(std::move(owned));
}

void LocalLanStreamServer::retire(std::unique_ptr<ViewerSocket> connection)
{
    // Callers further up the stack, such as `handleRegister` after a "viewer-left" event, check
    // this flag to notice that the connection is gone.
    connection->closing = true;
    // The socket may be in the middle of emitting a signal, so its deletion waits for the event
    // loop. `connection->socket` is null from here on, which `sendTo` and `closeSocket` check.
    connection->socket.release()->deleteLater();
    // One timer serves a whole batch: stopping with three sockets starts it for the first, and it
    // clears all three. Until then, plain pointers held by running callbacks stay valid.
    if (_retired.empty())
        QTimer::singleShot(0, this, [this] { _retired.clear(); });
    _retired.push_back(std::move(connection));
}

void LocalLanStreamServer::emitEvent(const Json &event)
{
    if (!_disposed)
        Q_EMIT eventReceived(event);
}
