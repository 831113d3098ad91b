/*
 * Holds one offer from the moment a screen makes it until the user saves or dismisses it. Both
 * offer methods fill the same fields and raise `_offering`; saveTo() and dismiss() do nothing
 * without an open offer and end it through close() before they report the outcome.
 */
#include "shared/widgets/share_sheet_state.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantMap>

#include "platform/desktop_share.h"

ShareSheetState::ShareSheetState(QObject *parent)
    : QObject(parent)
{
}

void ShareSheetState::setTexts(AppTexts *texts)
{
    if (texts == _texts)
        return;
    _texts = texts;
    Q_EMIT textsChanged();
}

QUrl ShareSheetState::suggestedFolder() const
{
    return QUrl::fromLocalFile(_folder);
}

QUrl ShareSheetState::suggestedFile() const
{
    return QUrl::fromLocalFile(QDir(_folder).filePath(_fileName));
}

QString ShareSheetState::folderToSuggest()
{
    // A profile may have no documents folder yet: the dialog cannot save into a folder that does not exist, so it
    // is made, as the file manager would. Where it cannot be, the home folder is offered instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds for a folder that already exists, so this makes it only when needed.
    if (!documents.isEmpty() && QDir().mkpath(documents) && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void ShareSheetState::offerFile(const QString &path, const QString &text)
{
    _sourcePath = path;
    // Only one source is kept at a time: saveTo() copies the file when `_sourcePath` is set and
    // writes `_bytes` otherwise.
    _bytes.clear();
    _fileName = QFileInfo(path).fileName();
    _text = text;
    _folder = folderToSuggest();
    _offering = true;
    Q_EMIT offerChanged();
}

void ShareSheetState::offerBytes(const QByteArray &bytes, const QString &fileName, const QString &text)
{
    _sourcePath.clear();
    _bytes = bytes;
    _fileName = fileName;
    _text = text;
    _folder = folderToSuggest();
    _offering = true;
    Q_EMIT offerChanged();
}

void ShareSheetState::saveTo(const QUrl &destination)
{
    if (!_offering)
        return;
    if (!destination.isLocalFile()) {
        close();
        Q_EMIT failed(QStringLiteral("not a local file: %1").arg(destination.toDisplayString()));
        return;
    }
    const QString target = destination.toLocalFile();
    const QString error = _sourcePath.isEmpty() ? DesktopShare::saveBytes(_bytes, target)
                                                : DesktopShare::saveCopy(_sourcePath, target);
    // close() clears the text, so it is copied first. Closing before the signals lets a handler
    // make a new offer without it being wiped here.
    const QString text = _text;
    close();
    if (!error.isEmpty()) {
        Q_EMIT failed(error);
        return;
    }
    // Reached only after a successful write, so a failed save leaves the clipboard alone.
    DesktopShare::putText(text);
    const QString where = QDir::toNativeSeparators(target);
    // Without texts the message is just the path.
    const QString message = _texts ? AppTexts::fill(_texts->t(QStringLiteral("sharedFileSaved")),
                                                    { { QStringLiteral("path"), where } }, _texts->language())
                                   : where;
    Q_EMIT shared(message);
}

void ShareSheetState::dismiss()
{
    if (!_offering)
        return;
    close();
    Q_EMIT dismissed();
}

// The file name and folder stay as they were; the source, bytes and text are released.
void ShareSheetState::close()
{
    _offering = false;
    _sourcePath.clear();
    _bytes.clear();
    _text.clear();
    Q_EMIT offerChanged();
}
