#pragma once

#include <functional>

#include <QString>

#include "models/json_support.h"

/**
 * Reads each message that arrives over either carrier and hands it to whoever handles its type. Only a viewer that
 * holds a peer with this camera has been admitted, so the messages by which a viewer changes the camera (a command,
 * its talk state, its video preference) are dropped unless they come from one. A message with a field of another
 * type than expected is dropped whole.
 *
 * "registered", "error", "closed" and every other type are left alone: the carriers report their own troubles
 * this way, and the cloud route follows its own client's loss.
 */
class StationSignalRouter
{
public:
    struct Handlers
    {
        std::function<bool()> open;
        /// The viewer holds a peer with this camera.
        std::function<bool(const QString &clientId)> admitted;
        std::function<void(const Json &message)> joined;
        std::function<void(const Json &message)> answer;
        std::function<void(const Json &message)> candidate;
        std::function<void(const QString &clientId)> left;
        /// `options` is always an object.
        std::function<void(const QString &command, const Json &options)> command;
        std::function<void(const QString &clientId, bool active)> talkState;
        std::function<void(const QString &clientId, bool videoEnabled)> videoPreference;
    };

    explicit StationSignalRouter(Handlers handlers)
        : _handlers(std::move(handlers))
    {
    }

    /// Nothing is routed while the screen is closed, nor anything but a JSON object.
    void route(const Json &message) const;

private:
    void _routeFromViewer(const QString &type, const Json &message) const;

    Handlers _handlers;
};
