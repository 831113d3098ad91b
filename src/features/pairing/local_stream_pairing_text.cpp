/*
 * Reads the code out of what is entered to pair with a discovered camera, and builds that camera's
 * payload with the code in it. The input may be a bare code, a JSON object or a watch link; the
 * last two also name a stream, which must be the camera's. Input that does not fit gives nullopt.
 */
#include "features/pairing/local_stream_pairing_text.h"

#include <QUrl>

#include "models/json_support.h"
#include "services/streaming/pairing_payload_reader.h"

namespace {

// Text that parses to an array, a number or a string is refused too, so callers can look up keys
// straight away.
std::optional<Json> objectOf(const QString &text)
{
    std::optional<Json> value = tryParseJson(text.toUtf8());
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

std::optional<QrPairingData> bothUuids(QrPairingData data)
{
    if (!PairingPayloadReader::isPairingUuid(data.streamId) || !PairingPayloadReader::isPairingUuid(data.code))
        return std::nullopt;
    return data;
}

// Accepts two spellings of the same data: short keys when t is "tq", long ones when type is
// "tavrin_stream". The short form is tested first.
std::optional<QrPairingData> fromJson(const QString &text)
{
    const std::optional<Json> object = objectOf(text);
    if (!object)
        return std::nullopt;
    QrPairingData data;
    std::optional<QString> code;
    if (JsonRead::textFormOrEmpty(*object, "t") == QLatin1String("tq")) {
        data.streamId = JsonRead::textFormOrEmpty(*object, "s");
        code = JsonRead::textForm(*object, "c");
    } else if (JsonRead::textFormOrEmpty(*object, "type") == QLatin1String("tavrin_stream")) {
        data.streamId = JsonRead::textFormOrEmpty(*object, "streamId");
        code = JsonRead::textForm(*object, "code");
    } else {
        return std::nullopt;
    }
    // The code inside the web link is used only when the object gives none of its own; a given
    // code that is not a UUID is not replaced, and the whole object is refused.
    data.code = code ? *code : LocalStreamPairingText::_codeFromWatchUrl(JsonRead::textFormOrEmpty(*object, "web"));
    return bothUuids(data);
}

std::optional<QrPairingData> fromLink(const QString &text)
{
    // Only the path names the stream here: a stream id in the query is not looked for.
    const QUrl link(text);
    if (!link.isValid() || link.scheme().isEmpty() || link.host().isEmpty())
        return std::nullopt;
    const std::optional<QString> streamId = PairingPayloadReader::watchLinkStreamId(link);
    if (!streamId)
        return std::nullopt;
    return bothUuids({ *streamId, PairingPayloadReader::linkQueryValue(link, QStringLiteral("code")).value_or(QString()) });
}

} // namespace

std::optional<QString> LocalStreamPairingText::_payloadForPairingInput(
    const DiscoveredVelmoraStream &camera, const QString &input)
{
    const std::optional<QString> code = codeForPairingInput(camera, input);
    return code ? _payloadWithCode(camera, *code) : std::nullopt;
}

std::optional<QString> LocalStreamPairingText::codeForPairingInput(
    const DiscoveredVelmoraStream &camera, const QString &input)
{
    const QString trimmed = input.trimmed();
    // A bare code names no stream, so there is none to compare with the camera's.
    if (PairingPayloadReader::isPairingUuid(trimmed))
        return trimmed;
    const std::optional<QrPairingData> pairing = _decodeQrPairingData(trimmed);
    if (!pairing || pairing->streamId != camera.streamId)
        return std::nullopt;
    return pairing->code;
}

std::optional<QrPairingData> LocalStreamPairingText::_decodeQrPairingData(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The first character decides: text that starts with a brace is never tried as a link, even
    // when its JSON is broken.
    return trimmed.startsWith(QLatin1Char('{')) ? fromJson(trimmed) : fromLink(trimmed);
}

QString LocalStreamPairingText::_codeFromWatchUrl(const QString &link)
{
    const QUrl url(link);
    if (link.isEmpty() || !url.isValid())
        return {};
    return PairingPayloadReader::linkQueryValue(url, QStringLiteral("code")).value_or(QString());
}

std::optional<QString> LocalStreamPairingText::_payloadWithCode(const DiscoveredVelmoraStream &camera, const QString &code)
{
    // Starts from the camera's own payload, so fields other than code and web are passed on with
    // the values they had.
    std::optional<Json> payload = objectOf(camera.payload);
    if (!payload)
        return std::nullopt;
    // The code goes to this address (the route lookup): only a web server is ever given it.
    const QString serverHttp = JsonRead::textFormOrEmpty(*payload, "serverHttp");
    if (!PairingPayloadReader::isWebAddress(serverHttp))
        return std::nullopt;
    (*payload)["code"] = toStdString(code);
    (*payload)["web"] = toStdString(serverHttp + QStringLiteral("/watch/") + JsonRead::textFormOrEmpty(*payload, "streamId")
        + QStringLiteral("?code=") + code);
    return dumpJson(*payload);
}

bool LocalStreamPairingText::hasObjectPayload(const DiscoveredVelmoraStream &camera)
{
    // Being an object is enough here; _payloadWithCode() can still refuse the same payload over
    // its serverHttp.
    return objectOf(camera.payload).has_value();
}
