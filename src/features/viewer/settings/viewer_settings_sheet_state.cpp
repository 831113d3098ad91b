/*
 * Holds the sheet's copy of the viewer's settings between its controls and the screen. Display
 * switches pass through _setDisplay() to the screen at once, while image edits pass through
 * _replaceSettings() and stay local until apply(). copyFromScreen() sets the starting point that
 * changes() compares with, so it has to run at each opening before any edit, and it drops whatever
 * was not applied.
 */
#include "features/viewer/settings/viewer_settings_sheet_state.h"

#include "features/streaming/settings/stream_video_settings_edits.h"
#include "features/viewer/session/viewer_screen_state.h"

ViewerSettingsSheetState::ViewerSettingsSheetState(QObject *parent)
    : QObject(parent)
{
}

ViewerScreenState *ViewerSettingsSheetState::screenState() const
{
    return _screen;
}

void ViewerSettingsSheetState::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    _screen = screen;
    Q_EMIT screenStateChanged();
    copyFromScreen();
}

void ViewerSettingsSheetState::copyFromScreen()
{
    if (!_screen)
        return;
    _display = _screen->options;
    // The baseline for changes() moves only here; a second apply() with no new copy in between
    // would send the same keys again.
    _initial = _screen->cameraStatus().streamVideoSettings;
    _settings = _initial;
    _resetPressed = false;
    _statistics.setStatistics({ .audioKbps = _screen->audioKbps(), .videoKbps = _screen->videoKbps() });
    Q_EMIT changed();
}

void ViewerSettingsSheetState::_setDisplay(bool ViewerScreenOptions::*field, bool on)
{
    if (_display.*field == on)
        return;
    // Without a screen the switch still moves, but only in the sheet's own copy.
    _display.*field = on;
    Q_EMIT changed();
    if (!_screen)
        return;
    // Only the display fields are the sheet's; the alert choices stay as the screen has them now.
    ViewerScreenOptions next = _screen->options;
    next.showQuality = _display.showQuality;
    next.showViewers = _display.showViewers;
    next.showBattery = _display.showBattery;
    next.showConnection = _display.showConnection;
    _screen->setOptions(next);
}

void ViewerSettingsSheetState::_replaceSettings(const StreamVideoSettings &settings)
{
    if (settings == _settings)
        return;
    _settings = settings;
    Q_EMIT changed();
}

void ViewerSettingsSheetState::setRotationQuarterTurns(int turns)
{
    // Keeps the low two bits, which wraps any count into 0..3: 5 becomes 1 and -1 becomes 3.
    _replaceSettings(_settings.copyWith({ .rotationQuarterTurns = turns & 3 }));
}

void ViewerSettingsSheetState::setFlipHorizontal(bool on) { _replaceSettings(_settings.copyWith({ .flipHorizontal = on })); }

void ViewerSettingsSheetState::setFlipVertical(bool on) { _replaceSettings(_settings.copyWith({ .flipVertical = on })); }

void ViewerSettingsSheetState::setBrightness(double value) { _replaceSettings(_settings.copyWith({ .brightness = value })); }

void ViewerSettingsSheetState::setContrast(double value) { _replaceSettings(_settings.copyWith({ .contrast = value })); }

void ViewerSettingsSheetState::setSaturation(double value) { _replaceSettings(_settings.copyWith({ .saturation = value })); }

void ViewerSettingsSheetState::setEnablePinchZoom(bool on)
{
    _replaceSettings(StreamVideoSettingsEdits::withPinchZoom(_settings, on));
}

void ViewerSettingsSheetState::setCameraZoom(double zoom)
{
    _replaceSettings(StreamVideoSettingsEdits::withCameraZoom(_settings, zoom));
}

void ViewerSettingsSheetState::reset()
{
    // Set even when the settings already equal the defaults and _replaceSettings() returns early,
    // so that Apply still sends every key. Later edits leave it set; only copyFromScreen() clears
    // it.
    _resetPressed = true;
    _replaceSettings(StreamVideoSettings());
}

Json ViewerSettingsSheetState::changes() const
{
    // After Reset every key goes: the camera's zones and motion area are meant to return to their defaults too,
    // whatever this viewer last heard of them.
    return _resetPressed ? _settings.toJson() : StreamVideoSettingsEdits::changes(_initial, _settings);
}

void ViewerSettingsSheetState::apply()
{
    // With no screen applied() is not emitted either, so the view gets no signal to close the
    // sheet.
    if (!_screen)
        return;
    const Json options = changes();
    // Laid over the screen's copy as it is now: a status that came while the sheet was open keeps what it brought.
    Json merged = _screen->cameraStatus().streamVideoSettings.toJson();
    for (const auto &[key, value] : options.items())
        merged[key] = value;
    _screen->setStreamVideoSettings(StreamVideoSettings::fromJson(merged));
    if (!options.empty() || _screen->_isCustomConnection())
        _screen->_sendMonitorCommand(QStringLiteral("stream_settings"), options);
    Q_EMIT applied();
}
