#include "features/streaming/capture/camera_switch.h"

#include <QTimer>

#include "features/features_log.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"

namespace {

std::optional<MediaDeviceInfo> cameraByDeviceId(const QString &deviceId)
{
    for (const MediaDeviceInfo &device : MediaDevices::enumerate(MediaDevices::kVideoInput)) {
        if (device.deviceId == deviceId)
            return device;
    }
    return std::nullopt;
}

} // namespace

CameraSwitch::CameraSwitch(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

void CameraSwitch::captureStarted(const QString &deviceId)
{
    _selectedDeviceId = deviceId.isEmpty() ? std::nullopt : std::optional<QString>(deviceId);
}

void CameraSwitch::switchTo(const std::optional<QString> &deviceId, std::function<void(bool switched)> done)
{
    if (deviceId) {
        // Only a listed camera is opened: a viewer's text never reaches the capture as a device of its own.
        if (!cameraByDeviceId(*deviceId)) {
            qCDebug(lcFeatures) << "camera switch refused: no such camera";
            done(false);
            return;
        }
        _switchToDevice(*deviceId, std::move(done));
        return;
    }

    // The next camera in the platform's order; a single camera stays as it is (unless it has to be reopened).
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    const QString current = _context.capture->videoDeviceId();
    qsizetype index = -1;
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        if (cameras.at(i).deviceId == current)
            index = i;
    }
    // The next-camera switch flips the facing guess rather than reading it from the new camera's label.
    auto invertSelfie = [this, done = std::move(done), before = _selfieMode](bool switched) {
        if (switched && _context.open()) {
            _selfieMode = !before;
            _syncSelectedFromActiveTrack();
        }
        done(switched);
    };
    if (cameras.isEmpty()) {
        invertSelfie(false);
        return;
    }
    if (cameras.size() == 1 && _context.capture->hasCamera()) {
        invertSelfie(true);
        return;
    }
    _switchToDevice(cameras.at((index + 1) % cameras.size()).deviceId, invertSelfie);
}

void CameraSwitch::_switchToDevice(const QString &deviceId, std::function<void(bool switched)> done)
{
    if (!_context.hasPicture()) {
        done(true);
        return;
    }
    const std::optional<QString> previous = _selectedDeviceId;
    _busy = true;
    _context.setViewersVideo(false);
    _context.capture->releaseCamera();
    // The old camera is released before the new one opens; the capture keeps its profile's fixed caps.
    QTimer::singleShot(_pauseMs, this, [this, deviceId, previous, done] {
        _busy = false;
        if (!_context.open()) {
            done(false);
            return;
        }
        if (!_context.capture->openCamera(deviceId)) {
            _restorePrevious(previous);
            done(false);
            return;
        }
        _context.setViewersVideo(true);
        _selectedDeviceId = _context.capture->videoDeviceId();
        _context.cameraOpened();
        const std::optional<MediaDeviceInfo> device = cameraByDeviceId(deviceId);
        if (const std::optional<bool> selfie
            = CameraDescriptions::looksSelfie(device ? &*device : nullptr, std::nullopt, _context.metadata()))
            _selfieMode = *selfie;
        done(true);
    });
}

void CameraSwitch::_restorePrevious(const std::optional<QString> &previousDeviceId)
{
    // An empty id opens the first camera. When that fails too, no video goes out until the next switch.
    if (_context.capture->openCamera(previousDeviceId.value_or(QString()))) {
        _context.setViewersVideo(true);
        _selectedDeviceId = _context.capture->videoDeviceId();
    } else {
        qCDebug(lcFeatures) << "the previous camera could not be reopened";
    }
}

void CameraSwitch::_syncSelectedFromActiveTrack()
{
    const QString active = _context.capture->videoDeviceId();
    if (!active.isEmpty()) {
        _selectedDeviceId = active;
        return;
    }
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    if (cameras.size() == 1)
        _selectedDeviceId = cameras.front().deviceId;
}
