/*
 * Passes each viewer call straight on to the screen state, held by reference and so required to
 * outlive this object; no message, command or client id is checked or kept on the way.
 */
#include "features/streaming/viewers/stream_viewer_connections.h"

#include "features/streaming/session/stream_screen_state.h"

void StreamViewerConnections::handleViewerJoined(const Json &message)
{
    _state._handleViewerJoined(message);
}

void StreamViewerConnections::applyMonitorCommand(const QString &command, const Json &options)
{
    _state._applyMonitorCommand(command, options);
}

void StreamViewerConnections::refreshTalkAudioOutput()
{
    _state._refreshTalkAudioOutput();
}

void StreamViewerConnections::setPeerVideoEnabled(const QString &clientId, bool enabled)
{
    _state._setPeerVideoEnabled(clientId, enabled);
}
