/*
 * Turns typed values into DNS wire bytes, big-endian throughout. The record helpers encode owner
 * and payload and pass them to record(), which adds type, class, TTL and length; response() puts
 * the finished records behind a header that counts them.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

// Builds DNS packets byte by byte for tests, without compression unless written out by hand.
namespace DnsTestPackets {

inline QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// Writes each dot-separated label behind its length byte and ends with a zero byte, so "a.b"
// becomes 1 a 1 b 0. A dot separates labels here, so a label that itself holds a dot cannot be
// given.
inline QByteArray name(const QString &dotted)
{
    QByteArray bytes;
    for (const QByteArray &label : dotted.toUtf8().split('.')) {
        bytes.append(char(label.size()));
        bytes.append(label);
    }
    return bytes.append('\0');
}

inline QByteArray header(int answers, int additional = 0, quint16 flags = 0x8400, int questions = 0)
{
    return u16(0) + u16(flags) + u16(questions) + u16(answers) + u16(0) + u16(additional);
}

// The length field is taken from the data, so the two agree for up to 65535 bytes.
inline QByteArray record(const QByteArray &owner, quint16 type, const QByteArray &data, quint32 ttl = 120)
{
    return owner + u16(type) + u16(1) + u32(ttl) + u16(quint16(data.size())) + data;
}

inline QByteArray ptr(const QString &owner, const QString &target, quint32 ttl = 120)
{
    return record(name(owner), 12, name(target), ttl);
}

inline QByteArray srv(const QString &owner, quint16 port, const QString &host)
{
    return record(name(owner), 33, u16(0) + u16(0) + u16(port) + name(host));
}

inline QByteArray txt(const QString &owner, const QList<QByteArray> &strings)
{
    QByteArray data;
    for (const QByteArray &text : strings)
        data.append(char(text.size())).append(text);
    return record(name(owner), 16, data);
}

inline QByteArray a(const QString &owner, const QByteArray &address)
{
    return record(name(owner), 1, address);
}

inline QByteArray response(const QList<QByteArray> &records)
{
    QByteArray packet = header(int(records.size()));
    for (const QByteArray &item : records)
        packet.append(item);
    return packet;
}

} // namespace DnsTestPackets
