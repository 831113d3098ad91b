#include "platform/file_share.h"

#include <QDir>

#include "platform/desktop_share.h"
#include "platform/platform_log.h"

FileShare::FileShare(QObject *parent)
    : QObject(parent)
{
}

int FileShare::offer(const QString &fileName, const QByteArray &bytes, const QString &text)
{
    const int id = _nextId++;
    _queue.append({ id, fileName, bytes, text });
    if (_queue.size() == 1)
        askNext();
    return id;
}

void FileShare::askNext()
{
    if (!_queue.isEmpty())
        Q_EMIT folderWanted(_queue.first().fileName);
}

bool FileShare::saveFile(const QString &folder, const QString &fileName, const QByteArray &bytes, QString *error)
{
    // The name is ours, but keep it a plain name: nothing may land outside the chosen folder.
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/'))
        || fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String("..")) {
        *error = QStringLiteral("no folder or no valid file name");
        return false;
    }
    *error = DesktopShare::saveBytes(bytes, QDir(folder).filePath(fileName));
    return error->isEmpty();
}

void FileShare::saveTo(const QUrl &folder)
{
    if (_queue.isEmpty())
        return;
    const Offer &offer = _queue.first();
    const QString dir = folder.isLocalFile() ? folder.toLocalFile() : QString();
    QString error;
    if (!saveFile(dir, offer.fileName, offer.bytes, &error)) {
        qCWarning(lcPlatform) << "Velmora share failed:" << error;
        finish(QString(), error);
        return;
    }
    DesktopShare::putText(offer.text);
    finish(QDir(dir).filePath(offer.fileName), QString());
}

void FileShare::cancel()
{
    if (!_queue.isEmpty())
        finish(QString(), QString());
}

void FileShare::finish(const QString &savedPath, const QString &error)
{
    const int id = _queue.takeFirst().id;
    Q_EMIT finished(id, savedPath, error);
    askNext();
}
