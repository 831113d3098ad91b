#pragma once

#include <QImage>
#include <QQuickWindow>

#include "support/test_waits.h"

/// Lays out and draws the window's scene now, and returns once it is drawn, however long a loaded machine takes: what
/// was made since the last frame is then where a user would see it. A grab is a frame the render loop draws when
/// asked and waits for; waiting for the next frameSwapped instead depends on the loop scheduling a frame, and at the
/// start of a loaded suite run that frame did not come within 5 s.
inline bool renderFrameNow(QQuickWindow *window)
{
    return !window->grabWindow().isNull();
}

/// The backstop of a wait for something a screen shows or a peer answers (a popup opening or closing, a command
/// applied, frames counted): generous, since a wait ends as soon as its condition holds and a loaded machine (a
/// second suite or build beside this one) stretches every step well past QtTest's default of 5 s.
inline constexpr int kUiWaitMs = kTestWaitBackstopMs;
