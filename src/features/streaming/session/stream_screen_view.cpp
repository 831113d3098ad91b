// What the camera screen's view and sheets read from the state, and the verbs its controls call.
#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>
#include <QVideoSink>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/sheets/pairing_share.h"
#include "features/streaming/status/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/media/media_devices.h"
#include "platform/store_error.h"
#include "services/casting/baby_cast_service.h"
#include "services/streaming/pairing_payload_builder.h"

// Empty while there is no session. Otherwise the payload is built anew on each call, so it follows
// changes in the settings, the device name and the carriers.
QString StreamScreenState::qrPairingPayload() const
{
    return _session ? _qrPairingPayload(*_session) : QString();
}

double StreamScreenState::motionThreshold() const
{
    return StreamStatusMessage::thresholdForSensitivity(_activeSettings().motionSensitivity());
}

bool StreamScreenState::showTimeOverlay() const
{
    return _activeSettings().showTimeOverlay();
}

bool StreamScreenState::showQualityOverlay() const
{
    return _activeSettings().showQualityOverlay();
}

QString StreamScreenState::qualityCardLabel() const
{
    return _connectionQuality.label() + QStringLiteral(" - ")
        + CaptureProfile::forStreamQuality(_activeSettings().streamQuality()).label;
}

// Empty as long as the cloud route reports no error. Otherwise it gives the failure text with the
// error filled in, plus at most one further line about viewing over the local network.
QString StreamScreenState::cloudRouteNotice() const
{
    const std::optional<QString> &error = _cloudRoute.error();
    if (!error)
        return {};
    QString notice = _text(QStringLiteral("cloudRouteFailed"));
    notice.replace(QLatin1String("{error}"), *error);
    // A running LAN server adds the line that local viewing still works. With no server and both
    // local settings off, the line says local viewing is off. With no server but one of the
    // settings on, nothing is added.
    const BabyMonitorSettings settings = _activeSettings();
    // A LAN server that was wanted but did not start has had its own message.
    if (_carriers.lanServerInfo())
        notice += u'\n' + _text(QStringLiteral("cloudRouteLocalReaches"));
    else if (!settings.localNetworkStreaming() && !settings.directConnectionStreaming())
        notice += u'\n' + _text(QStringLiteral("cloudRouteLocalOff"));
    return notice;
}

bool StreamScreenState::castSessionOpen() const
{
    return _castService->openSessionCount() > 0;
}

// Without a session the stored source stream id stands in, so the event history can still be
// looked up when nothing is streaming.
QString StreamScreenState::eventHistoryStreamId() const
{
    return _session ? _session->streamId() : _appState.sourceStreamId();
}

void StreamScreenState::setPreviewVideoSink(QObject *videoSink)
{
    // qobject_cast gives null for a null pointer or for an object that is not a QVideoSink, so the
    // pipeline is handed null in both cases.
    _capture->setPreviewVideoSink(qobject_cast<QVideoSink *>(videoSink));
}

void StreamScreenState::clearScreenBlackout()
{
    _lights.clearScreenBlackout();
}

// The preview reports points normalised to its size (0..1); the camera's gesture handling takes them as they are.
void StreamScreenState::beginPreviewGesture(double x, double y)
{
    if (_imageSettings.pinchZoomEnabled())
        cameraScaleStarted(QPointF(x, y), QSizeF(1, 1));
}

// A pinch reports only its scale, so the zoom stays around the last focus point the gesture
// remembered, or around the middle of the picture (0.5, 0.5) if there is none.
void StreamScreenState::pinchPreview(double scale)
{
    if (_imageSettings.pinchZoomEnabled())
        cameraScaleUpdated(2, scale, _zoomGesture.lastFocusPoint().value_or(QPointF(0.5, 0.5)), QSizeF(1, 1));
}

void StreamScreenState::panPreview(double x, double y)
{
    // Panning only makes sense inside a zoomed picture.
    if (_imageSettings.pinchZoomEnabled() && _imageSettings.zoomedIn())
        cameraScaleUpdated(1, 1.0, QPointF(x, y), QSizeF(1, 1));
}

void StreamScreenState::sharePairing()
{
    pairingShare()->share();
}

// The pairing as the sheets show it, and the viewers being served

