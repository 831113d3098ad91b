#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "models/json_support.h"

/// A still frame that the camera pushed over signalling ("fallback-frame": the PNG as Base64 in "image").
struct PushedStillFrame
{
    QByteArray png;
    std::optional<qint64> streamTimeMillis; ///< "streamTimeMillis" rounded, when it is a number

    /// None for a message whose "image" is missing, empty, not a text or not Base64.
    static std::optional<PushedStillFrame> read(const Json &message);
};

/**
 * When the main view shows the latest still frame in place of the video: there is a frame, and there is no video,
 * or a LAN camera's label says the connection is not live ("Live preview", "Connecting", "Failed"), or the
 * connecting message failed.
 */
struct StillFrameRule
{
    bool framePresent = false;
    bool rendererHasStream = false;
    bool localConnection = false;
    QString connectionStatus;
    QString statusMessage;

    bool showsStillFrame() const;
    /// The label over a shown still frame: "Live preview" for a preview of a LAN camera's picture, else "Live";
    /// empty while the video is shown.
    QString label() const;
};
