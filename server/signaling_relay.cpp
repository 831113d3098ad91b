/*
 * Passes JSON messages between the one source and the viewers of each stream. An accepted socket
 * gets a Client record in _clients, which owns the socket, while _rooms holds bare pointers to the
 * same sockets; a client therefore has to leave its room through unregister before forget deletes
 * its record. Incoming text goes through handleText, which hands "register" to handleRegister and
 * lets other types act only once the socket has a role. The stream registry decides who is
 * admitted, and relay then picks the receivers from the sender's role and room.
 */
#include "signaling_relay.h"

#include <QHostAddress>
#include <QTimer>

#include "models/uuid.h"
#include "platform/peer_address.h"
#include "platform/peer_text.h"
#include "stream_registry.h"

namespace {

// Types only the relay itself may send; a client that sends one is ignored.
bool isServerOnly(const std::string &type)
{
    return type == "registered" || type == "viewer-joined" || type == "viewer-left" || type == "source-left"
        || type == "error";
}

// A missing key and a value that is not a string both give an empty text, so callers test for
// empty only. For example, "target": 5 counts as no target.
QString textOf(const Json &message, const char *key)
{
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

Json typed(const char *type)
{
    Json message = Json::object();
    message["type"] = type;
    return message;
}

} // namespace

SignalingRelay::SignalingRelay(StreamRegistry &registry, QObject *parent)
    : QObject(parent)
    , _registry(registry)
{
}

SignalingRelay::~SignalingRelay()
{
    for (Client *client : std::as_const(_clients)) {
        // The handlers go first: a disconnected signal during deletion would run forget, which
        // would change the hash being walked and delete the same client again.
        client->socket->disconnect(this);
        delete client;
    }
}

void SignalingRelay::accept(std::unique_ptr<QWebSocket> socket)
{
    // The limit counts every held socket, including those that have not registered.
    if (_clients.size() >= kMaxSockets) {
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("busy"));
        socket.release()->deleteLater();
        return;
    }
    // The bare pointer is taken before the move below empties the unique_ptr; it is also the key
    // in _clients.
    QWebSocket *raw = socket.get();
    raw->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    raw->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    auto *client = new Client;
    client->socket = std::move(socket);
    client->ipAddress = peerAddressText(raw->peerAddress());
    _clients.insert(raw, client);

    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString &text) { handleText(raw, text); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { forget(raw); });
    // A socket that never registers holds a slot for nothing.
    QTimer::singleShot(kRegisterDeadlineMs, raw, [this, raw] {
        // The socket is the timer's context, so the timer ends with it. The test looks at the role
        // at that moment: a client that registered and then left within the 15 seconds is closed
        // too.
        if (Client *c = _clients.value(raw); c && c->role == Role::None)
            raw->close(QWebSocketProtocol::CloseCodePolicyViolated);
    });
}

void SignalingRelay::forget(QWebSocket *socket)
{
    // Taking the entry out first makes a second call for the same socket find nothing and return.
    Client *client = _clients.take(socket);
    if (!client)
        return;
    unregister(*client);
    socket->disconnect(this);
    // This runs inside the socket's own disconnected signal, so the socket must not be destroyed
    // here; deletion waits for the event loop. unregister came earlier because it compares this
    // pointer with the room's.
    client->socket.release()->deleteLater();
    delete client;
}

void SignalingRelay::handleText(QWebSocket *socket, const QString &text)
{
    Client *client = _clients.value(socket);
    if (!client)
        return;
    std::optional<Json> message = tryParseJson(text.toUtf8());
    if (!message || !message->is_object()) {
        sendTo(socket, Json { { "type", "error" }, { "message", "invalid json" } });
        return;
    }
    // A missing or non-string type becomes an empty one, which is not a server-only type, so a
    // registered client's message without a type is still relayed.
    const std::string type = message->value("type", Json()).is_string() ? (*message)["type"].get<std::string>() : "";
    // Tested before the role, so a socket that is already registered can register again, for
    // another stream or role.
    if (type == "register") {
        handleRegister(*client, *message);
    } else if (client->role == Role::None || isServerOnly(type)) {
        return; // nothing passes before registration
    } else if (type == "leave") {
        unregister(*client);
    } else {
        relay(*client, std::move(*message));
    }
}

void SignalingRelay::handleRegister(Client &client, const Json &message)
{
    const QString streamId = textOf(message, "streamId");
    const QString role = textOf(message, "role");
    const QString code = textOf(message, "code");
    // No value means the id was rejected; an empty value means none was given, and a new UUID is
    // used below.
    const std::optional<QString> givenId = PeerText::clientId(textOf(message, "clientId"));
    if (!givenId || !StreamRegistry::isValidStreamId(streamId)
        || (role != QLatin1String("source") && role != QLatin1String("viewer"))) {
        refuse(client, "invalid stream");
        return;
    }
    const QString clientId = givenId->isEmpty() ? newUuidV4() : *givenId;
    const bool source = role == QLatin1String("source");
    auto metadata = message.find("metadata");
    const Json metadataObject = metadata != message.end() && metadata->is_object() ? *metadata : Json::object();
    // A source's claim may create the stream in the registry, while a viewer is only checked
    // against one that exists. A wrong code and a full registry get the same answer as an invalid
    // id.
    const bool admitted = source ? _registry.claim(streamId, code, metadataObject) == StreamRegistry::Claim::Accepted
                                 : _registry.admitsViewer(streamId, code);
    if (!admitted) {
        refuse(client, "invalid stream");
        return;
    }
    // Must run before the fields below are overwritten, since unregister finds the old room and
    // viewer entry by the old streamId and clientId.
    unregister(client); // a socket holds one registration: its earlier one ends first
    client.streamId = streamId;
    client.clientId = clientId;
    client.metadata = metadataObject;
    client.startedAt = Timestamp::nowUtc();
    if (source)
        registerSource(client);
    else
        registerViewer(client);
}

