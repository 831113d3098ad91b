#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "features/viewer/session/viewer_screen_state.h"
#include "models/stream_history_item.h"

/**
 * The viewer screen's life as the navigation sees it: made when the viewer is pushed with a saved camera, it
 * makes the screen's state for that camera over `appState` and opens it; destroyed when the page is popped, it
 * closes the state, which releases the session. Declared inline in QML:
 * `ViewerScreenSession { appState: AppShell.appState; item: <a saved camera> }`.
 */
class ViewerScreenSession : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    /// A StreamHistoryItem as the home screen and the pairing flows hand it on.
    Q_PROPERTY(QVariant item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(ViewerScreenState *screenState READ screenState NOTIFY screenStateChanged)

public:
    explicit ViewerScreenSession(QObject *parent = nullptr);
    ~ViewerScreenSession() override;

    AppState *appState() const { return _appState; }
    void setAppState(AppState *state);
    QVariant item() const;
    void setItem(const QVariant &item);
    ViewerScreenState *screenState() const { return _screenState.get(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void appStateChanged();
    void itemChanged();
    void screenStateChanged();

private:
    AppState *_appState = nullptr;
    std::optional<StreamHistoryItem> _item;
    std::unique_ptr<ViewerScreenState> _screenState;
};
