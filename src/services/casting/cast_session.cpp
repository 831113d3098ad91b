/*
 * Drives one TLS connection to a Cast device from handshake to shutdown. open() builds the socket
 * and the heartbeat timer; incoming bytes gather in _buffer, readFrames() cuts them into messages
 * and handleMessage() reacts to pings, closes and receiver status. The state goes from connecting
 * to connected when a matching application reports a transport id, and ends at closed through
 * either endWithError() or close(). Both of those detach the socket's signals before cutting it,
 * so a shutdown under way is not reported as a new failure.
 */
#include "services/casting/cast_session.h"

#include <QSslSocket>
#include <QTimer>
#include <QtEndian>

#include "services/casting/cast_channel_message.h"
#include "services/services_log.h"

const QString CastSession::kReceiverNamespace = QStringLiteral("urn:x-cast:com.google.cast.receiver");
const QString CastSession::kPlatformReceiverId = QStringLiteral("receiver-0");

namespace {
const QString kConnectionNamespace = QStringLiteral("urn:x-cast:com.google.cast.tp.connection");
const QString kHeartbeatNamespace = QStringLiteral("urn:x-cast:com.google.cast.tp.heartbeat");
const QString kSenderId = QStringLiteral("sender-0");
constexpr int kHeartbeatIntervalMs = 5000;
constexpr int kCloseGraceMs = 2000;
} // namespace

CastSession::CastSession(const QString &deviceId, const QString &host, quint16 port, QObject *parent)
    : QObject(parent)
    , _deviceId(deviceId)
    , _host(host)
    , _port(port)
{
}

CastSession::~CastSession() = default;

void CastSession::open()
{
    _socket = new QSslSocket(this);
    // Cast devices present certificates of their maker's device CA for no host name; the channel is encrypted,
    // but the device is identified by the user's choice in the list, not by the certificate.
    _socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // The virtual connection to the platform receiver is requested before opened() is emitted, so
    // a slot can send receiver requests straight away.
    connect(_socket, &QSslSocket::encrypted, this, [this] {
        connectTo(kPlatformReceiverId);
        _heartbeat->start(kHeartbeatIntervalMs);
        Q_EMIT opened();
    });
    connect(_socket, &QSslSocket::readyRead, this, &CastSession::readFrames);
    connect(_socket, &QSslSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError) { endWithError(_socket->errorString()); });
    connect(_socket, &QSslSocket::disconnected, this,
        [this] { endWithError(QStringLiteral("Cast device closed the connection.")); });
    _heartbeat = new QTimer(this);
    connect(_heartbeat, &QTimer::timeout, this, [this] {
        sendMessage(kHeartbeatNamespace, kPlatformReceiverId, Json { { "type", "PING" } });
    });
    // Connecting comes last because the handlers above use _heartbeat, which has to exist before
    // one of them runs.
    _socket->connectToHostEncrypted(_host, _port);
}

