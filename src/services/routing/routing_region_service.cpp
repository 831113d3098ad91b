#include "services/routing/routing_region_service.h"

#include <cmath>

#include <QHash>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "platform/http_deadline.h"

RoutingRegionService::RoutingRegionService(QUrl geoServiceBase) : _geoServiceBase(std::move(geoServiceBase)) {}

QUrl RoutingRegionService::defaultGeoServiceBase()
{
    const QString overridden = qEnvironmentVariable("VELMORA_GEO_BASE");
    return QUrl(overridden.isEmpty() ? QStringLiteral(VELMORA_DEFAULT_GEO_BASE) : overridden);
}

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
    const DetectedRoutingRegion fallback{regionForLocale(), std::nullopt, std::nullopt};
    // A manager per detection: detections are rare and independent, and it goes with its reply.
    auto *manager = new QNetworkAccessManager(context);
    QUrl url = _geoServiceBase;
    url.setPath(url.path().endsWith(QLatin1Char('/')) ? url.path() + QStringLiteral("json/")
                                                      : url.path() + QStringLiteral("/json/"));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    HttpDeadline::apply(reply, timeout);

    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, manager, [=] {
        reply->deleteLater();
        manager->deleteLater();
        if (!guard)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            done(fallback);
            return;
        }
        const std::optional<Json> body = tryParseJson(reply->readAll());
        if (!body || !body->is_object()) {
            done(fallback);
            return;
        }
        auto member = [&](const char *key) -> const Json * {
            auto it = body->find(key);
            return it == body->end() ? nullptr : &*it;
        };
        const Json *country = member("country_code");
        const std::optional<QString> code = country ? std::optional<QString>(jsonToText(*country)) : std::nullopt;
        done({_regionFromCountryCode(code), _numberOrNull(member("latitude")), _numberOrNull(member("longitude"))});
    });
}
