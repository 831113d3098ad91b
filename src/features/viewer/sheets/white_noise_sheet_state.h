#pragma once

#include "features/viewer/sheets/sound_sheet_state.h"

/**
 * The white-noise sheet: the volume and a stop timer. Its result becomes the screen's volume and timer and goes
 * to the camera as one `white_noise` command; nothing is saved.
 */
class WhiteNoiseSheetState : public SoundSheetState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WhiteNoiseSheetState(QObject *parent = nullptr);

    void load() override;
    bool playing() const override;
    /// The screen's values, kept from one opening of the sheet to the next.
    double screenVolume() const { return _screenVolume; }
    int screenTimerMinutes() const { return _screenTimerMinutes; }

protected:
    void _handleResult(bool stop) override;
    void _writeScreenVolume(double volume) override { _screenVolume = volume; }
    void _sendVolume(double volume) override;

private:
    double _screenVolume = 0.65; ///< `_whiteNoiseVolume`
    int _screenTimerMinutes = 0; ///< `_whiteNoiseTimerMinutes`
};
