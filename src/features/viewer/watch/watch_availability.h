#pragma once

#include <QList>

#include "services/watch/watch_bridge_service.h"

/**
 * Which watches the viewer could hand its camera to, as last looked up. Until the first look-up nothing is
 * known and no watch can be sent to.
 */
class WatchAvailability
{
public:
    /// Asks the bridge again. A bridge that fails to say counts as unsupported, a watch list that fails as empty:
    /// either way the user is offered the code to type on the watch.
    void refresh(WatchBridgeService &bridge);

    bool checked() const { return _checked; }
    bool supported() const { return _supported; }
    const QList<WatchBridgeDevice> &watches() const { return _watches; }
    /// The connected watches with the watch app, in the bridge's order.
    QList<WatchBridgeDevice> withApp() const;
    bool canSendToWatch() const { return _checked && _supported && !withApp().isEmpty(); }

private:
    bool _checked = false;
    bool _supported = false;
    QList<WatchBridgeDevice> _watches;
};
