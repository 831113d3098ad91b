#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

/// One of the 13 routing regions the API server chooses stream servers by. All but `global` carry a
/// representative position.
struct RoutingRegion
{
    QString id;
    QString labelKey; ///< text key of the region's name
    std::optional<double> latitude;
    std::optional<double> longitude;
    QStringList countries; ///< ISO 3166-1 alpha-2, upper case

    bool operator==(const RoutingRegion &) const = default;

    /// The table in its display order; the first entry (`global`) is every lookup's fallback.
    static const QList<RoutingRegion> &all();
};

/// The result of an IP-geolocation lookup.
struct DetectedRoutingRegion
{
    QString regionId;
    std::optional<double> latitude;
    std::optional<double> longitude;

    bool operator==(const DetectedRoutingRegion &) const = default;
};
