#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

/**
 * The desktop's stand-in for a share sheet: a file given in memory is saved under its name in a folder the user
 * picks, and its text goes to the clipboard. Offers wait in turn for one folder dialog: folderWanted() asks the
 * view for a folder for the first one, which answers with saveTo() or cancel(); each offer ends with finished().
 * The file is written whole or not at all, and the text put on the clipboard, by DesktopShare as for the share
 * sheet. Lives on the UI thread.
 */
class FileShare : public QObject
{
    Q_OBJECT

public:
    explicit FileShare(QObject *parent = nullptr);

    /// Queues a share and returns its id; the folder is asked for at once when no other share waits.
    int offer(const QString &fileName, const QByteArray &bytes, const QString &text);
    /// Whether a share waits for its folder.
    bool waiting() const { return !_queue.isEmpty(); }

    /// Saves the waiting share into `folder` and puts its text on the clipboard.
    Q_INVOKABLE void saveTo(const QUrl &folder);
    /// The user closed the folder dialog without choosing: the waiting share ends unsaved.
    Q_INVOKABLE void cancel();

    /// Writes `bytes` as `folder`/`fileName` whole or not at all; false with `error` set when it could not.
    static bool saveFile(const QString &folder, const QString &fileName, const QByteArray &bytes, QString *error);

Q_SIGNALS:
    void folderWanted(const QString &fileName);
    /// `savedPath` is empty when nothing was saved; `error` is empty on success and on cancel.
    void finished(int id, const QString &savedPath, const QString &error);

private:
    struct Offer
    {
        int id;
        QString fileName;
        QByteArray bytes;
        QString text;
    };

    void askNext();
    void finish(const QString &savedPath, const QString &error);

    QList<Offer> _queue;
    int _nextId = 1;
};
