/*
 * Derives the compact watch view from the window size, the viewer screen and the monitor settings,
 * and keeps little of its own beyond the size, the hint and the lock. Changes from all three
 * sources meet in _follow, which first brings the keep-awake lock in line and then emits the one
 * changed signal that the properties share. The two buttons act on the screen or the stored
 * settings and answer with a timed hint. After release, _follow does nothing more.
 */
#include "features/viewer/watch/watch_display_state.h"

#include <algorithm>

#include "core/app_state.h"
#include "features/store_write.h"
#include "features/viewer/session/viewer_screen_state.h"
#include "platform/keep_awake_lock.h"

namespace {

const QString kVideoAndMeters = QStringLiteral("videoAndMeters");
const QString kMetersOnly = QStringLiteral("metersOnly");
const QString kVideoOnly = QStringLiteral("videoOnly");

} // namespace

WatchDisplayState::WatchDisplayState(ViewerScreenState &screen, AppState &appState, Translate translate, QObject *parent)
    : QObject(parent)
    , _screen(screen)
    , _appState(appState)
    , _translate(std::move(translate))
{
    _hintTimer.setSingleShot(true);
    _hintTimer.setInterval(kHintMs);
    // The text is cleared in any case, but a closed screen is not told.
    connect(&_hintTimer, &QTimer::timeout, this, [this] {
        _hint.clear();
        if (_screen.isOpen())
            Q_EMIT changed();
    });
    connect(&_screen, &ViewerScreenState::changed, this, &WatchDisplayState::_follow);
    connect(&_appState, &AppState::changed, this, &WatchDisplayState::_follow);
}

WatchDisplayState::~WatchDisplayState()
{
    release();
}

bool WatchDisplayState::isWatchLayout(const QSizeF &windowSize)
{
    // Written as "not greater than zero" so that a NaN side is turned away along with zero and
    // negative ones, such as the -1 by -1 of a default QSizeF.
    if (!(windowSize.width() > 0) || !(windowSize.height() > 0))
        return false;
    // Sorting the sides makes the answer independent of rotation: 300 by 400 and 400 by 300 both
    // pass, while 330 by 330 fails on its shorter side.
    const qreal shorter = std::min(windowSize.width(), windowSize.height());
    const qreal longer = std::max(windowSize.width(), windowSize.height());
    return shorter <= 320 && longer <= 420;
}

QString WatchDisplayState::nextDisplayMode(const QString &mode)
{
    if (mode == kVideoAndMeters)
        return kMetersOnly;
    if (mode == kMetersOnly)
        return kVideoOnly;
    return kVideoAndMeters;
}

QString WatchDisplayState::displayModeIconFor(const QString &mode)
{
    if (mode == kMetersOnly)
        return QStringLiteral("monitor_heart");
    if (mode == kVideoOnly)
        return QStringLiteral("videocam_outlined");
    return QStringLiteral("dashboard");
}

QString WatchDisplayState::displayModeHintKey(const QString &mode)
{
    if (mode == kMetersOnly)
        return QStringLiteral("watchMetersOnly");
    if (mode == kVideoOnly)
        return QStringLiteral("watchVideoOnly");
    return QStringLiteral("watchVideoAndMeters");
}

WatchDisplayState::Picture WatchDisplayState::pictureFor(
    const QString &mode, bool hasStillFrame, bool firstFrameRendered, bool hasVideo)
{
    // Comes first because this mode shows no picture at all, whatever frames or video there are.
    if (mode == kMetersOnly)
        return Picture::Gradient;
    // Unlike the main view, a still frame gives way as soon as the video has drawn once.
    if (hasStillFrame && !firstFrameRendered)
        return Picture::StillFrame;
    return hasVideo ? Picture::Video : Picture::Connecting;
}

void WatchDisplayState::setWindowSize(const QSizeF &size)
{
    if (size == _windowSize)
        return;
    // Stored even while the screen is not open, when _follow returns early; later reads and the
    // next _follow use it.
    _windowSize = size;
    _follow();
}

bool WatchDisplayState::showsWatchLayout() const
{
    return watchLayout() && !_screen.inPictureInPicture();
}

