#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

/**
 * One running app per user: the first start listens on a local socket in the user's runtime folder
 * ($XDG_RUNTIME_DIR), which only that user may open; a later start hands its link (possibly empty) over to it and
 * ends. The running app reads at most kMaxLinkBytes of one hand-over (anything longer is dropped whole) and
 * reports each as linkReceived.
 *
 * Lives on the UI thread.
 */
class LinkHandOver : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxLinkBytes = 64 * 1024;
    static constexpr int kHandOverMs = 3000;

    explicit LinkHandOver(QObject *parent = nullptr);
    ~LinkHandOver() override;

    /// The socket's path: "velmora-links" in the user's runtime folder.
    static QString socketPath();
    /// True when a running app took `link`; false when none listens (this start is the first).
    static bool handOver(const QString &link, const QString &path = socketPath());

    /// Starts listening; false when the socket cannot be made (the app then runs without hand-over).
    bool listen(const QString &path = socketPath());
    QString serverPath() const;

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    void _accept();

    QLocalServer *_server = nullptr;
};
