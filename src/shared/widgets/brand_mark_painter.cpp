/*
 * Draws the mark on the CPU into an image of device pixels and hands that image to Qt Quick.
 * paint() picks the pixel ratio and calls renderMark(), which lays the shadow, the frame and the
 * picture over each other in that order, placed by BrandMarkGeometry. The shadow starts as a
 * filled rounded square in an alpha mask, which is blurred and then coloured. A setter that
 * changes a value emits appearanceChanged, which schedules a repaint and makes bindings read the
 * derived margin again.
 */
#include "shared/widgets/brand_mark_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include "shared/widgets/svg_picture.h"

namespace {

// The usual conversion of a blur radius to a Gaussian sigma.
qreal sigmaForBlur(qreal blur)
{
    return blur > 0 ? blur * 0.57735 + 0.5 : 0;
}

// One pass of a running-sum box blur over rows (step 1) or columns (step = stride) of an 8-bit alpha image.
void boxBlurPass(uchar *data, int length, int lines, int step, int lineStep, int radius)
{
    // The result goes back into the same pixels, so the averages are taken from a copy; otherwise
    // later windows would read values already blurred.
    std::vector<int> source(length);
    const int width = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar *base = data + line * lineStep;
        for (int i = 0; i < length; ++i)
            source[i] = base[i * step];
        // Samples beyond either end count as 0, so a line fades out at its ends. With radius 1 and
        // samples 0, 9, 0 the first window sums to 9 and gives 9 / 3 = 3.
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? source[i] : 0;
        for (int i = 0; i < length; ++i) {
            base[i * step] = uchar(sum / width);
            // One sample enters and one leaves, so the cost per pixel does not grow with the
            // radius.
            const int out = i - radius;
            const int in = i + radius + 1;
            sum += (in < length ? source[in] : 0) - (out >= 0 ? source[out] : 0);
        }
    }
}

// Three box passes each way approximate a Gaussian blur of `sigma`.
void gaussianBlur(QImage &alpha, qreal sigma)
{
    // Three boxes of radius r together have a standard deviation of sqrt(r * (r + 1)), about r +
    // 0.5, so the rounded sigma serves as the radius: 16.67 gives 17.
    const int radius = std::max(1, int(std::lround(sigma)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(alpha.bits(), alpha.width(), alpha.height(), 1, int(alpha.bytesPerLine()), radius);
        // Columns step by bytesPerLine rather than the width, because QImage pads its rows to a
        // multiple of four bytes.
        boxBlurPass(alpha.bits(), alpha.height(), alpha.width(), int(alpha.bytesPerLine()), 1, radius);
    }
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

BrandMarkGeometry BrandMarkGeometry::forSize(qreal size, bool withFrame)
{
    BrandMarkGeometry g;
    // At size 100 a framed picture is 78 wide with an inset of 11; without the frame it fills the
    // whole mark.
    const qreal side = withFrame ? 0.78 * size : size;
    const qreal inset = (size - side) / 2;
    g.picture = QRectF(inset, inset, side, side);
    g.pictureRadius = 0.22 * size;
    g.frameRadius = 0.24 * size;
    g.shadowOffsetY = 0.1 * size;
    g.shadowBlur = 0.28 * size;
    // At size 100 sigma is 28 * 0.57735 + 0.5 = 16.67, and 10 + 3 * 16.67 rounds up to 60. The
    // downward offset counts on every side, which keeps the mark centred in the item.
    g.shadowMargin = std::ceil(g.shadowOffsetY + 3 * sigmaForBlur(g.shadowBlur));
    return g;
}

BrandMarkPainter::BrandMarkPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &BrandMarkPainter::appearanceChanged, this, [this] { update(); });
}

void BrandMarkPainter::setMarkSize(qreal size)
{
    if (qFuzzyCompare(size, _markSize))
        return;
    _markSize = size;
    Q_EMIT appearanceChanged();
}

void BrandMarkPainter::setWithShadow(bool on)
{
    if (on == _withShadow)
        return;
    _withShadow = on;
    Q_EMIT appearanceChanged();
}

