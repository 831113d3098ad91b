#include "features/streaming/session/stream_screen_state.h"

#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "services/audio/sound_meter_service.h"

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
        _alertLog.log(alerts);
    });
}
