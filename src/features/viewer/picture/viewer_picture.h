#pragma once

#include <QString>

/// What the viewer's picture area shows.
namespace ViewerPicture {

enum class Content { Connecting, Video, StillFrame, WebPage };

struct Inputs
{
    bool custom = false;
    bool hasWebPage = false; ///< a custom camera's playback page was accepted
    bool localConnection = false; ///< "local" or "direct"
    bool hasVideo = false; ///< the renderer shows a stream
    bool hasStillFrame = false;
    QString connectionStatus;
    QString statusMessage;
};

/// A custom camera shows its page (or the connecting view). Otherwise the still frame replaces the video while
/// there is no video, and for a LAN camera also while its connection reads as a preview, connecting or failed;
/// with neither picture the connecting view shows.
Content choose(const Inputs &inputs);

} // namespace ViewerPicture
