/*
 * Looks up a method's label key and icon in one constant table, so both public functions pick the
 * same row.
 */
#include "shared/widgets/connection_method_badge.h"

namespace ConnectionMethodBadge {

namespace {

struct Look
{
    QLatin1String method;
    QLatin1String labelKey;
    QLatin1String icon;
};

constexpr Look kLooks[] = {
    { QLatin1String("local"), QLatin1String("connectionLocalNetwork"), QLatin1String("lan") },
    { QLatin1String("direct"), QLatin1String("connectionDirect"), QLatin1String("wifi_tethering") },
    { QLatin1String("custom"), QLatin1String("customStreamingServer"), QLatin1String("dns") },
};
constexpr Look kCloud { QLatin1String("cloud"), QLatin1String("connectionCloud"), QLatin1String("cloud_done") };

// The match is exact and case-sensitive, so "Local" or an empty text gets the cloud row. The
// reference stays valid because the rows are constants of static lifetime.
const Look &lookOf(const QString &method)
{
    for (const Look &look : kLooks) {
        if (method == look.method)
            return look;
    }
    return kCloud;
}

} // namespace

QString labelKey(const QString &method)
{
    return lookOf(method).labelKey;
}

QString icon(const QString &method)
{
    return lookOf(method).icon;
}

} // namespace ConnectionMethodBadge
