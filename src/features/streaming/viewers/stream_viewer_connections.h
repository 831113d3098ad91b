#pragma once

#include "features/streaming/viewers/stream_viewer_handler.h"

class StreamScreenState;

/**
 * The camera screen's own viewer work: admission and peers on a join, monitor commands, talk-back output and
 * per-viewer video, all done by the screen state itself.
 */
class StreamViewerConnections : public StreamViewerHandler
{
public:
    explicit StreamViewerConnections(StreamScreenState &state)
        : _state(state)
    {
    }

    void handleViewerJoined(const Json &message) override;
    void applyMonitorCommand(const QString &command, const Json &options) override;
    void refreshTalkAudioOutput() override;
    void setPeerVideoEnabled(const QString &clientId, bool enabled) override;

private:
    StreamScreenState &_state;
};
