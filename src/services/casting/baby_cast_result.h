#pragma once

#include <QString>

#include "services/casting/baby_cast_target.h"

/// The outcome of casting to one target: what happened, in a text for the user.
struct BabyCastResult
{
    BabyCastTarget target;
    bool success = false;
    QString message;

    bool operator==(const BabyCastResult &) const = default;
};
