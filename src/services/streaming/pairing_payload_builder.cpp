/*
 * Describes how a viewer can reach a camera's stream, as full JSON, as compact JSON or as a single
 * link. listedRoutes() decides from the settings and the LAN state which routes are offered, and
 * the three forms are built from that list. In both JSON forms the first listed route also
 * supplies the top-level addresses, so the order of the list matters. qrPairingPayload() picks the
 * link when exactly one route is listed and the compact form otherwise. The per-route helpers rely
 * on listedRoutes() having checked that LAN details exist.
 */
#include "services/streaming/pairing_payload_builder.h"

#include <QUrl>

#include "services/streaming/pairing_link_query.h"

namespace {

// The usual gateway addresses of phone and computer hotspots.
const char *const kHotspotGateways[] = { "192.168.43.1", "192.168.49.1", "192.168.137.1", "10.0.0.1" };

Json text(const QString &value)
{
    return toStdString(value);
}

// Custom leaves the switch for the final return, so a value outside the enumeration also reads as
// custom. The same holds for the two functions below.
const char *methodName(PairingPayloadBuilder::Route route)
{
    switch (route) {
    case PairingPayloadBuilder::Route::Cloud:
        return "cloud";
    case PairingPayloadBuilder::Route::Local:
        return "local";
    case PairingPayloadBuilder::Route::Direct:
        return "direct";
    case PairingPayloadBuilder::Route::Custom:
        break;
    }
    return "custom";
}

const char *label(PairingPayloadBuilder::Route route)
{
    switch (route) {
    case PairingPayloadBuilder::Route::Cloud:
        return "Cloud";
    case PairingPayloadBuilder::Route::Local:
        return "Local network";
    case PairingPayloadBuilder::Route::Direct:
        return "Direct";
    case PairingPayloadBuilder::Route::Custom:
        break;
    }
    return "Custom server";
}

const char *compactLetter(PairingPayloadBuilder::Route route)
{
    switch (route) {
    case PairingPayloadBuilder::Route::Cloud:
        return "c";
    case PairingPayloadBuilder::Route::Local:
        return "l";
    case PairingPayloadBuilder::Route::Direct:
        return "d";
    case PairingPayloadBuilder::Route::Custom:
        break;
    }
    return "x";
}

// Gives null for a missing key. Indexing a const object with an absent key is undefined in the
// JSON library, hence the lookup by find().
Json member(const Json &object, const char *key)
{
    auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

} // namespace

// The order is Cloud, Local, Direct, Custom, and the first one present fills the top level of the
// payloads. Local and Direct are listed only with LAN details, because the per-route helpers
// dereference _in.lan without testing it again.
QList<PairingPayloadBuilder::Route> PairingPayloadBuilder::listedRoutes() const
{
    const BabyMonitorSettings &s = _in.settings;
    QList<Route> routes;
    if (s.cloudStreaming())
        routes << Route::Cloud;
    if (s.localNetworkStreaming() && _in.lan)
        routes << Route::Local;
    if (s.directConnectionStreaming() && _in.lan)
        routes << Route::Direct;
    if (s.customStreamingServerEnabled() && s.customStreamingServerStreaming())
        routes << Route::Custom;
    return routes;
}

// Fills in the placeholders: "live/{streamId}?k={code}" with "s1" and "42" gives "live/s1?k=42".
// Values go in as they are, and a template without placeholders is merely trimmed.
QString PairingPayloadBuilder::resolveCustomServerUrl(
    const QString &urlTemplate, const QString &code, const QString &streamId)
{
    QString url = urlTemplate.trimmed();
    url.replace(QStringLiteral("{streamId}"), streamId);
    url.replace(QStringLiteral("{code}"), code);
    return url;
}

std::optional<QString> PairingPayloadBuilder::_routerHttp() const
{
    // A blank router would become the address every viewer asks first; it counts as none.
    const std::optional<QString> &router = _in.session.routerHttp();
    if (router && !router->trimmed().isEmpty())
        return router;
    return std::nullopt;
}

QString PairingPayloadBuilder::_playbackUrl() const
{
    return resolveCustomServerUrl(
        _in.settings.customStreamingPlaybackUrl(), _in.session.code(), _in.session.streamId());
}

QString PairingPayloadBuilder::_publishUrl() const
{
    return resolveCustomServerUrl(_in.settings.customStreamingPublishUrl(), _in.session.code(), _in.session.streamId());
}

QString PairingPayloadBuilder::_port() const
{
    // QString::number ignores the locale, so no digit grouping can get into an address.
    return QString::number(_in.settings.localNetworkPort());
}

// Known LAN hosts come first and the usual hotspot gateways last. Duplicates keep their earliest
// place, so a gateway that is also a LAN host stays near the front. Without LAN details the
// gateways alone remain.
QStringList PairingPayloadBuilder::directCandidateHosts() const
{
    QStringList hosts;
    if (_in.lan) {
        hosts << _in.lan->hosts();
        hosts << _in.lan->host();
    }
    for (const char *gateway : kHotspotGateways)
        hosts << QString::fromLatin1(gateway);
    QStringList result;
    for (const QString &host : hosts) {
        const QString trimmed = host.trimmed();
        if (!trimmed.isEmpty() && !result.contains(trimmed))
            result << trimmed;
    }
    return result;
}

Json PairingPayloadBuilder::_directCandidates() const
{
    Json candidates = Json::array();
    for (const QString &host : directCandidateHosts()) {
        // All three addresses of a candidate share this host and port; only scheme and path
        // differ.
        const QString base = host + QLatin1Char(':') + _port();
        Json candidate = Json::object();
        candidate["serverHttp"] = text(QStringLiteral("http://") + base);
        candidate["serverWs"] = text(QStringLiteral("ws://") + base + QStringLiteral("/ws"));
        candidate["web"] = text(QStringLiteral("http://") + base + QStringLiteral("/watch/") + _in.session.streamId()
            + QStringLiteral("?code=") + _in.session.code());
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

// Reports the actual hotspot state when there is one. Otherwise it describes a hotspot that is
// unsupported and not running, with the name and password from the settings as preferences.
Json PairingPayloadBuilder::_hotspot() const
{
    if (_in.direct)
        return _in.direct->toJson();
    Json hotspot = Json::object();
    hotspot["platform"] = text(DirectConnectionInfo::platformName());
    hotspot["supported"] = false;
    hotspot["running"] = false;
    hotspot["preferredSsid"] = text(_in.settings.directConnectionSsid());
    hotspot["preferredPassword"] = text(_in.settings.directConnectionPassword());
    return hotspot;
}

Json PairingPayloadBuilder::_fullEntry(Route route) const
{
    const StreamSession &session = _in.session;
    Json entry = Json::object();
    entry["method"] = methodName(route);
    entry["label"] = label(route);
    switch (route) {
    case Route::Cloud:
        entry["serverHttp"] = text(session.serverHttp());
        entry["serverWs"] = text(session.serverWs());
        // The key is left out when there is no router, and pairingPayload() tests for its presence
        // to decide whether the top level gets one.
        if (const std::optional<QString> router = _routerHttp())
            entry["routerHttp"] = text(*router);
        entry["web"] = text(session.webUrl());
        break;
    case Route::Local:
        entry["serverHttp"] = text(_in.lan->serverHttp());
        entry["serverWs"] = text(_in.lan->serverWs());
        entry["web"] = text(_in.lan->webUrl());
        // The port is a JSON number here, while the link query carries it as text.
        entry["port"] = _in.settings.localNetworkPort();
        break;
    case Route::Direct:
        entry["serverHttp"] = text(_in.lan->serverHttp());
        entry["serverWs"] = text(_in.lan->serverWs());
        entry["web"] = text(_in.lan->webUrl());
        // The addresses above are the camera's current LAN ones; the candidates give a viewer
        // further hosts to try on the same port.
        entry["directCandidates"] = _directCandidates();
        entry["platform"] = text(DirectConnectionInfo::platformName());
        entry["interchangeable"] = false;
        entry["hotspot"] = _hotspot();
        break;
    case Route::Custom:
        entry["serverType"] = text(_in.settings.customStreamingServerType());
        entry["publishProtocol"] = "WHIP";
        entry["playbackProtocol"] = _in.settings.customStreamingLowLatency() ? "WebRTC/WHEP or LL-HLS" : "HLS";
        entry["publishUrl"] = text(_publishUrl());
        entry["web"] = text(_playbackUrl());
        entry["features"] = Json::array({ "audio", "video" });
        entry["unsupportedFeatures"]
            = Json::array({ "twoWayTalk", "motionAlerts", "soundAlerts", "nightLight", "lullabies", "approval" });
        break;
    }
    return entry;
}

// Builds the long form: the top level repeats the addresses of the first route, and
// `connectionMethods` holds an entry for each listed route. With no routes listed that array is
// empty.
QString PairingPayloadBuilder::pairingPayload() const
{
    const StreamSession &session = _in.session;
    Json methods = Json::array();
    for (Route route : listedRoutes())
        methods.push_back(_fullEntry(route));
    Json first = Json::object();
    if (methods.empty()) {
        // Without a route the top level still names the session's own server, but no router.
        first["method"] = "cloud";
        first["serverHttp"] = text(session.serverHttp());
        first["serverWs"] = text(session.serverWs());
        first["web"] = text(session.webUrl());
    } else {
        // This is a copy, which has to be taken because `methods` is moved into the payload
        // further down.
        first = methods.front();
    }

    Json payload = Json::object();
    payload["type"] = "tavrin_stream";
    payload["version"] = 3;
    payload["streamId"] = text(session.streamId());
    payload["code"] = text(session.code());
    // A custom server route has no signalling addresses: null, as readers of the top level expect.
    payload["serverHttp"] = member(first, "serverHttp");
    payload["serverWs"] = member(first, "serverWs");
    if (first.contains("routerHttp"))
        payload["routerHttp"] = first["routerHttp"];
    payload["childId"] = text(session.childId());
    payload["childName"] = text(session.childName());
    payload["deviceName"] = text(_in.deviceName);
    payload["web"] = member(first, "web");
    payload["connectionMethods"] = std::move(methods);
    return dumpJson(payload);
}

// Writes a route as an array whose meaning lies in the positions: 0 letter, 1 HTTP address, 2
// WebSocket address, 3 router, 4 web address, then values particular to the route. New values can
// go only at the end, since compactPairingPayload() reads positions 1 to 3 by index.
Json PairingPayloadBuilder::_compactRoute(Route route) const
{
    const StreamSession &session = _in.session;
    Json list = Json::array();
    list.push_back(compactLetter(route));
    switch (route) {
    case Route::Cloud:
        list.push_back(text(session.serverHttp()));
        list.push_back(text(session.serverWs()));
        // A missing router becomes an empty string rather than null, because position 3 is later
        // read as a string.
        list.push_back(text(_routerHttp().value_or(QString())));
        list.push_back(text(session.webUrl()));
        break;
    case Route::Local:
    case Route::Direct:
        list.push_back(text(_in.lan->serverHttp()));
        list.push_back(text(_in.lan->serverWs()));
        // Holds the router's position; without it the web address would slip from position 4 to 3
        // and be taken for a router.
        list.push_back("");
        list.push_back(text(_in.lan->webUrl()));
        // Direct goes on from position 5: network name, password, port, platform, running flag
        // and, at 10, the array of candidate hosts.
        if (route == Route::Direct) {
            // Only what the hotspot actually opened: the preferred name and password are not a network yet.
            const DirectConnectionInfo state = _in.direct.value_or(DirectConnectionInfo {});
            list.push_back(text(state.ssid.value_or(QString())));
            list.push_back(text(state.password.value_or(QString())));
            list.push_back(_in.settings.localNetworkPort());
            list.push_back(text(DirectConnectionInfo::platformName()));
            // False both when there is no hotspot state and when the hotspot is not running.
            list.push_back(_in.direct && _in.direct->running);
            Json hosts = Json::array();
            for (const QString &host : directCandidateHosts())
                hosts.push_back(text(host));
            list.push_back(std::move(hosts));
        }
        break;
    case Route::Custom:
        // Three empty places for the addresses that a custom server lacks, so its playback address
        // still lands at position 4 and the server type at 5.
        list.push_back("");
        list.push_back("");
        list.push_back("");
        list.push_back(text(_playbackUrl()));
        list.push_back(text(_in.settings.customStreamingServerType()));
        break;
    }
    return list;
}

// Builds the short form with one- and two-letter keys, taking its top-level addresses from the
// first route's array.
QString PairingPayloadBuilder::compactPairingPayload() const
{
    const StreamSession &session = _in.session;
    Json routes = Json::array();
    for (Route route : listedRoutes())
        routes.push_back(_compactRoute(route));
    // With no routes a Cloud array is built just to supply the addresses below, and `m` stays
    // empty. The first array is copied because `routes` is moved away at the end.
    const Json first = routes.empty() ? _compactRoute(Route::Cloud) : routes.front();
    // get_ref throws when the value is not a string, which is why each kind of route puts a string
    // at position 3. The reference points into `first` and is valid only as long as that lives.
    const std::string &router = first[3].get_ref<const std::string &>();

    Json payload = Json::object();
    payload["t"] = "tq";
    payload["v"] = 4;
    payload["s"] = text(session.streamId());
    payload["c"] = text(session.code());
    // The router is preferred as the HTTP address. A Cloud route with a router gives position 3, a
    // Local route gives position 1, and a Custom route first in the list gives an empty string.
    payload["h"] = router.empty() ? first[1] : first[3];
    payload["w"] = first[2];
    // Empty ids and names are omitted here, whereas the full payload writes them even when empty.
    if (!session.childId().isEmpty())
        payload["ci"] = text(session.childId());
    if (!session.childName().isEmpty())
        payload["cn"] = text(session.childName());
    if (const QString device = _in.deviceName.trimmed(); !device.isEmpty())
        payload["dn"] = text(device);
    payload["m"] = std::move(routes);
    return dumpJson(payload);
}

// Collects the raw pairs for a link to one route. They must stay unencoded, since
// PairingLinkQuery::build escapes them and would escape them twice otherwise.
QList<QPair<QString, QString>> PairingPayloadBuilder::_linkQuery(Route route) const
{
    const StreamSession &session = _in.session;
    QList<QPair<QString, QString>> query;
    const auto add = [&query](const char *name, const QString &value) {
        query.append({ QString::fromLatin1(name), value });
    };
    add("code", session.code());
    add("method", QString::fromLatin1(methodName(route)));
    if (!session.childId().isEmpty())
        add("childId", session.childId());
    if (!session.childName().isEmpty())
        add("childName", session.childName());
    if (const QString device = _in.deviceName.trimmed(); !device.isEmpty())
        add("deviceName", device);
    if (route == Route::Local || route == Route::Direct) {
        add("serverHttp", _in.lan->serverHttp());
        add("serverWs", _in.lan->serverWs());
        add("web", _in.lan->webUrl());
        add("port", _port());
    }
    if (route == Route::Direct) {
        add("platform", DirectConnectionInfo::platformName());
        add("interchangeable", QStringLiteral("false"));
        add("directRunning", _in.direct && _in.direct->running ? QStringLiteral("true") : QStringLiteral("false"));
        // The network actually opened, else the one asked for, so that a viewer can still try to join it.
        const auto opened = [](const std::optional<QString> &value, const QString &preferred) {
            return (value && !value->isEmpty() ? *value : preferred).trimmed();
        };
        // An empty optional to pass when there is no hotspot state; `opened` then falls back to
        // the settings. With no state and a preferred name of "cam", the link carries ssid=cam.
        const std::optional<QString> noValue;
        const QString ssid = opened(_in.direct ? _in.direct->ssid : noValue, _in.settings.directConnectionSsid());
        const QString password
            = opened(_in.direct ? _in.direct->password : noValue, _in.settings.directConnectionPassword());
        // An open network or an unset name adds no pair, so a reader never meets an empty one.
        if (!ssid.isEmpty())
            add("ssid", ssid);
        if (!password.isEmpty())
            add("password", password);
    }
    if (route == Route::Custom) {
        add("web", _playbackUrl());
        add("serverType", _in.settings.customStreamingServerType());
    }
    return query;
}

// Gives a link only when exactly one route is listed, since a link describes a single route. None
// or several give nullopt.
std::optional<QString> PairingPayloadBuilder::singleConnectionMethodUrl() const
{
    const QList<Route> routes = listedRoutes();
    if (routes.size() != 1)
        return std::nullopt;
    // The session's own web address serves for Cloud, so no query is built. The remaining routes
    // use the public viewer site and carry what the viewer needs in the query.
    if (routes.front() == Route::Cloud)
        return _in.session.webUrl();
    // The stream id is part of the path, where "+" does not mean a blank. It is therefore
    // percent-encoded by QUrl, which writes "%20", rather than by PairingLinkQuery.
    return StreamSession::publicViewerSite() + QStringLiteral("/watch/")
        + QString::fromLatin1(QUrl::toPercentEncoding(_in.session.streamId())) + QLatin1Char('?')
        + PairingLinkQuery::build(_linkQuery(routes.front()));
}

QString PairingPayloadBuilder::qrPairingPayload() const
{
    if (std::optional<QString> link = singleConnectionMethodUrl())
        return *link;
    return compactPairingPayload();
}
