/*
 * Builds capture file names from a child's name, a camera's name and a time, reducing the names to
 * characters that are plain in a path. stem() cleans both names, puts a fallback where nothing
 * remains and appends the time; the path functions add folder and suffix to a stem they take as
 * given.
 */
#include "services/storage/capture_file_names.h"

#include "services/storage/capture_storage_service.h"

namespace {

bool isKept(QChar c)
{
    // The ranges are ASCII only, so an accented letter counts as a character to replace.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

QString partOr(const QString &name, const QString &fallback)
{
    const QString part = CaptureFileNames::sanitize(name);
    return part.isEmpty() ? fallback : part;
}

} // namespace

QString CaptureFileNames::sanitize(const QString &name)
{
    QString result;
    result.reserve(name.size());
    // One pass does both collapsing steps: a replaced run and a run of underscores end as one underscore alike.
    for (const QChar c : name) {
        // "Mia & Tom" becomes "Mia_Tom": the first blank adds an underscore, and the "&" and
        // second blank are skipped because the result already ends in one.
        const QChar next = isKept(c) ? c : QLatin1Char('_');
        if (next == QLatin1Char('_') && result.endsWith(QLatin1Char('_')))
            continue;
        result.append(next);
    }
    // Runs are already collapsed, so removing one underscore at each end is enough. A result of
    // just "_" becomes empty here, and partOr then uses its fallback.
    if (result.startsWith(QLatin1Char('_')))
        result.remove(0, 1);
    if (result.endsWith(QLatin1Char('_')))
        result.chop(1);
    return result;
}

QString CaptureFileNames::timePart(const Timestamp &localTime)
{
    QString text = localTime.toLocal().toIsoString();
    text.replace(QLatin1Char(':'), QLatin1Char('-'));
    text.replace(QLatin1Char('.'), QLatin1Char('-'));
    return text;
}

QString CaptureFileNames::stem(const QString &childName, const QString &cameraName, const Timestamp &localTime)
{
    return partOr(childName, QStringLiteral("baby")) + QLatin1Char('_') + partOr(cameraName, QStringLiteral("tavrin"))
        + QLatin1Char('_') + timePart(localTime);
}

QString CaptureFileNames::recordingPath(const QString &folder, const QString &stem)
{
    return CaptureStorageService::_join(folder, stem + kRecordingSuffix);
}

QString CaptureFileNames::snapshotPath(const QString &folder, const QString &stem)
{
    return CaptureStorageService::_join(folder, stem + kSnapshotSuffix);
}
