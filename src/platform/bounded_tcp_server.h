#pragma once

#include <QTcpServer>

/**
 * A QTcpServer that watches how much a connection sends before its HTTP request is handled. The HTTP layer
 * would buffer a request body of any size; this cuts a connection (413) as soon as it has sent more than
 * `limitBytes` that no handled request accounted for. The HTTP server calls requestHandled() for each request.
 */
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    BoundedTcpServer(qint64 limitBytes, QObject *parent = nullptr);

    static void requestHandled(QTcpSocket *socket);
    /// Stops watching a connection that has left HTTP (a WebSocket upgrade has limits of its own).
    static void release(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    qint64 _limitBytes;
};
