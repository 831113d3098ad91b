#pragma once

#include <QString>

/**
 * The last monitor command, as the camera's status names it. Commands finish out of order: a sound finishes only
 * once it has loaded, after a light command that came later may have finished. The one received last among those
 * finished stays the last one, or viewers would be told of a command that was overtaken.
 */
class LastMonitorCommand
{
public:
    /// A command has arrived: its place among those received.
    quint64 received() { return ++_received; }
    /// The command received at `order` has finished; `name` is what the status calls it.
    void finished(quint64 order, const QString &name)
    {
        if (order <= _finishedOrder)
            return;
        _finishedOrder = order;
        _name = name;
    }
    const QString &name() const { return _name; }

private:
    QString _name;
    quint64 _received = 0;
    quint64 _finishedOrder = 0; ///< the place of `_name` among the commands received
};
