/*
 * Runs one WebSocket session with a signalling server, from opening through registration to a
 * bounded goodbye. connect() prepares the register message and starts the socket and a timeout;
 * then handleOpened or failOpening settles the pending promise. Messages sent while the socket is
 * still opening wait in a queue, and incoming text is parsed before it is emitted. Outgoing events
 * pass through emitEvent, which a flag silences once closing or destruction starts. Whoever gives
 * up the socket must first disconnect it from this object, or its late signals would arrive as
 * events.
 */
#include "services/signaling/signaling_client.h"

#include <QUrl>

#include "platform/json_text_reader.h"
#include "services/services_log.h"

namespace {

// A future that is already finished, for calls that have nothing to wait for.
QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

Json textEvent(const char *type, const QString &message)
{
    Json event = Json::object();
    event["type"] = type;
    event["message"] = toStdString(message);
    return event;
}

} // namespace

SignalingClient::SignalingClient(QString serverWs, QString clientId, QObject *parent)
    : QObject(parent)
    , _serverWs(std::move(serverWs))
    , _clientId(std::move(clientId))
{
    _openTimer.setSingleShot(true);
    _openTimer.setTimerType(Qt::PreciseTimer);
    _openTimer.setInterval(kOpenTimeout);
    QObject::connect(&_openTimer, &QTimer::timeout, this, [this] {
        // The interval is read when the timer fires, so the message shows a limit changed through
        // setOpenTimeout.
        failOpening(
            QStringLiteral("the handshake did not finish within %1 ms").arg(_openTimer.intervalAsDuration().count()));
    });
}

SignalingClient::~SignalingClient()
{
    // Events are silenced and the socket disconnected before abort(), because aborting can emit
    // signals that would call into an object being destroyed. A caller still waiting on connect()
    // is released at the end.
    _eventsClosed = true;
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
    }
    finishConnect();
}

QFuture<void> SignalingClient::connect(
    const QString &code, const Json &metadata, const QString &role, const QString &streamId)
{
    const QUrl url(_serverWs, QUrl::StrictMode);
    // The address is tested before the used-once check, so a bad one fails the future even on a
    // closed client. Scheme and host are tested separately because a relative reference is also a
    // valid QUrl.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        QPromise<void> promise;
        promise.start();
        promise.setException(
            std::make_exception_ptr(SignalingError(QStringLiteral("Not a signalling address: %1").arg(_serverWs))));
        promise.finish();
        return promise.future();
    }
    if (_closed || _socket)
        return finishedFuture(); // used once: a closed or already connecting client stays as it is

    _register = Json::object();
    _register["type"] = "register";
    _register["streamId"] = toStdString(streamId);
    _register["role"] = toStdString(role);
    _register["clientId"] = toStdString(_clientId);
    _register["code"] = toStdString(code);
    _register["metadata"] = metadata;

    // The promise exists before the socket is opened because the handlers read _connecting to tell
    // a failed opening from a later loss. The future is taken here as well, since finishConnect
    // gives the promise away.
    _connecting = std::make_shared<QPromise<void>>();
    _connecting->start();
    QFuture<void> future = _connecting->future();

    _socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    _socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    QObject::connect(_socket, &QWebSocket::connected, this, &SignalingClient::handleOpened);
    QObject::connect(_socket, &QWebSocket::textMessageReceived, this, &SignalingClient::handleText);
    // Qt 6.4 names the signal error(); errorOccurred() came later.
    QObject::connect(_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        &SignalingClient::handleSocketError);
    QObject::connect(_socket, &QWebSocket::disconnected, this, &SignalingClient::handleDisconnected);
    _openTimer.start();
    _socket->open(url);
    return future;
}

void SignalingClient::handleOpened()
{
    _openTimer.stop();
    const QStringList queued = std::exchange(_queued, {});
    for (const QString &text : queued)
        _socket->sendTextMessage(text);
    // Registration is handed to the socket before the future finishes, so a caller resumed by
    // connect() need not register itself.
    send(_register);
    finishConnect();
}

void SignalingClient::finishConnect()
{
    // The exchange empties the member first, so the promise is finished once even though opening,
    // failure, close() and the destructor all come through here.
    if (std::shared_ptr<QPromise<void>> promise = std::exchange(_connecting, nullptr))
        promise->finish();
}

