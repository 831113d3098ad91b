#pragma once

#include <functional>

#include <QObject>
#include <QTimer>

/**
 * A screen's way into picture-in-picture, shared by the camera and the viewer. The reduced layout comes first, so
 * that the native window takes a picture without controls over it; the native request follows a moment later.
 * Where the platform has no picture-in-picture (this desktop) the request gives false and the full layout comes
 * back at once, rather than hiding the controls for nothing.
 */
class PictureInPictureEntry : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int firstWaitMs = 180; // before the reduced layout: sheets and dialogs close first
        int secondWaitMs = 80; // before the native request: the reduced layout is drawn first
    };
    /// `allowed` is asked at the start and again before the reduced layout (the screen may have closed, or the
    /// viewer lost its picture, meanwhile); `enterNative` makes the platform's request and gives its flag.
    PictureInPictureEntry(std::function<bool()> allowed, std::function<bool()> enterNative, QObject *parent = nullptr);

    void setTiming(const Timing &timing);

    /// Starts an entry; false, and nothing happens, while one runs or while it is not allowed.
    bool start();
    /// The window is back in the foreground: the full layout returns.
    void leave();
    /// The screen goes: a running entry ends where it is (the layout it reached stays; nothing is drawn any more).
    void stop();

    /// The reduced layout is the one to show.
    bool active() const { return _active; }
    bool entering() const { return _entering; }
    bool waiting() const { return _firstWait.isActive() || _secondWait.isActive(); }

Q_SIGNALS:
    void activeChanged();

private:
    void showReducedLayout();
    void requestNative();
    void setActive(bool active);

    std::function<bool()> _allowed;
    std::function<bool()> _enterNative;
    QTimer _firstWait;
    QTimer _secondWait;
    bool _entering = false;
    bool _active = false;
};
