/*
 * Builds the display strings of tracker entries from localised texts, the stored values and the
 * unit mode. The details line is collected as a list of parts, to which one helper per entry type
 * adds what the entry holds, and is joined only at the end, so absent values leave no stray
 * separator. Text keys are partly assembled from stored words, so those words and the keys of the
 * texts must change together. Nothing is kept between calls except constant tables.
 */
#include "features/tracker/tracker_texts.h"

#include <cstdlib>

#include <QHash>

#include "core/app_texts.h"
#include "features/tracker/tracker_period.h"
#include "features/tracker/tracker_units.h"

namespace {

const QString kSeparator = QStringLiteral("  -  ");

QString named(const AppLocalizations &texts, const QString &key, const QString &value)
{
    return AppTexts::labelledText(texts.t(key), value, texts.languageCode());
}

// A sleep with only one of its two times adds nothing, since neither the range nor the duration
// can be given; its details still begin with the creation time.
void appendSleep(QStringList &parts, const AppLocalizations &texts, const BabyTrackerEntry &entry)
{
    if (!entry.sleepStartAt() || !entry.sleepEndAt())
        return;
    parts << named(texts, QStringLiteral("sleepStart"), TrackerTexts::_formatDateTime(*entry.sleepStartAt()))
          << named(texts, QStringLiteral("sleepEnd"), TrackerTexts::_formatDateTime(*entry.sleepEndAt()))
          << TrackerTexts::_sleepDuration(texts, *entry.sleepStartAt(), *entry.sleepEndAt());
}

void appendFeeding(QStringList &parts, const AppLocalizations &texts, const BabyTrackerEntry &entry,
                   const TrackerUnits &units)
{
    parts << texts.t(QStringLiteral("feedingType") + entry.feedingType());
    // The test is for presence, not for size: a stored amount of 0 is still shown.
    if (entry.milkMl())
        parts << units.milk(*entry.milkMl());
}

void appendDiaper(QStringList &parts, const AppLocalizations &texts, const BabyTrackerEntry &entry)
{
    // Both flags make a single part, joined by " + "; with neither set no part is added, so the
    // joined line gets no empty section.
    QStringList flags;
    if (entry.diaperWet())
        flags << texts.t(QStringLiteral("diaperWet"));
    if (entry.diaperDirty())
        flags << texts.t(QStringLiteral("diaperDirty"));
    if (!flags.isEmpty())
        parts << flags.join(QStringLiteral(" + "));
}

// An entry may carry weight, height or both, and weight comes first. The label key and the value
// come from the same units object, so both follow one unit mode.
void appendGrowth(QStringList &parts, const AppLocalizations &texts, const BabyTrackerEntry &entry,
                  const TrackerUnits &units)
{
    if (entry.weightKg())
        parts << named(texts, units.weightKey(), units.weight(*entry.weightKg()));
    if (entry.heightCm())
        parts << named(texts, units.heightKey(), units.height(*entry.heightCm()));
}

// A card lays out its whole text, however few lines it shows: a note of a megabyte held the window for seconds.
QString cardNote(const QString &note)
{
    // Sizes count UTF-16 units. A note of exactly 2000 stays as it is; one of 2001 becomes 2000
    // units plus the ellipsis, or 1999 plus the ellipsis when the cut would split a pair.
    if (note.size() <= TrackerTexts::kCardNoteChars)
        return note;
    qsizetype end = TrackerTexts::kCardNoteChars;
    // Never half a character: a pair of UTF-16 units stays whole or goes whole.
    if (note.at(end - 1).isHighSurrogate())
        --end;
    return note.left(end) + QChar(0x2026);
}

} // namespace

const QStringList &TrackerTexts::quickActions()
{
    static const QStringList actions {
        QStringLiteral("feeding"), QStringLiteral("sleep"), QStringLiteral("diaper"), QStringLiteral("medicine"),
        QStringLiteral("note"), QStringLiteral("weight"), QStringLiteral("height"), QStringLiteral("temperature"),
    };
    return actions;
}

QString TrackerTexts::storedType(const QString &action)
{
    // Other words pass through unchanged and unchecked, so an unknown action becomes its own type.
    if (action == QLatin1String("weight") || action == QLatin1String("height"))
        return QStringLiteral("growth");
    return action;
}

