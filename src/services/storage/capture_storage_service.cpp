/*
 * Works out where captures are stored and creates those folders on the way. Each public call
 * starts from the settings, chooses the custom or automatic base, and adds a type folder where one
 * is wanted. Nothing is cached, so a changed setting takes effect at the next call, and any of
 * these calls can throw.
 */
#include "services/storage/capture_storage_service.h"

#include <QDir>
#include <QStandardPaths>

QString CaptureStorageService::recordingsDirectory(const BabyMonitorSettings &settings) const
{
    return _typedDirectory(settings, QStringLiteral("Recordings"));
}

QString CaptureStorageService::snapshotsDirectory(const BabyMonitorSettings &settings) const
{
    return _typedDirectory(settings, QStringLiteral("Snapshots"));
}

QString CaptureStorageService::effectiveStoragePath(const BabyMonitorSettings &settings) const
{
    return _baseDirectory(settings);
}

QString CaptureStorageService::_join(const QString &path, const QString &name)
{
    const QString separator = QDir::separator();
    // On Windows a path may end in "/" although the native separator is a backslash, so both count
    // as an ending separator.
    return path.endsWith(separator) || path.endsWith(QLatin1Char('/')) ? path + name : path + separator + name;
}

QString CaptureStorageService::_baseDirectory(const BabyMonitorSettings &settings) const
{
    const QString custom = settings.captureStorageDirectory().trimmed();
    // Custom mode with a blank folder falls through to the automatic base.
    if (settings.captureStorageMode() == QLatin1String("custom") && !custom.isEmpty())
        return ensureExists(custom);
    return _automaticBaseDirectory();
}

QString CaptureStorageService::_automaticBaseDirectory() const
{
    return ensureExists(_join(_safeApplicationDocumentsDirectory(), QStringLiteral("Velmora")));
}

QString CaptureStorageService::_safeApplicationDocumentsDirectory()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns paths with forward slashes; converting them matches the separator that _join
    // adds.
    return documents.isEmpty() ? QDir::toNativeSeparators(QDir::tempPath()) : QDir::toNativeSeparators(documents);
}

QString CaptureStorageService::_typedDirectory(const BabyMonitorSettings &settings, const QString &name) const
{
    return ensureExists(_join(_baseDirectory(settings), name));
}

QString CaptureStorageService::ensureExists(const QString &path)
{
    // mkpath also succeeds when the folder already exists, so repeated calls do no harm.
    if (!QDir().mkpath(path))
        throw CaptureStorageError(QStringLiteral("cannot create the folder %1").arg(path));
    return path;
}
