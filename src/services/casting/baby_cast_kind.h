#pragma once

#include <QString>

/// What a casting target speaks. The order matters: display labels are chosen by index.
enum class BabyCastKind { googleCast, airPlay, dlna };

/// The kind's name as used in target ids and de-duplication keys ("googleCast", "airPlay", "dlna").
QString babyCastKindName(BabyCastKind kind);

/// The label shown to the user: "Google Cast", "AirPlay", and "DLNA / UPnP" for every index above 1.
QString babyCastKindLabel(int index);
QString babyCastKindLabel(BabyCastKind kind);
