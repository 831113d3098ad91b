#pragma once

#include <QString>

#include "models/json_support.h"

/**
 * What the camera screen does with its viewers beyond signalling: admission and offers on a join, monitor
 * commands, talk-back output and per-viewer video. The camera screen's dispatcher reads and checks each message,
 * then hands it here; without a handler these messages are dropped.
 *
 * Calls come on the UI thread, one per message, without waiting for the previous one to finish.
 */
class StreamViewerHandler
{
public:
    virtual ~StreamViewerHandler() = default;

    /// A "viewer-joined" message from either carrier, as received.
    virtual void handleViewerJoined(const Json &message) = 0;
    /// A command from an admitted viewer; `options` is always an object.
    virtual void applyMonitorCommand(const QString &command, const Json &options) = 0;
    /// The talking viewers changed: enable exactly their talk-back audio.
    virtual void refreshTalkAudioOutput() = 0;
    /// An admitted viewer asked for its video on or off.
    virtual void setPeerVideoEnabled(const QString &clientId, bool enabled) = 0;
};
