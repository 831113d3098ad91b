#pragma once

#include <memory>

#include "peer_link.h"
#include "platform/media/camera_peer.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

/// One camera peer and one viewer peer joined by a PeerLink, as the media tests set them up.
struct PeerSession
{
    std::unique_ptr<CameraPeer> camera;
    std::unique_ptr<ViewerPeer> viewer;
    std::unique_ptr<PeerLink> link;

    quint64 frames() const { return viewer->videoSink()->framesReceived(); }
};