void SignalingRelay::registerSource(Client &client)
{
    Room &room = _rooms[client.streamId];
    if (room.source && room.source != client.socket.get()) {
        // A camera that registers again (a renewal, or a restart before the old socket timed out) takes over;
        // its viewers stay and are announced to it, so it can offer to them again. No source-left.
        Client *old = _clients.value(room.source);
        QWebSocket *oldSocket = room.source;
        // Pointer and role are cleared before the close, so when the old socket's disconnect
        // reaches unregister it finds no role, and returns without telling the viewers or touching
        // the new source.
        room.source = nullptr;
        if (old)
            old->role = Role::None;
        oldSocket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
    }
    client.role = Role::Source;
    room.source = client.socket.get();
    Json registered = typed("registered");
    registered["role"] = "source";
    registered["streamId"] = toStdString(client.streamId);
    registered["clientId"] = toStdString(client.clientId);
    sendTo(room.source, registered);
    // Sent after "registered", so the source has its confirmation before the first viewer-joined.
    for (QWebSocket *viewerSocket : std::as_const(room.viewers)) {
        if (Client *viewer = _clients.value(viewerSocket))
            sendTo(room.source, viewerJoined(*viewer));
    }
}

void SignalingRelay::registerViewer(Client &client)
{
    Room &room = _rooms[client.streamId];
    if (QWebSocket *previous = room.viewers.value(client.clientId); previous && previous != client.socket.get()) {
        // The same viewer on a new socket: the old one goes (reported as left) and the new one joins.
        if (Client *old = _clients.value(previous))
            unregister(*old);
        previous->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("replaced"));
    }
    client.role = Role::Viewer;
    // Looked up again because unregister above erases a room left empty: if the replaced viewer
    // was alone and there was no source, the first reference no longer points to a room.
    Room &current = _rooms[client.streamId];
    current.viewers.insert(client.clientId, client.socket.get());
    Json registered = typed("registered");
    registered["role"] = "viewer";
    registered["streamId"] = toStdString(client.streamId);
    registered["clientId"] = toStdString(client.clientId);
    sendTo(client.socket.get(), registered);
    // With no source yet nothing is sent; registerSource announces the waiting viewers later.
    if (current.source)
        sendTo(current.source, viewerJoined(client));
}

Json SignalingRelay::viewerJoined(const Client &viewer) const
{
    Json joined = typed("viewer-joined");
    joined["streamId"] = toStdString(viewer.streamId);
    joined["clientId"] = toStdString(viewer.clientId);
    joined["metadata"] = viewer.metadata;
    joined["connection"] = Json { { "ipAddress", toStdString(viewer.ipAddress) } };
    // The time of registration, not of this message, so a viewer announced again to a new source
    // keeps its first time.
    joined["startedAt"] = toStdString(viewer.startedAt.toIsoString());
    joined["localNetwork"] = false;
    return joined;
}

void SignalingRelay::unregister(Client &client)
{
    // The role is reset before anything else, which makes a repeated call harmless: leave followed
    // by a disconnect reports the departure once.
    const Role role = std::exchange(client.role, Role::None);
    auto roomIt = _rooms.find(client.streamId);
    if (role == Role::None || roomIt == _rooms.end())
        return;
    Room &room = *roomIt;
    // Comparing sockets, not just roles, keeps a client from removing another that has taken its
    // place under the same stream or client id.
    if (role == Role::Source && room.source == client.socket.get()) {
        room.source = nullptr;
        const Json left = typed("source-left");
        for (QWebSocket *viewer : std::as_const(room.viewers))
            sendTo(viewer, left);
    } else if (role == Role::Viewer && room.viewers.value(client.clientId) == client.socket.get()) {
        room.viewers.remove(client.clientId);
        if (room.source) {
            Json left = typed("viewer-left");
            left["clientId"] = toStdString(client.clientId);
            left["streamId"] = toStdString(client.streamId);
            left["localNetwork"] = false;
            sendTo(room.source, left);
        }
    }
    // Erasing the room invalidates references to it, so callers must look it up again after this
    // call.
    if (!room.source && room.viewers.isEmpty())
        _rooms.erase(roomIt);
}

void SignalingRelay::relay(const Client &client, Json message)
{
    // The relay vouches for the sender: `from` is always the id the socket registered under.
    message["from"] = toStdString(client.clientId);
    message["streamId"] = toStdString(client.streamId);
    auto room = _rooms.constFind(client.streamId);
    if (room == _rooms.constEnd())
        return;
    // A viewer's message reaches the source only, whatever target it names, and is dropped when
    // there is no source.
    if (client.role == Role::Viewer) {
        if (room->source)
            sendTo(room->source, message);
        return;
    }
    const QString target = textOf(message, "target");
    if (!target.isEmpty()) {
        // A target that is not in the room drops the message; it does not fall back to all
        // viewers.
        if (QWebSocket *viewer = room->viewers.value(target))
            sendTo(viewer, message);
        return;
    }
    // Serialized once, as every viewer gets the same text.
    const QString text = dumpJson(message);
    for (QWebSocket *viewer : std::as_const(room->viewers))
        viewer->sendTextMessage(text);
}

// Callers must return right after this: the close leads to forget, which deletes the client
// record.
void SignalingRelay::refuse(Client &client, const char *reason)
{
    sendTo(client.socket.get(), Json { { "type", "error" }, { "message", reason } });
    client.socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void SignalingRelay::sendTo(QWebSocket *socket, const Json &message)
{
    socket->sendTextMessage(dumpJson(message));
}
