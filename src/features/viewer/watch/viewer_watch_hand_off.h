#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/viewer/watch/watch_availability.h"
#include "features/viewer/watch/watch_hand_off_payload.h"
#include "models/stream_history_item.h"
#include "services/watch/watch_bridge_service.h"

class AppState;

/**
 * Hands the watched camera over to a smartwatch paired with this computer: looks up the connected watches,
 * takes the one with the watch app (asks when several have it), gets a short-lived token for a cloud camera and
 * sends the "open_stream" message through the watch bridge. Only a watch that took the message is trusted as a
 * viewer of this installation. Every way that ends without a watch leads to a dialog that offers the watch app's
 * install or the code and link to type on the watch.
 *
 * The dialogs are the view's; this object says which to show and takes the user's choice back. Nothing it does
 * after a wait touches a screen that has closed (`shown`).
 */
class ViewerWatchHandOff : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer screen's state")
    Q_PROPERTY(bool canSendToWatch READ canSendToWatch NOTIFY availabilityChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode CONSTANT)
    Q_PROPERTY(QString webUrl READ webUrl CONSTANT)

public:
    using Translate = std::function<QString(const QString &key)>;

    ViewerWatchHandOff(AppState &appState, StreamHistoryItem item, Translate translate, std::function<bool()> shown,
        QObject *parent = nullptr);

    /// By default the desktop's bridge, whose native side is missing.
    void setBridge(WatchBridgeService bridge) { _bridge = std::move(bridge); }

    const WatchAvailability &availability() const { return _availability; }
    bool canSendToWatch() const { return _availability.canSendToWatch(); }
    const QString &pairingCode() const { return _item.code(); }
    QString webUrl() const;

    void refreshAvailability();
    /// The watch button: the whole hand-off, whether or not the button is dimmed.
    Q_INVOKABLE void openOnWatch();
    /// The chooser's row `index` (of the rows it was given), or cancel: nothing is sent.
    Q_INVOKABLE void chooseWatch(int index);
    Q_INVOKABLE void cancelChoice();
    /// The dialogs' install button: asks the watch to show the app's install page; the dialog closes either way.
    Q_INVOKABLE void installOnWatch();

Q_SIGNALS:
    void availabilityChanged();
    /// The chooser, one row per watch with the app: {"name", "detail"} (nearby or reachable).
    void chooseWatchRequested(const QVariantList &rows);
    void noWatchDialogRequested();
    /// The app-missing dialog with its body text (naming the first connected watch).
    void installDialogRequested(const QString &body);
    /// The pairing code and web link to type on the watch.
    void fallbackDialogRequested();
    void snackBarRequested(const QString &text);
    /// A message went to the bridge (true or false came back); tests read `lastPayload`.
    void sendFinished(bool sent);

public:
    /// The last message handed to the bridge.
    const Json &lastPayload() const { return _lastPayload; }

private:
    void _handOffTo(const WatchBridgeDevice &watch);
    void _send(const WatchBridgeDevice &watch, const WatchAccess &access);
    QString _appMissingBody(const QList<WatchBridgeDevice> &watches) const;

    AppState &_appState;
    StreamHistoryItem _item;
    Translate _translate;
    std::function<bool()> _shown;
    WatchBridgeService _bridge;
    WatchAvailability _availability;
    QList<WatchBridgeDevice> _choosing; ///< the chooser's rows while it is shown
    Json _lastPayload;
};
