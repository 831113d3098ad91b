/*
 * Names the cameras, guesses which way each one faces, switches between them and applies zoom and
 * focus. Facing comes from the metadata where it is known, else from words in the device label. A
 * switch runs in two steps around a timer: peers lose their video and the camera is released, then
 * the new camera is opened and video enabled again, or the previous camera is restored. A busy
 * flag keeps a second switch out in between. Gestures change the stored image settings, which are
 * then pushed to the capture; a successful switch pushes them again.
 */
#include "features/streaming/stream_screen_state.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPromise>
#include <QRegularExpression>

#include "features/features_log.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/media/media_devices.h"

namespace {

/// Lower case, every run of other characters than a-z and 0-9 one blank, trimmed.
QString labelWords(const MediaDeviceInfo *device)
{
    if (!device)
        return QString();
    static const QRegularExpression kOther(QStringLiteral("[^a-z0-9]+"));
    // Lowering the case comes first because the pattern knows small letters only: "Camera 0,
    // Facing BACK" becomes "camera 0 facing back".
    return device->label.toLower().replace(kOther, QStringLiteral(" ")).trimmed();
}

/// A whole-word (or whole-phrase) match in the text of labelWords().
bool containsAnyWord(const QString &words, std::initializer_list<const char *> candidates)
{
    // The blanks at both ends let the first and last word match like the others: "main" is found
    // in "main camera" but not in "domain".
    const QString padded = QLatin1Char(' ') + words + QLatin1Char(' ');
    return std::any_of(candidates.begin(), candidates.end(), [&padded](const char *word) {
        return padded.contains(QLatin1Char(' ') + QLatin1String(word) + QLatin1Char(' '));
    });
}

/// The zoom mark 0.5x on the raw label (the word rules would split it at the point).
bool carriesHalfZoomMark(const MediaDeviceInfo *device)
{
    // The conditions on both sides keep out longer numbers and words: "Back 0.5x" matches, "10.5x"
    // and "0.5xl" do not.
    static const QRegularExpression kMark(QStringLiteral("(?<![0-9.])0\\.5x(?![a-z0-9])"));
    return device && kMark.match(device->label.toLower()).hasMatch();
}

} // namespace

std::optional<CameraMetadata> StreamScreenState::_metadataForCamera(
    const MediaDeviceInfo *device, const CameraMetadataMap &metadata, std::optional<int> position)
{
    if (!device)
        return std::nullopt;
    if (const auto found = metadata.constFind(device->deviceId); found != metadata.constEnd())
        return *found;
    // Metadata may also be keyed by list position, so position 1 is looked up as "1", but only
    // after the device id found nothing. This relies on the metadata and the device list sharing
    // one order.
    if (position) {
        if (const auto found = metadata.constFind(QString::number(*position)); found != metadata.constEnd())
            return *found;
    }
    return std::nullopt;
}

// Answers in three ways: true, false, or nothing when there is no device. A device without any
// telling word counts as not selfie.
std::optional<bool> StreamScreenState::_cameraLooksSelfie(
    const MediaDeviceInfo *device, std::optional<int> position, const CameraMetadataMap &metadata)
{
    // Metadata decides before the label; a facing other than these three values falls through to
    // the words.
    if (const std::optional<CameraMetadata> meta = _metadataForCamera(device, metadata, position)) {
        if (meta->facing == QLatin1String("back") || meta->facing == QLatin1String("external"))
            return false;
        if (meta->facing == QLatin1String("front"))
            return true;
    }
    const QString words = labelWords(device);
    // A rear or lens word wins over a front word in the same label.
    if (containsAnyWord(words,
            { "back", "rear", "environment", "main", "wide", "ultra wide", "ultrawide", "tele", "telephoto", "macro",
                "zoom" }))
        return false;
    // "Front Camera" gets here and is a selfie camera, but "Front wide" has already been answered
    // with false because of its lens word.
    if (containsAnyWord(words, { "front", "user", "selfie" }))
        return true;
    if (!device)
        return std::nullopt;
    return false;
}

