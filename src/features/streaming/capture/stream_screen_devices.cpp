#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>

#include "features/features_log.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/media/media_devices.h"

Json StreamScreenState::_cameraSummariesForStatus() const
{
    return _cameraDescriptions.statusSummaries(
        MediaDevices::enumerate(MediaDevices::kVideoInput), _cameraMetadata.metadataById(), _selectedCameraDeviceId);
}

std::optional<MediaDeviceInfo> StreamScreenState::_cameraByDeviceId(const QString &deviceId) const
{
    for (const MediaDeviceInfo &device : MediaDevices::enumerate(MediaDevices::kVideoInput)) {
        if (device.deviceId == deviceId)
            return device;
    }
    return std::nullopt;
}

void StreamScreenState::_syncSelectedCameraFromActiveTrack()
{
    const QString active = _capture->videoDeviceId();
    if (!active.isEmpty()) {
        _selectedCameraDeviceId = active;
        return;
    }
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    if (cameras.size() == 1)
        _selectedCameraDeviceId = cameras.front().deviceId;
}

QFuture<void> StreamScreenState::_switchCamera(const std::optional<QString> &deviceId)
{
    // Without a camera (one that could not be reopened after a failed switch) a switch is the way to get one back.
    if (!_localStream || _cameraSwitchBusy) {
        if (_cameraSwitchBusy)
            qCDebug(lcFeatures) << "camera switch refused: another one is running";
        return QtFuture::makeReadyFuture();
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    auto afterSwitch = [this, done](bool switched) {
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
        done->finish();
    };

    if (deviceId) {
        // Only a listed camera is opened: a viewer's text never reaches the capture as a device of its own.
        if (!_cameraByDeviceId(*deviceId)) {
            qCDebug(lcFeatures) << "camera switch refused: no such camera";
            afterSwitch(false);
            return done->future();
        }
        _switchToCameraDevice(*deviceId, afterSwitch);
        return done->future();
    }

    // The next camera in the platform's order; a single camera stays as it is (unless it has to be reopened).
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    const QString current = _capture->videoDeviceId();
    qsizetype index = -1;
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        if (cameras.at(i).deviceId == current)
            index = i;
    }
    // The next-camera switch flips the facing guess rather than reading it from the new camera's label.
    auto invertSelfie = [this, afterSwitch, before = _selfieMode](bool switched) {
        if (switched && _open) {
            _selfieMode = !before;
            _syncSelectedCameraFromActiveTrack();
        }
        afterSwitch(switched);
    };
    if (cameras.isEmpty()) {
        afterSwitch(false);
        return done->future();
    }
    if (cameras.size() == 1 && _capture->hasCamera()) {
        invertSelfie(true);
        return done->future();
    }
    _switchToCameraDevice(cameras.at((index + 1) % cameras.size()).deviceId, invertSelfie);
    return done->future();
}

void StreamScreenState::_switchToCameraDevice(const QString &deviceId, std::function<void(bool switched)> done)
{
    if (!_localStream) {
        done(true);
        return;
    }
    const std::optional<QString> previous = _selectedCameraDeviceId;
    _cameraSwitchBusy = true;
    _detachVideoTrackForPeers();
    _capture->releaseCamera();
    // The old camera is released before the new one opens; the capture keeps its profile's fixed caps.
    QTimer::singleShot(_commandTiming.cameraSwitchPauseMs, this, [this, deviceId, previous, done] {
        _cameraSwitchBusy = false;
        if (!_open) {
            done(false);
            return;
        }
        if (!_capture->openCamera(deviceId)) {
            _restorePreviousCameraAfterSwitchFailure(previous);
            done(false);
            return;
        }
        _replaceVideoTrackForPeers();
        _selectedCameraDeviceId = _capture->videoDeviceId();
        _applyCameraZoomSettings(_streamVideoSettings, false);
        const std::optional<MediaDeviceInfo> device = _cameraByDeviceId(deviceId);
        if (const std::optional<bool> selfie = CameraDescriptions::looksSelfie(
                device ? &*device : nullptr, std::nullopt, _cameraMetadata.metadataById()))
            _selfieMode = *selfie;
        done(true);
    });
}

void StreamScreenState::_restorePreviousCameraAfterSwitchFailure(const std::optional<QString> &previousDeviceId)
{
    // An empty id opens the first camera. When that fails too, no video goes out until the next switch.
    if (_capture->openCamera(previousDeviceId.value_or(QString()))) {
        _replaceVideoTrackForPeers();
        _selectedCameraDeviceId = _capture->videoDeviceId();
    } else {
        qCDebug(lcFeatures) << "the previous camera could not be reopened";
    }
}

void StreamScreenState::_detachVideoTrackForPeers()
{
    for (const QString &clientId : _viewerRoster.videoSenders()) {
        if (CameraPeer *peer = peerOf(clientId))
            peer->setVideoEnabled(false);
    }
}

void StreamScreenState::_replaceVideoTrackForPeers()
{
    // A viewer that asked for no video keeps getting none.
    for (const QString &clientId : _viewerRoster.videoSenders()) {
        if (_viewerRoster.videoPaused(clientId))
            continue;
        if (CameraPeer *peer = peerOf(clientId))
            peer->setVideoEnabled(true);
    }
}

void StreamScreenState::chooseOrSwitchCamera()
{
    if (!_open)
        return;
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    if (cameras.size() <= 1) {
        _switchCamera(std::nullopt);
        return;
    }
    Q_EMIT cameraChooserRequested(
        _cameraDescriptions.chooserRows(cameras, _cameraMetadata.metadataById(), _selectedCameraDeviceId));
}

void StreamScreenState::chooseCamera(const QString &deviceId)
{
    if (_open && !deviceId.isEmpty())
        _switchCamera(deviceId);
}

bool StreamScreenState::_applyCameraZoomSettings(const StreamVideoSettings &settings, bool showError)
{
    if (!_capture->hasCamera())
        return true;
    const bool pinch = settings.enablePinchZoom();
    const double zoom = pinch ? settings.cameraZoom() : 1.0;
    // A camera without a zoom control already shows zoom 1; only a zoom it cannot make is worth a message.
    const bool applied = _capture->setZoom(zoom) || zoom <= 1.0;
    if (pinch) {
        // Desktop cameras meter and focus on the whole picture: a point they cannot take is not a zoom failure.
        _capture->setFocusPoint(settings.cameraFocusX(), settings.cameraFocusY());
        _capture->setExposurePoint(settings.cameraFocusX(), settings.cameraFocusY());
    }
    if (!applied && showError)
        _showSnackBar(_text(QStringLiteral("zoomNotSupported")));
    return applied;
}
