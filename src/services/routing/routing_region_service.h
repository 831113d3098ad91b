#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "models/json_support.h"
#include "services/routing/routing_region.h"

/**
 * The routing-region table lookups and the IP-geolocation detection. Stateless apart from its settings; several
 * detections may run at once, each completing on its own.
 */
class RoutingRegionService
{
public:
    static constexpr std::chrono::milliseconds kDetectionTimeout{2000};

    /// `geoServiceBase` is the IP-geolocation service's origin; by default the build setting
    /// VELMORA_DEFAULT_GEO_BASE, overridden at run time by the environment variable VELMORA_GEO_BASE.
    explicit RoutingRegionService(QUrl geoServiceBase = defaultGeoServiceBase());

    static QUrl defaultGeoServiceBase();

    static const RoutingRegion &regionForId(const QString &regionId);
    /// The region of the system locale's country (not of the app's language).
    static QString regionForLocale();
    /// The region of a locale's country code, with the deprecated codes BU, DD, FX, TP, YD and ZR read as their
    /// successors.
    static QString regionForLocaleCountry(const QString &countryCode);
    /// The code upper-cased, a deprecated one replaced by its successor.
    static QString canonicalCountryCode(const QString &countryCode);
    static QString _regionFromCountryCode(const std::optional<QString> &code);
    static std::optional<double> _numberOrNull(const Json *value);

    /// Asks the geolocation service for the caller's own address and calls `done` on the UI thread with the
    /// result; never fails: any problem gives the locale's region without a position. `done` runs in `context`
    /// and is dropped when `context` is gone by then.
    void detectCurrentRegion(QObject *context, std::function<void(DetectedRoutingRegion)> done,
                             std::chrono::milliseconds timeout = kDetectionTimeout) const;

private:
    QUrl _geoServiceBase;
};
