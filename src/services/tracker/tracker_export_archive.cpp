/*
 * Assembles the export archive in memory. The entries are sorted once, and the summary, the CSV,
 * the JSON and the day folders all derive from that one list; grouping relies on its order to give
 * ascending days. Each day's texts are added before its photos. The wording of numbers, times and
 * entries comes from the text and JSON helpers, while this code decides the member names and keeps
 * photo names from colliding.
 */
#include "services/tracker/tracker_export_archive.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "services/tracker/tracker_export_json.h"
#include "services/tracker/tracker_export_text.h"

namespace TrackerExportArchive {

namespace {

using namespace TrackerExportText;

struct DayGroup
{
    QString day;
    QList<BabyTrackerEntry> entries;
};

// Groups in the order of their first entry, which for sorted entries is ascending date order.
QList<DayGroup> _groupByDay(const QList<BabyTrackerEntry> &sorted)
{
    QList<DayGroup> groups;
    // Maps a day to its index in the list of groups. An index stays valid when an append moves the
    // list's storage, which a pointer to a group would not.
    QHash<QString, qsizetype> at;
    for (const BabyTrackerEntry &entry : sorted) {
        const QString day = _dayOf(entry.createdAt());
        const auto found = at.constFind(day);
        if (found == at.cend()) {
            at.insert(day, groups.size());
            groups.append(DayGroup { day, { entry } });
        } else {
            groups[*found].entries.append(entry);
        }
    }
    return groups;
}

// Cuts after the later of the two separators, so "C:\pics/a.jpg" gives "a.jpg". Without a
// separator both searches return -1 and the whole text comes back.
QString lastSegment(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// A photo never replaces another one: two pictures of the same name at the same second would otherwise leave
// one of them out of the archive while the entries still name both. "_2", "_3"... go before the extension.
QString freePhotoName(const ZipArchive &archive, const QString &folder, const QString &fileName)
{
    if (!archive.contains(folder + fileName))
        return folder + fileName;
    // A dot at position 0 does not count as the start of an extension. When
    // "08-30-00_diaper_1_a.jpg" is taken, "08-30-00_diaper_1_a_2.jpg" is tried next, then
    // "08-30-00_diaper_1_a_3.jpg".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = folder + stem + QLatin1Char('_') + QString::number(n) + extension;
        if (!archive.contains(candidate))
            return candidate;
    }
}

QByteArray readPhoto(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so the error state needs its own
    // check; otherwise a truncated photo would enter the archive.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()).toStdString());
    return bytes;
}

void _addEntryPhotos(ZipArchive &archive, const QString &dayFolder, const BabyTrackerEntry &entry)
{
    const QString photos = dayFolder + QStringLiteral("photos/");
    for (qsizetype i = 0; i < entry.imagePaths().size(); ++i) {
        const QString &path = entry.imagePaths().at(i);
        // A folder at that path counts as missing too, and the loop goes on with the next photo.
        // The note's number counts from 0, while the photo names below count from 1.
        if (!QFileInfo(path).isFile()) {
            archive.add(photos + QStringLiteral("missing-%1-%2.txt").arg(entry.id()).arg(i),
                        _missingPhotoText(path).toUtf8());
            continue;
        }
        // The second photo of a diaper entry at 08:30:00, stored as "/pics/a b.jpg", becomes
        // "08-30-00_diaper_2_a_b.jpg".
        const QString fileName = _timeStamp(entry.createdAt()) + QLatin1Char('_') + entry.type() + QLatin1Char('_')
            + QString::number(i + 1) + QLatin1Char('_') + _safeSegment(lastSegment(path));
        archive.add(freePhotoName(archive, photos, fileName), readPhoto(path));
    }
}

QByteArray summary(const QString &childName, const QDateTime &exportedAt, qsizetype entries, qsizetype days)
{
    Json json = Json::object();
    json["app"] = "Velmora";
    json["childName"] = childName.toStdString();
    json["exportedAt"] = _timeText(Timestamp::fromDateTime(exportedAt.toLocalTime())).toStdString();
    // Both counts are stored as integers, so the printer writes 12 and not 12.0.
    json["entries"] = qint64(entries);
    json["days"] = qint64(days);
    return TrackerExportJson::_prettyText(json);
}

} // namespace

// "Mia Rose" on 2025-03-07 gives "Velmora_Mia_Rose_2025-03-07". Cleaning happens after joining, so
// an empty child name leaves a single underscore: "Velmora_2025-03-07".
QString _root(const QString &childName, const QDate &exportDate)
{
    return _safeSegment(QStringLiteral("Velmora_") + childName + QLatin1Char('_') + _dateStamp(exportDate));
}

ZipArchive build(const QString &childName, QList<BabyTrackerEntry> entries, const QDateTime &exportedAt)
{
    // Must come before anything is derived from the list, because grouping takes days as they
    // first appear and the CSV and JSON keep this order. The list was passed by value, so the
    // caller's order is untouched.
    std::stable_sort(entries.begin(), entries.end(), [](const BabyTrackerEntry &a, const BabyTrackerEntry &b) {
        return a.createdAt() < b.createdAt();
    });
    const QString root = _root(childName, exportedAt.toLocalTime().date()) + QLatin1Char('/');
    const QList<DayGroup> groups = _groupByDay(entries);

    ZipArchive archive;
    // Without entries the archive still gets these three members, with zero counts, a lone CSV
    // header and an empty JSON array, and no day folder.
    archive.add(root + QStringLiteral("export-summary.json"), summary(childName, exportedAt, entries.size(), groups.size()));
    archive.add(root + QStringLiteral("all-entries.csv"), _csvForEntries(entries).toUtf8());
    archive.add(root + QStringLiteral("all-entries.json"), TrackerExportJson::_prettyText(TrackerExportJson::_entriesJson(entries)));
    for (const DayGroup &group : groups) {
        const QString dayFolder = root + QStringLiteral("days/") + group.day + QLatin1Char('/');
        archive.add(dayFolder + QStringLiteral("entries.json"),
                    TrackerExportJson::_prettyText(TrackerExportJson::_entriesJson(group.entries)));
        archive.add(dayFolder + QStringLiteral("entries.txt"), _textForEntries(group.entries).toUtf8());
        for (const BabyTrackerEntry &entry : group.entries)
            _addEntryPhotos(archive, dayFolder, entry);
    }
    return archive;
}

} // namespace TrackerExportArchive
