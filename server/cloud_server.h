#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QUrl>

#include "models/json_support.h"
#include "signaling_relay.h"
#include "stream_registry.h"

class QHttpServerResponse;

/**
 * The cloud stand-in: the API server (allocation, route lookup, events, watch tokens) and the signalling relay
 * at "/ws", on one port. All state is in memory.
 */
class CloudServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;

    explicit CloudServer(QObject *parent = nullptr);

    /// Returns the bound port, or 0 when the address could not be bound.
    quint16 start(const QHostAddress &address, quint16 port);
    /// What routes name as the stream's HTTP base and signalling address; defaults derive from the listen address.
    void setPublicAddresses(const QString &serverHttp, const QString &serverWs);

    QString serverHttp() const { return _serverHttp; }
    QString serverWs() const { return _serverWs; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QHttpServerResponse route(const QHttpServerRequest &request);
    QHttpServerResponse allocate(const QHttpServerRequest &request);
    QHttpServerResponse streamRoute(const QString &streamId, const QString &code);
    QHttpServerResponse postEvent(const QHttpServerRequest &request, const QString &streamId, const QString &code);
    QHttpServerResponse readEvents(const QString &streamId, const QString &code);
    QHttpServerResponse watchToken(const QHttpServerRequest &request, const QString &streamId, const QString &code);
    Json routeObject(const QString &streamId) const;
    void acceptWebSockets();

    StreamRegistry _registry;
    SignalingRelay _relay;
    QString _serverHttp;
    QString _serverWs;
};
