/*
 * Decodes picture bytes once when they are set and paints the kept image, either letterboxed or
 * stretched under a rounded clip. Setters ignore unchanged values, and otherwise schedule a
 * repaint and notify.
 */
#include "widgets/still_picture_item.h"

#include <QPainter>
#include <QPainterPath>

StillPictureItem::StillPictureItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StillPictureItem::setBytes(const QByteArray &bytes)
{
    if (_bytes == bytes)
        return;
    // Stored even when decoding fails, so bytes() can differ from the picture shown, and setting
    // the same bytes again does not retry the decode.
    _bytes = bytes;
    QImage decoded = QImage::fromData(bytes);
    if (!decoded.isNull() || bytes.isEmpty())
        _image = std::move(decoded);
    update();
    Q_EMIT bytesChanged();
}

void StillPictureItem::setRadius(double radius)
{
    if (_radius == radius)
        return;
    _radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void StillPictureItem::setFitInside(bool fit)
{
    if (_fitInside == fit)
        return;
    _fitInside = fit;
    update();
    Q_EMIT fitInsideChanged();
}

void StillPictureItem::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (_fitInside) {
        // Black bars around a picture of another shape, as the video beside it has; no smoothing, as the video.
        painter->fillRect(box, Qt::black);
        if (_image.isNull())
            return;
        // A 1600 x 900 picture in a 400 x 400 item becomes 400 x 225, leaving 87.5 above and
        // below.
        QSizeF fitted = QSizeF(_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), fitted);
        target.moveCenter(box.center());
        painter->drawImage(target, _image);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, _radius, _radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip must be set before drawing, as it rounds both the picture and the dark grey
    // placeholder.
    painter->setClipPath(clip);
    if (_image.isNull())
        painter->fillRect(box, QColor(0x20, 0x20, 0x20));
    else
        painter->drawImage(box, _image);
}
