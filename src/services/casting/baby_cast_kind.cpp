/*
 * Maps a casting kind to its fixed internal name and to its display label, the label by way of the
 * enum's numeric value.
 */
#include "services/casting/baby_cast_kind.h"

QString babyCastKindName(BabyCastKind kind)
{
    switch (kind) {
    case BabyCastKind::googleCast:
        return QStringLiteral("googleCast");
    case BabyCastKind::airPlay:
        return QStringLiteral("airPlay");
    case BabyCastKind::dlna:
        // Leaves the switch for the shared return below, which also gives a value outside the enum
        // a name.
        break;
    }
    return QStringLiteral("dlna");
}

QString babyCastKindLabel(int index)
{
    if (index == 0)
        return QStringLiteral("Google Cast");
    if (index == 1)
        return QStringLiteral("AirPlay");
    return QStringLiteral("DLNA / UPnP");
}

QString babyCastKindLabel(BabyCastKind kind)
{
    return babyCastKindLabel(int(kind));
}
