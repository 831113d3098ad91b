/*
 * Filters the metadata a viewer sends down to a small flat map of numbers, booleans and cleaned
 * texts.
 */
#include "services/local_network/lan_viewer_metadata.h"

#include "platform/peer_text.h"

QString LanViewerMetadata::cleanText(const QString &text)
{
    return PeerText::clean(text);
}

Json LanViewerMetadata::clean(const Json &value)
{
    Json cleaned = Json::object();
    if (!value.is_object())
        return cleaned;
    std::size_t seen = 0;
    // `seen` also counts skipped entries: with 20 entries of which the first 3 are lists, entries
    // 4 to 16 are examined and at most 13 are kept.
    for (auto it = value.begin(); it != value.end() && seen < kMaxEntries; ++it, ++seen) {
        const QString key = toQString(it.key());
        if (key.size() > kMaxKeyLength || key == QLatin1String("__proto__") || key == QLatin1String("constructor"))
            continue;
        const Json &entry = it.value();
        if (entry.is_number() || entry.is_boolean())
            cleaned[it.key()] = entry;
        else if (entry.is_string())
            cleaned[it.key()] = toStdString(cleanText(toQString(entry.get<std::string>())));
    }
    return cleaned;
}