WatchDisplayState::Picture WatchDisplayState::picture() const
{
    return pictureFor(displayMode(), _screen._fallbackFrame.has_value(), _screen.firstFrameRendered(),
        _screen.rendererHasStream());
}

QString WatchDisplayState::displayMode() const
{
    return _appState.monitorSettings().watchDisplayMode();
}

bool WatchDisplayState::listening() const
{
    return _screen._listenEnabled;
}

bool WatchDisplayState::showSoundMeter() const
{
    return _appState.monitorSettings().watchShowSoundMeter();
}

bool WatchDisplayState::showMotionMeter() const
{
    return _appState.monitorSettings().watchShowMotionMeter();
}

bool WatchDisplayState::highContrast() const
{
    return _appState.monitorSettings().watchHighContrast();
}

void WatchDisplayState::tapListen()
{
    if (!_screen.isOpen())
        return;
    // Listening is this device's own: it works for every camera, a custom server's too (whose camera controls
    // say they are not available).
    _screen.media()->preferences()._toggleListen();
    // Read after the toggle, so the hint names the new state.
    showHint(_translate(_screen._listenEnabled ? QStringLiteral("listen") : QStringLiteral("off")));
}

void WatchDisplayState::cycleDisplayMode()
{
    if (!_screen.isOpen())
        return;
    BabyMonitorSettings::Changes changes;
    changes.watchDisplayMode = nextDisplayMode(displayMode());
    // A copy with one field changed, so the other monitor settings are saved as they were.
    const BabyMonitorSettings next = _appState.monitorSettings().copyWith(changes);
    if (!StoreWrite::run("the watch display mode", [&] { _appState.saveMonitorSettings(next); })) {
        // The mode stays as stored; the hint says why it did not change.
        if (_screen.isOpen())
            showHint(_translate(QStringLiteral("settingsSaveFailed")));
        return;
    }
    // Asked again because saving may have run other code since the first check. The hint comes
    // from the mode just saved, not from a second read.
    if (_screen.isOpen())
        showHint(_translate(displayModeHintKey(*changes.watchDisplayMode)));
}

void WatchDisplayState::showHint(const QString &text)
{
    _hint = text;
    // Starting a running timer begins its interval anew: with 1500 ms, a second hint shown after
    // 1000 ms stays until 2500 ms, not 1500.
    _hintTimer.start();
    Q_EMIT changed();
}

QColor WatchDisplayState::rowColor(double value, double threshold)
{
    // Only the value is clamped: 1.4 counts as 1.0 and still reaches a threshold of 1.0, but a
    // threshold above 1 is never reached.
    const double shown = std::clamp(value, 0.0, 1.0);
    return shown >= threshold ? QColor(0xFF, 0x6B, 0x5F) : QColor(0x32, 0xD5, 0x8E);
}

void WatchDisplayState::release()
{
    // Set before the lock goes, so that a later change of the screen or settings cannot take it
    // again. A second call, as from the destructor, finds the lock already off and changes
    // nothing.
    _released = true;
    _hintTimer.stop();
    _syncWatchWakelock(false);
}

void WatchDisplayState::_follow()
{
    if (_released || !_screen.isOpen())
        return;
    // Uses watchLayout, not showsWatchLayout, because the lock must outlast a switch to
    // picture-in-picture.
    _syncWatchWakelock(watchLayout() && _appState.monitorSettings().watchKeepScreenAwake());
    Q_EMIT changed();
}

void WatchDisplayState::_syncWatchWakelock(bool wanted)
{
    // Lets through only real changes, which pairs each acquire with one release however often
    // _follow runs.
    if (wanted == _wakelockOn)
        return;
    _wakelockOn = wanted;
    // Made at the first change, which is an acquire since the flag starts false; a window that
    // never wants the lock creates none.
    if (!_keepAwake)
        _keepAwake = std::make_shared<KeepAwakeLock>(QStringLiteral("A camera is shown on this watch display"));
    if (wanted)
        _keepAwake->acquire();
    else
        _keepAwake->release();
}
