/*
 * Decodes the stream id field, or the code field when the first is empty, as a whole pairing;
 * failing that, takes the two fields as a stream id and its code.
 */
#include "features/home/manual_pairing.h"

#include "services/streaming/pairing_payload_reader.h"

std::optional<ParsedPairing> ManualPairing::parse(
    const QString &code, const QString &fallbackServerHttp, const QString &fallbackServerWs, const QString &streamId)
{
    const QString first = streamId.trimmed();
    const QString second = code.trimmed();
    if (auto pairing = PairingPayloadReader::decodePairingPayload(
            first.isEmpty() ? second : first, fallbackServerHttp, fallbackServerWs))
        return pairing;
    // Both must be UUIDs; a mistyped field gives no pairing.
    if (!PairingPayloadReader::isPairingUuid(first) || !PairingPayloadReader::isPairingUuid(second))
        return std::nullopt;
    ParsedPairing pairing;
    pairing.streamId = first;
    pairing.code = second;
    pairing.serverHttp = fallbackServerHttp;
    pairing.serverWs = fallbackServerWs;
    pairing.method = QStringLiteral("cloud");
    return pairing;
}
