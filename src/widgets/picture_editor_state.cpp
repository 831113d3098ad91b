/*
 * Turns pointer events into one tap or a drag sequence, delivered through the virtual hooks. A
 * stored press position means a gesture is open, and moves or releases without one are ignored.
 * Once the threshold is passed, the gesture stays a drag until release or cancel.
 */
#include "widgets/picture_editor_state.h"

#include <cmath>

#include <QLineF>

#include "widgets/editor_geometry.h"

PictureEditorState::PictureEditorState(QObject *parent)
    : QObject(parent)
{
}

void PictureEditorState::setPictureBytes(const QByteArray &bytes)
{
    if (_pictureBytes == bytes)
        return;
    _pictureBytes = bytes;
    Q_EMIT pictureChanged();
}

void PictureEditorState::setAspect(double aspect)
{
    // Zero, negative, NaN and infinite aspects become 16:9, so the stored value is always finite
    // and positive.
    const double sound = std::isfinite(aspect) && aspect > 0 ? aspect : 16.0 / 9.0;
    if (_aspect == sound)
        return;
    _aspect = sound;
    Q_EMIT pictureChanged();
}

void PictureEditorState::pointerPressed(const QPointF &position, const QSizeF &box)
{
    Q_UNUSED(box);
    if (_dragging)
        dragEnded();
    _pressPx = position;
    _dragging = false;
}

void PictureEditorState::pointerMoved(const QPointF &position, const QSizeF &box)
{
    if (!_pressPx)
        return;
    if (!_dragging) {
        // A move of (3, 4) is 5 px and stays a tap candidate; exactly 6 px starts the drag.
        if (QLineF(*_pressPx, position).length() < kDragThresholdPx)
            return;
        _dragging = true;
        dragStarted(normalizedOffset(*_pressPx, box));
    }
    dragUpdated(normalizedOffset(position, box));
}

void PictureEditorState::pointerReleased(const QPointF &position, const QSizeF &box)
{
    if (!_pressPx)
        return;
    // The release position counts as a last move, so it can still start a drag; _dragging must
    // therefore be read afterwards.
    pointerMoved(position, box);
    const bool wasDrag = _dragging;
    const QPointF press = *_pressPx;
    _pressPx.reset();
    _dragging = false;
    if (wasDrag)
        dragEnded();
    else
        tapped(normalizedOffset(press, box));
}

void PictureEditorState::pointerCancelled()
{
    const bool wasDrag = _dragging;
    _pressPx.reset();
    _dragging = false;
    if (wasDrag)
        dragCancelled();
}
