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
    _bytes = bytes;
    _image = QImage::fromData(bytes);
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

void StillPictureItem::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    QPainterPath clip;
    clip.addRoundedRect(box, _radius, _radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    if (_image.isNull())
        painter->fillRect(box, QColor(0x20, 0x20, 0x20));
    else
        painter->drawImage(box, _image);
}
