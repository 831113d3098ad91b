#pragma once

#include <QUrl>

#include "support/refusing_port.h"

/// A geolocation address where connections are refused: detections fail at once and fall back to the locale's
/// region. One port for the whole process, held until it ends.
inline QUrl unreachableGeoService()
{
    static const RefusingPort refusing;
    return refusing.url();
}
