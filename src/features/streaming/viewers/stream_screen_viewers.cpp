/*
 * Takes viewers from their join message to a running peer and serves them while they watch. A join
 * is parsed, checked against the approval rules and either admitted at once or held until the
 * request is answered; both paths end in _connectViewer(). That method enters the viewer in the
 * roster before creating the peer, and the roster then decides who gets still frames and whose
 * video can be paused. Answers and captures can arrive late, so those paths check again that the
 * screen is open.
 */
#include "features/streaming/session/stream_screen_state.h"

#include <algorithm>

#include <QDateTime>
#include <QHostAddress>

#include "core/app_state.h"
#include "platform/store_error.h"
#include "features/features_log.h"
#include "features/streaming/viewers/stream_viewer_handler.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"

namespace {

/// The text under `key`, or nothing when it is absent or of another type.
std::optional<QString> looseText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Lets a join message without usable metadata or connection details go on with an empty object, so
// the lookups after it fall back to their defaults.
Json objectOrEmpty(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : Json::object();
}

} // namespace

void StreamScreenState::_handleViewerJoined(const Json &message)
{
    if (!_open || !message.is_object())
        return;
    const std::optional<QString> clientIdText = looseText(message, "clientId");
    if (!clientIdText || clientIdText->isEmpty())
        return;
    const QString clientId = *clientIdText;
    const bool localNetwork = JsonRead::isTrue(message, "localNetwork");
    const Json metadata = objectOrEmpty(message, "metadata");
    const Json connection = objectOrEmpty(message, "connection");
    // Without a device id the client id stands in, so approval and trust are then tied to that
    // client id.
    const QString deviceId = looseText(metadata, "deviceId").value_or(clientId);
    const QString deviceName = looseText(metadata, "deviceName").value_or(QStringLiteral("Viewer"));
    const bool watchDisplay = JsonRead::isTrue(metadata, "watchDisplay");

    // Captures copies, since it may run long after this method has returned, once the approval
    // request is answered.
    auto admit = [this, message, clientId, deviceId, connection, localNetwork, watchDisplay] {
        _viewerApprovals.admitted(deviceId);
        _connectViewer(clientId, _isDirectViewerConnection(connection), localNetwork,
            ActiveViewerInfo::fromEvent(message), watchDisplay, localNetwork && _isLoopbackViewer(connection));
    };

    if (!_viewerApprovals.mustAsk(
            deviceId, _activeSettings().requireViewerApproval(), _appState.isTrustedViewerDevice(deviceId))) {
        admit();
        return;
    }

    // Sent before the question is put, so the viewer knows it is waiting and has not been refused.
    _sendSignal(Json { { "type", "viewer-approval-pending" }, { "target", clientId.toStdString() },
        { "viewerDeviceId", deviceId.toStdString() } });
    ViewerApprovalRequest *request = _viewerApprovals.ask(clientId, deviceName,
        [this, admit, clientId, deviceId, deviceName, watchDisplay](
            std::optional<ViewerApprovalRequest::Answer> answer) {
            // The screen may have closed while the question was open; then the viewer is neither
            // admitted nor sent a rejection.
            if (!_open)
                return;
            // A request that ends without an answer counts as a refusal.
            if (!answer || !answer->allow) {
                // Nothing is remembered: the device is asked again on its next join.
                _sendSignal(Json { { "type", "viewer-rejected" }, { "target", clientId.toStdString() } });
                _logBabyEventWithData(QStringLiteral("viewer_left"),
                    Json { { "viewerClientId", clientId.toStdString() }, { "viewerDeviceId", deviceId.toStdString() },
                        { "reason", "approval_denied" } });
                return;
            }
            // An allowed watch display is remembered even when trusting the device was not chosen.
            if (answer->trustDevice || watchDisplay) {
                try {
                    _appState.trustViewerDevice(deviceId, deviceName);
                } catch (const StoreError &error) {
                    // The viewer is still admitted for this session; it is asked again after a restart.
                    qCWarning(lcFeatures).noquote() << "could not store the trusted viewer device:" << error.what();
                }
            }
            admit();
        });
    Q_EMIT viewerApprovalRequested(request);
}

// Never direct when the setting is off, and always direct when it is the only way of streaming
// switched on. With cloud or local network streaming also on, the viewer's address must share a
// subnet with the camera's LAN server.
bool StreamScreenState::_isDirectViewerConnection(const Json &connection) const
{
    const BabyMonitorSettings settings = _activeSettings();
    if (!settings.directConnectionStreaming())
        return false;
    if (!settings.cloudStreaming() && !settings.localNetworkStreaming())
        return true;
    const std::optional<LocalLanServerInfo> record = _carriers.currentLanInfo();
    // A missing address or LAN record becomes an empty string, which does not split into four
    // parts and so counts as no match.
    return _sameIpv4Subnet(looseText(connection, "ipAddress").value_or(QString()), record ? record->host() : QString());
}

