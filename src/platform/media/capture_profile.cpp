/*
 * Turns a stream quality name into capture settings; matching is case-sensitive, and other names
 * get the struct's default values.
 */
#include "platform/media/capture_profile.h"

CaptureProfile CaptureProfile::forStreamQuality(const QString &streamQuality)
{
    if (streamQuality == QLatin1String("dataSaver"))
        return {640, 360, 15, QStringLiteral("Data saver 360p/15fps"), 500};
    if (streamQuality == QLatin1String("high"))
        return {1920, 1080, 30, QStringLiteral("High 1080p/30fps"), 3500};
    return {};
}
