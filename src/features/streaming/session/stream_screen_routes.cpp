// The routes: starting and stopping what each needs, and the routes sheet with its dialogs.
#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>
#include <QUrl>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/routes/route_question.h"
#include "features/streaming/routes/stream_route_switches.h"
#include "models/uuid.h"
#include "platform/future_callbacks.h"
#include "features/store_write.h"
#include "services/local_network/local_lan_stream_server.h"
#include "services/signaling/signaling_client.h"
#include "services/streaming/pairing_payload_builder.h"

// Turns each route on and off through the carriers and reports how that went. The routes sheet
// hands its answer to _setConnectionModes, which stores the switches first and then works through
// LAN server, cloud, direct and custom, in that order. Steps that must wait are chained as
// callbacks, and each looks at _open again because the screen can close during a wait. A route
// that fails shows a message but does not keep the next one from its turn, so the futures here
// tell that a step has ended, not that it worked.
QFuture<void> StreamScreenState::_startCustomStreamingPublisher(
    const BabyMonitorSettings &settings, const StreamSession &session)
{
    if (!_localStream)
        return QtFuture::makeReadyFuture();
    std::optional<QFuture<void>> publishing = _carriers.startCustomPublisher(settings, session);
    if (!publishing)
        return QtFuture::makeReadyFuture();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Both outcomes finish the promise, so a caller that waits goes on after a failed publish as
    // well.
    whenSettled(
        *publishing, this,
        [this, settings, done] {
            // With cloud or local streaming also on, the label stays theirs. The direct route is
            // not asked about: custom plus direct still shows the custom server.
            if (!settings.cloudStreaming() && !settings.localNetworkStreaming())
                _connectionQuality.setLabel(_text(QStringLiteral("customStreamingServer")));
            _showSnackBar(_text(QStringLiteral("customStreamingStarted")));
            Q_EMIT changed();
            done->finish();
        },
        [this, done](std::exception_ptr error) {
            qCDebug(lcFeatures).noquote() << "Velmora custom streaming failed:" << exceptionText(error);
            _showSnackBar(_text(QStringLiteral("customStreamingFailed")));
            done->finish();
        });
    return done->future();
}

void StreamScreenState::_startLocalLanServer()
{
    // The server is started over *_session, so there is nothing to start before one exists.
    if (!_session)
        return;
    const ChildProfile &child = _appState.currentChild();
    Json metadata = Json::object();
    metadata["babyName"] = child.name().toStdString();
    metadata["childId"] = child.id().toStdString();
    metadata["childName"] = child.name().toStdString();
    metadata["localNetwork"] = true;
    // Read before the start, because afterwards a restart could not be told from a first start.
    const bool restarting = _carriers.lanServerRunning();
    const std::optional<QString> error
        = _carriers.startLanServer(*_session, metadata, quint16(_activeSettings().localNetworkPort()));
    // An error does not return early: if a server was running before, its viewers are dropped
    // below even when the restart failed.
    if (error) {
        _showSnackBar(_labelled(QStringLiteral("localLanServerFailed"), *error));
    } else {
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "local_lan_started" },
                { "url", _carriers.lanServerInfo()->webUrl().toStdString() } });
    }
    if (restarting)
        _dropLanViewerPeers(); // they heard "stream-stopped" and join again as new viewers
}

void StreamScreenState::_stopLocalLanServer()
{
    // One server carries the local and the direct route, so this ends both. _setConnectionModes
    // calls it only when neither is wanted.
    _carriers.stopLanServer();
    _dropLanViewerPeers();
}

void StreamScreenState::_dropLanViewerPeers()
{
    // Viewers of a stopped server have lost their carrier: their peers go, as cloud viewers' do.
    const std::set<QString> &lanViewers = _viewerRoster.lanViewers();
    // Loops over a copy, because lanViewers is a reference into the roster and removing a peer may
    // erase its id there during the loop.
    for (const QString &clientId : std::vector<QString>(lanViewers.begin(), lanViewers.end()))
        _removeViewerPeer(clientId);
}