QString TrackerTexts::_entryDetails(const AppLocalizations &texts, const BabyTrackerEntry &entry, bool us)
{
    const TrackerUnits units(us);
    // The creation time is the first part for every type, so the result is never empty, even when
    // the entry has no other details.
    QStringList parts { _formatDateTime(entry.createdAt()) };
    const QString &type = entry.type();
    // Types without a branch here, such as "medicine" and "note", show just the shared parts:
    // time, image count and note.
    if (type == QLatin1String("sleep"))
        appendSleep(parts, texts, entry);
    else if (type == QLatin1String("feeding"))
        appendFeeding(parts, texts, entry, units);
    else if (type == QLatin1String("diaper"))
        appendDiaper(parts, texts, entry);
    else if (type == QLatin1String("growth"))
        appendGrowth(parts, texts, entry, units);
    else if (type == QLatin1String("temperature") && entry.temperatureC())
        parts << named(texts, units.temperatureKey(), units.temperature(*entry.temperatureC()));
    if (!entry.imagePaths().isEmpty()) {
        QString count = texts.t(QStringLiteral("attachedImagesCount"));
        const qsizetype at = count.indexOf(QLatin1String("{count}"));
        // Only the first placeholder is replaced, and 7 is the length of "{count}". A translation
        // without it is shown as it stands, without the number.
        if (at >= 0)
            count.replace(at, 7, QString::number(entry.imagePaths().size()));
        parts << count;
    }
    if (!entry.note().isEmpty())
        parts << cardNote(entry.note());
    return parts.join(kSeparator);
}

QString TrackerTexts::_formatDateTime(const QDateTime &value)
{
    const QDateTime local = value.toLocalTime();
    return twoDigits(local.date().day()) + QLatin1Char('-') + twoDigits(local.date().month()) + QLatin1Char(' ')
        + twoDigits(local.time().hour()) + QLatin1Char(':') + twoDigits(local.time().minute());
}

QString TrackerTexts::_formatDateTime(const Timestamp &value)
{
    return _formatDateTime(value.toDateTime());
}

QString TrackerTexts::_sleepDuration(const AppLocalizations &texts, const Timestamp &start, const Timestamp &end)
{
    // Whole minutes, with the remainder dropped: 1 h 35 min 59 s is 95 minutes and gives "1h 35m".
    // Hours do not roll over into days, so 26 hours read "26h 0m".
    const qint64 minutes = std::llabs(end.microsecondsSinceEpoch() - start.microsecondsSinceEpoch()) / 60'000'000;
    return named(texts, QStringLiteral("duration"),
                 QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60));
}

QString TrackerTexts::_trackerTypeLabel(const AppLocalizations &texts, const QString &typeOrAction)
{
    // The word is appended with its case unchanged: "sleep" looks up "trackersleep", not
    // "trackerSleep".
    return texts.t(QStringLiteral("tracker") + typeOrAction);
}

QString TrackerTexts::_iconForType(const QString &typeOrAction)
{
    // Holds quick actions as well as the stored type "growth", which shares the icon of "weight",
    // so callers may pass either kind of word.
    static const QHash<QString, QString> icons {
        { QStringLiteral("feeding"), QStringLiteral("local_drink") },
        { QStringLiteral("sleep"), QStringLiteral("bedtime") },
        { QStringLiteral("diaper"), QStringLiteral("stroller") },
        { QStringLiteral("medicine"), QStringLiteral("medication_liquid") },
        { QStringLiteral("note"), QStringLiteral("edit_note") },
        { QStringLiteral("weight"), QStringLiteral("monitor_weight") },
        { QStringLiteral("height"), QStringLiteral("height") },
        { QStringLiteral("temperature"), QStringLiteral("thermostat") },
        { QStringLiteral("growth"), QStringLiteral("monitor_weight") },
    };
    return icons.value(typeOrAction, QStringLiteral("edit_note"));
}

QString TrackerTexts::_fileName(const QString &path)
{
    // The later of the two separators wins, so mixed paths work: "a\b/c.jpg" gives "c.jpg". Both
    // searches return -1 when there is no separator, and a path ending in one gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString TrackerTexts::_storeFailure(const AppLocalizations &texts, const QString &error)
{
    return named(texts, QStringLiteral("trackerSaveFailed"), error);
}
