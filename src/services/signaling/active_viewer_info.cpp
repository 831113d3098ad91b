/*
 * Turns the camera's description of a connected viewer into a record with displayable text in its
 * descriptive fields, and converts that record to and from JSON. A join event enters through
 * fromEvent, which picks out its nested objects and id and hands them to fromParts, where the
 * texts are composed and gaps filled. toJson and fromJson carry the finished texts, so nothing is
 * composed a second time. The default constants are shared by both reading paths and must stay
 * equal to the member initialisers of the class.
 */
#include "services/signaling/active_viewer_info.h"

#include <QStringList>

namespace {

const char kDefaultName[] = "Viewer";
const char kDefaultIpAddress[] = "-";
const char kDefaultPlatform[] = "unknown";
const char kDefaultDeviceType[] = "Unknown device";

// The text of a key of an object (any JSON value turned into its text); nullopt when absent, null or not an object.
std::optional<QString> textOf(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    return JsonRead::textForm(object, key);
}

// Blank parts are dropped before joining, so no separator is left dangling: "A" and "" joined by a
// blank give "A". Kept parts are not trimmed.
QString joinNonBlank(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            kept.append(part);
    }
    return kept.join(separator);
}

const Json &objectOrEmpty(const Json &event, const char *key)
{
    // The fallback is static because the function returns a reference, which has to stay valid
    // after the call. In the other case the result points into `event`, so the event must outlive
    // it.
    static const Json empty = Json::object();
    auto it = event.is_object() ? event.find(key) : event.end();
    return event.is_object() && it != event.end() && it->is_object() ? *it : empty;
}

} // namespace

ActiveViewerInfo::ActiveViewerInfo(
    QString clientId, QString name, Timestamp startedAt, QString ipAddress, QString platform, QString deviceType)
    : _clientId(std::move(clientId))
    , _name(std::move(name))
    , _startedAt(startedAt)
    , _ipAddress(std::move(ipAddress))
    , _platform(std::move(platform))
    , _deviceType(std::move(deviceType))
{
}

ActiveViewerInfo ActiveViewerInfo::fromEvent(const Json &event)
{
    const Json &metadata = objectOrEmpty(event, "metadata");
    const Json &connection = objectOrEmpty(event, "connection");
    // `from` stands in only when `clientId` is absent or null; an empty `clientId` is kept as it
    // is.
    const QString clientId = textOf(event, "clientId").value_or(textOf(event, "from").value_or(QString()));
    std::optional<Timestamp> startedAt;
    if (std::optional<QString> text = textOf(event, "startedAt"))
        startedAt = Timestamp::parse(*text);
    return fromParts(clientId, connection, metadata, startedAt);
}

ActiveViewerInfo ActiveViewerInfo::fromParts(
    const QString &clientId, const Json &connection, const Json &metadata, const std::optional<Timestamp> &startedAt)
{
    QString deviceType = joinNonBlank({ textOf(metadata, "deviceManufacturer").value_or(QString()),
                                          textOf(metadata, "deviceModel").value_or(QString()) },
        QStringLiteral(" "))
                             .trimmed();
    // Reached with no text when manufacturer and model are both missing or blank.
    if (deviceType.isEmpty())
        deviceType = QString::fromLatin1(kDefaultDeviceType);

    const QString system = joinNonBlank(
        { textOf(metadata, "osName").value_or(QString()), textOf(metadata, "osVersion").value_or(QString()) },
        QStringLiteral(" "));
    // Platform "android" with system "Android 14" gives "android / Android 14". A missing platform
    // gives "unknown / Android 14", while a blank one is dropped and leaves just "Android 14".
    QString platform
        = joinNonBlank({ textOf(metadata, "platform").value_or(QString::fromLatin1(kDefaultPlatform)), system },
            QStringLiteral(" / "));
    // A blank platform with no system text would leave nothing to show, and would not survive the JSON round trip.
    if (platform.isEmpty())
        platform = QString::fromLatin1(kDefaultPlatform);

    const QString deviceName = textOf(metadata, "deviceName").value_or(QString());
    const QString name = deviceName.trimmed().isEmpty() ? QString::fromLatin1(kDefaultName) : deviceName;

    // Without a start time the viewer counts as having joined now.
    return ActiveViewerInfo(clientId, name, startedAt.value_or(Timestamp::now()),
        textOf(connection, "ipAddress").value_or(QString::fromLatin1(kDefaultIpAddress)), platform, deviceType);
}

Json ActiveViewerInfo::toJson() const
{
    Json json = Json::object();
    json["clientId"] = toStdString(_clientId);
    json["name"] = toStdString(_name);
    json["startedAt"] = toStdString(_startedAt.toIsoString());
    json["ipAddress"] = toStdString(_ipAddress);
    json["platform"] = toStdString(_platform);
    json["deviceType"] = toStdString(_deviceType);
    return json;
}

// Defaults replace only absent or null values here. An empty name that is present stays empty,
// whereas fromParts would turn it into the default.
ActiveViewerInfo ActiveViewerInfo::fromJson(const Json &map)
{
    auto text = [&map](const char *key, const char *fallback) {
        return textOf(map, key).value_or(QString::fromLatin1(fallback));
    };
    return ActiveViewerInfo(text("clientId", ""), text("name", kDefaultName),
        Timestamp::parseOrNow(text("startedAt", "")), text("ipAddress", kDefaultIpAddress),
        text("platform", kDefaultPlatform), text("deviceType", kDefaultDeviceType));
}