bool StreamScreenState::_isLoopbackViewer(const Json &connection)
{
    // Taken only from the camera's own LAN server (the caller checks), which saw the address of the viewer's socket.
    const QHostAddress address(looseText(connection, "ipAddress").value_or(QString()));
    // Text that is not an address gives a null QHostAddress, which is not loopback.
    return address.isLoopback();
}

// Compares the first three of four dotted parts as text, as for a 24-bit prefix: hosts ending in
// .7 and .42 match when all before that is equal.
bool StreamScreenState::_sameIpv4Subnet(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    if (left.size() != 4 || right.size() != 4)
        return false;
    return left[0] == right[0] && left[1] == right[1] && left[2] == right[2];
}

// The order matters: the old peer goes first, the roster entry comes before the frame check that
// reads it, and the peer starts last, when the roster and the viewer count are up to date.
void StreamScreenState::_connectViewer(const QString &clientId, bool direct, bool localNetwork,
    const ActiveViewerInfo &info, bool watchDisplay, bool loopbackViewer)
{
    _removeViewerPeer(clientId); // a viewer that joins again gets a fresh peer
    _viewerRoster.add(clientId, info, { .lan = localNetwork, .watchDisplay = watchDisplay, .direct = direct });
    // Calling this for each such viewer is harmless, as start() does nothing while the broadcast
    // runs.
    if (_open && _viewerRoster.anyLanOrWatch())
        _frameBroadcast.start();
    if (direct)
        _carriers.stopHotspot();

    CameraPeer *peer = _viewerPeers.add(
        clientId, { .localNetwork = localNetwork, .direct = direct, .loopbackViewer = loopbackViewer });
    // Only a viewer entered here can later be paused or resumed by _setPeerVideoEnabled().
    if (_localStream)
        _viewerRoster.addVideoSender(clientId);
    _viewers = _viewerPeers.size();
    Q_EMIT changed();
    // A failed start is only logged; the viewer stays in the roster and in the count.
    if (!peer->start())
        qCWarning(lcFeatures).noquote() << "could not start the peer for viewer" << clientId;
}

Json StreamScreenState::_offerLullabies() const
{
    const BabyMonitorSettings settings = _activeSettings();
    Json lullabies = Json::array();
    for (const LullabyTrack &track : _appState.lullabies())
        lullabies.push_back(Json { { "id", track.id().toStdString() }, { "name", track.name().toStdString() } });
    return Json { { "selectedLullabyId", settings.selectedLullabyId().toStdString() },
        { "lullabyVolume", double(settings.lullabyVolume()) }, { "lullabies", std::move(lullabies) } };
}

// Chooses whose talk is heard and passes that on even when it is nobody, so the peers learn of an
// end as well as a start. Only a chosen viewer on an open screen is logged.
void StreamScreenState::_refreshTalkAudioOutput()
{
    const std::optional<QString> heard = _talkBack.choose();
    _viewerPeers.playTalkBackOf(heard, _talkBack.streams());
    if (heard && _open)
        _logBabyEventWithData(
            QStringLiteral("two_way_talk_started"), Json { { "viewerClientId", heard->toStdString() } });
    Q_EMIT changed();
}

void StreamScreenState::_setPeerVideoEnabled(const QString &clientId, bool enabled)
{
    CameraPeer *peer = peerOf(clientId);
    if (!peer || !_viewerRoster.sendsVideo(clientId))
        return; // not remembered for a later peer
    _viewerRoster.setVideoPaused(clientId, !enabled);
    peer->setVideoEnabled(enabled);
}

// One watch display is enough. LAN viewers are asked about one by one, because not each of them
// takes still frames.
bool StreamScreenState::_wantsStillFrames() const
{
    const std::set<QString> &lanViewers = _viewerRoster.lanViewers();
    return !_viewerRoster.watchViewers().empty()
        || std::any_of(lanViewers.begin(), lanViewers.end(),
            [this](const QString &clientId) { return _carriers.lanViewerTakesStillFrames(clientId); });
}

bool StreamScreenState::_captureStillFrame(StillFrameBroadcast::CaptureDone done)
{
    // Returning false tells StillFrameBroadcast that nothing began, so it does not mark itself
    // busy and the next tick can try again.
    if (!_localStream || !_capture->previewSink())
        return false;
    // Made twice a second for as long as such viewers watch: fast rather than small.
    _capture->previewSink()->captureStillFrame(
        [done = std::move(done)](const QByteArray &png, QSize) { done(png); }, VideoFrameSink::PngEffort::Fast);
    return true;
}

void StreamScreenState::_sendStillFrame(const QByteArray &png)
{
    // A capture can end after the screen has closed, and its picture is then dropped. The
    // timestamp is the time of sending, not of the capture.
    if (_open)
        _carriers.sendStillFrame(png, QDateTime::currentMSecsSinceEpoch(), _viewerRoster.lanViewers(),
            _viewerRoster.watchViewers());
}
