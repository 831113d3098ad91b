// The camera screen's stream settings sheet: opening it and applying what it returns.

#include "features/streaming/stream_screen_state.h"

#include <QPromise>
#include <QQmlEngine>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "platform/store_error.h"
#include "services/monitoring/monitor_event_detector.h"

namespace {

// A still that never comes (the sink went away first) still settles, with no picture.
struct StillPromise
{
    QPromise<QByteArray> promise;
    bool done = false;
    StillPromise() { promise.start(); }
    void settle(const QByteArray &png)
    {
        if (std::exchange(done, true))
            return;
        promise.addResult(png);
        promise.finish();
    }
    ~StillPromise() { settle(QByteArray()); }
};

} // namespace

StreamSettingsSheetState *StreamScreenState::_showStreamSettingsSheet()
{
    if (_streamSettingsSheet) {
        _streamSettingsSheet->dismiss();
        _streamSettingsSheet->deleteLater();
    }
    StreamSettingsSheetState::Hooks hooks;
    hooks.captureMotionSnapshot = [this] { return _captureMotionSnapshot(); };
    hooks.currentMonitorSettings = [this] { return _appState.monitorSettings(); };
    hooks.saveMonitorSettings = [this](const BabyMonitorSettings &settings) {
        const BabyMonitorSettings previous = _appState.monitorSettings();
        try {
            _appState.saveMonitorSettings(settings);
        } catch (const StoreError &) {
            // The state keeps a change whose write failed; put the settings in force back, so that what the camera
            // does matches the sheet, which stays open with the error. That write may fail as well.
            try {
                _appState.saveMonitorSettings(previous);
            } catch (const StoreError &) {
            }
            throw;
        }
        return QtFuture::makeReadyFuture();
    };
    auto *sheet = new StreamSettingsSheetState(
        _streamVideoSettings, _appState.monitorSettings(), _outboundStats.get(), std::move(hooks), this);
    // The view gets it from a call; without this the QML engine would take it over and collect it.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    connect(sheet, &StreamSettingsSheetState::applied, this, [this, sheet] {
        if (_open)
            _applyStreamSettingsSheetResult(sheet->imageChanges());
    });
    _streamSettingsSheet = sheet;
    return sheet;
}

QFuture<void> StreamScreenState::_applyStreamSettingsSheetResult(const Json &imageChanges)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    if (!_open) {
        done->finish();
        return finished;
    }
    _applySheetImageSettings(imageChanges);
    // The sheet may have stored new monitor settings: night mode, threshold and detector follow them.
    const BabyMonitorSettings &settings = _appState.monitorSettings();
    _nightMode = settings.nightMode();
    _soundThreshold = StreamStatusMessage::thresholdForSensitivity(settings.soundSensitivity());
    _detector = std::make_unique<MonitorEventDetector>(settings.motionSensitivity(), settings.soundSensitivity());
    const Json data { { "command", "stream_settings" }, { "options", _streamVideoSettings.toJson() } };
    whenSettled(
        _logBabyEventWithData(QStringLiteral("monitor_command_applied"), data), this,
        [this, done] {
            if (_open) {
                _sendStatus();
                Q_EMIT changed();
            }
            done->finish();
        },
        [done](std::exception_ptr) { done->finish(); });
    return finished;
}

void StreamScreenState::_applySheetImageSettings(const Json &changes)
{
    // The same steps as a viewer's "stream_settings" command: the changed keys over the settings in force, read
    // back through the record's limits, sent to the camera and stored.
    Json merged = _streamVideoSettings.toJson();
    for (const auto &[key, value] : changes.items())
        merged[key] = value;
    _streamVideoSettings = StreamVideoSettings::fromJson(merged);

    if (_localStream) {
        const bool pinch = _streamVideoSettings.enablePinchZoom();
        bool applied = _capture->setZoom(pinch ? _streamVideoSettings.cameraZoom() : 1.0);
        if (pinch)
            applied = _capture->setFocusPoint(_streamVideoSettings.cameraFocusX(), _streamVideoSettings.cameraFocusY())
                && applied;
        // Only a zoom or focus the user asked for here is worth a message; most webcams have neither.
        const bool asked = changes.contains("cameraZoom") || changes.contains("cameraFocusX");
        if (!applied && asked && _streamVideoSettings.cameraZoom() > 1.0)
            _showSnackBar(_text(QStringLiteral("zoomNotSupported")));
    }

    try {
        _appState.saveMonitorSettings(
            _appState.monitorSettings().copyWith({ .streamVideoSettings = _streamVideoSettings }));
    } catch (const StoreError &error) {
        qCWarning(lcFeatures).noquote() << "Velmora stream settings save failed:" << error.what();
        _showSnackBar(_text(QStringLiteral("streamSettings")) + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
}

QFuture<QByteArray> StreamScreenState::_captureMotionSnapshot()
{
    if (!_localStream || !_capture->previewSink())
        return QtFuture::makeReadyFuture(QByteArray());
    auto still = std::make_shared<StillPromise>();
    QFuture<QByteArray> future = still->promise.future();
    _capture->previewSink()->captureStillFrame([still](const QByteArray &png, QSize) { still->settle(png); });
    return future;
}
