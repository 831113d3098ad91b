#include "features/streaming/session/stream_screen_state.h"

#include <memory>

#include <QPromise>

#include "features/features_log.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"

Json StreamScreenState::_cameraSummariesForStatus() const
{
    return _cameraDescriptions.statusSummaries(MediaDevices::enumerate(MediaDevices::kVideoInput),
        _cameraMetadata.metadataById(), _cameraSwitch.selectedDeviceId());
}

QFuture<void> StreamScreenState::_switchCamera(const std::optional<QString> &deviceId)
{
    // Without a camera (one that could not be reopened after a failed switch) a switch is the way to get one back.
    if (!_localStream || _cameraSwitch.busy()) {
        if (_cameraSwitch.busy())
            qCDebug(lcFeatures) << "camera switch refused: another one is running";
        return QtFuture::makeReadyFuture();
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    _cameraSwitch.switchTo(deviceId, [this, done](bool switched) {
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
    });
    return done->future();
}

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
