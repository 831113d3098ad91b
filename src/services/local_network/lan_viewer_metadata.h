#pragma once

#include "models/json_support.h"

/**
 * What the LAN server keeps of the metadata a viewer registers with: of the first kMaxEntries entries as received
 * (later ones are lost even when earlier ones were skipped), the numbers and booleans as they are and the texts
 * as PeerText::clean keeps them (no control characters or surrounding white space, at most 128 characters: they
 * reach the camera's screen and logs). Keys longer than kMaxKeyLength, "__proto__",
 * "constructor", and null, list and map values are skipped. Anything but a map gives an empty map.
 */
class LanViewerMetadata
{
public:
    static constexpr std::size_t kMaxEntries = 16;
    static constexpr qsizetype kMaxKeyLength = 64;

    static Json clean(const Json &value);
    static QString cleanText(const QString &text);
};
