/*
 * Reads the capture folders into one list, classifying files by their ending alone and never by
 * their content. The settings give the two folders, each is read flat, and the merged items are
 * sorted once at the end. A storage error becomes text in the result instead of reaching the
 * caller.
 */
#include "features/recordings/capture_listing.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "services/storage/capture_storage_service.h"

QString CaptureItem::fileName() const
{
    return QFileInfo(path).fileName();
}

namespace {

const QStringList kPictureEndings { QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
    QStringLiteral(".webp") };
const QStringList kVideoEndings { QStringLiteral(".mp4"), QStringLiteral(".mov"), QStringLiteral(".m4v"),
    QStringLiteral(".webm") };

bool endsInOneOf(const QString &lowerPath, const QStringList &endings)
{
    return std::any_of(endings.begin(), endings.end(), [&lowerPath](const QString &e) { return lowerPath.endsWith(e); });
}

} // namespace

// "A/Clip.MP4" is lowered to "a/clip.mp4" and gives true, "x.jpeg" gives false, and "notes.txt"
// gives no value, which keeps it out of the list.
std::optional<bool> CaptureListing::kindOf(const QString &path)
{
    const QString lower = path.toLower();
    if (endsInOneOf(lower, kVideoEndings))
        return true;
    if (endsInOneOf(lower, kPictureEndings))
        return false;
    return std::nullopt;
}

QList<CaptureItem> CaptureListing::listFolders(const QStringList &folders)
{
    QList<CaptureItem> items;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // Hidden files are the user's too; symbolic links to files count as the files they name.
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QFileInfo &entry : entries) {
            const std::optional<bool> video = kindOf(entry.filePath());
            // The System filter also lets through entries such as broken links and, on Unix, pipes
            // and sockets; isFile() drops them even when their ending fits.
            if (!video || !entry.isFile())
                continue;
            items.append({ entry.filePath(), *video, entry.lastModified(), entry.size() });
        }
    }
    // Sorting after all folders are read mixes pictures and videos by time. Being stable, it keeps
    // items with equal times in folder order, so a snapshot stays ahead of a recording of the same
    // moment.
    std::stable_sort(items.begin(), items.end(),
        [](const CaptureItem &a, const CaptureItem &b) { return a.modified > b.modified; });
    return items;
}

CaptureListing::Result CaptureListing::listCaptureFolders(const BabyMonitorSettings &settings)
{
    try {
        const CaptureStorageService storage;
        const QString snapshots = storage.snapshotsDirectory(settings);
        const QString recordings = storage.recordingsDirectory(settings);
        return { listFolders({ snapshots, recordings }), QString() };
    } catch (const CaptureStorageError &error) {
        return { {}, QString::fromStdString(error.what()) };
    }
}
