#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "widgets/motion_area_editor_state.h"

/// The motion-area layer over the editor picture: the outside darkened, the area tinted and outlined in the accent.
class MotionRegionPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MotionAreaEditorState *editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit MotionRegionPainter(QQuickItem *parent = nullptr);

    MotionAreaEditorState *editor() const { return _editor; }
    void setEditor(MotionAreaEditorState *editor);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void editorChanged();

private:
    QPointer<MotionAreaEditorState> _editor;
};
