/*
 * Builds the screen's state once, when the QML component is complete and both inputs are set.
 * Until then the setters may change the inputs; afterwards they ignore new values.
 */
#include "features/viewer/session/viewer_screen_session.h"

ViewerScreenSession::ViewerScreenSession(QObject *parent)
    : QObject(parent)
{
}

ViewerScreenSession::~ViewerScreenSession()
{
    if (_screenState)
        _screenState->dispose();
}

void ViewerScreenSession::setAppState(AppState *state)
{
    // The state is made once; a later change would orphan the running session.
    if (state == _appState || _screenState)
        return;
    _appState = state;
    Q_EMIT appStateChanged();
}

QVariant ViewerScreenSession::item() const
{
    return _item ? QVariant::fromValue(*_item) : QVariant();
}

void ViewerScreenSession::setItem(const QVariant &item)
{
    if (_screenState || item.metaType() != QMetaType::fromType<StreamHistoryItem>())
        return;
    // The exact type check above is what makes this unchecked cast valid.
    _item = *static_cast<const StreamHistoryItem *>(item.constData());
    Q_EMIT itemChanged();
}

void ViewerScreenSession::componentComplete()
{
    if (!_appState || !_item || _screenState)
        return;
    _screenState = std::make_unique<ViewerScreenState>(*_appState, *_item);
    // Announced before initState, so bindings already hold the state when it starts to work.
    Q_EMIT screenStateChanged();
    _screenState->initState();
}
