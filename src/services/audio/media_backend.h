#pragma once

#include <QByteArray>
#include <QtGlobal>

/// Qt 6.4 picks its multimedia backend once, at its first use. The FFmpeg backend crashes on computers without a
/// sound device, so every owner of a media player asks for the GStreamer one before its first player exists.
inline void requireGStreamerMediaBackend()
{
    if (qgetenv("QT_MEDIA_BACKEND") != "gstreamer")
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}
