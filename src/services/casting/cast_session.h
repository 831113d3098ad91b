#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "models/json_support.h"

class QSslSocket;
class QTimer;

/**
 * One Cast channel to a Google Cast device: TLS to the device's port, the virtual connection to its platform
 * receiver, heartbeats, and the connection to a launched receiver application once the device reports it running.
 * Owned by BabyCastService, which keeps it open until stopAll.
 */
class CastSession : public QObject
{
    Q_OBJECT
public:
    enum class State { connecting, connected, closed };
    Q_ENUM(State)

    static const QString kReceiverNamespace;
    static const QString kPlatformReceiverId;

    CastSession(const QString &deviceId, const QString &host, quint16 port, QObject *parent = nullptr);
    ~CastSession() override;

    QString deviceId() const { return _deviceId; }
    State state() const { return _state; }
    /// The launched application's transport id, once it is running and connected.
    std::optional<QString> transportId() const { return _transportId; }
    /// The application whose status counts as "launched" (any application when empty).
    void setExpectedAppId(const QString &appId) { _expectedAppId = appId; }

    /// Connects; then opened(), or failed() with the reason.
    void open();
    void sendMessage(const QString &nameSpace, const QString &destinationId, Json payload);
    /// Says goodbye and disconnects; closed() follows once the connection is gone.
    void close();

Q_SIGNALS:
    void opened();
    void stateChanged(CastSession::State state);
    /// The launched application is running and connected (state() is connected).
    void receiverConnected();
    void failed(const QString &message);
    void closed();

private:
    void readFrames();
    void handleMessage(const QString &nameSpace, const QString &sourceId, const Json &payload);
    void connectTo(const QString &destinationId);
    void setState(State state);
    void endWithError(const QString &message);

    QString _deviceId;
    QString _host;
    quint16 _port;
    QString _expectedAppId;
    QSslSocket *_socket = nullptr;
    QTimer *_heartbeat = nullptr;
    QByteArray _buffer;
    State _state = State::connecting;
    std::optional<QString> _transportId;
    int _nextRequestId = 1;
    bool _closeSignalled = false;
};
