#pragma once

#include <QHash>
#include <QString>
#include <QTcpServer>

/**
 * A QTcpServer that keeps what peers can take within bounds. It watches how much a connection sends before its
 * HTTP request is handled: the HTTP layer would buffer a request body of any size, so a connection that has sent
 * more than `pendingBytes` that no handled request accounted for is cut (413). The HTTP server calls
 * requestHandled() for each request. Where its Limits say so it also
 * - cuts a connection that completes no request within `idleMs` of its start or of its last request;
 * - refuses (closes at once) a connection beyond `connections` open ones, or beyond `connectionsPerAddress` from
 *   one peer address (IPv4 peers counted as such, however the socket reports them);
 * - refuses a connection while fewer than `reserveDescriptors` file descriptors are left to the process;
 * - watches the client frames of a connection upgraded to WebSocket (watchWebSocketFrames()).
 * A connection counts until its socket disconnects or is deleted, also after a WebSocket layer has taken it over.
 */
class BoundedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 pendingBytes = 0;
        int idleMs = 0; ///< 0: no deadline
        int connections = 0; ///< 0: no cap
        int connectionsPerAddress = 0; ///< 0: no cap
        int reserveDescriptors = 0; ///< 0: no reserve
    };

    BoundedTcpServer(qint64 limitBytes, QObject *parent = nullptr);
    BoundedTcpServer(const Limits &limits, QObject *parent = nullptr);

    int connectionCount() const { return _open; }

    static void requestHandled(QTcpSocket *socket);
    /// Stops watching a connection that has left HTTP (a WebSocket upgrade has limits of its own).
    static void release(QTcpSocket *socket);
    /// From the end of the upgrade request on, the connection carries WebSocket frames from a client: at the
    /// first one without the mask bit it is closed with code 1002 (protocol error), and neither that frame nor
    /// anything after it reaches the WebSocket layer. Call while the HTTP layer handles the upgrade request.
    static void watchWebSocketFrames(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;

private:
    bool admit(const QString &address) const;
    void count(QTcpSocket *socket, const QString &address);
    void watchRequests(QTcpSocket *socket);
    void resumeAfterAcceptError(QAbstractSocket::SocketError error);

    Limits _limits;
    int _open = 0;
    QHash<QString, int> _openByAddress;
};