void StreamScreenState::_startDiscoveryBroadcast()
{
    if (!_session)
        return;
    // A callback rather than a finished text, so a payload asked for later is built from the
    // settings and addresses of that moment. It dereferences _session, hence the check above.
    _carriers.startDiscovery([this] { return _pairingPayloadText(); });
}

QString StreamScreenState::_pairingPayloadText() const
{
    PairingPayloadBuilder::Inputs inputs { *_session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _carriers.lanServerInfo();
    // The hotspot's details go into the payload only while the direct route is switched on, even
    // if the carriers still hold some.
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _carriers.directConnectionInfo();
    return PairingPayloadBuilder(inputs).pairingPayload();
}

StreamRouteSwitches *StreamScreenState::_showConnectionModesSheet()
{
    if (!_open)
        return nullptr;
    if (_routesSheet)
        _routesSheet->dismiss(); // one sheet at a time
    const BabyMonitorSettings settings = _activeSettings();
    auto *sheet = new StreamRouteSwitches(
        settings, _customStreamingConfigured(settings), [this](const QString &key) { return _text(key); }, this);
    _routesSheet = sheet;
    // The sheet is the sender of this signal, so it is deleted later and its result can still be
    // read here. An empty result changes no route, nor does a sheet that dispose() dismisses,
    // because _open is already false then.
    connect(sheet, &StreamRouteSwitches::finished, this, [this, sheet] {
        sheet->deleteLater();
        const std::optional<StreamRouteSwitches::Result> result = sheet->result();
        if (result && _open)
            _setConnectionModes(result->cloud, result->custom, result->direct, result->local);
    });
    Q_EMIT connectionModesSheetRequested(sheet);
    return sheet;
}

bool StreamScreenState::_customStreamingConfigured(const BabyMonitorSettings &settings) const
{
    // Before a session exists, fresh UUIDs fill the places of code and stream id, just to see
    // whether the address resolves. They are not kept.
    const QString code = _session ? _session->code() : newUuidV4();
    const QString streamId = _session ? _session->streamId() : newUuidV4();
    const QUrl url(
        PairingPayloadBuilder::resolveCustomServerUrl(settings.customStreamingPublishUrl(), code, streamId));
    return !url.scheme().isEmpty() && !url.host().isEmpty();
}

QStringList StreamScreenState::routeIcons() const
{
    return StreamRouteSwitches::badgeIcons(
        _activeSettings(), _carriers.directConnectionInfo() && _carriers.directConnectionInfo()->running);
}

QFuture<void> StreamScreenState::_setConnectionModes(bool cloud, bool custom, bool direct, bool local)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> result = done->future();

    // Taken before the save, since _activeSettings() returns the new switches afterwards and the
    // steps below compare old with new.
    const BabyMonitorSettings old = _activeSettings();
    if (!old.customStreamingServerEnabled())
        custom = false;
    const BabyMonitorSettings next = old.copyWith({ .cloudStreaming = cloud,
        .localNetworkStreaming = local,
        .directConnectionStreaming = direct,
        .customStreamingServerStreaming = custom });
    // Switches that cannot be stored change nothing: the routes stay as they run and as the state still has them,
    // and the screen says why.
    if (!StoreWrite::run("the route switches", [&] { _appState.saveMonitorSettings(next); },
            [this](const QString &error) { _reportStoreFailure(error); })) {
        // Has the view read the settings again, so switches already moved on the screen go back to
        // what is stored.
        if (_open)
            Q_EMIT changed();
        done->finish();
        return result;
    }

    // LAN server: it serves both the local and the direct route.
    const bool lanWanted = local || direct;
    const bool lanWasOn = old.localNetworkStreaming() || old.directConnectionStreaming();
    // Going from local only to direct only leaves lanWanted and lanWasOn both true, so a running
    // server is kept and its viewers stay.
    if (lanWanted && (!lanWasOn || !_carriers.lanServerInfo()))
        _startLocalLanServer();
    else if (!lanWanted && lanWasOn)
        _stopLocalLanServer();

    // The steps after a wait, last first.
    auto finish = [this, done] {
        if (_open) {
            _sendStatus(false);
            Q_EMIT changed();
        }
        done->finish();
    };
    auto customStep = [this, next, done, finish] {
        if (!_open) {
            done->finish();
            return;
        }
        const bool publish = next.customStreamingServerEnabled() && next.customStreamingServerStreaming();
        // Start is asked for even if the custom route was already on. Without a picture or a
        // session the publisher is stopped instead.
        QFuture<void> step = publish && _localStream && _session ? _startCustomStreamingPublisher(next, *_session)
                                                                  : _carriers.stopCustomPublisher();
        whenSettled(step, this, finish, [finish](std::exception_ptr) { finish(); });
    };
    // Captures copies, because after a wait for the cloud this runs when _setConnectionModes has
    // long returned.
    auto directStep = [this, old, next, direct, local, done, customStep] {
        if (!_open) {
            done->finish();
            return;
        }
        if (direct && (!old.directConnectionStreaming() || !_carriers.directConnectionInfo())) {
            const DirectConnectionInfo &hotspot
                = _carriers.startHotspot(next.directConnectionPassword(), next.directConnectionSsid());
            const std::optional<QString> &message = hotspot.message;
            // Custom streaming waits until the message is answered. The direct switch stays on in
            // the stored settings although the hotspot does not run.
            if (_open && !hotspot.running && message && !message->isEmpty()) {
                whenSettled(_showDirectConnectionFailedDialog(*message), this, customStep,
                    [customStep](std::exception_ptr) { customStep(); });
                return;
            }
        } else if (!direct && old.directConnectionStreaming()) {
            // With direct off and local still on, the server was left alone above, so the restart
            // happens here.
            _carriers.endDirectRoute();
            if (local)
                _startLocalLanServer(); // a restart: its viewers hear "stream-stopped" and join again
        }
        customStep();
    };

    // Cloud: renewed when it is wanted and not working, dropped when it is no longer wanted.
    const QString quality = _connectionQuality.label();
    // One sign is enough: cloud newly switched on, no client, or a label that says the camera is
    // reachable without cloud only. A working cloud route is left untouched, and a failed restart
    // still leads to directStep.
    if (cloud
        && (!old.cloudStreaming() || !_carriers.cloudClient() || quality == kLocalOnly
            || quality == _offlineStreamStatusLabel(next))) {
        whenSettled(_restartCloudSignaling(next), this, directStep, [directStep](std::exception_ptr) { directStep(); });
        return result;
    }
    if (!cloud && old.cloudStreaming()) {
        _stopCloudSignaling();
        _cloudRoute.clearError(); // a route that is off has nothing left to fail
        // A failed label outlives switching the cloud off. Otherwise local or direct gives
        // kLocalOnly, and with both off the label comes from the new settings.
        if (quality != kFailed)
            _connectionQuality.setLabel(lanWanted ? kLocalOnly : _offlineStreamStatusLabel(next));
    }
    directStep();
    return result;
}

