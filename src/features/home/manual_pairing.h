#pragma once

#include <optional>

#include <QString>

#include "services/streaming/parsed_pairing.h"

/**
 * Reads what the user typed into the manual code dialog: a pairing text or link in either field (the first field
 * wins), or a bare stream id with its code. The app's own servers stand in for the addresses a manual entry lacks.
 */
class ManualPairing
{
public:
    static std::optional<ParsedPairing> parse(
        const QString &code, const QString &fallbackServerHttp, const QString &fallbackServerWs,
        const QString &streamId);
};
