#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include "models/json_support.h"

/// The tracker entries as the preference file holds them, read straight from the file: what a restart would see.
inline QList<Json> storedTrackerEntries(const QString &preferenceFile)
{
    QList<Json> entries;
    QFile file(preferenceFile);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const Json doc = parseJsonObject(file.readAll());
    if (!doc.at("values").contains("trackerEntries"))
        return entries;
    for (const auto &text : doc.at("values").at("trackerEntries"))
        entries.append(parseJsonObject(QByteArray::fromStdString(text.get<std::string>())));
    return entries;
}
