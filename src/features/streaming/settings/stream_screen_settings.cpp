// The screen's side of the image settings: where they are stored.

#include "features/streaming/session/stream_screen_state.h"

#include "core/app_state.h"

void StreamScreenState::_storeImageSettings(const StreamVideoSettings &settings)
{
    _appState.saveMonitorSettings(_activeSettings().copyWith({ .streamVideoSettings = settings }));
}
