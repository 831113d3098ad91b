#pragma once

#include <optional>

#include <QRectF>

#include "models/stream_video_settings.h"
#include "widgets/picture_editor_state.h"

/**
 * The motion-area editor page's state: a working copy of the image settings in which every drag draws a new motion
 * area between its start and the current point (the old area is neither moved nor resized; a tap changes nothing).
 * Nothing is stored here: the page hands `settings()` back on Apply.
 */
class MotionAreaEditorState : public PictureEditorState
{
    Q_OBJECT
    QML_ELEMENT
    /// The working motion area, normalised (left, top, width, height).
    Q_PROPERTY(QRectF area READ area NOTIFY settingsChanged)

public:
    explicit MotionAreaEditorState(QObject *parent = nullptr);

    /// Starts over from `settings` (the working copy is made here, once per page).
    void setSettings(const StreamVideoSettings &settings);
    const StreamVideoSettings &settings() const { return _settings; }
    QRectF area() const;

    /// The full-image action: the area becomes the whole picture.
    Q_INVOKABLE void resetToFullImage();

Q_SIGNALS:
    void settingsChanged();

protected:
    void dragStarted(const QPointF &start) override;
    void dragUpdated(const QPointF &current) override;
    void dragEnded() override;
    void tapped(const QPointF &point) override;

private:
    void replace(const StreamVideoSettings &settings);

    StreamVideoSettings _settings;
    std::optional<QPointF> _dragStart;
};
