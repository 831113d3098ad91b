/*
 * Asks the bridge in two guarded steps and keeps the answers for later reads, so a failure becomes
 * a plain "no" or an empty list.
 */
#include "features/viewer/watch/watch_availability.h"

void WatchAvailability::refresh(WatchBridgeService &bridge)
{
    bool supported = false;
    try {
        supported = bridge.supported();
    } catch (const std::exception &) {
        supported = false;
    }
    QList<WatchBridgeDevice> watches;
    if (supported) {
        try {
            watches = bridge.connectedWatches();
        } catch (const std::exception &) {
            watches.clear();
        }
    }
    // Stored together after both questions, so no exception caught above leaves half a look-up
    // behind.
    _supported = supported;
    _watches = watches;
    _checked = true;
}

QList<WatchBridgeDevice> WatchAvailability::withApp() const
{
    QList<WatchBridgeDevice> candidates;
    for (const WatchBridgeDevice &watch : _watches) {
        if (watch.appInstalled)
            candidates.append(watch);
    }
    return candidates;
}
