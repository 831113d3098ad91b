#pragma once

#include <QString>

/// The installation's default display name: the computer's host name, "Velmora device" when the system gives none.
class DeviceIdentityService
{
public:
    QString defaultDisplayName() const;
};