QString StreamScreenState::_cameraFacingLabel(
    const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
{
    const std::optional<CameraMetadata> meta = _metadataForCamera(device, metadata, position);
    // External has to be caught first: _cameraLooksSelfie() answers false for it, which would name
    // the camera a rear one.
    if (meta && meta->facing == QLatin1String("external"))
        return _text(QStringLiteral("cameraFacingExternal"));
    if (_cameraLooksSelfie(device, position, metadata).value_or(false))
        return _text(QStringLiteral("cameraFacingFront"));
    return _text(QStringLiteral("cameraFacingRear"));
}

QString StreamScreenState::_cameraLensLabel(
    const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
{
    const QString words = labelWords(device);
    // Tested before plain wide, because "ultra wide" also contains the whole word "wide".
    if (containsAnyWord(words, { "ultra wide", "ultrawide" }) || carriesHalfZoomMark(device))
        return _text(QStringLiteral("cameraLensUltraWide"));
    if (containsAnyWord(words, { "wide" }))
        return _text(QStringLiteral("cameraLensWide"));
    if (containsAnyWord(words, { "tele", "telephoto", "zoom" }))
        return _text(QStringLiteral("cameraLensTelephoto"));
    if (containsAnyWord(words, { "macro" }))
        return _text(QStringLiteral("cameraLensMacro"));
    const std::optional<CameraMetadata> meta = _metadataForCamera(device, metadata, position);
    // Without a telling word the shortest focal length decides, for rear cameras only: 2.2 is
    // still ultra wide, 4.3 is main and 6.0 is telephoto.
    if (meta && meta->facing == QLatin1String("back")) {
        if (const std::optional<double> focal = meta->minFocalLength()) {
            if (*focal <= 2.2)
                return _text(QStringLiteral("cameraLensUltraWide"));
            return _text(*focal < 6.0 ? QStringLiteral("cameraLensMain") : QStringLiteral("cameraLensTelephoto"));
        }
    }
    // Empty means the lens is unknown, and _cameraLabel() then leaves it out.
    return QString();
}

QString StreamScreenState::_cameraLabel(
    const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
{
    QString label = _cameraFacingLabel(device, position, metadata);
    const QString lens = _cameraLensLabel(device, position, metadata);
    if (!lens.isEmpty())
        label += QLatin1Char(' ') + lens;
    // Positions count from 0 but are shown from 1, so the first camera carries the number 1.
    return label + QStringLiteral(" (") + _text(QStringLiteral("camera")) + QLatin1Char(' ')
        + QString::number(position + 1) + QLatin1Char(')');
}

QString StreamScreenState::_cameraDetailsLine(
    const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata)
{
    if (!device)
        return QString();
    // Parts that are unknown are left out and the ID is always there, for example "Back Camera |
    // ID 0 | 90 deg | 4.3mm | multi-lens".
    QStringList parts;
    if (const QString label = device->label.trimmed(); !label.isEmpty())
        parts.append(label);
    parts.append(QStringLiteral("ID ") + device->deviceId);
    if (const std::optional<CameraMetadata> meta = _metadataForCamera(device, metadata, position)) {
        if (meta->sensorOrientation)
            parts.append(QString::number(*meta->sensorOrientation) + QStringLiteral(" deg"));
        if (const std::optional<double> focal = meta->minFocalLength())
            parts.append(QString::number(*focal, 'f', 1) + QStringLiteral("mm"));
        if (meta->multiLens)
            parts.append(QStringLiteral("multi-lens"));
    }
    return parts.join(QStringLiteral(" | "));
}

Json StreamScreenState::_cameraSummariesForStatus() const
{
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    const CameraMetadataMap metadata = _cameraMetadata.metadataById();
    Json list = Json::array();
    for (int position = 0; position < cameras.size(); ++position) {
        // Points into the local list, which must stay alive and unchanged during the loop.
        const MediaDeviceInfo *device = &cameras.at(position);
        const std::optional<CameraMetadata> meta = _metadataForCamera(device, metadata, position);
        const std::optional<bool> selfie = _cameraLooksSelfie(device, position, metadata);
        Json entry = Json::object();
        entry["deviceId"] = device->deviceId.toStdString();
        entry["label"] = _cameraLabel(device, position, metadata).toStdString();
        entry["rawLabel"] = device->label.toStdString();
        entry["details"] = _cameraDetailsLine(device, position, metadata).toStdString();
        // Facing is reported from the metadata alone and is null without it, while selfie may be a
        // guess from the label.
        entry["facing"] = meta ? Json(meta->facing.toStdString()) : Json(nullptr);
        entry["selfie"] = selfie ? Json(*selfie) : Json(nullptr);
        entry["current"] = _selectedCameraDeviceId == device->deviceId;
        list.push_back(std::move(entry));
    }
    return list;
}

std::optional<MediaDeviceInfo> StreamScreenState::_cameraByDeviceId(const QString &deviceId) const
{
    // Enumerates anew on each call, so a camera that has been unplugged is not found. The match is
    // returned as a copy because the list ends with the loop.
    for (const MediaDeviceInfo &device : MediaDevices::enumerate(MediaDevices::kVideoInput)) {
        if (device.deviceId == deviceId)
            return device;
    }
    return std::nullopt;
}

void StreamScreenState::_syncSelectedCameraFromActiveTrack()
{
    // The capture's own answer wins. Without one, a single camera is the only candidate; with none
    // or several the selection stays as it was.
    const QString active = _capture->videoDeviceId();
    if (!active.isEmpty()) {
        _selectedCameraDeviceId = active;
        return;
    }
    const QList<MediaDeviceInfo> cameras = MediaDevices::enumerate(MediaDevices::kVideoInput);
    if (cameras.size() == 1)
        _selectedCameraDeviceId = cameras.front().deviceId;
}

// Switches to the given camera, or to the next one when no id is given. The returned future
// finishes after a failure or a refusal too, so it does not tell whether the switch worked.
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
    // Each path below must end in this callback exactly once, because it finishes the promise the
    // caller holds. It does that even when the screen has closed meanwhile.
    auto afterSwitch = [this, done](bool switched) {
        if (_open) {
            if (switched) {
                _lights.torchLost();
                // The new camera's first picture has nothing of its own to be compared with.
                _forgetPreviousMotionFrame();
                // Sent after the selection and the selfie mode are updated, so viewers are told of
                // the new camera; the battery is not read for it.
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
            // Uses the value captured before the switch, since _switchToCameraDevice() may already
            // have set _selfieMode from the new camera's label.
            _selfieMode = !before;
            _syncSelectedCameraFromActiveTrack();
        }
        afterSwitch(switched);
    };
    // Also keeps the modulo below from dividing by zero.
    if (cameras.isEmpty()) {
        afterSwitch(false);
        return done->future();
    }
    // Counts as a successful switch although no device is touched: the selfie mode flips and a
    // status goes out.
    if (cameras.size() == 1 && _capture->hasCamera()) {
        invertSelfie(true);
        return done->future();
    }
    // With three cameras, index 2 wraps to 0. An index of -1, when the current camera is not
    // listed, leads to 0 as well, which also reopens a single lost camera.
    _switchToCameraDevice(cameras.at((index + 1) % cameras.size()).deviceId, invertSelfie);
    return done->future();
}

void StreamScreenState::_switchToCameraDevice(const QString &deviceId, std::function<void(bool switched)> done)
{
    if (!_localStream) {
        done(true);
        return;
    }
    // Kept for the failure path, which tries to reopen this camera.
    const std::optional<QString> previous = _selectedCameraDeviceId;
    // Stays set until the timer fires; _switchCamera() refuses further requests meanwhile, so two
    // switches cannot overlap.
    _cameraSwitchBusy = true;
    // Done before the release, so that no peer is still set to send video while there is no
    // camera.
    _detachVideoTrackForPeers();
    _capture->releaseCamera();
    // The old camera is released before the new one opens; the capture keeps its profile's fixed caps.
    QTimer::singleShot(_commandTiming.cameraSwitchPauseMs, this, [this, deviceId, previous, done] {
        // Cleared ahead of the early returns, or a failed switch would block all later ones.
        _cameraSwitchBusy = false;
        // The screen may have closed during the pause; the camera is then left released.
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
        // The newly opened camera has to be given the stored zoom and focus again; a zoom it
        // cannot make shows no message here.
        _applyCameraZoomSettings(_streamVideoSettings, false);
        const std::optional<MediaDeviceInfo> device = _cameraByDeviceId(deviceId);
        // No position is passed, so metadata is looked up by device id only. A camera that is no
        // longer listed gives no answer and leaves the mode unchanged.
        if (const std::optional<bool> selfie
            = _cameraLooksSelfie(device ? &*device : nullptr, std::nullopt, _cameraMetadata.metadataById()))
            _selfieMode = *selfie;
        done(true);
    });
}

// Restoring the old camera brings the video back but does not make the switch a success: the
// caller still reports failure.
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
    // The ids stay in _videoSenders, so _replaceVideoTrackForPeers() can find the same viewers
    // again; an id without a peer is skipped.
    for (const QString &clientId : _videoSenders) {
        if (CameraPeer *peer = peerOf(clientId))
            peer->setVideoEnabled(false);
    }
}

void StreamScreenState::_replaceVideoTrackForPeers()
{
    // A viewer that asked for no video keeps getting none.
    for (const QString &clientId : _videoSenders) {
        if (_videoPausedViewerIds.contains(clientId))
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
    // With one camera there is nothing to choose, so this flips the selfie mode or reopens the
    // camera; with none it ends in the failure message.
    if (cameras.size() <= 1) {
        _switchCamera(std::nullopt);
        return;
    }
    const CameraMetadataMap metadata = _cameraMetadata.metadataById();
    QVariantList rows;
    for (int position = 0; position < cameras.size(); ++position) {
        const MediaDeviceInfo *device = &cameras.at(position);
        rows.append(QVariantMap {
            { QStringLiteral("deviceId"), device->deviceId },
            { QStringLiteral("label"), _cameraLabel(device, position, metadata) },
            { QStringLiteral("details"), _cameraDetailsLine(device, position, metadata) },
            { QStringLiteral("selfie"), _cameraLooksSelfie(device, position, metadata).value_or(false) },
            { QStringLiteral("current"), _selectedCameraDeviceId == device->deviceId },
        });
    }
    Q_EMIT cameraChooserRequested(rows);
}

void StreamScreenState::chooseCamera(const QString &deviceId)
{
    // An empty id is ignored here instead of being looked up as a camera and reported as a failed
    // switch.
    if (_open && !deviceId.isEmpty())
        _switchCamera(deviceId);
}

// Returns false only when a zoom above 1 was wanted and the capture refused it. Having no camera
// counts as success.
bool StreamScreenState::_applyCameraZoomSettings(const StreamVideoSettings &settings, bool showError)
{
    if (!_capture->hasCamera())
        return true;
    const bool pinch = settings.enablePinchZoom();
    // With pinch zoom off the stored zoom is kept in the settings, but the camera is set to 1.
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

QPointF StreamScreenState::_normalizedPreviewPoint(QPointF position, QSizeF size)
{
    // The negated comparison catches a NaN size along with zero and negative ones; the middle of
    // the picture stands in for the point.
    if (!(size.width() > 0) || !(size.height() > 0))
        return QPointF(0.5, 0.5);
    // A point outside the preview is moved to its edge: (300, 100) in a 200 by 400 preview gives
    // (1.0, 0.25).
    return QPointF(std::clamp(position.x() / size.width(), 0.0, 1.0), std::clamp(position.y() / size.height(), 0.0, 1.0));
}

void StreamScreenState::cameraScaleStarted(QPointF position, QSizeF previewSize)
{
    // The scale of the later updates is relative to this zoom, so it must be taken once at the
    // start and not during the gesture.
    _zoomAtGestureStart = _streamVideoSettings.cameraZoom();
    _lastFocusPoint = _normalizedPreviewPoint(position, previewSize);
}

void StreamScreenState::cameraScaleUpdated(int pointerCount, double scale, QPointF position, QSizeF previewSize)
{
    if (!std::isfinite(scale))
        return;
    // From a starting zoom of 2, a scale of 1.5 gives 3, while a scale of 4 would give 8 and is
    // cut to 5.
    if (pointerCount >= 2)
        _updateCameraZoom(std::clamp(_zoomAtGestureStart * scale, 1.0, 5.0));
    else if (pointerCount == 1 && _streamVideoSettings.cameraZoom() > 1.01)
        _updateCameraFocusPoint(_normalizedPreviewPoint(position, previewSize));
}

void StreamScreenState::_updateCameraZoom(double zoom)
{
    const double change = zoom - _streamVideoSettings.cameraZoom();
    // Compared with the stored zoom, which a skipped step leaves alone, so small steps add up:
    // from 2.00, 2.02 is skipped and 2.04 is taken.
    if (!std::isfinite(change) || change == 0 || std::abs(change) < 0.03)
        return;
    _streamVideoSettings = _streamVideoSettings.copyWith({ .cameraZoom = zoom });
    Q_EMIT changed();
    // At most one zoom per throttle period reaches the camera; a last small step waits for a later change.
    const QDateTime now = _currentTime();
    if (_lastZoomAppliedAt.msecsTo(now) < _commandTiming.zoomThrottleMs)
        return;
    _lastZoomAppliedAt = now;
    _applyCameraZoomSettings(_streamVideoSettings, false);
}

void StreamScreenState::_updateCameraFocusPoint(QPointF point)
{
    // The distance is in shares of the preview: 0.01 across and 0.01 down is about 0.014 and is
    // skipped. The last point stays put then, so a slow drag still gets through.
    if (_lastFocusPoint && std::hypot(point.x() - _lastFocusPoint->x(), point.y() - _lastFocusPoint->y()) < 0.02)
        return;
    _lastFocusPoint = point;
    _streamVideoSettings = _streamVideoSettings.copyWith({ .cameraFocusX = point.x(), .cameraFocusY = point.y() });
    Q_EMIT changed();
    // Unlike the zoom, this has no throttle period; each accepted point goes to the capture at
    // once, together with the current zoom.
    _applyCameraZoomSettings(_streamVideoSettings, false);
}
