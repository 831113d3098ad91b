#pragma once

#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

/// One resource record of the kinds service discovery needs (A, PTR, TXT, SRV). Names carry no trailing dot.
struct DnsRecord
{
    enum Type : quint16 { A = 1, PTR = 12, TXT = 16, SRV = 33 };

    QString name;
    quint16 type = 0;
    quint32 ttl = 0;
    /// PTR: the domain name pointed to; SRV: the target host.
    QString target;
    quint16 priority = 0;
    quint16 weight = 0;
    quint16 port = 0;
    /// TXT: each character-string of the record, as sent.
    QList<QByteArray> texts;
    /// A: the IPv4 address.
    QHostAddress address;

    /// Equal for two copies of the same record (names compared without case), whatever their TTL.
    QString identity() const;
};

/**
 * The DNS wire format as far as a multicast DNS querier needs it: building a one-question query and reading the
 * records of a response. Reading never trusts the packet: lengths are checked against the data, compression
 * pointers must point backwards (so they cannot loop), and names longer than DNS allows are refused.
 */
class DnsMessage
{
public:
    static constexpr int kMaxNameLength = 255; // wire bytes, length octets and the final zero included
    static constexpr int kMaxLabelLength = 63;

    /// A standard query (id 0, no flags) with one question of class IN.
    static QByteArray buildQuery(const QString &name, quint16 type);

    /// The message in `packet`, or std::nullopt when it is not a well-formed DNS message.
    static std::optional<DnsMessage> parse(const QByteArray &packet);

    bool isResponse = false;
    /// Answer, authority and additional records of the known types and class IN, in packet order.
    QList<DnsRecord> records;
};
