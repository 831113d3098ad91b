/*
 * Converts lullaby tracks to and from JSON and supplies the built-in fallback track. The stored
 * form extends the form sent to viewers, so a key added to the public form appears in both.
 */
#include "models/lullaby_track.h"

namespace {

QString requiredText(const Json &object, const char *key)
{
    // A value of another type already raises inside JsonRead::text; the check below catches only
    // an absent or null key.
    const std::optional<QString> value = JsonRead::text(object, key);
    if (!value)
        throw JsonTypeError(QStringLiteral("a lullaby needs \"%1\"").arg(QLatin1String(key)));
    return *value;
}

} // namespace

const LullabyTrack &LullabyTrack::defaultTrack()
{
    // Constructed on the first call and kept until the program ends, so callers may hold the
    // returned reference.
    static const LullabyTrack track(QStringLiteral("default_lullaby"), QStringLiteral("Baby Sleep Music"),
        QStringLiteral("audio/lullaby_baby_sleep_music.mp3"), true);
    return track;
}

Json LullabyTrack::toJson() const
{
    Json json = toPublicJson();
    json["source"] = _source.toStdString();
    json["builtIn"] = _builtIn;
    return json;
}

Json LullabyTrack::toPublicJson() const
{
    Json json = Json::object();
    json["id"] = _id.toStdString();
    json["name"] = _name.toStdString();
    return json;
}

std::span<const std::string_view> LullabyTrack::storedFields()
{
    static constexpr std::string_view kFields[] = {"id", "name", "source", "builtIn"};
    return kFields;
}

LullabyTrack LullabyTrack::fromJson(const Json &object, StoredText stored)
{
    QString id = requiredText(object, "id");
    QString name = requiredText(object, "name");
    QString source = requiredText(object, "source");
    LullabyTrack track(id, name, source, JsonRead::boolean(object, "builtIn").value_or(false));
    track._stored = std::move(stored);
    return track;
}
