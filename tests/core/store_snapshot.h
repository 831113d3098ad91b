#pragma once

#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>

#include "models/json_support.h"

/// Every value of a preference file as compact JSON text by key, read straight from the file: what a restart
/// would see.
inline QMap<QString, QString> readStoreFile(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const Json doc = parseJsonObject(file.readAll());
    for (const auto &item : doc.at("values").items())
        values.insert(QString::fromStdString(item.key()), dumpJson(item.value()));
    return values;
}

/// The text of one value as the store wrote it (one member a line), read from the file's bytes: also for a value
/// no JSON reader accepts. Empty when the key is not there.
inline QString storedValueText(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray marker = "\n" + QByteArray::fromStdString(Json(key.toStdString()).dump()) + ':';
    const QByteArray bytes = file.readAll();
    const qsizetype start = bytes.indexOf(marker);
    if (start < 0)
        return {};
    QByteArray line = bytes.mid(start + marker.size());
    line.truncate(line.indexOf('\n'));
    if (line.endsWith(','))
        line.chop(1);
    return QString::fromUtf8(line);
}

/// The keys whose value differs between two snapshots (added, changed or removed).
inline QSet<QString> changedKeys(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QSet<QString> keys;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value() || !before.contains(it.key()))
            keys.insert(it.key());
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            keys.insert(it.key());
    }
    return keys;
}
