#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "features/recordings/capture_item.h"
#include "models/baby_monitor_settings.h"

/**
 * The synchronous listing of the capture folders: the entries of each folder in the order given (not recursive),
 * the regular files among them whose lower-cased path ends in a picture or a video ending, each with its status,
 * newest first. Touches nothing but the file system, so it runs on any thread.
 */
namespace CaptureListing {

/// Whether `path` is listed, and as a video (true) or a picture (false): decided by its lower-cased ending.
std::optional<bool> kindOf(const QString &path);
/// The files of `folders` (a folder that does not exist adds nothing), newest first.
QList<CaptureItem> listFolders(const QStringList &folders);

/// What a listing of the folders of `settings` gave: the items, or the reason it failed.
struct Result
{
    QList<CaptureItem> items;
    QString error; ///< empty when the listing worked
};
/// The snapshots folder, then the recordings folder of `settings` (both made when missing), listed.
Result listCaptureFolders(const BabyMonitorSettings &settings);

} // namespace CaptureListing