void CastSession::sendMessage(const QString &nameSpace, const QString &destinationId, Json payload)
{
    if (!_socket || _socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The platform receiver answers requests by their id.
    if (nameSpace == kReceiverNamespace && !payload.contains("requestId"))
        payload["requestId"] = _nextRequestId++;
    const CastChannelMessage message { kSenderId, destinationId, nameSpace, dumpJson(payload) };
    _socket->write(message.encodeFrame());
}

void CastSession::connectTo(const QString &destinationId)
{
    sendMessage(kConnectionNamespace, destinationId, Json { { "type", "CONNECT" } });
}

void CastSession::readFrames()
{
    _buffer.append(_socket->readAll());
    // One read may hold several frames or part of one. A length of 100 needs 104 buffered bytes,
    // and until then the data stays for the next readyRead.
    while (_buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(_buffer.constData());
        // Checked before waiting for the body, so an oversized length never makes the buffer grow
        // to match it.
        if (length > quint32(CastChannelMessage::kMaxFrameBytes)) {
            endWithError(QStringLiteral("Cast device sent an oversized message."));
            return;
        }
        if (_buffer.size() < qsizetype(4 + length))
            return;
        const std::optional<CastChannelMessage> message = CastChannelMessage::decode(_buffer.mid(4, int(length)));
        // The frame leaves the buffer before it is judged, so an undecodable message is skipped
        // and the next one starts at its own length prefix.
        _buffer.remove(0, 4 + length);
        if (!message)
            continue;
        const std::optional<Json> payload = tryParseJson(message->payload.toUtf8());
        if (payload && payload->is_object())
            handleMessage(message->nameSpace, message->sourceId, *payload);
        if (_state == State::closed)
            return;
    }
}

void CastSession::handleMessage(const QString &nameSpace, const QString &sourceId, const Json &payload)
{
    const QString type = JsonRead::textForm(payload, "type").value_or(QString());
    if (nameSpace == kHeartbeatNamespace && type == QLatin1String("PING")) {
        sendMessage(kHeartbeatNamespace, sourceId, Json { { "type", "PONG" } });
        return;
    }
    if (nameSpace == kConnectionNamespace && type == QLatin1String("CLOSE")) {
        if (sourceId == kPlatformReceiverId || (_transportId && sourceId == *_transportId))
            endWithError(QStringLiteral("Cast device closed the session."));
        return;
    }
    // Status reports count only while connecting, so later ones cannot switch the session to
    // another application's transport.
    if (nameSpace != kReceiverNamespace || type != QLatin1String("RECEIVER_STATUS") || _state != State::connecting)
        return;
    const auto status = payload.find("status");
    if (status == payload.end() || !status->is_object())
        return;
    const auto applications = status->find("applications");
    if (applications == status->end() || !applications->is_array())
        return;
    for (const Json &application : *applications) {
        if (!application.is_object())
            continue;
        const QString appId = JsonRead::textForm(application, "appId").value_or(QString());
        const QString transport = JsonRead::textForm(application, "transportId").value_or(QString());
        if (transport.isEmpty() || (!_expectedAppId.isEmpty() && appId != _expectedAppId))
            continue;
        // Stored before the signals go out, so their slots can already read transportId().
        _transportId = transport;
        connectTo(transport);
        setState(State::connected);
        Q_EMIT receiverConnected();
        return;
    }
}

void CastSession::setState(State state)
{
    if (_state == state)
        return;
    _state = state;
    Q_EMIT stateChanged(state);
}

// Only the first call has an effect: a socket error followed by a disconnect emits failed() once.
void CastSession::endWithError(const QString &message)
{
    if (_state == State::closed)
        return;
    qCDebug(lcServices) << "Cast session ended:" << message;
    _heartbeat->stop();
    setState(State::closed);
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
    }
    Q_EMIT failed(message);
}

// closed() is emitted once, whichever comes first of the disconnect, the grace timer and the zero
// timers. A second close() during the grace period aborts the socket at once instead of waiting.
// The state is set directly here, so stateChanged() is not emitted.
void CastSession::close()
{
    auto signalClosed = [this] {
        if (_closeSignalled)
            return;
        _closeSignalled = true;
        Q_EMIT closed();
    };
    if (!_socket || _state == State::closed || _socket->state() != QAbstractSocket::ConnectedState) {
        if (_socket) {
            _socket->disconnect(this);
            _socket->abort();
        }
        if (_heartbeat)
            _heartbeat->stop();
        _state = State::closed;
        // Deferred to the event loop so that closed() does not arrive inside the caller's close()
        // call.
        QTimer::singleShot(0, this, signalClosed);
        return;
    }
    if (_transportId)
        sendMessage(kConnectionNamespace, *_transportId, Json { { "type", "CLOSE" } });
    sendMessage(kConnectionNamespace, kPlatformReceiverId, Json { { "type", "CLOSE" } });
    _heartbeat->stop();
    _state = State::closed;
    _socket->disconnect(this);
    connect(_socket, &QSslSocket::disconnected, this, signalClosed);
    QTimer::singleShot(kCloseGraceMs, this, [this, signalClosed] {
        _socket->abort();
        signalClosed();
    });
    // Unlike abort(), this lets CLOSE messages that are still queued be written before the
    // connection ends.
    _socket->disconnectFromHost();
    if (_socket->state() == QAbstractSocket::UnconnectedState)
        QTimer::singleShot(0, this, signalClosed);
}
