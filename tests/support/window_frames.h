#pragma once

#include <algorithm>
#include <atomic>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QQuickWindow>
#include <QTimer>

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

/**
 * Counts the frames a window swaps (on its render thread) against the ticks of a clock: what a test of "nothing is
 * drawn while nothing changes" measures its intervals in, instead of sleeping. The clock is the test's own QTimer,
 * or a signal of the app's own clock given to countTicksOf(). It also counts the window system's expose events: the
 * suite's windows share one X display without a window manager, so another test's window opening or closing over
 * this one makes it draw a frame that the app did not ask for (framesOfItsOwn() leaves those out).
 */
class FrameCounter
{
public:
    explicit FrameCounter(QQuickWindow *window, int tickMs = 100)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, &_context, [this] { ++_frames; },
                         Qt::DirectConnection);
        QObject::connect(&_clock, &QTimer::timeout, &_context, [this] { ++_ticks; });
        _clock.start(tickMs);
        window->installEventFilter(&_exposures);
    }
    /// Ticks are then the emissions of `signal` of `clock` (the test's own timer stops).
    template<typename Object, typename Signal>
    void countTicksOf(const Object *clock, Signal signal)
    {
        _clock.stop();
        QObject::connect(clock, signal, &_context, [this] { ++_ticks; });
    }
    int frames() const { return _frames.load(); }
    int ticks() const { return _ticks; }
    int exposures() const { return _exposures.count; }
    /// The frames swapped since the counter started, less one for each expose event (each asks for one frame).
    int framesOfItsOwn() const { return std::max(0, frames() - exposures()); }

    /// Waits until no frame was swapped during `ticks` ticks in a row, as long as frames keep coming (up to the
    /// backstop); false if the window never went quiet.
    bool waitQuietFor(int ticks)
    {
        int framesAtStart = frames();
        int startTick = _ticks;
        QElapsedTimer backstop;
        backstop.start();
        while (backstop.elapsed() < kUiWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (frames() != framesAtStart) {
                framesAtStart = frames();
                startTick = _ticks;
            } else if (_ticks - startTick >= ticks) {
                return true;
            }
        }
        return false;
    }

private:
    struct ExposeCounter : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Expose)
                ++count;
            return false;
        }
    };

    QObject _context;
    ExposeCounter _exposures;
    QTimer _clock;
    std::atomic<int> _frames { 0 };
    int _ticks = 0;
};

/// How many pixels of a region (every second one) are not near black.
inline int litPixels(const QImage &image, const QRect &region)
{
    int lit = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2) {
        for (int x = region.left(); x <= region.right(); x += 2) {
            const QColor colour = image.pixelColor(x, y);
            lit += (colour.red() + colour.green() + colour.blue() > 90) ? 1 : 0;
        }
    }
    return lit;
}
