#pragma once

#include <functional>

#include <QObject>

#include "models/json_support.h"

/**
 * Listening and the video preference of one viewer screen. Listening is local only: nothing is sent. The video
 * preference asks the camera to stop or resume this viewer's picture ("viewer-media-preference") and hides or
 * shows it here. Both start on and last across offers: a camera that answered a new offer has forgotten the
 * preference, so an "off" is sent again after each new answer.
 *
 * Lives on the UI thread; `send` reaches the camera only while signalling exists.
 */
class ViewerMediaPreferences : public QObject
{
    Q_OBJECT
public:
    using Send = std::function<void(const Json &message)>;

    explicit ViewerMediaPreferences(Send send, QObject *parent = nullptr);

    bool listenEnabled() const { return _listenEnabled; }
    bool videoEnabled() const { return _videoEnabled; }
    void _toggleListen();
    void _toggleVideo();
    void peerReplaced();

Q_SIGNALS:
    void listenEnabledChanged(bool enabled);
    void videoEnabledChanged(bool enabled);

private:
    void _sendVideoPreference();

    Send _send;
    bool _listenEnabled = true;
    bool _videoEnabled = true;
};
