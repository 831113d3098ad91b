/*
 * Builds, copies and serialises child profiles, and decides which settings apply to a child. Both
 * JSON forms share one key layout and differ only in how the settings are rendered. A profile read
 * from storage keeps its stored text, and copying it tracks whether that text still matches the
 * values.
 */
#include "models/child_profile.h"

#include "models/uuid.h"

ChildProfile::ChildProfile(
    const std::optional<QString> &id, const QString &name, const std::optional<BabyMonitorSettings> &settings)
    : _id(id ? *id : newUuidV4())
    , _name(name)
    , _settings(settings)
{
}

ChildProfile ChildProfile::copyWith(
    const std::optional<BabyMonitorSettings> &settings, const std::optional<QString> &name) const
{
    // Passing the existing id keeps the constructor from generating a new UUID.
    ChildProfile copy(_id, name.value_or(_name), settings);
    copy._stored = copy._name == _name && copy._settings == _settings ? _stored : _stored.changed();
    return copy;
}

std::span<const std::string_view> ChildProfile::storedFields()
{
    // "settings" has to be listed: toJson omits it once cleared, and withUnknownMembers would
    // otherwise bring the old settings back from the stored text.
    static constexpr std::string_view kFields[] = {"id", "name", "settings"};
    return kFields;
}

BabyMonitorSettings ChildProfile::effectiveSettings(const BabyMonitorSettings &appWide) const
{
    return _settings.value_or(appWide).copyWith({ .babyName = _name });
}

Json ChildProfile::toJsonWith(const Json *settings) const
{
    Json json = Json::object();
    json["id"] = _id.toStdString();
    json["name"] = _name.toStdString();
    if (settings)
        json["settings"] = *settings;
    return json;
}

Json ChildProfile::toJson() const
{
    if (!_settings)
        return toJsonWith(nullptr);
    const Json settings = _settings->toJson();
    return toJsonWith(&settings);
}

Json ChildProfile::toPreferenceJson() const
{
    if (!_settings)
        return toJsonWith(nullptr);
    const Json settings = _settings->toPreferenceJson();
    return toJsonWith(&settings);
}

ChildProfile ChildProfile::fromJson(const Json &object, StoredText stored)
{
    const std::optional<QString> id = JsonRead::text(object, "id");
    const QString name = JsonRead::text(object, "name").value_or(QStringLiteral("Baby"));
    std::optional<BabyMonitorSettings> settings;
    // Settings of another type are skipped rather than raising, so that child falls back to the
    // app-wide ones.
    if (const auto it = object.find("settings"); it != object.end() && it->is_object())
        settings = BabyMonitorSettings::fromJson(*it);
    ChildProfile child(id, name, settings);
    child._stored = std::move(stored);
    return child;
}
