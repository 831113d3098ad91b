/*
 * Keeps the chosen volume and timer across openings of the sheet: load() copies the screen's
 * values into the working ones, and _handleResult() copies them back before it sends the command.
 */
#include "features/viewer/sheets/white_noise_sheet_state.h"

#include "features/viewer/session/viewer_screen_state.h"

WhiteNoiseSheetState::WhiteNoiseSheetState(QObject *parent)
    : SoundSheetState(parent)
{
}

void WhiteNoiseSheetState::load()
{
    _volume = _screenVolume;
    _timerMinutes = _screenTimerMinutes;
    SoundSheetState::load();
}

bool WhiteNoiseSheetState::playing() const
{
    return _screen && _screen->cameraStatus().whiteNoisePlaying;
}

void WhiteNoiseSheetState::_sendVolume(double volume)
{
    _screen->_sendMonitorCommand(QStringLiteral("white_noise"), Json { { "volume", volume }, { "forcePlay", true } });
}

void WhiteNoiseSheetState::_handleResult(bool stop)
{
    // Copied back on a stop too, so the next load() shows the volume and timer last set.
    _screenVolume = _volume;
    _screenTimerMinutes = _timerMinutes;
    Json options { { "volume", _volume } };
    if (stop) {
        options["stop"] = true;
    } else {
        options["forcePlay"] = true;
        // Only a start carries the timer; a stop sends just the volume and the stop flag.
        _addTimer(options, _timerMinutes);
    }
    _screen->_sendMonitorCommand(QStringLiteral("white_noise"), options);
}
