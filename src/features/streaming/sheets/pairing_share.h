#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "features/streaming/sheets/pairing_view.h"
#include "platform/file_share.h"

/**
 * Shares the camera's pairing: the branded QR image with a short text (web link and pairing code). The desktop's
 * file share (FileShare) saves the image in a folder the user picks and puts the text on the clipboard; when the
 * image cannot be made or saved, the text alone goes to the clipboard, followed by the QR content itself so that
 * nothing is lost.
 *
 * share() asks the view for a folder through folderWanted(); the view's folder dialog answers the file share with
 * saveTo() or cancel(). A new share replaces one whose folder is still asked for.
 */
class PairingShare : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the camera screen")
    /// What the view's folder dialog answers.
    Q_PROPERTY(FileShare *fileShare READ fileShare CONSTANT)

public:
    static inline const QString kFileName = QStringLiteral("tavrin_pairing_qr.png");
    static inline const QString kTitle = QStringLiteral("Velmora");

    using ViewSource = std::function<std::optional<PairingView>()>;
    using TextLookup = std::function<QString(const QString &key)>;

    PairingShare(ViewSource source, TextLookup text, QObject *parent = nullptr);

    /// "Velmora", a blank line, the web link and the pairing code, each after its label.
    static QString shareText(const QString &webLinkLabel, const QString &webLink, const QString &codeLabel,
        const QString &code);
    /// The text-only share: the share text, a blank line, "QR payload:" and the QR content.
    static QString fallbackText(const QString &shareText, const QString &qrContent);

    /// Starts a share of the pairing as it is now; nothing happens before the camera has a session.
    Q_INVOKABLE void share();
    /// Saves the image of the share under way into `folder` and puts its text on the clipboard.
    Q_INVOKABLE void saveTo(const QUrl &folder) { _fileShare->saveTo(folder); }
    /// The user closed the folder dialog without choosing.
    Q_INVOKABLE void cancel() { _fileShare->cancel(); }
    FileShare *fileShare() const { return _fileShare; }

    /// The subject and title a share sheet would get.
    QString subject() const { return _text(QStringLiteral("pairingCode")); }

Q_SIGNALS:
    /// Ask the user for a folder for `fileName`; answer with saveTo() or cancel().
    void folderWanted(const QString &fileName);
    /// The share ended: `message` says where the image and the text went.
    void shared(const QString &message, const QString &savedPath);

private:
    struct Pending
    {
        QString text;
        QString qrContent;
        int offerId = 0;
    };

    void shareTextOnly(const Pending &pending);
    void offerFinished(int id, const QString &savedPath, const QString &error);

    ViewSource _source;
    TextLookup _text;
    std::optional<Pending> _pending;
    FileShare *_fileShare = new FileShare(this);
};
