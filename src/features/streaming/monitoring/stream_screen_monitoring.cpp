#include "features/streaming/session/stream_screen_state.h"

#include "core/app_state.h"
#include "features/features_log.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "platform/store_error.h"
#include "services/audio/sound_meter_service.h"

namespace {

QString eventTypeOf(MonitorAlertType type)
{
    switch (type) {
    case MonitorAlertType::sound:
        return QStringLiteral("sound_detected");
    case MonitorAlertType::motion:
        return QStringLiteral("motion_detected");
    case MonitorAlertType::dangerZone:
        return QStringLiteral("danger_zone_motion_detected");
    case MonitorAlertType::lowBattery:
        return QStringLiteral("battery_low");
    case MonitorAlertType::connectionWeak:
        return QStringLiteral("connection_weak");
    }
    return QString();
}

} // namespace

void StreamScreenState::_connectMicrophoneMeter()
{
    // The capture's `level` element measures the microphone alone; talk-back audio is played, never measured here.
    _microphoneSubscription = connect(
        _capture.get(), &CapturePipeline::audioRmsDbfsMeasured, _soundMeter.get(), &SoundMeterService::submitRmsDbfs);
}

std::optional<MotionFrameSample> StreamScreenState::_captureMotionFrame() const
{
    // The preview's newest raw frame, reduced in place: no still-frame encode and decode on the way.
    std::optional<MotionFrameSample> sample;
    _capture->previewSink()->readLastFrame([&sample](const VideoFrameSink::I420View &frame) {
        MotionFrameSample::I420Planes planes;
        planes.width = frame.width;
        planes.height = frame.height;
        planes.y = frame.planes[0];
        planes.u = frame.planes[1];
        planes.v = frame.planes[2];
        planes.yStride = frame.strides[0];
        planes.uStride = frame.strides[1];
        planes.vStride = frame.strides[2];
        planes.matrix = frame.bt601 ? MotionFrameSample::I420Planes::Matrix::bt601
                                    : MotionFrameSample::I420Planes::Matrix::bt709;
        planes.fullRange = frame.fullRange;
        sample = MotionFrameSample::fromI420(planes);
    });
    return sample;
}

void StreamScreenState::_sampleMonitorAlerts()
{
    _monitor.sampleAlerts([this](const QList<MonitorAlert> &alerts) {
        Q_EMIT changed();
        _logMonitorAlerts(alerts);
    });
}

void StreamScreenState::_logMonitorAlerts(QList<MonitorAlert> alerts)
{
    if (!_open || alerts.isEmpty())
        return;
    const MonitorAlert alert = alerts.takeFirst();
    auto next = [this, alert, alerts] {
        if (!_open)
            return;
        _addAlertHistoryEntry(alert);
        _logMonitorAlerts(alerts);
    };
    whenSettled(_logBabyEventWithData(eventTypeOf(alert.type), alert.toJson()), this, next,
        [next](std::exception_ptr) { next(); });
}

void StreamScreenState::_addAlertHistoryEntry(const MonitorAlert &alert)
{
    if (alert.type != MonitorAlertType::sound && alert.type != MonitorAlertType::motion)
        return;
    const QString streamId = _session ? _session->streamId() : _appState.sourceStreamId();
    const QString streamName
        = _session && !_session->childName().isEmpty() ? _session->childName() : QStringLiteral("Camera stream");
    const std::optional<QString> childId = _session ? std::optional(_session->childId()) : std::nullopt;
    const std::optional<QString> childName = _session ? std::optional(_session->childName()) : std::nullopt;
    try {
        _appState.addMonitorEventHistory(streamId, QStringLiteral("camera"),
            alert.type == MonitorAlertType::sound ? QStringLiteral("sound") : QStringLiteral("motion"), alert.score,
            alert.threshold, childId, childName, streamName);
    } catch (const StoreError &e) {
        // The entry stays in this run's history; only its storing failed.
        qCWarning(lcFeatures).noquote() << "Velmora could not store an alert-history entry:" << e.what();
    }
}