QFuture<void> StreamScreenState::_showDirectConnectionFailedDialog(const QString &message)
{
    if (!_open)
        return QtFuture::makeReadyFuture();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QString text = message + QStringLiteral("\n\n") + _text(QStringLiteral("directManualConnectHelp"));
    // The answer itself is ignored: either way the waiting route switch goes on.
    auto *dialog = new RouteQuestion(
        RouteQuestion::Kind::DirectConnection, _text(QStringLiteral("connectionDirect")), text,
        [done](std::optional<bool>) { done->finish(); }, this);
    connect(dialog, &RouteQuestion::answered, this, [this, dialog] {
        _routeDialogs.removeAll(dialog);
        dialog->deleteLater();
    });
    // Listed before the request goes out, so a dialog answered within that signal is found and
    // removed.
    _routeDialogs.append(dialog);
    Q_EMIT routeDialogRequested(dialog);
    return done->future();
}

void StreamScreenState::_closeRouteDialogs()
{
    if (_routesSheet)
        _routesSheet->dismiss();
    // Loops over a copy, because dismissing a dialog can lead to `answered`, whose handler removes
    // it from _routeDialogs.
    for (const QPointer<RouteQuestion> &dialog : QList<QPointer<RouteQuestion>>(_routeDialogs)) {
        if (dialog)
            dialog->dismiss();
    }
    _routeDialogs.clear();
}
