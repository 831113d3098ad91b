// What the camera screen's view reads from the state, and the verbs its controls call.
#include "features/streaming/session/stream_screen_state.h"

#include <QPromise>
#include <QVideoSink>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/status/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/store_error.h"
#include "services/casting/baby_cast_service.h"
#include "features/streaming/sheets/pairing_share.h"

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

QString StreamScreenState::cloudRouteNotice() const
{
    const std::optional<QString> &error = _cloudRoute.error();
    if (!error)
        return {};
    QString notice = _text(QStringLiteral("cloudRouteFailed"));
    notice.replace(QLatin1String("{error}"), *error);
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

QString StreamScreenState::eventHistoryStreamId() const
{
    return _session ? _session->streamId() : _appState.sourceStreamId();
}

void StreamScreenState::setPreviewVideoSink(QObject *videoSink)
{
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
