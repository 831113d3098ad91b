#include "features/streaming/sheets/pairing_share.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>

#include "features/features_log.h"
#include "widgets/pairing_qr_image.h"

PairingShare::PairingShare(ViewSource source, TextLookup text, QObject *parent)
    : QObject(parent)
    , _source(std::move(source))
    , _text(std::move(text))
{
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
        view->qrContent, {} };
    QString error;
    const std::optional<QByteArray> png = PairingQrImage::buildQrPng(view->qrContent, &error);
    if (!png) {
        qCDebug(lcFeatures) << "pairing share without the image:" << error;
        shareTextOnly(pending);
        return;
    }
    pending.png = *png;
    _pending = std::move(pending);
    Q_EMIT folderWanted(kFileName);
}

void PairingShare::saveTo(const QUrl &folder)
{
    if (!_pending)
        return;
    const Pending pending = *std::exchange(_pending, std::nullopt);
    const QString dir = folder.isLocalFile() ? folder.toLocalFile() : folder.toString();
    const QString path = QDir(dir).filePath(kFileName);
    QSaveFile file(path);
    if (dir.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(pending.png) != pending.png.size()
        || !file.commit()) {
        qCDebug(lcFeatures) << "pairing image not saved in the chosen folder:" << file.errorString();
        shareTextOnly(pending);
        return;
    }
    QGuiApplication::clipboard()->setText(pending.text);
    // Where each part went: the image's path, and the clipboard for the text.
    Q_EMIT shared(QDir::toNativeSeparators(path) + QStringLiteral(" \u2022 ") + _text(QStringLiteral("copied")), path);
}

void PairingShare::shareTextOnly(const Pending &pending)
{
    QGuiApplication::clipboard()->setText(fallbackText(pending.text, pending.qrContent));
    Q_EMIT shared(_text(QStringLiteral("copied")), QString());
}
