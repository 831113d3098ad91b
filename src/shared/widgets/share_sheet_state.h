#pragma once

#include <QByteArray>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/app_texts.h"

/**
 * The desktop's share sheet: what is offered (a file, or bytes with a file name) and its text wait until the
 * user picks where to save the copy (the view's save dialog) or dismisses it. Saving writes the copy, puts the
 * text on the clipboard and says where both went; a failed write is reported to the one who shared. One offer at
 * a time; a new offer replaces one still open. Used by every screen that shares a file.
 */
class ShareSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppTexts *texts READ texts WRITE setTexts NOTIFY textsChanged)
    Q_PROPERTY(bool offering READ offering NOTIFY offerChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY offerChanged)
    Q_PROPERTY(QUrl suggestedFolder READ suggestedFolder NOTIFY offerChanged)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY offerChanged)

public:
    explicit ShareSheetState(QObject *parent = nullptr);

    AppTexts *texts() const { return _texts; }
    void setTexts(AppTexts *texts);
    bool offering() const { return _offering; }
    const QString &fileName() const { return _fileName; }
    /// The user's documents folder (made when missing; the home folder where it cannot be), and the offered file's
    /// name in it. Chosen when a file is offered.
    QUrl suggestedFolder() const;
    QUrl suggestedFile() const;

    /// Offers a copy of the file at `path` under its own name.
    Q_INVOKABLE void offerFile(const QString &path, const QString &text);
    /// Offers `bytes` as a file named `fileName`.
    void offerBytes(const QByteArray &bytes, const QString &fileName, const QString &text);
    /// Writes the offered copy to `destination` (a local file URL) and puts the text on the clipboard.
    Q_INVOKABLE void saveTo(const QUrl &destination);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void textsChanged();
    void offerChanged();
    /// Saved: `message` says where the copy went and that the text is on the clipboard.
    void shared(const QString &message);
    void failed(const QString &error);
    void dismissed();

private:
    void close();
    static QString folderToSuggest();

    QPointer<AppTexts> _texts;
    bool _offering = false;
    QString _sourcePath; ///< empty when bytes are offered
    QByteArray _bytes;
    QString _fileName;
    QString _text;
    QString _folder = QDir::homePath();
};
