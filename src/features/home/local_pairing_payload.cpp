/*
 * Asks one candidate URL for its pairing and turns the answer into a pairing text that leads back
 * to that same URL. load() sends the request and hands a 200 body to fromAnswer(), which tries the
 * three answer shapes in a fixed order: nested payload text, pairing object, bare stream and code.
 * The first two have their addresses replaced by patchHost(), while the third is built from
 * scratch. Whatever goes wrong on the way ends as an empty result, so a caller can simply move on
 * to the next candidate.
 */
#include "features/home/local_pairing_payload.h"

#include "platform/http_client.h"
#include "services/streaming/pairing_payload_reader.h"
#include "features/home/local_network_address.h"

namespace {

constexpr int kStatusOk = 200;
const char *const kPayloadType = "tavrin_stream";

QString routeLabel(const QString &method)
{
    return method == QLatin1String("direct") ? QStringLiteral("Direct") : QStringLiteral("Local network");
}

Json routeEntry(const QString &method, const QString &base, const QString &ws)
{
    Json entry = Json::object();
    entry["method"] = toStdString(method);
    entry["label"] = toStdString(routeLabel(method));
    entry["serverHttp"] = toStdString(base);
    entry["serverWs"] = toStdString(ws);
    return entry;
}

bool isPairingObject(const Json &value)
{
    const auto type = value.find("type");
    return type != value.end() && type->is_string() && type->get<std::string>() == kPayloadType;
}

// A null code counts as missing, but an empty string counts as present and is not replaced by the
// typed one.
bool hasCode(const Json &object)
{
    const auto code = object.find("code");
    return code != object.end() && !code->is_null();
}

// The typed code fills in a pairing that came without one; true when the object then has a code.
bool fillCode(Json &object, const QString &code)
{
    // A code already in the pairing wins; the typed one only fills a gap.
    const QString typed = code.trimmed();
    if (!hasCode(object) && !typed.isEmpty())
        object["code"] = toStdString(typed);
    return hasCode(object);
}

} // namespace

QFuture<std::optional<QString>> LocalPairingPayload::load(
    const QUrl &candidate, const QString &code, const QString &method, std::chrono::milliseconds deadline)
{
    using Result = std::optional<QString>;
    QUrl url = candidate;
    url.setPath(QStringLiteral("/api/pairing"));
    const QString typed = code.trimmed();
    // The code is escaped first, so that a typed "a&b" goes out as code=a%26b and stays one
    // parameter.
    if (!typed.isEmpty())
        url.setQuery(QStringLiteral("code=") + QString::fromLatin1(QUrl::toPercentEncoding(typed)), QUrl::StrictMode);
    // The arguments are captured by value because the answer arrives after this call has returned.
    // Two failure handlers are needed: the first takes what derives from std::exception, the
    // second everything else.
    return HttpClient(deadline, kMaxAnswerBytes)
        .get(url)
        .then([candidate, code, method](const HttpResponse &response) -> Result {
            if (response.status != kStatusOk)
                return std::nullopt;
            return fromAnswer(response.body, candidate, code, method);
        })
        .onFailed([](const std::exception &) -> Result { return std::nullopt; })
        .onFailed([]() -> Result { return std::nullopt; });
}

std::optional<QString> LocalPairingPayload::fromAnswer(
    const QByteArray &body, const QUrl &candidate, const QString &code, const QString &method)
{
    std::optional<Json> parsed = tryParseJson(body);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    Json &object = *parsed;
    const QString payload = JsonRead::textFormOrEmpty(object, "payload");
    if (!payload.isEmpty()) {
        // A payload that normalize() turns down, such as one that is not JSON, goes on unchanged
        // with its own addresses. It still has to pass the reader's decoding below, so unreadable
        // text is never returned.
        const QString text = normalize(payload, candidate, code, method).value_or(payload);
        if (!PairingPayloadReader::decodePairingPayload(text))
            return std::nullopt;
        return text;
    }
    // Reached only when "payload" is missing or empty: the answer may then be the pairing itself.
    if (isPairingObject(object)) {
        if (!fillCode(object, code))
            return std::nullopt;
        patchHost(object, candidate, method);
        return dumpJson(object);
    }
    if (!object.contains("streamId") || !object.contains("code"))
        return std::nullopt;
    // Another kind of server: only the stream and its code; the typed code plays no part.
    const QString base = LocalNetworkAddress::baseHttpUrl(candidate);
    const QString ws = LocalNetworkAddress::baseWsUrl(candidate);
    Json pairing = Json::object();
    pairing["type"] = kPayloadType;
    pairing["streamId"] = toStdString(JsonRead::textFormOrEmpty(object, "streamId"));
    pairing["code"] = toStdString(JsonRead::textFormOrEmpty(object, "code"));
    pairing["serverHttp"] = toStdString(base);
    pairing["serverWs"] = toStdString(ws);
    pairing["connectionMethods"] = Json::array({ routeEntry(method, base, ws) });
    // Copied as JSON values, whatever their type, and left out when the server did not send them.
    for (const char *key : { "childId", "childName" }) {
        if (object.contains(key))
            pairing[key] = object[key];
    }
    return dumpJson(pairing);
}

std::optional<QString> LocalPairingPayload::normalize(
    const QString &payload, const QUrl &candidate, const QString &code, const QString &method)
{
    std::optional<Json> parsed = tryParseJson(payload.toUtf8());
    if (!parsed || !parsed->is_object() || !isPairingObject(*parsed) || !fillCode(*parsed, code))
        return std::nullopt;
    patchHost(*parsed, candidate, method);
    return dumpJson(*parsed);
}

void LocalPairingPayload::patchHost(Json &object, const QUrl &candidate, const QString &method)
{
    const QString base = LocalNetworkAddress::baseHttpUrl(candidate);
    const QString ws = LocalNetworkAddress::baseWsUrl(candidate);
    object["serverHttp"] = toStdString(base);
    object["serverWs"] = toStdString(ws);
    Json entry = routeEntry(method, base, ws);
    const QString streamId = JsonRead::textFormOrEmpty(object, "streamId");
    const QString code = JsonRead::textFormOrEmpty(object, "code");
    // A watch link needs both the stream and its code, so none is written when either is empty.
    if (!streamId.isEmpty() && !code.isEmpty()) {
        const QString web = base + QStringLiteral("/watch/") + streamId + QStringLiteral("?code=") + code;
        object["web"] = toStdString(web);
        entry["web"] = toStdString(web);
    }
    // Replaces the whole list instead of adding to it, so routes through other addresses do not
    // survive.
    object["connectionMethods"] = Json::array({ entry });
}
