/*
 * Converts one tracker entry to JSON and back. Optional times and measures are left out when they
 * have no value, and their absence is read back as no value. Reading raises JsonTypeError when the
 * creation time is missing or unreadable, when an optional time cannot be parsed, or when the type
 * or feeding type is unknown; other absent keys get an empty or false value. The key names appear
 * in toJson, fromJson and storedFields, which have to be changed together.
 */
#include "models/baby_tracker_entry.h"

namespace {

void putTimeIfSet(Json &json, const char *key, const std::optional<Timestamp> &time)
{
    if (time)
        json[key] = time->toIsoString().toStdString();
}

void putNumberIfSet(Json &json, const char *key, const std::optional<double> &number)
{
    // Tests whether there is a number, not whether it differs from zero, so a measured 0 is
    // written.
    if (number)
        json[key] = *number;
}

// An optional time: absent or null gives none; a text that is no time raises, so that the entry is kept aside
// with its time instead of losing it.
std::optional<Timestamp> readOptionalTime(const Json &object, const char *key)
{
    const std::optional<QString> text = JsonRead::text(object, key);
    if (!text)
        return std::nullopt;
    const std::optional<Timestamp> time = Timestamp::parse(*text);
    if (!time)
        throw JsonTypeError(QStringLiteral("\"%1\" is not a time").arg(QLatin1String(key)));
    return time;
}

// More lenient than the readers of times and known values: an item that is not a text is skipped
// and the rest of the list is kept.
QStringList readPaths(const Json &object)
{
    QStringList paths;
    if (const Json *list = JsonRead::array(object, "imagePaths")) {
        for (const Json &item : *list) {
            if (item.is_string())
                paths.append(QString::fromStdString(item.get_ref<const std::string &>()));
        }
    }
    return paths;
}

// The fallback is for an absent value only; an unknown one raises instead of being replaced. For
// "type", no value gives "note", "sleep" gives "sleep", and "bath" raises.
QString readKnown(const Json &object, const char *key, std::initializer_list<const char *> known,
                  const char *absent)
{
    const std::optional<QString> value = JsonRead::textForm(object, key);
    if (!value)
        return QString::fromLatin1(absent);
    // The empty text serves as the sign for "not in the list", so the list itself must not contain
    // an empty text.
    const QString read = JsonRead::oneOf(value, known, "");
    if (read.isEmpty())
        throw JsonTypeError(QStringLiteral("\"%1\" holds a value this version does not know").arg(QLatin1String(key)));
    return read;
}


} // namespace

Json BabyTrackerEntry::toJson() const
{
    Json paths = Json::array();
    for (const QString &path : _f.imagePaths)
        paths.push_back(path.toStdString());

    Json json = Json::object();
    json["id"] = _f.id.toStdString();
    json["childId"] = _f.childId.toStdString();
    json["type"] = _f.type.toStdString();
    json["createdAt"] = _f.createdAt.toIsoString().toStdString();
    json["note"] = _f.note.toStdString();
    json["imagePaths"] = std::move(paths);
    putTimeIfSet(json, "sleepStartAt", _f.sleepStartAt);
    putTimeIfSet(json, "sleepEndAt", _f.sleepEndAt);
    json["feedingType"] = _f.feedingType.toStdString();
    putNumberIfSet(json, "milkMl", _f.milkMl);
    json["diaperWet"] = _f.diaperWet;
    json["diaperDirty"] = _f.diaperDirty;
    putNumberIfSet(json, "weightKg", _f.weightKg);
    putNumberIfSet(json, "heightCm", _f.heightCm);
    putNumberIfSet(json, "temperatureC", _f.temperatureC);
    return json;
}

std::span<const std::string_view> BabyTrackerEntry::storedFields()
{
    // Static, so the returned span stays valid after the call. The optional keys are listed too,
    // although toJson may leave them out of a given entry.
    static constexpr std::string_view kFields[] = {"id", "childId", "type", "createdAt", "note", "imagePaths", "sleepStartAt", "sleepEndAt", "feedingType", "milkMl", "diaperWet", "diaperDirty", "weightKg", "heightCm", "temperatureC"};
    return kFields;
}

BabyTrackerEntry BabyTrackerEntry::fromJson(const Json &o, StoredText stored)
{
    using namespace JsonRead;
    Fields f;
    f.id = text(o, "id").value_or(QString());
    f.childId = text(o, "childId").value_or(QString());
    f.type = _parseType(o);
    const std::optional<QString> createdAt = text(o, "createdAt");
    const std::optional<Timestamp> created = createdAt ? Timestamp::parse(*createdAt) : std::nullopt;
    // A missing text and one that does not parse both arrive here as no time, so one test covers
    // both.
    if (!created)
        throw JsonTypeError(QStringLiteral("an entry needs the time it was made"));
    f.createdAt = *created;
    f.note = text(o, "note").value_or(QString());
    f.imagePaths = readPaths(o);
    f.sleepStartAt = readOptionalTime(o, "sleepStartAt");
    f.sleepEndAt = readOptionalTime(o, "sleepEndAt");
    f.feedingType = _parseFeedingType(o);
    // Without a fallback, so that "not measured" stays distinct from 0.
    f.milkMl = number(o, "milkMl");
    f.diaperWet = boolean(o, "diaperWet").value_or(false);
    f.diaperDirty = boolean(o, "diaperDirty").value_or(false);
    f.weightKg = number(o, "weightKg");
    f.heightCm = number(o, "heightCm");
    f.temperatureC = number(o, "temperatureC");
    return BabyTrackerEntry(std::move(f), std::move(stored));
}

QString BabyTrackerEntry::_parseType(const Json &object)
{
    return readKnown(object, "type", { "feeding", "sleep", "diaper", "medicine", "note", "growth", "temperature" },
                     "note");
}

QString BabyTrackerEntry::_parseFeedingType(const Json &object)
{
    // Read for every entry, whatever its type: a sleep entry without this key also gets "milk",
    // and toJson then writes it.
    return readKnown(object, "feedingType", { "milk", "formula", "breast", "solid", "snack" }, "milk");
}
