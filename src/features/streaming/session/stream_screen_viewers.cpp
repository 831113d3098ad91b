// The signals the camera sends and hears, and an admitted viewer's connection and removal across the units.
#include "features/streaming/session/stream_screen_state.h"

#include <algorithm>

#include <QDateTime>

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "services/signaling/signaling_client.h"

void StreamScreenState::_sendSignal(const Json &message)
{
    _carriers.send(message);
}

void StreamScreenState::_handleSignal(const Json &message)
{
    _signalRouter.route(message);
}

// The approval is withdrawn as well as the peer removed, because a viewer can leave while its
// request is still waiting. The quality is recorded after the removal, when the roster no longer
// holds the viewer.
void StreamScreenState::_handleViewerLeft(const QString &clientId)
{
    _viewerApprovals.withdraw(clientId);
    _removeViewerPeer(clientId);
    _connectionQuality.record();
    Q_EMIT changed();
}

QFuture<void> StreamScreenState::_restartCloudSignaling(const BabyMonitorSettings &settings)
{
    if (!_session)
        return QtFuture::makeReadyFuture();
    // Stopping comes first, so the viewers of the old route are gone before the new one starts.
    // LAN viewers keep their connection throughout.
    _stopCloudSignaling();
    return _cloudRoute.renew(settings);
}

void StreamScreenState::_stopCloudSignaling()
{
    _cloudRoute.stop();
    for (const QString &clientId : _viewerPeers.clientIds()) {
        // Only viewers admitted as local stay. A direct viewer that was not also marked local is
        // removed with the cloud ones.
        if (!_viewerRoster.isLan(clientId))
            _removeViewerPeer(clientId);
    }
}

void StreamScreenState::_connectViewer(const ViewerAdmission::Admitted &viewer)
{
    const QString clientId = viewer.clientId;
    const bool direct = viewer.direct;
    _removeViewerPeer(clientId); // a viewer that joins again gets a fresh peer
    // The roster entry has to exist before the check below, which would otherwise miss a first LAN
    // or watch viewer and leave the frame broadcast stopped.
    _viewerRoster.add(
        clientId, viewer.info, { .lan = viewer.localNetwork, .watchDisplay = viewer.watchDisplay, .direct = direct });
    if (_open && _viewerRoster.anyLanOrWatch())
        _frameBroadcast.start();
    if (direct)
        _carriers.stopHotspot();

    CameraPeer *peer = _viewerPeers.add(
        clientId, { .localNetwork = viewer.localNetwork, .direct = direct, .loopbackViewer = viewer.loopbackViewer });
    // A viewer admitted while there is no camera stream is not listed as a video sender, so
    // _setViewersVideo() and _setPeerVideoEnabled() pass it over.
    if (_localStream)
        _viewerRoster.addVideoSender(clientId);
    _viewers = _viewerPeers.size();
    Q_EMIT changed();
    // A failed start is only logged: the peer and its roster entry stay, and count in _viewers,
    // until the viewer is removed.
    if (!peer->start())
        qCWarning(lcFeatures).noquote() << "could not start the peer for viewer" << clientId;
}

Json StreamScreenState::_offerLullabies() const
{
    const BabyMonitorSettings settings = _activeSettings();
    // Made an array from the start, so that an empty list is sent as [] and not as null.
    Json lullabies = Json::array();
    for (const LullabyTrack &track : _appState.lullabies())
        lullabies.push_back(Json { { "id", track.id().toStdString() }, { "name", track.name().toStdString() } });
    return Json { { "selectedLullabyId", settings.selectedLullabyId().toStdString() },
        { "lullabyVolume", double(settings.lullabyVolume()) }, { "lullabies", std::move(lullabies) } };
}

void StreamScreenState::_refreshTalkAudioOutput()
{
    // No value means nobody is to be heard; that is passed on to the peers too, and no event is
    // logged.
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
    // Remembered so that _setViewersVideo(true) does not turn the video back on for a viewer that
    // paused it.
    _viewerRoster.setVideoPaused(clientId, !enabled);
    peer->setVideoEnabled(enabled);
}

// One watch viewer is enough. A LAN viewer counts only if the carriers say it takes still frames.
bool StreamScreenState::_wantsStillFrames() const
{
    const std::set<QString> &lanViewers = _viewerRoster.lanViewers();
    return !_viewerRoster.watchViewers().empty()
        || std::any_of(lanViewers.begin(), lanViewers.end(),
            [this](const QString &clientId) { return _carriers.lanViewerTakesStillFrames(clientId); });
}

// False means no capture was started and done will not be called; after true, the PNG arrives
// through done.
bool StreamScreenState::_captureStillFrame(StillFrameBroadcast::CaptureDone done)
{
    if (!_localStream || !_capture->previewSink())
        return false;
    // Made twice a second for as long as such viewers watch: fast rather than small.
    _capture->previewSink()->captureStillFrame(
        [done = std::move(done)](const QByteArray &png, QSize) { done(png); }, VideoFrameSink::PngEffort::Fast);
    return true;
}

void StreamScreenState::_sendStillFrame(const QByteArray &png)
{
    // The screen can close between the capture and this call. The viewer lists are read now, so a
    // viewer that left in between is not addressed.
    if (_open)
        _carriers.sendStillFrame(png, QDateTime::currentMSecsSinceEpoch(), _viewerRoster.lanViewers(),
            _viewerRoster.watchViewers());
}

void StreamScreenState::_removeViewerPeer(const QString &clientId)
{
    _viewerPeers.remove(clientId);
    // Must come before the checks below, or the leaving viewer would still be counted and the
    // hotspot or the frame broadcast would keep running for nobody.
    _viewerRoster.forget(clientId);
    if (!_viewerRoster.anyDirect())
        _carriers.stopHotspot();
    if (!_viewerRoster.anyLanOrWatch())
        _frameBroadcast.stop();
    _talkBack.forget(clientId);
    _viewers = _viewerPeers.size();
    if (_viewers == 0)
        _connectionQuality.setLabel(kReady);
    // Runs after the talk-back has forgotten the viewer, so the new choice of who is heard cannot
    // fall on the one just removed.
    if (_viewerHandler)
        _viewerHandler->refreshTalkAudioOutput();
}
