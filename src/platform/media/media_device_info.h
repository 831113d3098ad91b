#pragma once

#include <QString>

/// One capture device as the device list reports it. `deviceId` is an opaque, stable id, never a file path.
struct MediaDeviceInfo
{
    QString deviceId;
    QString label;
    QString kind; ///< "videoinput" or "audioinput"

    bool operator==(const MediaDeviceInfo &other) const = default;
};
