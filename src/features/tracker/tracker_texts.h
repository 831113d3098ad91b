#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/app_localizations.h"
#include "models/baby_tracker_entry.h"
#include "models/timestamp.h"

/**
 * The texts of tracker entries, shared by every tracker view: the details line of an entry, times, sleep
 * durations, type labels and icons. Values are shown through TrackerUnits in the unit mode the caller read.
 */
class TrackerTexts
{
public:
    /// The eight quick-add actions in button order; "weight" and "height" store entries of type "growth".
    static const QStringList &quickActions();
    /// The stored type of a quick action.
    static QString storedType(const QString &action);

    /// The most of a note that a card shows; a longer one is cut there and ends in "…" (the entry keeps it whole).
    static constexpr qsizetype kCardNoteChars = 2000;

    /// The parts of an entry's details in order, joined by "  -  ", with the note cut to kCardNoteChars.
    static QString _entryDetails(const AppLocalizations &texts, const BabyTrackerEntry &entry, bool us);
    /// "31-12 08:05": day-month hour:minute of the local time, no year, no seconds.
    static QString _formatDateTime(const QDateTime &value);
    static QString _formatDateTime(const Timestamp &value);
    /// "Duration: 1h 35m" from the absolute difference of the two times.
    static QString _sleepDuration(const AppLocalizations &texts, const Timestamp &start, const Timestamp &end);
    /// The label of a type or quick action: the text of "tracker" + the word.
    static QString _trackerTypeLabel(const AppLocalizations &texts, const QString &typeOrAction);
    /// The icon name (assets/icons/<name>.svg) of a type or action; an unknown word gets the note's.
    static QString _iconForType(const QString &typeOrAction);
    /// The part of a path after its last "/" or "\", or the whole path.
    static QString _fileName(const QString &path);
    /// The snack-bar text of a change that the store could not keep: the localised notice, ": " and the error.
    static QString _storeFailure(const AppLocalizations &texts, const QString &error);
};
