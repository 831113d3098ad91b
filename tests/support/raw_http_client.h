#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>

/**
 * A test client that speaks HTTP/1.1 byte by byte over one TCP connection, so a test sees exactly what a server
 * writes (status line, every header, body) and can send what no HTTP library would (truncated or malformed
 * requests, upgrade handshakes). It spins the event loop while it waits, so a server on the same thread answers.
 */
class RawHttpClient
{
public:
    struct Response
    {
        bool received = false; ///< a whole status line and header block arrived
        int status = 0;
        QList<QPair<QByteArray, QByteArray>> headers; ///< in the order sent, names as sent
        QByteArray body;
        bool closed = false; ///< the server closed the connection

        QByteArray header(const QByteArray &name) const; ///< case-insensitive; "" when absent
        QList<QByteArray> headerNames() const; ///< in lower case
    };

    /// Sends `request` as it is and reads one response (the body by Content-Length; none for 1xx, 204 and 304).
    static Response exchange(quint16 port, const QByteArray &request, int timeoutMs = 5000,
                             const QHostAddress &host = QHostAddress::LocalHost);
    /// A GET (or other method) of `target` ("/path?query") with only a Host header, and optionally a body.
    static Response request(quint16 port, const QByteArray &method, const QByteArray &target,
                            const QByteArray &body = {}, int timeoutMs = 5000);
    /// A WebSocket opening handshake for `target`.
    static QByteArray upgradeRequest(const QByteArray &target);
    /// True when a TCP connection to the port is refused (nothing listens).
    static bool isRefused(quint16 port, const QHostAddress &host = QHostAddress::LocalHost);

    /// Parses one response from the start of `bytes`; `received` is false while it is incomplete.
    static Response parse(const QByteArray &bytes);
};
