#pragma once

#include <chrono>
#include <memory>

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <QTimer>
#include <QWebSocket>

#include "models/json_support.h"
#include "services/signaling/signaling_error.h"

/**
 * The app's WebSocket client of a signalling carrier (the cloud relay or a camera's LAN server). Used once: made
 * per session, connected, then closed; it never reconnects. Lives on the UI thread.
 *
 * Everything it sends carries `from` = its client id. Everything the server sends that is a JSON object is
 * emitted as it is through eventReceived; its own problems are emitted as {"type": "error", "message": ...} and
 * the end of the socket as {"type": "closed"}. Nothing is emitted once close() has begun.
 */
class SignalingClient : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kOpenTimeout { 8000 };
    /// How long close() waits for the server to acknowledge the closing handshake before cutting the socket.
    static constexpr std::chrono::milliseconds kCloseWait { 2000 };
    /// Incoming messages beyond this are refused by the socket (still frames are the largest honest ones).
    static constexpr qint64 kMaxIncomingMessageBytes = 16 * 1024 * 1024;

    SignalingClient(QString serverWs, QString clientId, QObject *parent = nullptr);
    ~SignalingClient() override;

    const QString &serverWs() const { return _serverWs; }
    const QString &clientId() const { return _clientId; }
    bool isClosed() const { return _closed; }
    /// The socket is open (registered or about to be): a lost or never opened one reads false.
    bool isOpen() const { return _socket && _socket->state() == QAbstractSocket::ConnectedState; }
    /// connect() waits for the socket to open.
    bool isOpening() const { return _connecting != nullptr; }

    /// For tests: the limit on the opening handshake.
    void setOpenTimeout(std::chrono::milliseconds timeout) { _openTimer.setInterval(timeout); }

    /**
     * Opens the socket and, once it is open, registers. The future finishes normally whether or not the socket
     * opened (a failure shows as an error event); it fails with SignalingError only when serverWs is not a URI.
     */
    QFuture<void> connect(const QString &code, const Json &metadata, const QString &role, const QString &streamId);
    /// Sends a copy of `message` with `from` set; nothing after close() or without a socket.
    void send(const Json &message);
    /// Says `leave` once, closes the socket and waits for it (bounded). A second call does nothing.
    QFuture<void> close();

Q_SIGNALS:
    void eventReceived(const Json &event);

private:
    void handleOpened();
    void handleText(const QString &text);
    void handleSocketError();
    void handleDisconnected();
    void failOpening(const QString &reason);
    void finishConnect();
    void emitEvent(Json event);
    void emitError(const QString &message);
    void dropSocket();

    QString _serverWs;
    QString _clientId;
    QWebSocket *_socket = nullptr;
    bool _closed = false;
    bool _eventsClosed = false;
    QTimer _openTimer;
    Json _register;
    QStringList _queued; // written before the socket opened; sent in order once it has
    std::shared_ptr<QPromise<void>> _connecting;
};
