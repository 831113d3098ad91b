/*
 * Keeps an encoded QR symbol in step with its text and level, and paints it as a centred square.
 * Text and level changes re-encode at once, while margin and colour changes only repaint the
 * stored matrix. Painting therefore never encodes.
 */
#include "widgets/qr_code_item.h"

#include <QPainter>

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Crisp module edges at any device pixel ratio.
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == _text)
        return;
    _text = text;
    encode();
}

void QrCodeItem::setErrorCorrection(ErrorCorrection level)
{
    if (level == _level)
        return;
    _level = level;
    encode();
}

void QrCodeItem::setMargin(qreal margin)
{
    if (qFuzzyCompare(margin, _margin))
        return;
    _margin = margin;
    Q_EMIT appearanceChanged();
    update();
}

void QrCodeItem::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    Q_EMIT appearanceChanged();
    update();
}

void QrCodeItem::encode()
{
    // The cast relies on ErrorCorrection and QrMatrix::Level listing their levels in the same
    // order.
    _matrix = QrMatrix::encode(_text, QrMatrix::Level(int(_level)));
    Q_EMIT symbolChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (!_matrix)
        return;
    const qreal side = std::min(width(), height()) - 2 * _margin;
    if (side <= 0)
        return;
    // A 200 x 120 item with margin 10 gives side 100 at (50, 10).
    const QRectF area((width() - side) / 2, (height() - side) / 2, side, side);
    PairingQrImage::paintModules(*painter, *_matrix, area, _color);
}
