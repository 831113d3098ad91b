/*
 * Picks a camera's shortest focal length, or none when no lens is listed.
 */
#include "services/device/camera_metadata_service.h"

#include <algorithm>

std::optional<double> CameraMetadata::minFocalLength() const
{
    if (focalLengths.isEmpty())
        return std::nullopt;
    return *std::min_element(focalLengths.cbegin(), focalLengths.cend());
}
