/*
 * Copies a picked audio file under a fresh id and describes the copy as a track. importFile()
 * first gets the library folder, then builds the target path from the id and the extension, and
 * makes the track only after the copy has succeeded. Each failure returns early with no track and
 * a reason.
 */
#include "features/settings/lullaby_importer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "models/uuid.h"

QString LullabyImporter::_cleanTrackName(const QString &name)
{
    static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+\\z"));
    QString cleaned = name;
    // "Rain.v2.mp3" gives "Rain.v2"; ".mp3" leaves nothing and so becomes "Lullaby".
    cleaned.remove(lastExtension);
    cleaned = cleaned.trimmed();
    return cleaned.isEmpty() ? QStringLiteral("Lullaby") : cleaned;
}

QString LullabyImporter::_audioExtension(const QString &name)
{
    static const QRegularExpression extension(QStringLiteral("\\.([a-zA-Z0-9]{1,8})\\z"));
    const QRegularExpressionMatch match = extension.match(name.trimmed());
    // "Sleep.MP3" gives ".mp3"; "tune.verylongext" has 11 letters after the dot, over the limit of
    // 8, and gives ".audio".
    return match.hasMatch() ? QLatin1Char('.') + match.captured(1).toLower() : QStringLiteral(".audio");
}

QString LullabyImporter::_libraryFolder(QString &error)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        error = QStringLiteral("there is no documents folder");
        return {};
    }
    const QString folder = QDir::toNativeSeparators(QDir(documents).filePath(kFolderName));
    // mkpath() also succeeds for a folder that already exists.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return {};
    }
    return folder;
}

LullabyImporter::Result LullabyImporter::importFile(const QString &pickedPath)
{
    if (pickedPath.isEmpty())
        return { std::nullopt, QStringLiteral("no file was given") };
    const QString fileName = QFileInfo(pickedPath).fileName();
    QString error;
    const QString folder = _libraryFolder(error);
    if (folder.isEmpty())
        return { std::nullopt, error };
    const QString id = newUuidV4();
    const QString copy = QDir::toNativeSeparators(QDir(folder).filePath(id + _audioExtension(fileName)));
    QFile source(pickedPath);
    // QFile::copy() does not overwrite an existing file; the new id keeps the name apart from
    // earlier copies.
    if (!source.copy(copy))
        return { std::nullopt, QStringLiteral("cannot copy %1 to %2: %3").arg(pickedPath, copy, source.errorString()) };
    return { LullabyTrack(id, _cleanTrackName(fileName), copy, false), QString() };
}
