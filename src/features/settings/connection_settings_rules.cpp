/*
 * Checks the connection fields' text and turns it into usable values, without keeping state. Ports
 * have two rules: while typing, an unfinished or out-of-range entry gives no value, whereas on
 * submit there is a port in every case. Names and passwords are trimmed, then accepted or refused
 * by length.
 */
#include "features/settings/connection_settings_rules.h"

#include <algorithm>

#include "models/baby_monitor_settings.h"

namespace ConnectionSettingsRules {

namespace {

// A whole number, optionally signed; a number too large even for 64 bits counts as no number.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    // Blank text, stray characters and overflow all leave ok false.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> trimmedWithin(const QString &text, qsizetype least, qsizetype most)
{
    const QString trimmed = text.trimmed();
    // Both bounds are inclusive and apply to the trimmed text, which is also what is returned.
    if (trimmed.size() < least || trimmed.size() > most)
        return std::nullopt;
    return trimmed;
}

} // namespace

std::optional<int> portWhileTyping(const QString &text)
{
    const std::optional<qint64> value = wholeNumber(text);
    if (!value || *value < BabyMonitorSettings::kMinLocalNetworkPort || *value > BabyMonitorSettings::kMaxLocalNetworkPort)
        return std::nullopt;
    return int(*value);
}

int portOnSubmit(const QString &text)
{
    // Text that is no number gives the default port; a number out of range moves to the nearest
    // limit. Clamping happens in 64 bits, so 5000000000 becomes the highest port before the
    // narrowing to int.
    const qint64 value = wholeNumber(text).value_or(BabyMonitorSettings::kDefaultLocalNetworkPort);
    return int(std::clamp<qint64>(value, BabyMonitorSettings::kMinLocalNetworkPort,
                                  BabyMonitorSettings::kMaxLocalNetworkPort));
}

std::optional<QString> networkName(const QString &text)
{
    return trimmedWithin(text, 1, BabyMonitorSettings::kMaxSsidLength);
}

std::optional<QString> networkPassword(const QString &text)
{
    return trimmedWithin(text, BabyMonitorSettings::kMinPasswordLength, BabyMonitorSettings::kMaxPasswordLength);
}

} // namespace ConnectionSettingsRules
