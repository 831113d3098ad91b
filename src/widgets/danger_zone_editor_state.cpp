/*
 * Turns gestures into edits of a zone list: a drag shapes a pending square, its release appends
 * it, and a tap removes a zone. The drag start and the pending zone last for one gesture, and
 * updates without a start are ignored. Changes to the pending zone go through setPending, which
 * signals only when the value differs.
 */
#include "widgets/danger_zone_editor_state.h"

#include "widgets/editor_geometry.h"

namespace {

QRectF rectOf(const StreamVideoZone &zone)
{
    return QRectF(zone.left(), zone.top(), zone.width(), zone.height());
}

} // namespace

DangerZoneEditorState::DangerZoneEditorState(QObject *parent)
    : PictureEditorState(parent)
{
}

void DangerZoneEditorState::setZones(const QList<StreamVideoZone> &zones)
{
    // Forgetting the start stops a drag still under way from drawing into the new list.
    _dragStart.reset();
    setPending(std::nullopt);
    _zones = zones;
    Q_EMIT zonesChanged();
}

QVariantList DangerZoneEditorState::zoneRects() const
{
    QVariantList rects;
    // Zones are normalised for display here; the stored list keeps the values it was given.
    for (const StreamVideoZone &zone : _zones)
        rects.append(rectOf(zone.normalized()));
    return rects;
}

QRectF DangerZoneEditorState::pendingZoneRect() const
{
    return _pendingZone ? rectOf(_pendingZone->normalized()) : QRectF();
}

void DangerZoneEditorState::clearZones()
{
    if (_zones.isEmpty())
        return;
    _zones.clear();
    Q_EMIT zonesChanged();
}

void DangerZoneEditorState::dragStarted(const QPointF &start)
{
    _dragStart = start;
    setPending(std::nullopt);
}

void DangerZoneEditorState::dragUpdated(const QPointF &current)
{
    if (_dragStart)
        setPending(squareFromDrag(*_dragStart, current));
}

void DangerZoneEditorState::dragEnded()
{
    // A drag that never moved has no pending zone, so nothing is added. At the limit the square
    // still shows while dragging and disappears on release.
    if (_pendingZone && _zones.size() < StreamVideoSettings::kMaxDangerZones) {
        _zones.append(_pendingZone->normalized());
        Q_EMIT zonesChanged();
    }
    _dragStart.reset();
    setPending(std::nullopt);
}

void DangerZoneEditorState::dragCancelled()
{
    // A gesture that was taken away did not finish drawing: nothing is added.
    _dragStart.reset();
    setPending(std::nullopt);
}

void DangerZoneEditorState::tapped(const QPointF &point)
{
    const int index = hitZoneIndex(_zones, point);
    if (index < 0)
        return;
    _zones.removeAt(index);
    Q_EMIT zonesChanged();
}

void DangerZoneEditorState::setPending(const std::optional<StreamVideoZone> &zone)
{
    // Two empty optionals compare equal, so clearing twice signals once.
    if (_pendingZone == zone)
        return;
    _pendingZone = zone;
    Q_EMIT pendingZoneChanged();
}
