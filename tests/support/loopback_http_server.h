#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrl>
#include <QWebSocket>

/**
 * A test HTTP and WebSocket server on 127.0.0.1 (or another loopback address) with a port of the system's choice.
 * Each request is recorded and answered by the handler (404 without one); WebSocket upgrades are accepted and the
 * sockets kept until the server goes.
 */
class LoopbackHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QHttpServerRequest::Method method;
        QString path;
        QUrlQuery query;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };
    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest &)>;

    explicit LoopbackHttpServer(QObject *parent = nullptr);

    /// Starts listening (on `port`, else one of the system's choice); returns false when no port could be bound.
    bool start(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void setHandler(Handler handler) { _handler = std::move(handler); }

    QUrl httpUrl(const QString &path = QString()) const;
    QUrl wsUrl(const QString &path = QString()) const;
    quint16 port() const { return _port; }

    const QList<Request> &requests() const { return _requests; }
    const std::vector<std::unique_ptr<QWebSocket>> &webSockets() const { return _webSockets; }

Q_SIGNALS:
    void requestReceived();
    void webSocketAccepted(QWebSocket *socket);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void acceptWebSockets();

    Handler _handler;
    QHostAddress _address;
    quint16 _port = 0;
    QList<Request> _requests;
    std::vector<std::unique_ptr<QWebSocket>> _webSockets;
};
