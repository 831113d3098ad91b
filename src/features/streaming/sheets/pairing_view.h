#pragma once

#include <optional>

#include <QString>

/// What the camera's pairing QR, links and details show at one moment. Taken afresh for every use, so a change
/// of the routes or of the LAN server shows the next time.
struct PairingView
{
    QString streamId;
    QString code;
    QString webUrl;             ///< the session's own web link
    QString qrContent;          ///< the single-route link or the compact JSON
    QString preferredWebUrl;    ///< the link to copy and share: the LAN viewer link while a LAN route serves
    std::optional<QString> lanWebUrl; ///< the LAN server's viewer link, kept from its last start
};
