/*
 * Draws an SVG into an image, optionally clipped to rounded corners and recoloured. The item's
 * paint() calls the static render() in device pixels, and other painters can call it directly.
 * Property changes meet in appearanceChanged, which schedules the repaint.
 */
#include "shared/widgets/svg_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSvgRenderer>

#include "features/features_log.h"

SvgPicture::SvgPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &SvgPicture::appearanceChanged, this, [this] { update(); });
}

void SvgPicture::setSource(const QString &source)
{
    if (source == _source)
        return;
    _source = source;
    Q_EMIT appearanceChanged();
}

void SvgPicture::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    Q_EMIT appearanceChanged();
}

void SvgPicture::setCornerRadius(qreal radius)
{
    if (qFuzzyCompare(radius, _cornerRadius))
        return;
    _cornerRadius = radius;
    Q_EMIT appearanceChanged();
}

QImage SvgPicture::render(const QString &source, QSize size, const QColor &tint, qreal cornerRadius)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(source);
    // A picture that cannot be loaded gives a fully transparent image of the requested size and a
    // warning.
    if (!renderer.isValid()) {
        qCWarning(lcFeatures) << "Cannot draw picture" << source;
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(QPointF(0, 0), QSizeF(size));
    if (cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, cornerRadius, cornerRadius);
        painter.setClipPath(clip);
    }
    QSizeF drawn = renderer.viewBoxF().size();
    // Fits the view box into the box and centres it: 24 by 24 in 48 by 32 becomes 32 by 32,
    // starting at x = 8.
    drawn.scale(box.size(), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF(box.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn));
    // SourceIn replaces the colours but keeps the drawn coverage. The clip is lifted first, since
    // softened corner pixels would otherwise keep some of their old colour. A tint with alpha 0
    // leaves the picture as it is.
    if (tint.alpha() > 0) {
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(box, tint);
    }
    return image;
}

void SvgPicture::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    if (_source.isEmpty() || pixels.isEmpty())
        return;
    QImage image = render(_source, pixels, _color, _cornerRadius * ratio);
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QPointF(0, 0), image);
}
