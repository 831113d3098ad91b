/*
 * Picks one picture source from a set of flags and labels, checked in order of precedence, and
 * keeps nothing between calls.
 */
#include "features/viewer/picture/viewer_picture.h"

#include "services/streaming/connection_labels.h"

ViewerPicture::Content ViewerPicture::choose(const Inputs &in)
{
    if (in.custom)
        return in.hasWebPage ? Content::WebPage : Content::Connecting;
    const QString &label = in.connectionStatus;
    const bool lanShowsStill = in.localConnection
        && (label == ConnectionLabels::kLivePreview || label == ConnectionLabels::kConnecting
            || label == ConnectionLabels::kFailed);
    // A failed status message brings the still forward even over a non-LAN camera's video; without
    // a still, the video stays whatever the labels say.
    const bool stillReplacesVideo = in.hasStillFrame
        && (!in.hasVideo || lanShowsStill || in.statusMessage == ConnectionLabels::kFailed);
    if (stillReplacesVideo)
        return Content::StillFrame;
    return in.hasVideo ? Content::Video : Content::Connecting;
}
