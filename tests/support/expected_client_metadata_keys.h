#pragma once

#include <QStringList>

/// The 15 client-metadata keys in the order every client sends them, written out by hand: the wire contract that
/// both the protocol code and what the cloud stand-in receives are checked against.
inline const QStringList kWireKeys {
    "platform",
    "osName",
    "osVersion",
    "deviceManufacturer",
    "deviceModel",
    "appName",
    "appVersion",
    "appBuildNumber",
    "appPackageName",
    "protocolVersion",
    "minProtocolVersion",
    "capabilities",
    "clientRole",
    "deviceId",
    "deviceName",
};
