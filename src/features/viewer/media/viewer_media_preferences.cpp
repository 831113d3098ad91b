/*
 * Flips two switches held for one viewer screen and signals each change; a video flip goes through
 * the send callback before its signal.
 */
#include "features/viewer/media/viewer_media_preferences.h"

ViewerMediaPreferences::ViewerMediaPreferences(Send send, QObject *parent)
    : QObject(parent)
    , _send(std::move(send))
{
}

void ViewerMediaPreferences::_toggleListen()
{
    _listenEnabled = !_listenEnabled;
    Q_EMIT listenEnabledChanged(_listenEnabled);
}

void ViewerMediaPreferences::_toggleVideo()
{
    _videoEnabled = !_videoEnabled;
    _sendVideoPreference();
    Q_EMIT videoEnabledChanged(_videoEnabled);
}

void ViewerMediaPreferences::peerReplaced()
{
    // Only an "off" needs repeating: a camera without a stored preference matches "on".
    if (!_videoEnabled)
        _sendVideoPreference();
}

void ViewerMediaPreferences::_sendVideoPreference()
{
    _send(Json { { "type", "viewer-media-preference" }, { "videoEnabled", _videoEnabled } });
}
