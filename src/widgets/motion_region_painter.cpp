/*
 * Paints the editor's motion area over a picture, scaling its fractions to the item's current
 * size. A change of settings schedules a repaint, and paint() then reads the area again, so no
 * geometry is cached.
 */
#include "widgets/motion_region_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "widgets/color_alpha.h"

namespace {

constexpr QColor kAccent(0x8B, 0xD8, 0xC8);
constexpr double kOutsideShade = 0.34;
constexpr double kAreaTint = 0.16;
constexpr double kStrokePx = 3.0;

} // namespace

MotionRegionPainter::MotionRegionPainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MotionRegionPainter::setEditor(MotionAreaEditorState *editor)
{
    if (_editor == editor)
        return;
    // Drops the old editor's connection, which would otherwise keep repainting this item.
    if (_editor)
        disconnect(_editor, nullptr, this, nullptr);
    _editor = editor;
    if (_editor)
        connect(_editor, &MotionAreaEditorState::settingsChanged, this, [this] { update(); });
    update();
    Q_EMIT editorChanged();
}

void MotionRegionPainter::paint(QPainter *painter)
{
    if (!_editor)
        return;
    const QRectF unit = _editor->area();
    const QRectF area(unit.left() * width(), unit.top() * height(), unit.width() * width(),
                      unit.height() * height());
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath outside;
    // Points inside the area lie in both rectangles, an even count, and stay unfilled. The shade
    // therefore leaves a hole where the tint goes.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(0, 0, width(), height()));
    outside.addRect(area);
    painter->fillPath(outside, withAlpha(Qt::black, kOutsideShade));

    painter->fillRect(area, withAlpha(kAccent, kAreaTint));
    painter->setPen(QPen(kAccent, kStrokePx));
    painter->setBrush(Qt::NoBrush);
    // The outline straddles the edge, 1.5 px on each side.
    painter->drawRect(area);
}
