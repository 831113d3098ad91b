#include "models/baby_tracker_entry.h"

namespace {

void putTimeIfSet(Json &json, const char *key, const std::optional<Timestamp> &time)
{
    if (time)
        json[key] = time->toIsoString().toStdString();
}

void putNumberIfSet(Json &json, const char *key, const std::optional<double> &number)
{
    if (number)
        json[key] = *number;
}

// An optional time: absent, null or unparsable gives none.
std::optional<Timestamp> readOptionalTime(const Json &object, const char *key)
{
    const std::optional<QString> text = JsonRead::text(object, key);
    return text ? Timestamp::parse(*text) : std::nullopt;
}

QStringList readPaths(const Json &object)
{
    QStringList paths;
    if (const Json *list = JsonRead::array(object, "imagePaths")) {
        for (const Json &item : *list)
            paths.append(jsonToText(item));
    }
    return paths;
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

BabyTrackerEntry BabyTrackerEntry::fromJson(const Json &o)
{
    using namespace JsonRead;
    Fields f;
    f.id = text(o, "id").value_or(QString());
    f.childId = text(o, "childId").value_or(QString());
    f.type = _parseType(textForm(o, "type"));
    const std::optional<QString> createdAt = text(o, "createdAt");
    f.createdAt = createdAt ? Timestamp::parseOrNow(*createdAt) : Timestamp::now();
    f.note = text(o, "note").value_or(QString());
    f.imagePaths = readPaths(o);
    f.sleepStartAt = readOptionalTime(o, "sleepStartAt");
    f.sleepEndAt = readOptionalTime(o, "sleepEndAt");
    f.feedingType = _parseFeedingType(textForm(o, "feedingType"));
    f.milkMl = number(o, "milkMl");
    f.diaperWet = boolean(o, "diaperWet").value_or(false);
    f.diaperDirty = boolean(o, "diaperDirty").value_or(false);
    f.weightKg = number(o, "weightKg");
    f.heightCm = number(o, "heightCm");
    f.temperatureC = number(o, "temperatureC");
    return BabyTrackerEntry(std::move(f));
}

QString BabyTrackerEntry::_parseType(const std::optional<QString> &value)
{
    return JsonRead::oneOf(
        value, { "feeding", "sleep", "diaper", "medicine", "note", "growth", "temperature" }, "note");
}

QString BabyTrackerEntry::_parseFeedingType(const std::optional<QString> &value)
{
    return JsonRead::oneOf(value, { "milk", "formula", "breast", "solid", "snack" }, "milk");
}
