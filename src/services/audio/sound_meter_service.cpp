/*
 * Each reading restarts a single-shot timer and goes out as a level. When the timer runs out, or
 * the owner reports the end of capture, captureStopped() sends a closing 0 unless the last level
 * was 0 already.
 */
#include "services/audio/sound_meter_service.h"

#include <algorithm>
#include <cmath>

SoundMeterService::SoundMeterService(QObject *parent, int staleAfterMs)
    : QObject(parent)
{
    _staleTimer.setSingleShot(true);
    _staleTimer.setInterval(staleAfterMs);
    connect(&_staleTimer, &QTimer::timeout, this, &SoundMeterService::captureStopped);
}

double SoundMeterService::levelForRmsDbfs(double rmsDbfs)
{
    if (std::isnan(rmsDbfs))
        return 0.0;
    // For example, -30 dBFS gives (-30 + 60) / 60 = 0.5.
    return std::clamp((rmsDbfs - kSilenceDbfs) / -kSilenceDbfs, 0.0, 1.0);
}

void SoundMeterService::submitRmsDbfs(double rmsDbfs)
{
    _staleTimer.start();
    _emitLevel(levelForRmsDbfs(rmsDbfs));
}

void SoundMeterService::captureStopped()
{
    _staleTimer.stop();
    if (_lastLevel != 0.0)
        _emitLevel(0.0);
}

void SoundMeterService::_emitLevel(double level)
{
    // Stored before the signal, so a directly connected slot that reads lastLevel() sees the new
    // value.
    _lastLevel = level;
    Q_EMIT levels(level);
}
