/*
 * Runs a share as a chain: share starts an asynchronous grab of the card, offerImage encodes the
 * result as PNG and offers it, and the FileShare's finished signal ends it. _sharing is set at the
 * start and cleared by a failing step or by that signal, so it blocks a second share meanwhile.
 */
#include "features/tracker/chart_card_share.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QRegularExpression>

#include "features/features_log.h"

ChartCardShare::ChartCardShare(QObject *parent)
    : QObject(parent)
{
}

void ChartCardShare::setFileShare(FileShare *share)
{
    if (share == _fileShare)
        return;
    QObject::disconnect(_finished);
    _fileShare = share;
    if (_fileShare) {
        // One FileShare can serve several cards, so only the id of this card's latest offer ends
        // its share.
        _finished = connect(_fileShare, &FileShare::finished, this, [this](int id, const QString &, const QString &) {
            if (id == _offerId)
                setSharing(false);
        });
    }
    Q_EMIT fileShareChanged();
}

QString ChartCardShare::_safeFileName(const QString &title)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    // "Weight (kg)" becomes "weight_kg_" and then "weight_kg"; a title without Latin letters or
    // digits shrinks to "_", then to nothing, and ends as "chart".
    QString name = title.toLower();
    name.replace(outside, QStringLiteral("_"));
    name.replace(underscores, QStringLiteral("_"));
    if (name.startsWith(QLatin1Char('_')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('_')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("chart") : name;
}

QString ChartCardShare::fileNameFor(const QString &title)
{
    return QStringLiteral("tavrin_") + _safeFileName(title) + QStringLiteral(".png");
}

double ChartCardShare::pixelRatioFor(double devicePixelRatio)
{
    return std::clamp(devicePixelRatio, 2.0, 3.0);
}

void ChartCardShare::setSharing(bool sharing)
{
    if (sharing == _sharing)
        return;
    _sharing = sharing;
    Q_EMIT sharingChanged();
}

void ChartCardShare::share(QQuickItem *card, const QString &title)
{
    if (_sharing)
        return;
    setSharing(true);
    if (!card || !card->window() || card->width() <= 0 || card->height() <= 0 || !_fileShare) {
        setSharing(false);
        return;
    }
    const double ratio = pixelRatioFor(card->window()->devicePixelRatio());
    // Rounding up keeps the fraction: a width of 300.5 at ratio 2.5 is 751.25, so 752 pixels.
    const QSize size(int(std::ceil(card->width() * ratio)), int(std::ceil(card->height() * ratio)));
    _grab = card->grabToImage(size);
    if (!_grab) {
        setSharing(false);
        return;
    }
    // The picture is ready only later, so the lambda keeps its own copy of the title. With this as
    // context, the connection ends when this object is destroyed.
    connect(_grab.data(), &QQuickItemGrabResult::ready, this, [this, title] { offerImage(title); });
}

void ChartCardShare::offerImage(const QString &title)
{
    // The grab result stays until the next share: it is the sender of this signal.
    const QImage image = _grab->image();
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) {
        qCWarning(lcFeatures) << "Velmora chart share failed: the chart could not be rendered";
        setSharing(false);
        return;
    }
    // _fileShare is a QPointer and may have become null while the grab was rendered.
    if (!_fileShare) {
        setSharing(false);
        return;
    }
    _offerId = _fileShare->offer(fileNameFor(title), png, title);
}
