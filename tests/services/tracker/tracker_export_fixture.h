/*
 * Builds the fixed set of entries that the export tests share, so that every expected name, cell
 * and line can be worked out by hand. One helper pins a time to March 2025 in the machine's local
 * zone, and the list is made by filling a field set per entry and wrapping each one. The tests
 * compare exported text and golden files with these values, so a change here changes what they
 * expect.
 */
#pragma once

#include <QDateTime>
#include <QList>

#include "models/baby_tracker_entry.h"

// A small child's log over two days, in the store's order (newest first), with times set in local time except
// one stored in UTC. Photo paths are relative: the test runs in a folder that holds a.jpg and no missing.jpg.
inline QDateTime exportLocal(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second), Qt::LocalTime);
}

inline QList<BabyTrackerEntry> miaRoseEntries()
{
    BabyTrackerEntry::Fields feeding;
    feeding.id = QStringLiteral("feed-1");
    feeding.childId = QStringLiteral("child-mia");
    feeding.type = QStringLiteral("feeding");
    feeding.createdAt = Timestamp::fromDateTime(exportLocal(6, 8, 30));
    feeding.imagePaths = { QStringLiteral("missing.jpg"), QStringLiteral("a.jpg") };
    feeding.milkMl = 120.0;
    feeding.diaperWet = true;

    BabyTrackerEntry::Fields usFeeding;
    usFeeding.id = QStringLiteral("feed-2");
    usFeeding.childId = QStringLiteral("child-mia");
    usFeeding.type = QStringLiteral("feeding");
    usFeeding.createdAt = Timestamp::fromDateTime(exportLocal(6, 12, 15, 5));
    usFeeding.feedingType = QStringLiteral("formula");
    // 10 US fluid ounces at 29.5735295625 ml each, a value whose digits must all reach the export.
    usFeeding.milkMl = 295.735295625;
    usFeeding.diaperWet = true;

    BabyTrackerEntry::Fields note;
    note.id = QStringLiteral("note-1");
    note.childId = QStringLiteral("child-mia");
    note.type = QStringLiteral("note");
    note.createdAt = Timestamp::fromDateTime(exportLocal(6, 23, 59));
    // A quote, a line break and a non-ASCII letter in one text, which the CSV must quote and the
    // JSON must escape.
    note.note = QStringLiteral("Said \"mama\"\nthen slept, ë");
    note.diaperWet = true;

    BabyTrackerEntry::Fields sleep;
    sleep.id = QStringLiteral("sleep-1");
    sleep.childId = QStringLiteral("child-mia");
    sleep.type = QStringLiteral("sleep");
    sleep.createdAt = Timestamp::fromDateTime(exportLocal(7, 6, 30));
    sleep.sleepStartAt = Timestamp::fromDateTime(exportLocal(7, 0, 0));
    sleep.sleepEndAt = Timestamp::fromDateTime(exportLocal(7, 6, 30));
    sleep.diaperWet = true;

    BabyTrackerEntry::Fields growth;
    growth.id = QStringLiteral("growth-1");
    growth.childId = QStringLiteral("child-mia");
    growth.type = QStringLiteral("growth");
    growth.createdAt = Timestamp::fromDateTime(exportLocal(7, 9, 0, 0).toUTC()); // stored as UTC: 08:00Z
    // About 7.7 pounds in kilograms, with the long fraction such a conversion leaves.
    growth.weightKg = 3.492661249077273;
    growth.diaperWet = true;

    return {
        BabyTrackerEntry(growth), BabyTrackerEntry(sleep), BabyTrackerEntry(note), BabyTrackerEntry(usFeeding),
        BabyTrackerEntry(feeding),
    };
}
