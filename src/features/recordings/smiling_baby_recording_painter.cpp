/*
 * Paints the sleeping baby in fixed grid coordinates of 160 by 140 and leaves fitting the item to
 * one painter transform. paint sets up that transform, then draws back to front: shadow and
 * blanket, face, letters. The setters store a value, emit their signal and request a repaint only
 * when the value really changes; progress affects just the smile's depth and the letters' height.
 */
#include "features/recordings/smiling_baby_recording_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

SmilingBabyRecordingPainter::SmilingBabyRecordingPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SmilingBabyRecordingPainter::setProgress(qreal progress)
{
    const qreal bounded = qBound(0.0, progress, 1.0);
    // qFuzzyCompare compares relative to the operands' size and is no use near zero; adding 1 to
    // both sides keeps it meaningful at progress 0.
    if (qFuzzyCompare(bounded + 1, _progress + 1))
        return;
    _progress = bounded;
    Q_EMIT progressChanged();
    update();
}

void SmilingBabyRecordingPainter::setColor(QColor &field, const QColor &color)
{
    if (field == color)
        return;
    field = color;
    Q_EMIT colorsChanged();
    update();
}

void SmilingBabyRecordingPainter::paint(QPainter *painter)
{
    // The smaller ratio keeps the proportions and fits both sides: an item of 320 by 140 gets
    // scale 1 and, below, a left margin of 80.
    const qreal scale = qMin(width() / kGridWidth, height() / kGridHeight);
    if (scale <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The translation comes before the scaling, so the margins count in item units and not in grid
    // units.
    painter->translate((width() - kGridWidth * scale) / 2, (height() - kGridHeight * scale) / 2);
    painter->scale(scale, scale);
    // The face must follow the blanket: it reaches down to y 92 and covers part of the blanket's
    // top edge at 80, while the fold at 96 stays visible.
    paintShadowAndBlanket(*painter);
    paintFace(*painter);
    paintSleepLetters(*painter);
    painter->restore();
}

void SmilingBabyRecordingPainter::paintShadowAndBlanket(QPainter &painter) const
{
    // A soft shadow: the ink colour fading out from the middle of a flat ellipse.
    QColor shadow = _ink;
    shadow.setAlphaF(0.18);
    QColor clear = _ink;
    clear.setAlphaF(0);
    QRadialGradient gradient(QPointF(80, 128), 56);
    gradient.setColorAt(0, shadow);
    gradient.setColorAt(1, clear);
    painter.save();
    // Squeezes the vertical axis around the ellipse's centre, so circle and gradient flatten
    // together: the radius of 56 becomes about 9 in height.
    painter.translate(80, 128);
    painter.scale(1, 0.16);
    painter.translate(-80, -128);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QPointF(80, 128), 56, 56);
    painter.restore();

    painter.setPen(QPen(_primary, 3));
    painter.setBrush(_primaryContainer);
    // The corner radius is half the height of 42, which makes both ends half circles.
    painter.drawRoundedRect(QRectF(22, 80, 116, 42), 21, 21);
    // The blanket's fold.
    painter.setPen(QPen(_primary, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(40, 96), QPointF(120, 96));
}

void SmilingBabyRecordingPainter::paintFace(QPainter &painter) const
{
    painter.setPen(QPen(_primary, 3));
    painter.setBrush(_face);
    painter.drawEllipse(QPointF(80, 62), 32, 30);

    QColor cheek = _cheek;
    cheek.setAlphaF(0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cheek);
    painter.drawEllipse(QPointF(62, 70), 6, 4);
    painter.drawEllipse(QPointF(98, 70), 6, 4);

    // Closed eyes: arcs that bow downwards.
    painter.setPen(QPen(_ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counterclockwise from three o'clock: from 200 to 340
    // degrees the arc passes 270, the bottom.
    painter.drawArc(QRectF(62, 54, 12, 8), 200 * 16, 140 * 16);
    painter.drawArc(QRectF(86, 54, 12, 8), 200 * 16, 140 * 16);

    QPainterPath smile;
    smile.moveTo(72, 74);
    // A quadratic curve's middle lies halfway to its control point, hence the doubled depth: at
    // progress 0 the control point is at y 82 and the smile's middle at 78, 4 below the corners.
    smile.quadTo(80, 74 + 2 * smileDepth(_progress), 88, 74);
    painter.drawPath(smile);
}

void SmilingBabyRecordingPainter::paintSleepLetters(QPainter &painter) const
{
    // y grows downwards, so subtracting lifts the letters. At full progress the top one starts at
    // y 1, still inside the grid.
    const qreal rise = 8 * _progress;
    _drawZ(painter, QPointF(112, 34 - rise), 14, _primary);
    _drawZ(painter, QPointF(128, 20 - rise), 10, _primary);
    _drawZ(painter, QPointF(140, 9 - rise), 7, _primary);
}

void SmilingBabyRecordingPainter::_drawZ(QPainter &painter, const QPointF &at, qreal size, const QColor &color)
{
    painter.save();
    // The stroke thins with the letter but not below 1.5: size 14 gives about 2.3, size 7 gives
    // 1.5.
    painter.setPen(QPen(color, qMax(1.5, size / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal w = size * 0.8;
    const QPointF points[] = { at, at + QPointF(w, 0), at + QPointF(0, size), at + QPointF(w, size) };
    painter.drawPolyline(points, 4);
    painter.restore();
}
