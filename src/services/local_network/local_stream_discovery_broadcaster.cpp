#include "services/local_network/local_stream_discovery_broadcaster.h"

#include <QTimer>

#include "models/timestamp.h"
#include "platform/peer_address.h"
#include "services/local_network/discovery_messages.h"
#include "services/local_network/discovery_socket.h"

LocalStreamDiscoveryBroadcaster::LocalStreamDiscoveryBroadcaster(QObject *parent) : QObject(parent) {}

LocalStreamDiscoveryBroadcaster::~LocalStreamDiscoveryBroadcaster()
{
    stop();
}

void LocalStreamDiscoveryBroadcaster::start(PayloadFunction payloadFunction)
{
    stop();
    _payloadFunction = std::move(payloadFunction);
    auto socket = std::make_unique<DiscoverySocket>();
    socket->open([this](const Json &message, const QHostAddress &sender) {
        // Only queries are answered; other cameras' beacons and our own coming back are not. A query of 85 bytes
        // draws a beacon of over 600 to the whole network: a sender gets a few answers a second, never one per
        // datagram. A searching viewer's query arrives twice (group and broadcast) and is answered both times.
        if (DiscoveryMessages::isQuery(message)
            && _answers.allow(peerAddressText(sender), kAnswersPerSecond))
            sendBeacon();
    });
    _socket = std::move(socket);

    sendBeacon();
    _timer = std::make_unique<QTimer>();
    _timer->setInterval(kIntervalMs);
    connect(_timer.get(), &QTimer::timeout, this, &LocalStreamDiscoveryBroadcaster::sendBeacon);
    _timer->start();
}

void LocalStreamDiscoveryBroadcaster::stop()
{
    _timer.reset();
    _socket.reset();
    _payloadFunction = nullptr;
}

bool LocalStreamDiscoveryBroadcaster::isRunning() const
{
    return _socket != nullptr;
}

void LocalStreamDiscoveryBroadcaster::sendBeacon()
{
    if (!_socket || !_payloadFunction)
        return;
    // A payload that cannot be read or a send that fails skips this beacon only; the next tick tries again.
    try {
        _socket->send(DiscoveryMessages::beacon(_payloadFunction(), Timestamp::now()));
    } catch (...) {
    }
}
