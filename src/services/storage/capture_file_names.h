#pragma once

#include <QString>

#include "models/timestamp.h"

/**
 * The names of capture files, as the viewer writes them and the recordings library reads them back:
 * "<child>_<camera>_<local time>_recording.mp4" and "..._snapshot.png". The time keeps its fraction of a second
 * (milliseconds, and microseconds when not zero), so two captures within one second get two names; its colons and
 * full stops become hyphens, which every file system accepts.
 */
namespace CaptureFileNames {

inline const QString kRecordingSuffix = QStringLiteral("_recording.mp4");
inline const QString kSnapshotSuffix = QStringLiteral("_snapshot.png");
/// The text that goes with a shared capture file, wherever it is shared from.
inline const QString kShareText = QStringLiteral("Velmora");

/// Each run of characters other than ASCII letters, digits, "_" and "-" becomes one "_"; runs of "_" become one;
/// then one "_" at each end is removed.
QString sanitize(const QString &name);
/// The local ISO-8601 time with ":" and "." replaced by "-" (2026-12-14T14-32-04-123456).
QString timePart(const Timestamp &localTime);
/// The sanitised child name ("baby" when nothing is left), the sanitised camera name ("tavrin"), and the time.
QString stem(const QString &childName, const QString &cameraName, const Timestamp &localTime);
/// `folder` joined with the stem and the recording's or the snapshot's suffix, by the platform's separator.
QString recordingPath(const QString &folder, const QString &stem);
QString snapshotPath(const QString &folder, const QString &stem);

} // namespace CaptureFileNames
