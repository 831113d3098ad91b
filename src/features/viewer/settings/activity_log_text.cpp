/*
 * Turns the type, creation time and JSON data of a log entry into display text. Constant tables
 * drive titles and icons, while details() reads the data through small helpers that return nullopt
 * for a missing or unusable value, so that such an item drops out of the line. subtitle() joins
 * the texts that time() and details() give. Nothing is kept between calls, and the current time is
 * passed in.
 */
#include "features/viewer/settings/activity_log_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include <QStringList>

#include "models/timestamp.h"

namespace {

// The size is written out and must change with the rows: one too large would leave null entries
// for title() to compare against.
constexpr std::array<std::pair<const char *, const char *>, 9> kTitles { {
    { "stream_status", "Status update" },
    { "sound_detected", "Sound detected" },
    { "motion_detected", "Motion detected" },
    { "monitor_command", "Viewer command" },
    { "monitor_command_applied", "Command applied" },
    { "viewer_joined", "Viewer connected" },
    { "viewer_left", "Viewer disconnected" },
    { "two_way_talk_started", "Talk started" },
    { "local_lan_started", "Local viewer started" },
} };

// In this order: the first word the type contains picks the icon.
constexpr std::array<std::pair<const char *, const char *>, 6> kIcons { {
    { "sound", "graphic_eq" },
    { "motion", "directions_run" },
    { "talk", "mic" },
    { "command", "tune" },
    { "viewer", "visibility" },
    { "status", "monitor_heart" },
} };

constexpr int kMaxItems = 4;
constexpr int kMaxRawEntries = 3;
const QString kItemSeparator = QStringLiteral("  ");

// The value's text when it is present and says something.
std::optional<QString> textOf(const Json &data, const char *key)
{
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return std::nullopt;
    QString text = jsonToText(*it);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The order of the keys is their priority; a null or empty value counts as missing and lets the
// next key have its turn.
std::optional<QString> firstText(const Json &data, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (std::optional<QString> text = textOf(data, key))
            return text;
    }
    return std::nullopt;
}

// A level of 0..1 as a whole per-cent ("73%"), from a number or a text that reads as one.
std::optional<QString> percentOf(const Json &data, const char *key)
{
    const auto it = data.find(key);
    if (it == data.end())
        return std::nullopt;
    std::optional<double> value;
    if (it->is_number()) {
        value = it->get<double>();
    } else if (it->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(it->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            value = parsed;
    }
    // A text such as "nan" or "inf" also parses as a number, and NaN has no defined conversion to
    // an integer below.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Clamped before scaling: 0.734 gives "73%", 1.7 gives "100%" and -0.2 gives "0%".
    return QString::number(qint64(std::round(std::clamp(*value, 0.0, 1.0) * 100.0))) + QLatin1Char('%');
}

std::optional<QString> firstPercent(const Json &data, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (std::optional<QString> percent = percentOf(data, key))
            return percent;
    }
    return std::nullopt;
}

} // namespace

QString ActivityLogText::title(const QString &type)
{
    const QString name = type.isEmpty() ? QStringLiteral("event") : type;
    for (const auto &[known, text] : kTitles) {
        if (name == QLatin1String(known))
            return QString::fromLatin1(text);
    }
    // Skipping empty parts keeps word[0] valid when underscores are doubled or stand at an end:
    // "_door__open" becomes "Door Open".
    QStringList words = name.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &word : words)
        word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

QString ActivityLogText::icon(const QString &type)
{
    // A case-sensitive search in the type, not in the title: "local_lan_started" contains none of
    // the words and gets the bolt, though its title speaks of a viewer. A type with two of the
    // words, such as "viewer_command", gets "tune" because "command" stands before "viewer".
    for (const auto &[word, name] : kIcons) {
        if (type.contains(QLatin1String(word)))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("bolt");
}

QString ActivityLogText::time(const QString &createdAt, const QDateTime &now)
{
    if (createdAt.isEmpty())
        return {};
    const std::optional<Timestamp> parsed = Timestamp::parse(createdAt);
    if (!parsed)
        return createdAt;
    const QDateTime local = parsed->toLocal().toDateTime();
    const QString clock = local.toString(QStringLiteral("HH:mm:ss"));
    // Both days are taken in local time, so an entry from 23:58 shows its date as soon as midnight
    // has passed.
    if (local.date() == now.toLocalTime().date())
        return clock;
    return local.toString(QStringLiteral("dd-MM ")) + clock;
}

QString ActivityLogText::details(const QString &type, const Json &data)
{
    if (!data.is_object())
        return {};
    // A bare score belongs to the alert the type names; a sound level never comes from a motion event's score.
    const bool soundEvent = type.contains(QLatin1String("sound"));
    const bool motionEvent = type.contains(QLatin1String("motion")) || type.contains(QLatin1String("danger"));
    // The specific key wins over "score". With type "motion_detected" and a score of 0.73, the
    // sound lookup tries only "soundLevel" and finds nothing, while the motion one falls through
    // to the score and gives "Motion: 73%".
    const std::optional<QString> sound = soundEvent ? firstPercent(data, { "soundLevel", "score" })
                                                    : percentOf(data, "soundLevel");
    const std::optional<QString> motion = motionEvent ? firstPercent(data, { "motionScore", "score" })
                                                      : percentOf(data, "motionScore");
    // Taken as a per-cent already, so unlike the levels it is neither scaled nor clamped.
    std::optional<QString> battery = firstText(data, { "batteryPercent", "battery" });
    if (battery)
        battery->append(QLatin1Char('%'));

    // The order here is both the order on screen and the priority: with command, quality, viewers
    // and battery all present, the limit of four is reached and the later items are left out.
    const std::array<std::pair<const char *, std::optional<QString>>, 8> items { {
        { "Command", textOf(data, "command") },
        { "Quality", textOf(data, "quality") },
        { "Viewers", textOf(data, "viewers") },
        { "Battery", battery },
        { "Sound", sound },
        { "Motion", motion },
        { "Device", firstText(data, { "deviceName", "viewerDeviceName" }) },
        { "Error", textOf(data, "error") },
    } };
    QStringList shown;
    for (const auto &[label, value] : items) {
        if (value && shown.size() < kMaxItems)
            shown.append(QString::fromLatin1(label) + QStringLiteral(": ") + *value);
    }
    if (!shown.isEmpty())
        return shown.join(kItemSeparator);

    QStringList raw;
    for (const auto &[key, value] : data.items()) {
        if (raw.size() == kMaxRawEntries)
            break;
        // Null and empty values are passed over without counting towards the limit, so later keys
        // can take their place.
        if (std::optional<QString> text = textOf(data, key.c_str()))
            raw.append(QString::fromStdString(key) + QStringLiteral(": ") + *text);
    }
    return raw.join(kItemSeparator);
}

QString ActivityLogText::subtitle(const QString &timeText, const QString &detailsText)
{
    QStringList parts;
    if (!timeText.isEmpty())
        parts.append(timeText);
    if (!detailsText.isEmpty())
        parts.append(detailsText);
    return parts.join(QStringLiteral(" - "));
}
