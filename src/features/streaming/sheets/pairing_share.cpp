/*
 * Runs one pairing share at a time, from a snapshot of the pairing to a single shared() message.
 * share() renders the QR image and hands it to the file share, keeping the texts in _pending until
 * offerFinished() reports how the save went. An image that cannot be rendered or saved leads to
 * shareTextOnly(), whereas a dropped folder question ends without a message.
 */
#include "features/streaming/sheets/pairing_share.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include "features/features_log.h"
#include "widgets/pairing_qr_image.h"

PairingShare::PairingShare(ViewSource source, TextLookup text, QObject *parent)
    : QObject(parent)
    , _source(std::move(source))
    , _text(std::move(text))
{
    connect(_fileShare, &FileShare::folderWanted, this, &PairingShare::folderWanted);
    connect(_fileShare, &FileShare::finished, this, &PairingShare::offerFinished);
}

QString PairingShare::shareText(
    const QString &webLinkLabel, const QString &webLink, const QString &codeLabel, const QString &code)
{
    return kTitle + QStringLiteral("\n\n") + webLinkLabel + QStringLiteral(": ") + webLink + QLatin1Char('\n')
        + codeLabel + QStringLiteral(": ") + code;
}

QString PairingShare::fallbackText(const QString &shareText, const QString &qrContent)
{
    return shareText + QStringLiteral("\n\nQR payload:\n") + qrContent;
}

void PairingShare::share()
{
    const std::optional<PairingView> view = _source();
    if (!view)
        return;
    Pending pending { shareText(_text(QStringLiteral("webLink")), view->preferredWebUrl,
                          _text(QStringLiteral("pairingCode")), view->code),
        view->qrContent };
    QString error;
    const std::optional<QByteArray> png = PairingQrImage::buildQrPng(view->qrContent, &error);
    if (!png) {
        qCDebug(lcFeatures) << "pairing share without the image:" << error;
        shareTextOnly(pending);
        return;
    }
    // Only the newest share is saved: the file share asks for its folder once the older one is let go.
    if (_fileShare->waiting())
        _fileShare->cancel();
    _pending = std::move(pending);
    _pending->offerId = _fileShare->offer(kFileName, *png, _pending->text);
}

void PairingShare::offerFinished(int id, const QString &savedPath, const QString &error)
{
    // Answers for an offer that is no longer the pending one are ignored.
    if (!_pending || _pending->offerId != id)
        return;
    // Emptied before any signal is emitted, so a listener that calls share() again does not have
    // its new pending share wiped afterwards.
    const Pending pending = *std::exchange(_pending, std::nullopt);
    if (!savedPath.isEmpty()) {
        // Where each part went: the image's path, and the clipboard for the text.
        Q_EMIT shared(QDir::toNativeSeparators(savedPath) + QStringLiteral(" \u2022 ") + _text(QStringLiteral("copied")),
            savedPath);
        return;
    }
    if (error.isEmpty())
        return; // the folder question was dropped
    qCDebug(lcFeatures) << "pairing image not saved in the chosen folder:" << error;
    shareTextOnly(pending);
}

void PairingShare::shareTextOnly(const Pending &pending)
{
    QGuiApplication::clipboard()->setText(fallbackText(pending.text, pending.qrContent));
    // The empty path tells listeners that no image was saved.
    Q_EMIT shared(_text(QStringLiteral("copied")), QString());
}
