#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QTest>

/// Asks the window for a frame and waits until it has been shown, so that what was made since the last frame is laid
/// out where a user would see it. frameSwapped comes from the render thread; it is taken here as a queued call on
/// this thread, never by a QSignalSpy, which the render thread would write into while this thread reads or destroys
/// it.
inline bool waitForNextFrame(QQuickWindow *window, int timeoutMs = 5000)
{
    bool shown = false;
    QObject receiver;
    QObject::connect(window, &QQuickWindow::frameSwapped, &receiver, [&shown] { shown = true; },
                     Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&shown] { return shown; }, timeoutMs);
}
