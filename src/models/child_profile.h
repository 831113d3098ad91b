#pragma once

#include <optional>
#include <span>
#include <string_view>

#include <QString>

#include "models/baby_monitor_settings.h"
#include "models/json_support.h"
#include "models/stored_text.h"

/// One child the app monitors. Without settings of its own the child uses the app-wide settings.
class ChildProfile
{
public:
    /// No id gives a new UUID version 4.
    ChildProfile(const std::optional<QString> &id, const QString &name,
        const std::optional<BabyMonitorSettings> &settings = std::nullopt);

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    const std::optional<BabyMonitorSettings> &settings() const { return _settings; }

    /// The same id with `settings` (none clears them) and `name`, or the current name when none is given.
    ChildProfile copyWith(
        const std::optional<BabyMonitorSettings> &settings, const std::optional<QString> &name = std::nullopt) const;

    /// The child's own settings, else `appWide`, in both cases with babyName set to the child's name.
    BabyMonitorSettings effectiveSettings(const BabyMonitorSettings &appWide) const;

    /// id, name and, only when the child has its own settings, settings.
    Json toJson() const;
    /// As toJson, with the settings in their preference-store form (credentials blanked).
    Json toPreferenceJson() const;
    /// Strict id (absent: a new UUID) and name (absent: "Baby"); settings only when it is a JSON object.
    static ChildProfile fromJson(const Json &object, StoredText stored = {});
    /// The stored text the child was read from (none for a new one); a copy with other values is a changed one.
    const StoredText &stored() const { return _stored; }
    /// The members fromJson reads: the others of a stored child are carried over when it is written anew.
    static std::span<const std::string_view> storedFields();

    bool operator==(const ChildProfile &other) const = default;

private:
    Json toJsonWith(const Json *settings) const;

    QString _id;
    QString _name;
    std::optional<BabyMonitorSettings> _settings;
    StoredText _stored;
};
