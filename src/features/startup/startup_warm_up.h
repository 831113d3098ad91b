#pragma once

#include <memory>
#include <thread>

class QOpenGLContext;

/**
 * The start-up work that the first frame waits for but the UI thread need not do: the graphics context that the
 * web engine (a custom media server's playback page) shares with the windows, and the font list. Each is made on a
 * thread of its own while the UI thread loads the views. Made by Qt's Qt::AA_ShareOpenGLContexts instead, inside
 * the application object, the context's driver load alone held the UI thread for tens of milliseconds.
 *
 * Begin it once the application object exists; call finish() before the event loop runs, as a window made
 * meanwhile takes its shared context when it is first shown. It owns the context for the rest of the run: keep it
 * alive until every window is gone.
 */
class StartupWarmUp
{
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp &) = delete;
    StartupWarmUp &operator=(const StartupWarmUp &) = delete;

    /// Waits for both and makes the context the one that windows and the web engine share.
    void finish();

private:
    std::unique_ptr<QOpenGLContext> _shareContext;
    std::thread _contextMaker;
    std::thread _fontLister;
};
