#pragma once

#include <optional>

#include <QString>

#include "services/local_network/discovered_velmora_stream.h"

/// A stream id and pairing code read from what the user typed or scanned for one camera of the LAN search.
struct QrPairingData
{
    QString streamId;
    QString code;

    bool operator==(const QrPairingData &) const = default;
};

/**
 * Turns the code (or QR text, or link) the user gives for a camera found on the LAN into that camera's complete
 * pairing text: the beacon's payload with the code and its web link put in. Pure functions; never raise.
 *
 * A pairing read from a QR text or link counts only when it names exactly the chosen camera's stream, so a code
 * meant for one camera never goes to another camera's server.
 */
class LocalStreamPairingText
{
public:
    /// The pairing text for `camera` from the user's input; std::nullopt when the input is neither a code nor a
    /// pairing of this camera's stream, or the camera's payload cannot carry a code.
    static std::optional<QString> _payloadForPairingInput(const DiscoveredVelmoraStream &camera, const QString &input);

    /// The pairing code in the user's input for `camera`: the input itself when it is a code, else the code of a
    /// QR text or link of this camera's stream; std::nullopt for anything else.
    static std::optional<QString> codeForPairingInput(const DiscoveredVelmoraStream &camera, const QString &input);

    /// The stream id and code of a full or compact pairing JSON, or of a watch link; both must be UUIDs.
    static std::optional<QrPairingData> _decodeQrPairingData(const QString &text);

    /// The "code" query value of a web link; empty when the link does not parse or has none.
    static QString _codeFromWatchUrl(const QString &link);

    /// The camera's payload with "code" and "web" set; std::nullopt when the payload is not a JSON object or its
    /// "serverHttp" is not an http or https address.
    static std::optional<QString> _payloadWithCode(const DiscoveredVelmoraStream &camera, const QString &code);

    /// True when the beacon's payload is a JSON object, the only kind a code can be put into.
    static bool hasObjectPayload(const DiscoveredVelmoraStream &camera);
};
