#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QUrl>

#include "models/json_support.h"
#include "services/streaming/parsed_pairing.h"

/**
 * Reads every text that may describe a camera to pair with: the camera's full JSON payload (and the viewer's share
 * form, a full payload without routes), the compact JSON of its QR code and the watch link of a single route. It
 * never touches the network or any state, and it never raises: a text that is not an acceptable pairing reads as
 * std::nullopt, and the caller chooses the message.
 *
 * Addresses that would later be loaded or opened are checked here: an HTTP base or web page that is not an http or
 * https URL is never carried into a pairing.
 */
class PairingPayloadReader
{
public:
    /// The pairing that `text` describes. The fallbacks serve payloads that name no server at all (the manual code
    /// path passes the app's own servers).
    static std::optional<ParsedPairing> decodePairingPayload(const QString &text,
        const std::optional<QString> &fallbackServerHttp = std::nullopt,
        const std::optional<QString> &fallbackServerWs = std::nullopt);

    /// The full-form object of a compact payload ("t" equal to "tq"), or std::nullopt when `object` is not a valid
    /// compact payload.
    static std::optional<Json> expandCompactPairingPayload(const Json &object);

    /// One pairing per usable entry of the payload's "connectionMethods", in payload order. Raises JsonTypeError
    /// when a top-level child or device value is not a text.
    static std::vector<ParsedPairing> connectionAlternatives(
        const Json &object, const QString &streamId, const QString &code);

    /// The "serverHttp" URLs of the candidate maps in `value` (a list), in order, duplicates kept.
    static QList<QUrl> directCandidates(const Json &value);

    /// True for the text form of a UUID of version 1 to 5 (either case), with nothing before or after it.
    static bool isPairingUuid(const QString &text);

    /// True for an absolute http or https URL with a host: the only kind of address taken from a pairing to be
    /// loaded or opened.
    static bool isWebAddress(const QString &text);

    /// The path segment after the first "watch" segment of a link, percent-decoded; std::nullopt without one.
    static std::optional<QString> watchLinkStreamId(const QUrl &link);
    /// The first value of `name` in a link's query, decoded as pairing links encode it; std::nullopt without one.
    static std::optional<QString> linkQueryValue(const QUrl &link, const QString &name);

private:
    static std::optional<ParsedPairing> _decodeJson(const QString &text,
        const std::optional<QString> &fallbackServerHttp, const std::optional<QString> &fallbackServerWs);
    static std::optional<ParsedPairing> _decodeObject(const Json &object,
        const std::optional<QString> &fallbackServerHttp, const std::optional<QString> &fallbackServerWs);
    static std::optional<ParsedPairing> _decodeLink(const QString &text);
};
