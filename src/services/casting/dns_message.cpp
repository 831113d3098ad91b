/*
 * Parses mDNS packets into address, pointer, service and text records, and builds single-question
 * queries. PacketReader carries the position and a failure flag that stays set, so parse() can
 * read several values in a row and check once. For each record, parse() works out where its data
 * ends, lets readRecordData() decode the types it knows, and then moves to that end whatever was
 * read. One malformed record makes parse() give up the whole packet; other types and classes are
 * just skipped.
 */
#include "services/casting/dns_message.h"

#include <QtEndian>

namespace {

constexpr quint16 kClassIn = 1;
constexpr quint16 kClassMask = 0x7fff; // the top bit is mDNS's cache-flush (answers) or unicast-response (questions)
constexpr int kHeaderLength = 12;

// Reads a packet front to back; any read past the end marks the reader failed.
class PacketReader
{
public:
    // Keeps a reference, not a copy: the packet must outlive the reader.
    explicit PacketReader(const QByteArray &data)
        : _data(data)
    {
    }

    bool failed() const { return _failed; }
    int position() const { return _position; }
    // Does no range check; parse() passes only an end it has compared with the packet size.
    void seek(int position) { _position = position; }

    quint8 u8()
    {
        if (!need(1))
            return 0;
        return quint8(_data.at(_position++));
    }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 value = qFromBigEndian<quint16>(_data.constData() + _position);
        _position += 2;
        return value;
    }
    quint32 u32()
    {
        if (!need(4))
            return 0;
        const quint32 value = qFromBigEndian<quint32>(_data.constData() + _position);
        _position += 4;
        return value;
    }
    QByteArray bytes(int count)
    {
        if (!need(count))
            return {};
        const QByteArray value = _data.mid(_position, count);
        _position += count;
        return value;
    }
    void fail() { _failed = true; }

    // A possibly compressed name. Every pointer must point before the place it was read from, which bounds the
    // walk and rules out loops; the expanded name must stay within DNS's 255 bytes.
    QString name()
    {
        QByteArrayList labels;
        // Starts at 1 for the closing zero byte, and each label adds its length byte and its text:
        // "tv.local" counts 1 + 3 + 6 = 10.
        int wireLength = 1;
        int cursor = _position;
        int resumeAt = -1;
        while (!_failed) {
            if (cursor >= _data.size())
                return failName();
            const quint8 length = quint8(_data.at(cursor));
            if (length == 0) {
                ++cursor;
                break;
            }
            // Two set top bits mark a pointer, with the offset in the other 14 bits: 0xC0 0x0C
            // means offset 12.
            if ((length & 0xc0) == 0xc0) {
                if (cursor + 1 >= _data.size())
                    return failName();
                const int pointer = ((length & 0x3f) << 8) | quint8(_data.at(cursor + 1));
                if (pointer >= cursor)
                    return failName();
                // Reading goes on after the first pointer, not after the place it led to. One at
                // 40 sets the position to 42, however many more follow.
                if (resumeAt < 0)
                    resumeAt = cursor + 2;
                cursor = pointer;
                continue;
            }
            if ((length & 0xc0) != 0 || cursor + 1 + length > _data.size())
                return failName();
            wireLength += 1 + length;
            if (wireLength > DnsMessage::kMaxNameLength)
                return failName();
            labels.append(_data.mid(cursor + 1, length));
            cursor += 1 + length;
        }
        _position = resumeAt >= 0 ? resumeAt : cursor;
        return QString::fromUtf8(labels.join('.'));
    }

private:
    bool need(int count)
    {
        if (_failed || count < 0 || _position + count > _data.size()) {
            _failed = true;
            return false;
        }
        return true;
    }
    QString failName()
    {
        _failed = true;
        return {};
    }

    const QByteArray &_data;
    int _position = 0;
    bool _failed = false;
};

