/*
 * Holds the fixed table that ties country codes to routing regions and hands it out by reference.
 * The lookups in RoutingRegionService walk its rows from the top and take the first match, so a
 * country code belongs in one row only. Codes are compared in upper case there, and a lower-case
 * entry here would never be found.
 */
#include "services/routing/routing_region.h"

namespace {

// Empty parts are dropped, so a doubled or trailing space adds no empty code: "CA MX US" gives
// exactly three entries.
QStringList codes(const char *spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

const QList<RoutingRegion> &RoutingRegion::all()
{
    // Built on the first call, which C++ makes thread-safe for a local static, and never changed
    // afterwards, so references to its rows stay valid. UK is listed beside GB so that either
    // spelling leads to western_europe.
    static const QList<RoutingRegion> table = {
        {QStringLiteral("global"), QStringLiteral("regionGlobal"), std::nullopt, std::nullopt, {}},
        {QStringLiteral("western_europe"), QStringLiteral("regionWesternEurope"), 52.37, 4.9,
         codes("AT BE CH DE FR IE LI LU MC NL UK GB")},
        {QStringLiteral("northern_europe"), QStringLiteral("regionNorthernEurope"), 59.33, 18.07,
         codes("DK EE FI IS LT LV NO SE")},
        {QStringLiteral("southern_europe"), QStringLiteral("regionSouthernEurope"), 41.9, 12.5,
         codes("AD AL BA ES GR HR IT ME MK MT PT RS SI SM VA")},
        {QStringLiteral("eastern_europe"), QStringLiteral("regionEasternEurope"), 52.23, 21.01,
         codes("BG BY CZ HU MD PL RO RU SK UA")},
        {QStringLiteral("north_america"), QStringLiteral("regionNorthAmerica"), 39.83, -98.58, codes("CA MX US")},
        {QStringLiteral("south_america"), QStringLiteral("regionSouthAmerica"), -15.78, -47.93,
         codes("AR BO BR CL CO EC GY PE PY SR UY VE")},
        {QStringLiteral("east_asia"), QStringLiteral("regionEastAsia"), 35.68, 139.76, codes("CN HK JP KR MO MN TW")},
        {QStringLiteral("southeast_asia"), QStringLiteral("regionSoutheastAsia"), 1.35, 103.82,
         codes("BN ID KH LA MM MY PH SG TH TL VN")},
        {QStringLiteral("south_asia"), QStringLiteral("regionSouthAsia"), 28.61, 77.21, codes("BD BT IN LK MV NP PK")},
        {QStringLiteral("middle_east"), QStringLiteral("regionMiddleEast"), 25.2, 55.27,
         codes("AE BH CY IL IQ IR JO KW LB OM PS QA SA SY TR YE")},
        {QStringLiteral("africa"), QStringLiteral("regionAfrica"), -1.29, 36.82,
         codes("AO BF BI BJ BW CD CF CG CI CM DZ EG ET GH KE MA MG ML MR MW MZ NA NE NG RW SD SN SO SS TZ UG ZA "
               "ZM ZW")},
        {QStringLiteral("oceania"), QStringLiteral("regionOceania"), -33.87, 151.21, codes("AU FJ NZ PG")},
    };
    return table;
}
