#pragma once

#include <QList>
#include <QPair>
#include <QString>

/**
 * The query encoding of pairing links: UTF-8, every byte other than ASCII letters, digits and "-._~" written as a
 * percent escape with upper-case hex digits, except a blank, which becomes "+". Readers take "+" as a blank and
 * either hex case.
 */
class PairingLinkQuery
{
public:
    using Item = QPair<QString, QString>;

    static QString encodeComponent(const QString &text);
    static QString decodeComponent(const QString &encoded);

    /// "name=value&..." with every name and value encoded, in the given order.
    static QString build(const QList<Item> &items);
    /// The items of an encoded query (the part after "?"), in order; an item without "=" has an empty value and
    /// an item with an empty name is skipped.
    static QList<Item> parse(const QString &encodedQuery);
};
