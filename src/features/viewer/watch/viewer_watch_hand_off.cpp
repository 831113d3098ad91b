/*
 * Runs one hand-off from the watch button to a result, with each step choosing the next.
 * openOnWatch looks the watches up and ends in a dialog, a chooser or _handOffTo; chooseWatch
 * joins the same path once the user has picked. _handOffTo settles what the watch may join with,
 * after a server request for a cloud camera, and _send gives the message to the bridge and reports
 * the outcome. Between the chooser and the pick, the candidates wait in _choosing.
 */
#include "features/viewer/watch/viewer_watch_hand_off.h"

#include <QVariantMap>

#include "core/app_state.h"
#include "features/store_write.h"
#include "features/viewer/share/viewer_share_payload.h"
#include "platform/future_callbacks.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"

ViewerWatchHandOff::ViewerWatchHandOff(AppState &appState, StreamHistoryItem item, Translate translate,
    std::function<bool()> shown, QObject *parent)
    : QObject(parent)
    , _appState(appState)
    , _item(std::move(item))
    , _translate(std::move(translate))
    , _shown(std::move(shown))
{
}

QString ViewerWatchHandOff::webUrl() const
{
    return ViewerSharePayload::webUrlFor(_item);
}

void ViewerWatchHandOff::refreshAvailability()
{
    // The result is kept even when the screen has closed; only the signal is held back then.
    _availability.refresh(_bridge);
    if (_shown())
        Q_EMIT availabilityChanged();
}

void ViewerWatchHandOff::openOnWatch()
{
    if (!_shown())
        return;
    // A chooser left from an earlier tap loses its rows here, so a late pick from it cannot select
    // a watch by an outdated index.
    _choosing.clear();
    refreshAvailability();
    if (!_availability.supported() || _availability.watches().isEmpty()) {
        Q_EMIT noWatchDialogRequested();
        return;
    }
    const QList<WatchBridgeDevice> candidates = _availability.withApp();
    if (candidates.isEmpty()) {
        Q_EMIT installDialogRequested(_appMissingBody(_availability.watches()));
        return;
    }
    if (candidates.size() == 1) {
        _handOffTo(candidates.first());
        return;
    }
    // The rows below are built in this list's order, which is what lets chooseWatch use the row
    // number as an index into it.
    _choosing = candidates;
    QVariantList rows;
    for (const WatchBridgeDevice &watch : candidates)
        rows.append(QVariantMap { { QStringLiteral("name"), watch.name },
            { QStringLiteral("detail"),
                _translate(watch.nearby ? QStringLiteral("watchNearby") : QStringLiteral("watchReachable")) } });
    Q_EMIT chooseWatchRequested(rows);
}

void ViewerWatchHandOff::chooseWatch(int index)
{
    // Taking the list out first makes a choice good for one use: with two rows, index 1 sends to
    // the second watch, and the same call again finds an empty list and returns.
    const QList<WatchBridgeDevice> choosing = std::exchange(_choosing, {});
    if (index < 0 || index >= choosing.size() || !_shown())
        return;
    _handOffTo(choosing.at(index));
}

void ViewerWatchHandOff::cancelChoice()
{
    _choosing.clear();
}

void ViewerWatchHandOff::installOnWatch()
{
    try {
        _bridge.openWearInstall();
    } catch (const std::exception &) {
        // Nothing to tell: the dialog closes all the same and the code is still on offer.
    }
}

void ViewerWatchHandOff::_handOffTo(const WatchBridgeDevice &watch)
{
    // Worked out before any request, so the code's 300 seconds run from here: a token request that
    // fails after 10 seconds leaves 290.
    const WatchAccess codeAccess = WatchHandOffPayload::codeAccess(_item, Timestamp::now());
    if (_item.connectionMethod() != QLatin1String("cloud")) {
        _send(watch, codeAccess);
        return;
    }
    // The reply comes after this method has returned, so the callbacks hold their own copies of
    // the watch and the code access. Both end in _send, with the code wherever no usable token
    // came back.
    Json extra = Json::object();
    extra["target"] = "watch";
    const Json client = VelmoraProtocol::clientMetadata(
        _appState.deviceId(), _appState.deviceName(), QStringLiteral("viewer"), extra);
    // A failed or incomplete token request is not the user's concern: the code works on the watch as well.
    whenSettled(
        ServerApi(_item.serverHttp())
            .createWatchAccessToken(client, _item.code(), _item.streamId(), WatchHandOffPayload::trustedViewerId(watch)),
        this,
        [this, watch, codeAccess](const std::optional<Json> &answer) {
            _send(watch, WatchHandOffPayload::tokenAccess(answer, codeAccess));
        },
        [this, watch, codeAccess](const std::exception_ptr &) { _send(watch, codeAccess); });
}

void ViewerWatchHandOff::_send(const WatchBridgeDevice &watch, const WatchAccess &access)
{
    // The screen may have closed while the token was awaited; nothing is sent then.
    if (!_shown())
        return;
    const QString smartwatch = _translate(QStringLiteral("smartwatch"));
    // Stored before the send, so lastPayload also shows a message that the bridge refused.
    _lastPayload = WatchHandOffPayload::payload(_item, access, watch, smartwatch, Timestamp::now());
    bool sent = false;
    try {
        sent = _bridge.sendStreamToWatch(watch.id, _lastPayload);
    } catch (const std::exception &) {
        // A native side that fails the send has not delivered it: the same as a false answer.
        sent = false;
    }
    // Directly connected receivers run inside this signal and may close the screen, hence the
    // second check after it.
    Q_EMIT sendFinished(sent);
    if (!_shown())
        return;
    if (sent) {
        // The stream reached the watch; a trust that cannot be kept only makes the camera ask about it next time.
        StoreWrite::run("the watch's trust", [&] {
            _appState.trustViewerDevice(WatchHandOffPayload::trustedViewerId(watch),
                WatchHandOffPayload::trustedViewerName(watch, smartwatch));
        });
        Q_EMIT snackBarRequested(_translate(QStringLiteral("watchStreamSent")));
        return;
    }
    Q_EMIT snackBarRequested(_translate(QStringLiteral("watchStreamSendFailed")));
    Q_EMIT fallbackDialogRequested();
}

QString ViewerWatchHandOff::_appMissingBody(const QList<WatchBridgeDevice> &watches) const
{
    // With several watches that all lack the app, the first one's name stands for them.
    const QString name = watches.isEmpty() ? _translate(QStringLiteral("smartwatch")) : watches.first().name;
    return _translate(QStringLiteral("watchAppMissingBody")).replace(QStringLiteral("{watch}"), name);
}