void SignalingClient::failOpening(const QString &reason)
{
    _openTimer.stop();
    // The error is emitted before the future finishes, so a waiting caller can already have seen
    // the reason. A listener may call close() from this event: the two steps below then find no
    // socket and no promise and do nothing.
    emitError(QStringLiteral("WebSocket connection failed: ") + reason);
    dropSocket();
    finishConnect();
}

void SignalingClient::dropSocket()
{
    _queued.clear();
    if (!_socket)
        return;
    QWebSocket *socket = std::exchange(_socket, nullptr);
    // Disconnecting first keeps abort() from coming back through handleDisconnected. Deletion is
    // deferred because this can run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SignalingClient::handleSocketError()
{
    if (_connecting)
        failOpening(_socket->errorString());
    else
        emitError(QStringLiteral("WebSocket error: ") + _socket->errorString());
}

void SignalingClient::handleDisconnected()
{
    // A socket that ends before it has opened is reported as a failed opening, with an error and
    // no closed event. After a normal opening _socket stays set, so a later connect() is still
    // refused.
    if (_connecting) {
        failOpening(_socket->errorString());
        return;
    }
    Json closed = Json::object();
    closed["type"] = "closed";
    emitEvent(std::move(closed));
}

void SignalingClient::handleText(const QString &text)
{
    if (_eventsClosed)
        return;
    const QByteArray utf8 = text.toUtf8();
    std::optional<Json> parsed = tryParseJson(utf8); // depth-limited: relay frames come from the network
    if (!parsed) {
        // The reason is read without raising: a number beyond a double's range is as much the sender's fault as
        // a syntax error, and neither may end the app. Text without either fault was refused for its depth.
        const std::string fault = jsonTextFault(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        emitError(QStringLiteral("Invalid server message: ")
            + (fault.empty() ? QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth)
                             : QString::fromStdString(fault)));
        return;
    }
    Json value = std::move(*parsed);
    if (!value.is_object()) {
        emitError(QStringLiteral("Invalid server message: expected a JSON object, got %1")
                      .arg(QLatin1String(value.type_name())));
        return;
    }
    emitEvent(std::move(value));
}

void SignalingClient::send(const Json &message)
{
    if (_closed || !_socket || !message.is_object())
        return;
    Json copy = message;
    copy["from"] = toStdString(_clientId); // ordered_json: an existing `from` keeps its place
    const QString text = dumpJson(copy);
    switch (_socket->state()) {
    case QAbstractSocket::ConnectedState:
        // A result of 0 means that nothing was sent, since the JSON text of an object is never
        // empty.
        if (_socket->sendTextMessage(text) == 0)
            emitError(_socket->errorString());
        break;
    case QAbstractSocket::UnconnectedState:
    case QAbstractSocket::ClosingState:
        break; // the server has gone; the closed event says so
    // Host lookup and connecting end up here; handleOpened sends the queue, and a failed opening
    // clears it.
    default:
        _queued.append(text);
        break;
    }
}

QFuture<void> SignalingClient::close()
{
    if (_closed)
        return finishedFuture();
    // Both flags are set before anything else, so a nested call returns at once and nothing done
    // below can emit an event.
    _closed = true;
    _eventsClosed = true;
    _openTimer.stop();
    finishConnect();
    if (!_socket)
        return finishedFuture();

    QWebSocket *socket = std::exchange(_socket, nullptr);
    socket->disconnect(this);
    socket->setParent(nullptr); // the closing handshake may outlive this client; the socket deletes itself after
    // An unopened or already ending socket has no one to say goodbye to, so it is cut without
    // waiting.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        socket->deleteLater();
        return finishedFuture();
    }
    Json leave = Json::object();
    leave["type"] = "leave";
    leave["from"] = toStdString(_clientId);
    socket->sendTextMessage(dumpJson(leave));

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The timer is a child of the socket, and the socket is the context of both connections below.
    // The wait therefore works without this client and ends with the socket.
    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    // Either the disconnect or the time limit ends the wait; a call after the future has finished
    // returns at once.
    auto finish = [socket, done] {
        if (done->future().isFinished())
            return;
        socket->abort();
        socket->deleteLater();
        done->finish();
    };
    QObject::connect(socket, &QWebSocket::disconnected, socket, finish);
    QObject::connect(limit, &QTimer::timeout, socket, finish);
    limit->start(kCloseWait);
    socket->close();
    return done->future();
}

void SignalingClient::emitError(const QString &message)
{
    emitEvent(textEvent("error", message));
}

void SignalingClient::emitEvent(Json event)
{
    if (_eventsClosed)
        return;
    Q_EMIT eventReceived(event);
}