void BrandMarkPainter::setWithFrame(bool on)
{
    if (on == _withFrame)
        return;
    _withFrame = on;
    Q_EMIT appearanceChanged();
}

void BrandMarkPainter::setPrimary(const QColor &color)
{
    if (color == _primary)
        return;
    _primary = color;
    Q_EMIT appearanceChanged();
}

void BrandMarkPainter::setPrimaryContainer(const QColor &color)
{
    if (color == _primaryContainer)
        return;
    _primaryContainer = color;
    Q_EMIT appearanceChanged();
}

qreal BrandMarkPainter::margin() const
{
    return _withShadow ? BrandMarkGeometry::forSize(_markSize, _withFrame).shadowMargin : 0;
}

void BrandMarkPainter::paintShadow(QPainter &painter, const BrandMarkGeometry &geometry, qreal ratio) const
{
    const qreal full = _markSize + 2 * geometry.shadowMargin;
    QImage alpha(QSize(int(std::ceil(full * ratio)), int(std::ceil(full * ratio))), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The inner scope ends this painter before the blur writes to the mask's pixels directly.
        QPainter shape(&alpha);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.scale(ratio, ratio);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(geometry.shadowMargin, geometry.shadowMargin + geometry.shadowOffsetY,
                                      _markSize, _markSize),
                               geometry.frameRadius, geometry.frameRadius);
        shape.fillPath(outline, Qt::black);
    }
    // The mask is in device pixels, so the logical sigma is scaled to match.
    gaussianBlur(alpha, sigmaForBlur(geometry.shadowBlur) * ratio);

    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(withOpacity(_primary, 0.16));
    QPainter tint(&shadow);
    // DestinationIn keeps the flat colour in proportion to the mask's alpha, which turns the
    // blurred shape into a tinted shadow.
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, alpha);
    tint.end();
    shadow.setDevicePixelRatio(ratio);
    // The painter's origin is the mark's corner, so the negative margin puts the shadow at the
    // corner of the whole image.
    painter.drawImage(QPointF(-geometry.shadowMargin, -geometry.shadowMargin), shadow);
}

void BrandMarkPainter::paintFrame(QPainter &painter) const
{
    const BrandMarkGeometry g = BrandMarkGeometry::forSize(_markSize, true);
    QLinearGradient gradient(QPointF(0, 0), QPointF(_markSize, _markSize));
    gradient.setColorAt(0, _primaryContainer);
    gradient.setColorAt(1, withOpacity(QColor(0xFFFFD6C8), 0.82));
    QPainterPath frame;
    // The half-unit inset keeps the outline, one unit wide and centred on the path, inside the
    // mark.
    frame.addRoundedRect(QRectF(0.5, 0.5, _markSize - 1, _markSize - 1), g.frameRadius, g.frameRadius);
    painter.fillPath(frame, gradient);
    painter.setPen(QPen(withOpacity(_primary, 0.16), 1));
    painter.drawPath(frame);
}

QImage BrandMarkPainter::renderMark(qreal ratio) const
{
    const BrandMarkGeometry g = BrandMarkGeometry::forSize(_markSize, _withFrame);
    const qreal outer = margin();
    const qreal full = _markSize + 2 * outer;
    QImage image(QSize(int(std::ceil(full * ratio)), int(std::ceil(full * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(ratio, ratio);
    painter.translate(outer, outer);
    if (_withShadow)
        paintShadow(painter, g, ratio);
    if (_withFrame)
        paintFrame(painter);
    // Rendered at its final pixel size, with the radius scaled too, so that it is not resampled
    // later; the transparent tint leaves the logo's own colours.
    QImage picture = SvgPicture::render(QString::fromLatin1(kLogoSource), (g.picture.size() * ratio).toSize(),
                                        Qt::transparent, g.pictureRadius * ratio);
    picture.setDevicePixelRatio(ratio);
    painter.drawImage(g.picture.topLeft(), picture);
    return image;
}

void BrandMarkPainter::paint(QPainter *painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage image = renderMark(ratio);
    // Marks the image as high resolution, so it is drawn at its logical size instead of `ratio`
    // times larger.
    image.setDevicePixelRatio(ratio);
    painter->drawImage(QPointF(0, 0), image);
}
