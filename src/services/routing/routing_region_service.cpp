/*
 * Turns a region id, a locale's country or a geolocation answer into a region of the table.
 * Detection works out the locale's region first, then sends one GET and reads the answer; a failed
 * request or an unusable answer delivers the locale's region instead. Locale codes have deprecated
 * ones replaced before the lookup, while codes from the geolocation answer are looked up as they
 * came.
 */
#include "services/routing/routing_region_service.h"

#include <cmath>

#include <QHash>
#include <QLocale>

#include "platform/future_callbacks.h"
#include "platform/http_client.h"

namespace {

// A geolocation answer is a few hundred bytes; a longer one is no answer of that service.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// The region of a geolocation answer; none when the answer is not a 200 with a JSON object.
std::optional<DetectedRoutingRegion> status200Region(const HttpResponse &response)
{
    if (response.status != 200)
        return std::nullopt;
    const std::optional<Json> body = tryParseJson(response.body);
    if (!body || !body->is_object())
        return std::nullopt;
    auto member = [&](const char *key) -> const Json * {
        auto it = body->find(key);
        return it == body->end() ? nullptr : &*it;
    };
    // An answer that is a JSON object counts even when its country is absent or in no row: the
    // region is then global, not the locale's. The coordinates are read separately, so
    // {"country_code":"de","latitude":"52.5"} gives western_europe with latitude 52.5 and no
    // longitude.
    const Json *country = member("country_code");
    const std::optional<QString> code = country ? std::optional<QString>(jsonToText(*country)) : std::nullopt;
    return DetectedRoutingRegion{RoutingRegionService::_regionFromCountryCode(code),
                                 RoutingRegionService::_numberOrNull(member("latitude")),
                                 RoutingRegionService::_numberOrNull(member("longitude"))};
}

} // namespace

RoutingRegionService::RoutingRegionService(QUrl geoServiceBase) : _geoServiceBase(std::move(geoServiceBase)) {}

QUrl RoutingRegionService::defaultGeoServiceBase()
{
    // An unset variable reads as an empty string, so setting it to nothing also selects the build
    // default.
    const QString overridden = qEnvironmentVariable("VELMORA_GEO_BASE");
    return QUrl(overridden.isEmpty() ? QStringLiteral(VELMORA_DEFAULT_GEO_BASE) : overridden);
}

// The match is exact, including case, and an unknown or empty id gives the first row. The
// reference points into the static table, so it outlives the call.
const RoutingRegion &RoutingRegionService::regionForId(const QString &regionId)
{
    const QList<RoutingRegion> &table = RoutingRegion::all();
    for (const RoutingRegion &region : table) {
        if (region.id == regionId)
            return region;
    }
    return table.first();
}

QString RoutingRegionService::regionForLocale()
{
    const QLocale locale = QLocale::system();
    // A system locale that names no territory has no country code to look up.
    if (locale.territory() == QLocale::AnyTerritory)
        return RoutingRegion::all().first().id;
    return regionForLocaleCountry(QLocale::territoryToCode(locale.territory()));
}

QString RoutingRegionService::regionForLocaleCountry(const QString &countryCode)
{
    return _regionFromCountryCode(canonicalCountryCode(countryCode));
}

QString RoutingRegionService::canonicalCountryCode(const QString &countryCode)
{
    static const QHash<QString, QString> successors = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    const QString upper = countryCode.toUpper();
    // The second argument is the default for codes without a successor: "zr" becomes "CD", which
    // the table places in africa, while "fr" just becomes "FR".
    return successors.value(upper, upper);
}

QString RoutingRegionService::_regionFromCountryCode(const std::optional<QString> &code)
{
    const QList<RoutingRegion> &table = RoutingRegion::all();
    if (!code || code->isEmpty())
        return table.first().id;
    const QString upper = code->toUpper();
    for (const RoutingRegion &region : table) {
        if (region.countries.contains(upper))
            return region.id;
    }
    return table.first().id;
}

std::optional<double> RoutingRegionService::_numberOrNull(const Json *value)
{
    const QString text = value ? jsonToText(*value).trimmed() : QString();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

void RoutingRegionService::detectCurrentRegion(QObject *context, std::function<void(DetectedRoutingRegion)> done,
                                               std::chrono::milliseconds timeout) const
{
    // Worked out before the request starts, so that both handlers below can capture the same ready
    // result.
    const DetectedRoutingRegion fallback{regionForLocale(), std::nullopt, std::nullopt};
    QUrl url = _geoServiceBase;
    // Keeps a path in the base and avoids a double slash: an empty path gives "/json/", and both
    // "/geo" and "/geo/" give "/geo/json/".
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path() + QStringLiteral("json/")
                                                      : url.path() + QStringLiteral("/json/"));
    whenSettled(
        HttpClient(timeout, kMaxAnswerBytes).get(url), context,
        [done, fallback](const HttpResponse &response) { done(status200Region(response).value_or(fallback)); },
        [done, fallback](std::exception_ptr) { done(fallback); });
}
