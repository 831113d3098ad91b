/*
 * Keeps a working copy of the settings and rewrites its motion area while a drag is under way.
 * Changes pass through replace(), which signals only when the settings really differ. The release
 * just forgets the start point, since the last update has already stored the area.
 */
#include "widgets/motion_area_editor_state.h"

#include "widgets/editor_geometry.h"

MotionAreaEditorState::MotionAreaEditorState(QObject *parent)
    : PictureEditorState(parent)
{
}

void MotionAreaEditorState::setSettings(const StreamVideoSettings &settings)
{
    _dragStart.reset();
    replace(settings);
}

QRectF MotionAreaEditorState::area() const
{
    return QRectF(_settings.motionRegionLeft(), _settings.motionRegionTop(), _settings.motionRegionWidth(),
                  _settings.motionRegionHeight());
}

void MotionAreaEditorState::resetToFullImage()
{
    // Only the four region fields are given to copyWith.
    StreamVideoSettings::Changes changes;
    changes.motionRegionLeft = 0.0;
    changes.motionRegionTop = 0.0;
    changes.motionRegionWidth = 1.0;
    changes.motionRegionHeight = 1.0;
    replace(_settings.copyWith(changes));
}

void MotionAreaEditorState::dragStarted(const QPointF &start)
{
    _dragStart = start;
}

void MotionAreaEditorState::dragUpdated(const QPointF &current)
{
    // Each update measures from the original start, so the area can shrink again as the pointer
    // returns.
    if (_dragStart)
        replace(motionAreaFromDrag(_settings, *_dragStart, current));
}

void MotionAreaEditorState::dragEnded()
{
    _dragStart.reset();
}

void MotionAreaEditorState::tapped(const QPointF &point)
{
    Q_UNUSED(point);
}

void MotionAreaEditorState::replace(const StreamVideoSettings &settings)
{
    if (_settings == settings)
        return;
    _settings = settings;
    Q_EMIT settingsChanged();
}
