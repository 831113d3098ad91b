#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "widgets/danger_zone_editor_state.h"

/**
 * The danger-zone layer over the editor picture: the box lightly darkened, each zone in red with a removal badge at
 * its top right, and the zone being drawn in amber without a badge.
 */
class DangerZonePainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DangerZoneEditorState *editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit DangerZonePainter(QQuickItem *parent = nullptr);

    DangerZoneEditorState *editor() const { return _editor; }
    void setEditor(DangerZoneEditorState *editor);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void editorChanged();

private:
    void paintZone(QPainter *painter, const StreamVideoZone &zone, bool pending) const;

    QPointer<DangerZoneEditorState> _editor;
};
