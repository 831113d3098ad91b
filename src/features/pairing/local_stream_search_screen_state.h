#pragma once

#include <functional>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/app_state.h"
#include "features/pairing/pairing_code_prompt.h"
#include "services/local_network/discovered_velmora_stream.h"
#include "services/local_network/local_stream_discovery_service.h"

/**
 * The LAN search screen: searches the local network when it opens and on refresh, lists the cameras heard
 * (newest first), asks for the chosen camera's code and closes with that camera's complete pairing text
 * (pairingChosen), which the home connects like any other.
 *
 * Owns its discovery service; a search or question still running when the screen goes ends with it. Lives on the
 * UI thread.
 */
class LocalStreamSearchScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    /// One map per camera, in the order shown: "name", "serverHttp", "streamId" (each text, possibly empty).
    Q_PROPERTY(QVariantList cameras READ cameraRows NOTIFY camerasChanged)
    /// The code question while one is open, else null.
    Q_PROPERTY(PairingCodePrompt *prompt READ prompt NOTIFY promptChanged)

public:
    using Discover = std::function<QFuture<QList<DiscoveredVelmoraStream>>()>;

    explicit LocalStreamSearchScreenState(QObject *parent = nullptr);

    AppState *appState() const { return _appState; }
    void setAppState(AppState *appState);
    /// Where cameras are searched; the screen's own discovery service unless a test gives another.
    void setDiscover(Discover discover) { _discover = std::move(discover); }
    /// Where screens made from now on search (empty: their own discovery service). For view tests, whose network
    /// must carry no discovery traffic.
    static void setDiscoverOfNewScreens(Discover discover);

    bool searching() const { return _searching; }
    const QList<DiscoveredVelmoraStream> &cameras() const { return _cameras; }
    QVariantList cameraRows() const;
    PairingCodePrompt *prompt() const { return _prompt; }

    /// Runs a search, unless one is running.
    Q_INVOKABLE void search();
    /// The user tapped the row at `index`: ask for its code.
    Q_INVOKABLE void selectStream(int index);

Q_SIGNALS:
    void appStateChanged();
    void searchingChanged();
    void camerasChanged();
    void promptChanged();
    void snackRequested(const QString &text);
    /// The screen closes with the chosen camera's pairing text.
    void pairingChosen(const QString &pairingText);

private:
    void _finishSearch(QList<DiscoveredVelmoraStream> found);
    void _failSearch(const QString &error);
    void _setSearching(bool searching);
    void _answerCode(const DiscoveredVelmoraStream &camera, const std::optional<QString> &input);
    void _showSnack(const QString &text);
    QString _text(const char *key) const;

    QPointer<AppState> _appState;
    LocalStreamDiscoveryService _discovery;
    Discover _discover;
    bool _searching = false;
    QList<DiscoveredVelmoraStream> _cameras;
    QPointer<PairingCodePrompt> _prompt;
};
