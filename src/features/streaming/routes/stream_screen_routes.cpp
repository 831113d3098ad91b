/*
 * Starts and stops the carriers that bring the camera's stream to its viewers, and builds the
 * pairing text announced to them. The custom publisher reports its outcome through snack bars and
 * a future, while the local network server reports through a snack bar or a logged event. Stopping
 * or restarting that server also removes the peers of its viewers. The server and discovery need a
 * session and do nothing without one.
 */
#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/future_callbacks.h"
#include "services/streaming/pairing_payload_builder.h"

// The returned future means that the attempt is over, not that it succeeded: it is already
// finished when there is nothing to publish, and a failure finishes it normally after telling the
// user.
QFuture<void> StreamScreenState::_startCustomStreamingPublisher(
    const BabyMonitorSettings &settings, const StreamSession &session)
{
    if (!_localStream)
        return QtFuture::makeReadyFuture();
    std::optional<QFuture<void>> publishing = _carriers.startCustomPublisher(settings, session);
    if (!publishing)
        return QtFuture::makeReadyFuture();
    // Shared because a QPromise cannot be copied and both callbacks need it; whichever one runs
    // finishes it.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    whenSettled(
        *publishing, this,
        [this, settings, done] {
            // The label names the custom server only when neither cloud nor local network is on.
            // The settings are the copy taken at the start, so changes made during the connection
            // do not count.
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
    if (!_session)
        return;
    const ChildProfile &child = _appState.currentChild();
    Json metadata = Json::object();
    metadata["babyName"] = child.name().toStdString();
    metadata["childId"] = child.id().toStdString();
    metadata["childName"] = child.name().toStdString();
    metadata["localNetwork"] = true;
    // Read before the start, because afterwards a first start would look like a restart.
    const bool restarting = _carriers.lanServerRunning();
    // The returned optional holds an error text; nullopt means the server is running, and only
    // then is lanServerInfo() dereferenced below.
    const std::optional<QString> error
        = _carriers.startLanServer(*_session, metadata, quint16(_activeSettings().localNetworkPort()));
    if (error) {
        _showSnackBar(_labelled(QStringLiteral("localLanServerFailed"), *error));
    } else {
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
            Json { { "command", "local_lan_started" },
                { "url", _carriers.lanServerInfo()->webUrl().toStdString() } });
    }
    // This applies even if the new start failed, since the viewers of the earlier server lost
    // their connection either way.
    if (restarting)
        _dropLanViewerPeers(); // they heard "stream-stopped" and join again as new viewers
}

void StreamScreenState::_stopLocalLanServer()
{
    _carriers.stopLanServer();
    _dropLanViewerPeers();
}

void StreamScreenState::_dropLanViewerPeers()
{
    // Viewers of a stopped server have lost their carrier: their peers go, as cloud viewers' do.
    const std::set<QString> &lanViewers = _viewerRoster.lanViewers();
    // Goes through a copy of the ids, because lanViewers is a reference into the roster and
    // removing an entry during the loop would invalidate the iterator.
    for (const QString &clientId : std::vector<QString>(lanViewers.begin(), lanViewers.end()))
        _removeViewerPeer(clientId);
}

void StreamScreenState::_startDiscoveryBroadcast()
{
    if (!_session)
        return;
    // Passes a function and not a finished text, so each call builds the payload from the settings
    // and carrier state of that moment.
    _carriers.startDiscovery([this] { return _pairingPayloadText(); });
}

QString StreamScreenState::_pairingPayloadText() const
{
    // Dereferences the session without a check, so callers must make sure that one exists.
    PairingPayloadBuilder::Inputs inputs { *_session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _carriers.lanServerInfo();
    // Direct connection details go in only while that route is switched on; otherwise the field
    // keeps its default.
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _carriers.directConnectionInfo();
    return PairingPayloadBuilder(inputs).pairingPayload();
}
