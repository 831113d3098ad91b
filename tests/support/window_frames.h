#pragma once

#include <QImage>
#include <QQuickWindow>

/// Lays out and draws the window's scene now, and returns once it is drawn, however long a loaded machine takes: what
/// was made since the last frame is then where a user would see it. A grab is a frame the render loop draws when
/// asked and waits for; waiting for the next frameSwapped instead depends on the loop scheduling a frame, and at the
/// start of a loaded suite run that frame did not come within 5 s.
inline bool renderFrameNow(QQuickWindow *window)
{
    return !window->grabWindow().isNull();
}
