#pragma once

#include "models/json_support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// A JSON object written out in a test, read as the app reads stored JSON.
inline Json json(const char *text)
{
    return parseJsonObject(QByteArray(text));
}

/// An object's keys in their written order.
inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

/// A UTF-8 literal as text. Raw JSON texts go through a function: moc takes "//" inside a raw string in a macro for a
/// comment.
inline QString u8(const char *text)
{
    return QString::fromUtf8(text);
}
