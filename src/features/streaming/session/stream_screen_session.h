#pragma once

#include <memory>

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "features/streaming/session/stream_screen_state.h"



/**
 * The camera screen's life as the navigation sees it: made when the camera station is pushed, it makes the
 * screen's state over `appState` and opens it; destroyed when the page is popped, it closes the state, which
 * releases the session. Declared inline in QML: `StreamScreenSession { appState: AppShell.appState }`.
 */
class StreamScreenSession : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(StreamScreenState *screenState READ screenState NOTIFY screenStateChanged)

public:
    explicit StreamScreenSession(QObject *parent = nullptr);
    ~StreamScreenSession() override;

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    StreamScreenState *screenState() const { return _screenState.get(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void appStateChanged();
    void screenStateChanged();

private:
    AppState *_appState = nullptr;
    std::unique_ptr<StreamScreenState> _screenState;
};
