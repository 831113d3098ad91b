// The camera screen's stream settings sheet: opening it and applying what it returns.

#include "features/streaming/session/stream_screen_state.h"

#include <QPromise>
#include <QQmlEngine>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/status/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "platform/store_error.h"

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

StreamVideoSettingsSheetState *StreamScreenState::_showStreamSettingsSheet()
{
    if (_streamSettingsSheet) {
        _streamSettingsSheet->dismiss();
        _streamSettingsSheet->deleteLater();
    }
    StreamVideoSettingsSheetState::Hooks hooks;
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
    auto *sheet = new StreamVideoSettingsSheetState(
        _imageSettings.settings(), _appState.monitorSettings(), _monitor.statistics(), std::move(hooks), this);
    // The view gets it from a call; without this the QML engine would take it over and collect it.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    connect(sheet, &StreamVideoSettingsSheetState::applied, this, [this, sheet] {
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
    // The same steps as a viewer's "stream_settings" command; a zoom the camera cannot make is worth a message
    // only when the user changed zoom or focus here (most webcams have neither).
    _applyStreamSettings(imageChanges, imageChanges.contains("cameraZoom") || imageChanges.contains("cameraFocusX"));
    // The sheet may have stored new monitor settings: night mode, threshold and detector follow them.
    const BabyMonitorSettings &settings = _appState.monitorSettings();
    _lights.setNightMode(settings.nightMode());
    _monitor.takeSettings(settings);
    const Json data { { "command", "stream_settings" }, { "options", _imageSettings.settings().toJson() } };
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

void StreamScreenState::_storeImageSettings(const StreamVideoSettings &settings)
{
    _appState.saveMonitorSettings(_activeSettings().copyWith({ .streamVideoSettings = settings }));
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
