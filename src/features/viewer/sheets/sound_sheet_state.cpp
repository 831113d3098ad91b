/*
 * Runs what the sound sheets have in common and leaves the rest to virtual hooks. Slider moves
 * reach _writeScreenVolume(), a released slider _sendVolume(), and Play or Stop _handleResult().
 * The last two are called only with an open screen, so an override may use _screen at its start
 * without a check.
 */
#include "features/viewer/sheets/sound_sheet_state.h"

#include <algorithm>
#include <cmath>

#include "features/viewer/session/viewer_screen_state.h"

const QList<int> SoundSheetState::kTimerMinutes { 0, 5, 15, 30 };

SoundSheetState::SoundSheetState(QObject *parent)
    : QObject(parent)
{
}

void SoundSheetState::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    if (_screen)
        disconnect(_screen, nullptr, this, nullptr);
    _screen = screen;
    // Whether the sound plays, and the camera's lullabies, follow each status while the sheet is open.
    if (_screen)
        connect(_screen, &ViewerScreenState::changed, this, [this] {
            _followScreen();
            Q_EMIT changed();
        });
    Q_EMIT screenStateChanged();
    // Virtual, so a subclass takes the new screen's values before the views are told to read them.
    load();
}

void SoundSheetState::load()
{
    Q_EMIT changed();
}

void SoundSheetState::setVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    _volume = volume;
    Q_EMIT changed();
    _writeScreenVolume(volume);
}

double SoundSheetState::sliderValue() const
{
    return std::clamp(_volume, 0.0, 1.0);
}

int SoundSheetState::volumePercent() const
{
    // Not clamped, unlike the slider: a volume of 1.2 shows 120 percent with the slider at 1.0.
    return int(std::lround(_volume * 100));
}

void SoundSheetState::setTimerMinutes(int minutes)
{
    if (!kTimerMinutes.contains(minutes))
        return;
    _timerMinutes = minutes;
    Q_EMIT changed();
}

void SoundSheetState::releaseVolume(double value)
{
    if (!_screen || !_screen->isOpen() || !std::isfinite(value) || !playing())
        return;
    // Sends the value given, not _volume, and leaves the working volume as it is.
    _sendVolume(value);
}

void SoundSheetState::_finish(bool stop)
{
    if (!_screen || !_screen->isOpen())
        return;
    _handleResult(stop);
}

void SoundSheetState::_addTimer(Json &options, int minutes)
{
    if (minutes > 0)
        options["timerSeconds"] = minutes * 60;
}

ViewerScreenState *SoundSheetState::screenState() const
{
    return _screen;
}
