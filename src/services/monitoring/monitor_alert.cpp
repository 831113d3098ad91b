/*
 * Turns one alert into a JSON object, its time as ISO text.
 */
#include "services/monitoring/monitor_alert.h"

Json MonitorAlert::toJson() const
{
    Json json = Json::object();
    json["score"] = score;
    json["threshold"] = threshold;
    json["createdAt"] = toStdString(createdAt.toIsoString());
    return json;
}
