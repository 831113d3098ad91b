#pragma once

#include <optional>

#include <QList>
#include <QRectF>
#include <QVariantList>

#include "models/stream_video_settings.h"
#include "widgets/picture_editor_state.h"

/**
 * The danger-zone editor page's state: a working copy of the zone list. A drag draws a square pending zone that is
 * appended on release while fewer than 12 zones exist (a thirteenth is dropped without a message); a tap removes the
 * newest zone under it. Nothing is stored here: the page hands `zones()` back on Apply.
 */
class DangerZoneEditorState : public PictureEditorState
{
    Q_OBJECT
    QML_ELEMENT
    /// The zones, normalised, as rects (left, top, width, height) in list order.
    Q_PROPERTY(QVariantList zoneRects READ zoneRects NOTIFY zonesChanged)
    Q_PROPERTY(int zoneCount READ zoneCount NOTIFY zonesChanged)
    Q_PROPERTY(bool hasPendingZone READ hasPendingZone NOTIFY pendingZoneChanged)
    Q_PROPERTY(QRectF pendingZone READ pendingZoneRect NOTIFY pendingZoneChanged)

public:
    explicit DangerZoneEditorState(QObject *parent = nullptr);

    /// Starts over from `zones` (the working copy is made here, once per page).
    void setZones(const QList<StreamVideoZone> &zones);
    const QList<StreamVideoZone> &zones() const { return _zones; }
    const std::optional<StreamVideoZone> &pendingZone() const { return _pendingZone; }

    QVariantList zoneRects() const;
    int zoneCount() const { return int(_zones.size()); }
    bool hasPendingZone() const { return _pendingZone.has_value(); }
    QRectF pendingZoneRect() const;

    /// The clear action: removes every zone.
    Q_INVOKABLE void clearZones();

Q_SIGNALS:
    void zonesChanged();
    void pendingZoneChanged();

protected:
    void dragStarted(const QPointF &start) override;
    void dragUpdated(const QPointF &current) override;
    void dragEnded() override;
    void tapped(const QPointF &point) override;
    void dragCancelled() override;

private:
    void setPending(const std::optional<StreamVideoZone> &zone);

    QList<StreamVideoZone> _zones;
    std::optional<QPointF> _dragStart;
    std::optional<StreamVideoZone> _pendingZone;
};
