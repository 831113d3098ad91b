#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QTimer>

/**
 * The still frames that LAN and watch-display viewers are shown besides the video: while it runs, the preview's
 * picture is captured every interval and handed on as a PNG. One capture at a time: a tick while one runs is
 * skipped, and a capture that outlasts its limit is given up so that a later tick may try again. A capture that
 * ends after a stop or a new start is dropped, as is an empty picture.
 *
 * Lives on the UI thread, owned by the camera screen, which says who wants frames and where they go.
 */
class StillFrameBroadcast : public QObject
{
    Q_OBJECT
public:
    using CaptureDone = std::function<void(const QByteArray &png)>;
    struct Context
    {
        std::function<bool()> wanted; ///< some viewer takes still frames now
        /// Starts one capture that ends with `done`; false when there is no picture to capture yet.
        std::function<bool(CaptureDone done)> capture;
        std::function<void(const QByteArray &png)> deliver;
    };

    explicit StillFrameBroadcast(Context context, QObject *parent = nullptr);

    /// The period of the frames and the longest wait for one capture; set before start().
    void setTiming(int intervalMs, int captureLimitMs);
    /// Captures at once and then every interval; nothing when already running.
    void start();
    void stop();
    bool running() const { return _timer != nullptr; }

private:
    void _captureOnce();

    Context _context;
    int _intervalMs = 500;
    int _captureLimitMs = 900;
    std::unique_ptr<QTimer> _timer;
    bool _busy = false;
    quint64 _run = 0; ///< a capture that ends after a stop or a new run is dropped
};
