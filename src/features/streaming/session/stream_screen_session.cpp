#include "features/streaming/session/stream_screen_session.h"

#include "core/app_state.h"

StreamScreenSession::StreamScreenSession(QObject *parent)
    : QObject(parent)
{
}

StreamScreenSession::~StreamScreenSession()
{
    if (_screenState)
        _screenState->dispose();
}

void StreamScreenSession::setAppState(AppState *state)
{
    // The state is made once, over the app state it was given; a later change would orphan the running session.
    if (state == _appState || _screenState)
        return;
    _appState = state;
    Q_EMIT appStateChanged();
}

void StreamScreenSession::componentComplete()
{
    if (!_appState || _screenState)
        return;
    _screenState = std::make_unique<StreamScreenState>(*_appState);
    Q_EMIT screenStateChanged();
    _screenState->initState();
}
