#pragma once

#include <QString>

/// What this computer says about itself in the client metadata.
struct ClientDeviceInfo
{
    QString platform;
    QString osVersion;
    QString deviceManufacturer;
    QString deviceModel;
};
