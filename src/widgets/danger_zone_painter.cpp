/*
 * Paints an editor's zones over a picture by scaling their fractions to the item's current size.
 * It keeps no copy of the zones: the editor's signals schedule a repaint, and paint() reads the
 * lists afresh. The pending zone comes last, so it lies above the finished ones.
 */
#include "widgets/danger_zone_painter.h"

#include <QPainter>

#include "widgets/color_alpha.h"

namespace {

constexpr QColor kZoneRed(0xFF, 0x5F, 0x57);
constexpr QColor kPendingAmber(0xFF, 0xC8, 0x57);
constexpr double kBoxShade = 0.18;
constexpr double kZoneFill = 0.20;
constexpr double kZoneStrokePx = 3.0;
constexpr double kPendingStrokePx = 2.0;
constexpr double kBadgeDiameterPx = 22.0;
constexpr double kBadgeRightInsetPx = 26.0; // badge's left edge, from the zone's right edge
constexpr double kBadgeTopInsetPx = 4.0;
constexpr int kBadgeTextPx = 14;

} // namespace

DangerZonePainter::DangerZonePainter(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DangerZonePainter::setEditor(DangerZoneEditorState *editor)
{
    if (_editor == editor)
        return;
    // Without this the previous editor would go on triggering repaints of this item.
    if (_editor)
        disconnect(_editor, nullptr, this, nullptr);
    _editor = editor;
    if (_editor) {
        connect(_editor, &DangerZoneEditorState::zonesChanged, this, [this] { update(); });
        connect(_editor, &DangerZoneEditorState::pendingZoneChanged, this, [this] { update(); });
    }
    update();
    Q_EMIT editorChanged();
}

void DangerZonePainter::paint(QPainter *painter)
{
    // The QPointer turns null when the editor is destroyed, and then nothing is drawn, not even
    // the shade.
    if (!_editor)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(QRectF(0, 0, width(), height()), withAlpha(Qt::black, kBoxShade));
    for (const StreamVideoZone &zone : _editor->zones())
        paintZone(painter, zone.normalized(), false);
    if (const auto &pending = _editor->pendingZone())
        paintZone(painter, pending->normalized(), true);
}

void DangerZonePainter::paintZone(QPainter *painter, const StreamVideoZone &zone, bool pending) const
{
    const QColor color = pending ? kPendingAmber : kZoneRed;
    // On an item 400 wide, left 0.25 and width 0.5 span pixels 100 to 300.
    const QRectF r(zone.left() * width(), zone.top() * height(), zone.width() * width(), zone.height() * height());
    painter->fillRect(r, withAlpha(color, kZoneFill));
    painter->setPen(QPen(color, pending ? kPendingStrokePx : kZoneStrokePx));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on the edge, so a 3 px outline reaches 1.5 px to either side.
    painter->drawRect(r);
    if (pending)
        return;

    // The badge spans 26 to 4 px left of the zone's right edge, in fixed pixels, so it sticks out
    // of a zone narrower than 26 px. It is a picture only: the editor's tap test uses the whole
    // zone.
    const QRectF badge(r.right() - kBadgeRightInsetPx, r.top() + kBadgeTopInsetPx, kBadgeDiameterPx,
                       kBadgeDiameterPx);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(badge);
    QFont font = painter->font();
    font.setBold(true);
    font.setPixelSize(kBadgeTextPx);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, QStringLiteral("x"));
}
