#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "services/casting/baby_cast_kind.h"

/// One device on the local network that could show or play the camera.
struct BabyCastTarget
{
    /// mDNS targets: kind name, a colon and the instance name; DLNA targets: "dlna:" + location (else the USN).
    QString id;
    QString name;
    BabyCastKind kind = BabyCastKind::googleCast;
    /// An IPv4 address, or the service's host name when no address was found.
    QString host;
    int port = 0;
    std::optional<QString> model;
    /// The DLNA device description URL.
    std::optional<QString> location;
    /// A Google Cast target while a receiver application id is configured.
    bool directCastReady = false;
    bool audio = true;
    bool video = false;

    bool operator==(const BabyCastTarget &) const = default;
};

using BabyCastTargetList = QList<BabyCastTarget>;

/// Stores `target` under its id: a later target with the same id takes the earlier one's place.
void storeTargetById(BabyCastTargetList &targets, const BabyCastTarget &target);
