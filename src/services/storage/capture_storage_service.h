#pragma once

#include <stdexcept>

#include <QString>

#include "models/baby_monitor_settings.h"

/// A capture folder that cannot be created.
class CaptureStorageError : public std::runtime_error
{
public:
    explicit CaptureStorageError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

/**
 * The folders for recordings and snapshots: "Recordings" and "Snapshots" below the base folder, which is the
 * custom folder of the settings (when chosen and not blank) or "Velmora" in the user's documents folder (in the
 * temporary folder when the documents folder cannot be determined). Folders are created, with their parents,
 * when missing; one that cannot be created raises CaptureStorageError.
 */
class CaptureStorageService
{
public:
    QString recordingsDirectory(const BabyMonitorSettings &settings) const;
    QString snapshotsDirectory(const BabyMonitorSettings &settings) const;
    /// The base folder, shown by the settings screen.
    QString effectiveStoragePath(const BabyMonitorSettings &settings) const;

    /// `path`, the platform's separator and `name`, without doubling a separator that ends `path`.
    static QString _join(const QString &path, const QString &name);

private:
    QString _baseDirectory(const BabyMonitorSettings &settings) const;
    QString _automaticBaseDirectory() const;
    static QString _safeApplicationDocumentsDirectory();
    QString _typedDirectory(const BabyMonitorSettings &settings, const QString &name) const;
    static QString ensureExists(const QString &path);
};