QString StreamScreenState::_qrPairingPayload(const StreamSession &session) const
{
    PairingPayloadBuilder::Inputs inputs { session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _carriers.currentLanInfo();
    // Direct connection details go in only while that setting is on; the LAN details above are
    // taken just as the carriers report them.
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _carriers.directConnectionInfo();
    return PairingPayloadBuilder(inputs).qrPairingPayload();
}

// The local page wins only if at least one of the two local settings is on and LAN details exist.
// With both settings off, the session's own address is returned even if LAN details are there.
QString StreamScreenState::_preferredWebUrl(const StreamSession &session) const
{
    const BabyMonitorSettings settings = _activeSettings();
    const std::optional<LocalLanServerInfo> lan = _carriers.currentLanInfo();
    if ((settings.localNetworkStreaming() || settings.directConnectionStreaming()) && lan)
        return lan->webUrl();
    return session.webUrl();
}

std::optional<PairingView> StreamScreenState::_pairingView() const
{
    // Stricter than qrPairingPayload(), which needs only a session: here the screen must be open
    // as well.
    if (!_open || !_session)
        return std::nullopt;
    PairingView view;
    view.streamId = _session->streamId();
    view.code = _session->code();
    view.webUrl = _session->webUrl();
    view.qrContent = _qrPairingPayload(*_session);
    view.preferredWebUrl = _preferredWebUrl(*_session);
    // Filled whenever a LAN server is up, whatever the settings say, so it can be present while
    // preferredWebUrl still holds the session's address.
    if (const std::optional<LocalLanServerInfo> &lan = _carriers.lanServerInfo())
        view.lanWebUrl = lan->webUrl();
    return view;
}

QList<ActiveViewerInfo> StreamScreenState::viewerInfos() const
{
    return _viewerRoster.infos();
}

// Camera devices

Json StreamScreenState::_cameraSummariesForStatus() const
{
    // The devices are enumerated on each call, so a camera plugged in or removed since the last
    // status is taken into account.
    return _cameraDescriptions.statusSummaries(MediaDevices::enumerate(MediaDevices::kVideoInput),
        _cameraMetadata.metadataById(), _cameraSwitch.selectedDeviceId());
}

// The returned future carries no result and finishes after a failed switch too. A caller that
// needs the outcome has to look at the state, not at the future.
QFuture<void> StreamScreenState::_switchCamera(const std::optional<QString> &deviceId)
{
    // Without a camera (one that could not be reopened after a failed switch) a switch is the way to get one back.
    if (!_localStream || _cameraSwitch.busy()) {
        if (_cameraSwitch.busy())
            qCDebug(lcFeatures) << "camera switch refused: another one is running";
        return QtFuture::makeReadyFuture();
    }
    // QPromise can only be moved, so it is held by a shared pointer that the callback can capture.
    // The callback's copy keeps the promise alive after this method has returned.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    _cameraSwitch.switchTo(deviceId, [this, done](bool switched) {
        // The screen may have closed while the switch was running; then neither the status nor the
        // view is touched.
        if (_open) {
            if (switched) {
                _lights.torchLost();
                // The new camera's first picture has nothing of its own to be compared with.
                _monitor.forgetPreviousFrame();
                _sendStatus(false);
                Q_EMIT changed();
            } else {
                _showSnackBar(_text(QStringLiteral("cameraSwitchFailed")));
            }
        }
        // Outside the check for an open screen, so whoever waits on the future is released even if
        // the screen closed meanwhile.
        done->finish();
    });
    return done->future();
}

// Switches the video of the whole audience without changing what each viewer asked for. With
// viewers A and B, where B paused its video, off reaches both, and a later on reaches A alone.
void StreamScreenState::_setViewersVideo(bool on)
{
    for (const QString &clientId : _viewerRoster.videoSenders()) {
        // A viewer that asked for no video keeps getting none.
        if (on && _viewerRoster.videoPaused(clientId))
            continue;
        if (CameraPeer *peer = peerOf(clientId))
            peer->setVideoEnabled(on);
    }
}

void StreamScreenState::chooseOrSwitchCamera()
{
    if (!_open)
        return;
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    // With one camera or none there is nothing to choose from, so the switch is started without a
    // device id. From two cameras on, the view is asked to show a chooser, and its pick comes back
    // through chooseCamera().
    if (cameras.size() <= 1) {
        _switchCamera(std::nullopt);
        return;
    }
    Q_EMIT cameraChooserRequested(
        _cameraDescriptions.chooserRows(cameras, _cameraMetadata.metadataById(), _cameraSwitch.selectedDeviceId()));
}

void StreamScreenState::chooseCamera(const QString &deviceId)
{
    if (_open && !deviceId.isEmpty())
        _switchCamera(deviceId);
}
