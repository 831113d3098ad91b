#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include "models/json_support.h"

class QUdpSocket;

/**
 * The UDP socket that LAN discovery listens and sends on: bound to 0.0.0.0:42424 with address and port reuse (a
 * camera and a search on one computer share the port), joined to the discovery group on every multicast-capable
 * interface, broadcast sending on. Datagrams that are not strict UTF-8 text of a JSON object are dropped here, so
 * the handler sees only objects.
 *
 * Lives on the UI thread; the handler runs there, from the socket's readyRead.
 */
class DiscoverySocket
{
public:
    static constexpr quint16 kPort = 42424;
    static QHostAddress groupAddress(); ///< 239.255.42.42
    static QHostAddress broadcastAddress(); ///< 255.255.255.255

    /// `sender` is the datagram's source address (IPv4 peers in IPv4 form).
    using Handler = std::function<void(const Json &message, const QHostAddress &sender)>;

    DiscoverySocket();
    ~DiscoverySocket();
    DiscoverySocket(const DiscoverySocket &) = delete;
    DiscoverySocket &operator=(const DiscoverySocket &) = delete;

    /// Binds and joins; a port that cannot be bound raises DiscoveryError. Failing to join the group is not an
    /// error: broadcast still reaches this socket.
    void open(Handler handler);
    void close();
    bool isOpen() const;

    /// Sends `datagram` to the group and then to the broadcast address, on each usable interface. False with
    /// `error` set when nothing at all could be sent.
    bool send(const QByteArray &datagram, QString *error = nullptr);

    /// The same sending on any bound or unbound socket (tools and tests send from a port of their own).
    static bool sendFrom(QUdpSocket &socket, const QByteArray &datagram, QString *error = nullptr);

    /// Strict UTF-8, then JSON, then an object; anything else gives std::nullopt.
    static std::optional<Json> decode(const QByteArray &datagram);

private:
    void readPending();

    std::unique_ptr<QUdpSocket> _socket;
    Handler _handler;
};