// Returns false when the data does not fit the record's length. Names may follow pointers outside
// the data, but the position after them must not pass dataEnd.
bool readRecordData(PacketReader &reader, DnsRecord &record, int dataEnd)
{
    switch (record.type) {
    case DnsRecord::A: {
        if (dataEnd - reader.position() != 4)
            return false;
        record.address = QHostAddress(reader.u32());
        break;
    }
    case DnsRecord::PTR:
        record.target = reader.name();
        break;
    case DnsRecord::SRV:
        record.priority = reader.u16();
        record.weight = reader.u16();
        record.port = reader.u16();
        record.target = reader.name();
        break;
    case DnsRecord::TXT:
        while (!reader.failed() && reader.position() < dataEnd) {
            const int length = reader.u8();
            if (reader.position() + length > dataEnd)
                return false;
            const QByteArray text = reader.bytes(length);
            if (!text.isEmpty())
                record.texts.append(text);
        }
        break;
    default:
        return false;
    }
    return !reader.failed() && reader.position() <= dataEnd;
}

} // namespace

// Builds a key for comparing records. Names are lower-cased because DNS ignores their case, and
// the ttl is left out, so a repeat with a new lifetime gives the same key.
QString DnsRecord::identity() const
{
    QString key = QStringLiteral("%1|%2|").arg(type).arg(name.toLower());
    switch (type) {
    case A:
        return key + address.toString();
    case PTR:
        return key + target.toLower();
    case SRV:
        return key + QStringLiteral("%1 %2 %3 %4").arg(priority).arg(weight).arg(port).arg(target.toLower());
    case TXT:
        // The zero byte keeps the texts "ab", "c" apart from "a", "bc", and hex carries arbitrary
        // bytes unchanged.
        return key + QString::fromLatin1(texts.join('\0').toHex());
    default:
        return key;
    }
}

QByteArray DnsMessage::buildQuery(const QString &name, quint16 type)
{
    QByteArray packet(kHeaderLength, '\0');
    qToBigEndian<quint16>(1, packet.data() + 4); // one question
    for (const QByteArray &label : name.toUtf8().split('.')) {
        // Skipping empty labels allows a trailing dot: "tv.local." is written as 2 tv 5 local 0. A
        // zero length in the middle would end the name early.
        if (label.isEmpty())
            continue;
        const QByteArray part = label.left(kMaxLabelLength);
        packet.append(char(part.size()));
        packet.append(part);
    }
    packet.append('\0');
    char tail[4];
    qToBigEndian<quint16>(type, tail);
    qToBigEndian<quint16>(kClassIn, tail + 2);
    packet.append(tail, 4);
    return packet;
}

std::optional<DnsMessage> DnsMessage::parse(const QByteArray &packet)
{
    PacketReader reader(packet);
    reader.u16(); // id
    const quint16 flags = reader.u16();
    const int questions = reader.u16();
    const int recordCount = reader.u16() + reader.u16() + reader.u16();
    if (reader.failed())
        return std::nullopt;

    DnsMessage message;
    message.isResponse = (flags & 0x8000) != 0;
    for (int i = 0; i < questions && !reader.failed(); ++i) {
        reader.name();
        reader.u32(); // type and class
    }
    for (int i = 0; i < recordCount && !reader.failed(); ++i) {
        DnsRecord record;
        record.name = reader.name();
        record.type = reader.u16();
        // 0x8001 masks to 1, so an answer with the cache-flush bit still counts as class IN.
        const quint16 recordClass = reader.u16() & kClassMask;
        record.ttl = reader.u32();
        const int dataLength = reader.u16();
        const int dataStart = reader.position();
        const int dataEnd = dataStart + dataLength;
        if (reader.failed() || dataEnd > packet.size())
            return std::nullopt;
        const bool known = recordClass == kClassIn
            && (record.type == DnsRecord::A || record.type == DnsRecord::PTR || record.type == DnsRecord::SRV
                || record.type == DnsRecord::TXT);
        if (known) {
            if (!readRecordData(reader, record, dataEnd))
                return std::nullopt;
            message.records.append(record);
        }
        // Steps over the data of skipped records and any bytes a decoded one left unread.
        reader.seek(dataEnd);
    }
    if (reader.failed())
        return std::nullopt;
    return message;
}
