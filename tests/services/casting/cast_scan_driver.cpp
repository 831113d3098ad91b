// Runs one casting scan on a test LAN host and prints what it found, then casts a link to every target found and
// prints the results, as one JSON object: {"targets": [...], "results": [...]}.
//   cast_scan_driver <viewer link> [<receiver app id>]
// Listening times are shortened so that a scan takes seconds, not the product's full quiet times.
#include <QCoreApplication>
#include <QTextStream>

#include "models/json_support.h"
#include "services/casting/baby_cast_service.h"

namespace {

Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(toStdString(*value)) : Json(nullptr);
}

Json targetJson(const BabyCastTarget &target)
{
    return Json { { "id", toStdString(target.id) }, { "name", toStdString(target.name) },
        { "kind", toStdString(babyCastKindName(target.kind)) }, { "host", toStdString(target.host) },
        { "port", target.port }, { "model", optionalText(target.model) }, { "location", optionalText(target.location) },
        { "directCastReady", target.directCastReady }, { "audio", target.audio }, { "video", target.video } };
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString link = args.value(1);
    BabyCastService service(args.value(2));

    CastDiscoverySettings settings;
    settings.mdnsPointerQuietMs = 1500;
    settings.mdnsLookupTimeoutMs = 2500;
    settings.mdnsTextQuietMs = 500;
    settings.mdnsAddressWaitMs = 500;
    settings.ssdpWindowMs = 2500;
    settings.ssdpQuietMs = 2800;
    settings.friendlyNameTimeoutMs = 1500;
    service.setDiscoverySettings(settings);

    Json output = Json::object();
    service.discover([&](const BabyCastTargetList &targets) {
        Json list = Json::array();
        for (const BabyCastTarget &target : targets)
            list.push_back(targetJson(target));
        output["targets"] = list;
        service.castToTargets(targets, link, [&](const QList<BabyCastResult> &results) {
            Json resultList = Json::array();
            for (const BabyCastResult &result : results) {
                resultList.push_back(Json { { "id", toStdString(result.target.id) }, { "success", result.success },
                    { "message", toStdString(result.message) } });
            }
            output["results"] = resultList;
            QTextStream(stdout) << dumpJson(output) << "\n";
            app.quit();
        });
    });
    return app.exec();
}
