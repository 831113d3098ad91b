/*
 * Converts Cast channel messages between their Qt string fields and the protocol-buffer bytes on
 * the wire. Both directions rest on the varint helpers: encoding builds the record first and then
 * puts its length in front, while decoding takes a body without that prefix. Decoding walks the
 * fields by key in whatever order they come, skips unknown field numbers and gives up at the first
 * malformed field.
 */
#include "services/casting/cast_channel_message.h"

#include <QtEndian>

namespace {

enum Field {
    kProtocolVersion = 1,
    kSourceId = 2,
    kDestinationId = 3,
    kNamespace = 4,
    kPayloadType = 5,
    kPayloadUtf8 = 6
};
enum WireType { kVarint = 0, kLengthDelimited = 2 };

// Seven bits go in each byte, lowest group first, with the top bit set while more follow: 300
// becomes 0xAC 0x02. The do-while makes zero still produce one byte.
void appendVarint(QByteArray &out, quint64 value)
{
    do {
        quint8 byte = value & 0x7f;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(char(byte));
    } while (value);
}

void appendText(QByteArray &out, int field, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The key packs the field number above three wire-type bits: field 2 gives 2 << 3 | 2 = 0x12.
    appendVarint(out, quint64(field << 3 | kLengthDelimited));
    appendVarint(out, quint64(utf8.size()));
    out.append(utf8);
}

bool readVarint(const QByteArray &data, int &at, quint64 &value)
{
    value = 0;
    // Shifts run from 0 to 63, so a value still unfinished after ten bytes is refused.
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= data.size())
            return false;
        const quint8 byte = quint8(data.at(at++));
        value |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

} // namespace

QByteArray CastChannelMessage::encodeFrame() const
{
    QByteArray record;
    appendVarint(record, kProtocolVersion << 3 | kVarint);
    appendVarint(record, 0); // CASTV2_1_0
    appendText(record, kSourceId, sourceId);
    appendText(record, kDestinationId, destinationId);
    appendText(record, kNamespace, nameSpace);
    appendVarint(record, kPayloadType << 3 | kVarint);
    appendVarint(record, 0); // STRING
    appendText(record, kPayloadUtf8, payload);

    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(record.size()), frame.data());
    return frame + record;
}

std::optional<CastChannelMessage> CastChannelMessage::decode(const QByteArray &body)
{
    CastChannelMessage message;
    bool hasPayload = false;
    int at = 0;
    while (at < body.size()) {
        quint64 key = 0;
        if (!readVarint(body, at, key))
            return std::nullopt;
        const int field = int(key >> 3);
        const int wireType = int(key & 7);
        if (wireType == kVarint) {
            quint64 value = 0;
            if (!readVarint(body, at, value))
                return std::nullopt;
            if (field == kPayloadType && value != 0)
                return std::nullopt; // binary payloads are never used by the namespaces we speak
        } else if (wireType == kLengthDelimited) {
            quint64 length = 0;
            // Compared as 64-bit before the cast to int, so a huge length cannot wrap to a small
            // one.
            if (!readVarint(body, at, length) || length > quint64(body.size() - at))
                return std::nullopt;
            const QString text = QString::fromUtf8(body.mid(at, int(length)));
            at += int(length);
            switch (field) {
            case kSourceId:
                message.sourceId = text;
                break;
            case kDestinationId:
                message.destinationId = text;
                break;
            case kNamespace:
                message.nameSpace = text;
                break;
            case kPayloadUtf8:
                message.payload = text;
                hasPayload = true;
                break;
            default:
                break;
            }
        } else {
            return std::nullopt;
        }
    }
    // An empty payload passes as long as its field was present; an empty namespace does not.
    if (message.nameSpace.isEmpty() || !hasPayload)
        return std::nullopt;
    return message;
}
