/*
 * Converts between name and value pairs and the query text of a pairing link. build() encodes each
 * side before adding the separators, and parse() splits on the separators before decoding, so "&"
 * and "=" inside a value survive the round trip.
 */
#include "services/streaming/pairing_link_query.h"

#include <QByteArray>
#include <QUrl>

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

} // namespace

QString PairingLinkQuery::encodeComponent(const QString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    // An escaped byte takes three characters, so this covers the longest result.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            out += QLatin1Char(c);
        } else if (c == ' ') {
            out += QLatin1Char('+');
        } else {
            // char may be signed, and a byte above 0x7F would then give a negative table index.
            // "é" is the bytes C3 A9 and becomes "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[byte >> 4]);
            out += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return out;
}

QString PairingLinkQuery::decodeComponent(const QString &encoded)
{
    QByteArray bytes = encoded.toUtf8();
    bytes.replace('+', ' '); // before unescaping, so that "%2B" stays a plus sign
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

QString PairingLinkQuery::build(const QList<Item> &items)
{
    QString query;
    for (const Item &item : items) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        query += encodeComponent(item.first) + QLatin1Char('=') + encodeComponent(item.second);
    }
    return query;
}

QList<PairingLinkQuery::Item> PairingLinkQuery::parse(const QString &encodedQuery)
{
    QList<Item> items;
    // Empty parts are skipped, so "a=1&&b=2" gives two items.
    for (const QString &part : encodedQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first "=" divides: "a=b=c" is the name "a" with the value "b=c".
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString name = decodeComponent(equals < 0 ? part : part.left(equals));
        if (name.isEmpty())
            continue;
        items.append({ name, equals < 0 ? QString() : decodeComponent(part.mid(equals + 1)) });
    }
    return items;
}
