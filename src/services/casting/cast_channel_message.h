#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

/**
 * One message of the Cast channel: the CastMessage protocol-buffer record (text payloads only), sent behind a
 * four-byte big-endian length. Encoded and decoded by hand; decoding checks every length against the data.
 */
struct CastChannelMessage
{
    static constexpr int kMaxFrameBytes = 64 * 1024; // the largest message a Cast device sends or accepts

    QString sourceId;
    QString destinationId;
    QString nameSpace;
    QString payload; // JSON text

    /// The framed message: length prefix, then the record.
    QByteArray encodeFrame() const;
    /// The record of one frame's body; std::nullopt when it is not a well-formed text CastMessage.
    static std::optional<CastChannelMessage> decode(const QByteArray &body);

    bool operator==(const CastChannelMessage &) const = default;
};
