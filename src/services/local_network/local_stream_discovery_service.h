#pragma once

#include <QFuture>
#include <QList>
#include <QObject>

#include "services/local_network/discovered_velmora_stream.h"

/**
 * The viewer's search for cameras on the local network: one query to the discovery group and to broadcast, then
 * 4 seconds of listening. It completes with the cameras heard, one entry per stream id in the order each was first
 * heard, holding the values of its latest beacon. Datagrams that are not beacons (or not JSON, or not UTF-8) are
 * ignored.
 *
 * A plain object on the UI thread. Each search owns its socket for its 4 seconds; searches are independent, and
 * the ones still running when this object goes end as cancelled.
 */
class LocalStreamDiscoveryService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kListenMs = 4000;

    explicit LocalStreamDiscoveryService(QObject *parent = nullptr);

    /// A port that cannot be bound or a query that cannot be sent fails the future with DiscoveryError.
    QFuture<QList<DiscoveredVelmoraStream>> discover();
};
