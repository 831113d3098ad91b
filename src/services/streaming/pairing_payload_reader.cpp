/*
 * Turns pairing text into a ParsedPairing, or nullopt when the text can't be used. Text that
 * starts with "{" is parsed as JSON, and a compact payload is first rewritten into the full form,
 * so that one decoder checks both. Other text is read as a link whose path and query carry the
 * same facts. In the JSON forms the first usable route also supplies the top-level addresses,
 * while a link describes a single route. On every path the stream id and the code must look like
 * UUIDs before a result is returned.
 */
#include "services/streaming/pairing_payload_reader.h"

#include <QRegularExpression>
#include <QStringList>

#include "services/streaming/pairing_link_query.h"

namespace {

// Checked by _decodeObject and also written by expandCompactPairingPayload: an expanded payload
// passes the decoder only because both use this one value.
const char *const kPayloadType = "tavrin_stream";
// Pairing payloads nest four levels deep. Much deeper input is refused while parsing: turning a value back into
// text recurses once per level and would run out of stack.
constexpr int kMaxPayloadDepth = 32; // payloads nest about 4 levels
const char *const kCompactTag = "tq";
// Compact direct routes get these in addition to the hosts they name themselves.
const QStringList &fixedHotspotHosts()
{
    // The usual gateway addresses of phone and computer hotspots.
    static const QStringList hosts { QStringLiteral("192.168.43.1"), QStringLiteral("192.168.49.1"),
        QStringLiteral("192.168.137.1"), QStringLiteral("10.0.0.1") };
    return hosts;
}

// The fallback stands in only when textForm yields nothing; an empty text that it does return is
// kept.
QString textOr(const Json &object, const char *key, const QString &fallback = {})
{
    return JsonRead::textForm(object, key).value_or(fallback);
}

// Position `index` of a compact route list as text; empty when the list is shorter or the value is null.
QString item(const Json &list, size_t index)
{
    // The size test has to come first, since nlohmann's const operator[] does not check the index.
    if (index >= list.size() || list[index].is_null())
        return {};
    return jsonToText(list[index]);
}

Json jsonText(const QString &text)
{
    return toStdString(text);
}

// Exact and case-sensitive: "Custom" is not a custom route and so needs both server addresses.
bool isCustom(const QString &method)
{
    return method == QLatin1String("custom");
}

// A web page that may be opened: none, empty, or an http(s) URL. Anything else (file:, javascript:...) is unsafe.
bool isSafeWeb(const std::optional<QString> &web)
{
    return !web || web->isEmpty() || PairingPayloadReader::isWebAddress(*web);
}

// Builds the same shape that directCandidates reads back, so a link's single address and a compact
// list's hosts pass through the same filter.
Json candidate(const QString &serverHttp, const QString &serverWs)
{
    Json json = Json::object();
    json["serverHttp"] = jsonText(serverHttp);
    json["serverWs"] = jsonText(serverWs);
    return json;
}

// Reads the compact hotspot description of a direct route list into its full form.
Json compactHotspot(const Json &list)
{
    // Direct lists hold the name at 5, the password at 6, the port at 7, the platform at 8, the
    // running flag at 9 and the hosts at 10. Moving one means changing compactDirectCandidates
    // too.
    const QString platform = item(list, 8);
    Json hotspot = Json::object();
    hotspot["ssid"] = jsonText(item(list, 5));
    hotspot["password"] = jsonText(item(list, 6));
    hotspot["platform"] = jsonText(platform);
    // Only a JSON true counts; the text "true", a 1 or a short list gives false. The type test
    // guards get<bool>, which throws on other types.
    hotspot["running"] = list.size() > 9 && list[9].is_boolean() && list[9].get<bool>();
    hotspot["supported"] = platform == QLatin1String("android");
    return hotspot;
}

// The candidate maps of a direct route list: one per distinct host, at the list's port.
std::optional<Json> compactDirectCandidates(const Json &list)
{
    // A port that isn't a whole number, such as "80a" or a missing one, gives no candidates at
    // all, not even the fixed hosts. The route itself survives in expandRoute.
    bool portIsNumber = false;
    const int port = item(list, 7).toInt(&portIsNumber);
    if (!portIsNumber)
        return std::nullopt;
    QStringList hosts;
    if (list.size() > 10 && list[10].is_array()) {
        for (const Json &host : list[10]) {
            const QString trimmed = host.is_null() ? QString() : jsonToText(host).trimmed();
            if (!trimmed.isEmpty())
                hosts.append(trimmed);
        }
    }
    hosts.append(fixedHotspotHosts());
    hosts.removeDuplicates();
    Json candidates = Json::array();
    for (const QString &host : hosts) {
        const QString authority = host + QLatin1Char(':') + QString::number(port);
        candidates.push_back(candidate(
            QStringLiteral("http://") + authority, QStringLiteral("ws://") + authority + QStringLiteral("/ws")));
    }
    return candidates;
}

// The full-form route entry of one compact route list, or nullopt when it lacks the addresses it needs.
std::optional<Json> expandRoute(const Json &list)
{
    const QString kind = item(list, 0);
    const QString serverHttp = item(list, 1);
    const QString serverWs = item(list, 2);
    const QString routerHttp = item(list, 3);
    const QString web = item(list, 4);
    Json entry = Json::object();
    // Custom routes leave before the address check because they have only a web page. Position 5
    // is the server type here, whereas in a direct route it is the hotspot name.
    if (kind == QLatin1String("x")) {
        entry["method"] = "custom";
        entry["label"] = "Custom server";
        entry["serverType"] = jsonText(item(list, 5));
        entry["web"] = jsonText(web);
        return entry;
    }
    if (serverHttp.isEmpty() || serverWs.isEmpty())
        return std::nullopt;
    const bool local = kind == QLatin1String("l");
    const bool direct = kind == QLatin1String("d");
    // Any kind other than "x", "l" and "d" is read as a cloud route rather than refused.
    entry["method"] = local ? "local" : direct ? "direct" : "cloud";
    entry["label"] = local ? "Local network" : direct ? "Direct" : "Cloud";
    entry["serverHttp"] = jsonText(serverHttp);
    entry["serverWs"] = jsonText(serverWs);
    // An empty router must stay out of the entry: connectionAlternatives prefers a router that is
    // present, even an empty one, and would then lose serverHttp.
    if (!routerHttp.isEmpty())
        entry["routerHttp"] = jsonText(routerHttp);
    if (!web.isEmpty())
        entry["web"] = jsonText(web);
    if (direct) {
        entry["hotspot"] = compactHotspot(list);
        if (std::optional<Json> candidates = compactDirectCandidates(list))
            entry["directCandidates"] = std::move(*candidates);
    }
    return entry;
}

// Null counts as missing. Unlike textOr, this hands back the JSON value itself, unconverted, and
// as a copy that doesn't depend on the object.
Json memberOr(const Json &object, const char *key, Json fallback)
{
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? std::move(fallback) : *it;
}

// The label a link's route shows; exact comparisons, anything unknown is the cloud.
QString labelForMethod(const QString &method)
{
    // Only the label falls back: a link with an unknown method still keeps that method's text in
    // ParsedPairing.
    if (method == QLatin1String("local"))
        return QStringLiteral("Local network");
    if (method == QLatin1String("direct"))
        return QStringLiteral("Direct");
    if (method == QLatin1String("custom"))
        return QStringLiteral("Custom server");
    return QStringLiteral("Cloud");
}

// The stream id of a watch link: the path segment after the first "watch" segment, when there is one after it.
std::optional<QString> watchSegment(const QUrl &url)
{
    // The path is split while still percent-encoded and decoded afterwards, so an encoded slash
    // stays inside its segment: "/app/watch/a%2Fb" gives "a/b", not "a".
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return std::nullopt;
    const QStringList segments = path.split(QLatin1Char('/'));
    const qsizetype watch = segments.indexOf(QStringLiteral("watch"));
    // A path ending in "watch" has no id and lets the query supply one. A path ending in "watch/"
    // has an empty segment after it, which is returned as an empty id and so hides the query's
    // streamId in _decodeLink.
    if (watch < 0 || watch + 1 >= segments.size())
        return std::nullopt;
    return QUrl::fromPercentEncoding(segments[watch + 1].toUtf8());
}

std::optional<QString> queryValue(const QList<PairingLinkQuery::Item> &items, const QString &name)
{
    // When a name is repeated, the first entry wins. An empty value is returned as present, so a
    // caller's value_or default does not apply to it.
    for (const PairingLinkQuery::Item &entry : items) {
        if (entry.first == name)
            return entry.second;
    }
    return std::nullopt;
}

std::optional<Json> parseShallowJson(const QByteArray &utf8)
{
    // Throwing here ends the parse at once, even though exceptions are switched off for syntax
    // errors below. Callers must therefore expect both an exception and nullopt; _decodeJson
    // handles the two alike.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json &) {
        if (depth > kMaxPayloadDepth)
            throw JsonTypeError(QStringLiteral("JSON nested too deeply"));
        return true;
    };
    // With the last argument false, malformed text yields a discarded value instead of an
    // exception.
    Json value = Json::parse(utf8.constBegin(), utf8.constEnd(), limitDepth, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace

// Upper and lower case are both accepted. The third group must start with 1 to 5 and the fourth
// with 8, 9, a or b, so a version 7 UUID is refused.
bool PairingPayloadReader::isPairingUuid(const QString &text)
{
    // Anchored as a whole: a plain "^...$" would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

// Looks at the path only and does not check the UUID form, unlike _decodeLink, which also tries
// the query and validates the result.
std::optional<QString> PairingPayloadReader::watchLinkStreamId(const QUrl &link)
{
    return watchSegment(link);
}

std::optional<QString> PairingPayloadReader::linkQueryValue(const QUrl &link, const QString &name)
{
    return queryValue(PairingLinkQuery::parse(link.query(QUrl::FullyEncoded)), name);
}

// The host test matters as well as the scheme: text with no scheme, or an http scheme followed by
// no host, is refused.
bool PairingPayloadReader::isWebAddress(const QString &text)
{
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<ParsedPairing> PairingPayloadReader::decodePairingPayload(const QString &text,
    const std::optional<QString> &fallbackServerHttp, const std::optional<QString> &fallbackServerWs)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1Char('{')))
        return _decodeJson(trimmed, fallbackServerHttp, fallbackServerWs);
    // The fallback addresses are not passed on, since a link's own scheme and authority supply its
    // defaults.
    return _decodeLink(trimmed);
}

std::optional<ParsedPairing> PairingPayloadReader::_decodeJson(const QString &text,
    const std::optional<QString> &fallbackServerHttp, const std::optional<QString> &fallbackServerWs)
{
    try {
        const std::optional<Json> value = parseShallowJson(text.toUtf8());
        if (!value || !value->is_object())
            return std::nullopt;
        // No expansion means either that the payload isn't compact or that its ids are bad. The
        // raw object then goes to the full decoder, which refuses it unless it carries the full
        // form's type.
        if (std::optional<Json> expanded = expandCompactPairingPayload(*value))
            return _decodeObject(*expanded, fallbackServerHttp, fallbackServerWs);
        return _decodeObject(*value, fallbackServerHttp, fallbackServerWs);
    } catch (const std::exception &) { // JsonTypeError, or nlohmann's own on a malformed value
        return std::nullopt;
    }
}

std::optional<ParsedPairing> PairingPayloadReader::_decodeObject(const Json &object,
    const std::optional<QString> &fallbackServerHttp, const std::optional<QString> &fallbackServerWs)
{
    auto type = object.find("type");
    if (type == object.end() || *type != kPayloadType)
        return std::nullopt;
    ParsedPairing pairing;
    pairing.streamId = textOr(object, "streamId");
    pairing.code = textOr(object, "code");
    if (!isPairingUuid(pairing.streamId) || !isPairingUuid(pairing.code))
        return std::nullopt;
    pairing.alternatives = connectionAlternatives(object, pairing.streamId, pairing.code);
    pairing.childId = JsonRead::text(object, "childId");
    pairing.childName = JsonRead::text(object, "childName");
    pairing.deviceName = JsonRead::text(object, "deviceName");
    // Once a route is usable, the object's own top-level addresses are ignored. Route order thus
    // decides the default connection.
    if (!pairing.alternatives.empty()) {
        const ParsedPairing &first = pairing.alternatives.front();
        pairing.serverHttp = first.serverHttp;
        pairing.serverWs = first.serverWs;
        pairing.method = first.method;
        pairing.label = first.label;
        pairing.web = first.web;
        pairing.hotspot = first.hotspot;
    } else {
        // Reached when no routes are listed or none was usable. The HTTP address is then taken
        // from routerHttp, next serverHttp, and last the caller's fallback.
        pairing.serverHttp = JsonRead::textForm(object, "routerHttp")
                                 .value_or(textOr(object, "serverHttp", fallbackServerHttp.value_or(QString())));
        pairing.serverWs = textOr(object, "serverWs", fallbackServerWs.value_or(QString()));
        if (!pairing.serverHttp.isEmpty() && !isWebAddress(pairing.serverHttp))
            return std::nullopt;
    }
    // A custom route is reached through its web page, so it alone may lack server addresses.
    if ((pairing.serverHttp.isEmpty() || pairing.serverWs.isEmpty()) && !isCustom(pairing.method))
        return std::nullopt;
    return pairing;
}

std::optional<Json> PairingPayloadReader::expandCompactPairingPayload(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    auto tag = object.find("t");
    if (tag == object.end() || *tag != kCompactTag)
        return std::nullopt;
    const QString streamId = textOr(object, "s");
    const QString code = textOr(object, "c");
    if (!isPairingUuid(streamId) || !isPairingUuid(code))
        return std::nullopt;

    Json routes = Json::array();
    auto lists = object.find("m");
    if (lists != object.end() && lists->is_array()) {
        for (const Json &list : *lists) {
            // A malformed route is skipped without spoiling the others; the payload fails only
            // later, if no address can be found.
            if (!list.is_array() || list.empty())
                continue;
            if (std::optional<Json> entry = expandRoute(list))
                routes.push_back(std::move(*entry));
        }
    }
    // This has to be a copy, because routes is moved into the result below while first is still
    // read before that. With no routes it is an empty object, so the addresses come from "h" and
    // "w".
    const Json first = routes.empty() ? Json::object() : routes.front();

    Json full = Json::object();
    full["type"] = kPayloadType;
    full["version"] = memberOr(object, "v", 4);
    full["streamId"] = jsonText(streamId);
    full["code"] = jsonText(code);
    // Evaluated from the inside out: "h" backs up the route's serverHttp, which in turn backs up
    // its routerHttp. The router is folded into serverHttp here, so the full object gets no
    // top-level routerHttp.
    full["serverHttp"] = memberOr(first, "routerHttp", memberOr(first, "serverHttp", jsonText(textOr(object, "h"))));
    full["serverWs"] = memberOr(first, "serverWs", jsonText(textOr(object, "w")));
    for (const auto &[compactKey, fullKey] :
        { std::pair { "ci", "childId" }, { "cn", "childName" }, { "dn", "deviceName" } }) {
        auto value = object.find(compactKey);
        if (value != object.end() && !value->is_null())
            full[fullKey] = *value;
    }
    if (first.contains("web"))
        full["web"] = first["web"];
    full["connectionMethods"] = std::move(routes);
    return full;
}

// Keeps the payload's order and drops unusable routes one by one. An empty result is not an error:
// _decodeObject then turns to the top-level addresses.
std::vector<ParsedPairing> PairingPayloadReader::connectionAlternatives(
    const Json &object, const QString &streamId, const QString &code)
{
    std::vector<ParsedPairing> alternatives;
    auto list = object.find("connectionMethods");
    if (list == object.end() || !list->is_array())
        return alternatives;
    for (const Json &element : *list) {
        if (!element.is_object())
            continue;
        ParsedPairing route;
        route.method = textOr(element, "method", QStringLiteral("cloud"));
        const QString serverHttp = textOr(element, "serverHttp");
        route.serverWs = textOr(element, "serverWs");
        route.web = JsonRead::textForm(element, "web");
        const bool custom = isCustom(route.method);
        const bool addressed = custom || (!serverHttp.isEmpty() && !route.serverWs.isEmpty());
        // A router address alone does not rescue a route: serverHttp and serverWs must both be
        // filled for a non-custom one, and a custom one needs a web page.
        if (!addressed || (custom && (!route.web || route.web->isEmpty())))
            continue;
        // The router, when named, is the address to ask, even when it is empty.
        route.serverHttp = JsonRead::textForm(element, "routerHttp").value_or(serverHttp);
        if (!route.serverHttp.isEmpty() && !isWebAddress(route.serverHttp))
            continue;
        if (!isSafeWeb(route.web)) {
            if (custom)
                continue; // the custom route's page is what the viewer would load
            // For other routes the page is optional, so only the page is dropped and the
            // connection stays usable.
            route.web.reset();
        }
        // The ids and names are repeated in each route so that an alternative can be used by
        // itself, without the enclosing pairing.
        route.streamId = streamId;
        route.code = code;
        route.childId = JsonRead::text(object, "childId");
        route.childName = JsonRead::text(object, "childName");
        route.deviceName = JsonRead::text(object, "deviceName");
        route.label = JsonRead::textForm(element, "label");
        if (auto hotspot = element.find("hotspot"); hotspot != element.end() && hotspot->is_object())
            route.hotspot = *hotspot;
        // A missing list arrives as null, for which directCandidates returns an empty list.
        route.directCandidates = directCandidates(memberOr(element, "directCandidates", Json()));
        alternatives.push_back(std::move(route));
    }
    return alternatives;
}

// Keeps the order and any repeats; entries that aren't objects or have no usable serverHttp are
// passed over. A candidate's serverWs is not read.
QList<QUrl> PairingPayloadReader::directCandidates(const Json &value)
{
    QList<QUrl> urls;
    if (!value.is_array())
        return urls;
    for (const Json &candidate : value) {
        if (!candidate.is_object())
            continue;
        const QString serverHttp = textOr(candidate, "serverHttp");
        // Only web addresses: a candidate is an HTTP base that the viewer would load.
        if (!serverHttp.isEmpty() && isWebAddress(serverHttp))
            urls.append(QUrl(serverHttp));
    }
    return urls;
}

std::optional<ParsedPairing> PairingPayloadReader::_decodeLink(const QString &text)
{
    const QUrl url(text);
    // Any scheme with a host gets past this point. A link whose scheme is not http or https must
    // name its own serverHttp, because the default built from its scheme fails the web address
    // check below.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const QList<PairingLinkQuery::Item> query = PairingLinkQuery::parse(url.query(QUrl::FullyEncoded));
    ParsedPairing pairing;
    pairing.streamId = watchSegment(url).value_or(queryValue(query, QStringLiteral("streamId")).value_or(QString()));
    pairing.code = queryValue(query, QStringLiteral("code")).value_or(QString());
    if (pairing.streamId.isEmpty() || !isPairingUuid(pairing.streamId) || !isPairingUuid(pairing.code))
        return std::nullopt;

    // The authority includes the port, so both defaults keep it: an https link on port 8443 gives
    // an https address and a wss address ending in "/ws", both on 8443.
    const QString authority = url.authority(QUrl::FullyEncoded);
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    pairing.method = queryValue(query, QStringLiteral("method")).value_or(QStringLiteral("cloud"));
    pairing.serverHttp
        = queryValue(query, QStringLiteral("serverHttp")).value_or(url.scheme() + QStringLiteral("://") + authority);
    pairing.serverWs = queryValue(query, QStringLiteral("serverWs"))
                           .value_or((secure ? QStringLiteral("wss://") : QStringLiteral("ws://")) + authority
                               + QStringLiteral("/ws"));
    if (!pairing.serverHttp.isEmpty() && !isWebAddress(pairing.serverHttp))
        return std::nullopt;
    pairing.web = queryValue(query, QStringLiteral("web"));
    if (!isSafeWeb(pairing.web)) {
        // A link has no other route to fall back on, so a custom one with an unusable page is
        // refused as a whole.
        if (isCustom(pairing.method))
            return std::nullopt;
        pairing.web.reset();
    }
    pairing.childId = queryValue(query, QStringLiteral("childId"));
    pairing.childName = queryValue(query, QStringLiteral("childName"));
    pairing.deviceName = queryValue(query, QStringLiteral("deviceName"));
    pairing.label = labelForMethod(pairing.method);
    if (pairing.method == QLatin1String("direct")) {
        const QString platform = queryValue(query, QStringLiteral("platform")).value_or(QString());
        Json hotspot = Json::object();
        hotspot["ssid"] = jsonText(queryValue(query, QStringLiteral("ssid")).value_or(QString()));
        hotspot["password"] = jsonText(queryValue(query, QStringLiteral("password")).value_or(QString()));
        hotspot["platform"] = jsonText(platform);
        // A missing parameter compares unequal and gives false, as does any spelling other than
        // exactly "true".
        hotspot["running"] = queryValue(query, QStringLiteral("directRunning")) == QStringLiteral("true");
        hotspot["supported"] = platform == QLatin1String("android");
        pairing.hotspot = std::move(hotspot);
        // The link's own address is the sole candidate; the fixed hotspot hosts are not added as
        // they are for compact payloads. An empty serverHttp leaves the list empty.
        Json single = Json::array();
        single.push_back(candidate(pairing.serverHttp, pairing.serverWs));
        pairing.directCandidates = directCandidates(single);
    }
    return pairing;
}
