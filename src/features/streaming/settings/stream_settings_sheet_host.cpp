#include "features/streaming/settings/stream_settings_sheet_host.h"

#include <QPromise>
#include <QQmlEngine>

#include "core/app_state.h"
#include "features/streaming/capture/station_lights.h"
#include "features/streaming/monitoring/station_monitoring.h"
#include "features/streaming/settings/station_image_settings.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"

namespace {

// A still that never comes (the sink went away first) still settles, with no picture.
struct SheetStillPromise
{
    QPromise<QByteArray> promise;
    bool done = false;
    SheetStillPromise() { promise.start(); }
    void settle(const QByteArray &png)
    {
        if (std::exchange(done, true))
            return;
        promise.addResult(png);
        promise.finish();
    }
    ~SheetStillPromise() { settle(QByteArray()); }
};

} // namespace

StreamSettingsSheetHost::StreamSettingsSheetHost(Context context, QObject *parent)
    : QObject(parent)
    , _context(std::move(context))
{
}

StreamVideoSettingsSheetState *StreamSettingsSheetHost::show()
{
    if (_sheet) {
        _sheet->dismiss();
        _sheet->deleteLater();
    }
    AppState &appState = _context.appState;
    StreamVideoSettingsSheetState::Hooks hooks;
    hooks.captureMotionSnapshot = [this] { return captureSnapshot(); };
    hooks.currentMonitorSettings = [&appState] { return appState.monitorSettings(); };
    hooks.saveMonitorSettings = [&appState](const BabyMonitorSettings &settings) {
        // A write that fails has changed nothing in the state; its error reaches the sheet, which stays open with
        // it (the sheet's own error line is how this page says it).
        appState.saveMonitorSettings(settings);
        return QtFuture::makeReadyFuture();
    };
    auto *sheet = new StreamVideoSettingsSheetState(_context.imageSettings.settings(), appState.monitorSettings(),
        _context.monitoring.statistics(), std::move(hooks), this);
    // The view gets it from a call; without this the QML engine would take it over and collect it.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::CppOwnership);
    connect(sheet, &StreamVideoSettingsSheetState::applied, this, [this, sheet] {
        if (_context.open())
            applyResult(sheet->imageChanges());
    });
    _sheet = sheet;
    return sheet;
}

QFuture<void> StreamSettingsSheetHost::applyResult(const Json &imageChanges)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    if (!_context.open()) {
        done->finish();
        return finished;
    }
    // The same steps as a viewer's "stream_settings" command; a zoom the camera cannot make is worth a message
    // only when the user changed zoom or focus here (most webcams have neither).
    _context.imageSettings.apply(
        imageChanges, imageChanges.contains("cameraZoom") || imageChanges.contains("cameraFocusX"));
    Q_EMIT changed();
    // The sheet may have stored new monitor settings: night mode, threshold and detector follow them.
    const BabyMonitorSettings &settings = _context.appState.monitorSettings();
    _context.lights.setNightMode(settings.nightMode());
    _context.monitoring.takeSettings(settings);
    const Json data { { "command", "stream_settings" }, { "options", _context.imageSettings.settings().toJson() } };
    whenSettled(
        _context.logEvent(QStringLiteral("monitor_command_applied"), data), this,
        [this, done] {
            if (_context.open()) {
                _context.sendStatus();
                Q_EMIT changed();
            }
            done->finish();
        },
        [done](std::exception_ptr) { done->finish(); });
    return finished;
}

QFuture<QByteArray> StreamSettingsSheetHost::captureSnapshot()
{
    CapturePipeline &capture = *_context.capture;
    if (!_context.hasPicture() || !capture.previewSink())
        return QtFuture::makeReadyFuture(QByteArray());
    auto still = std::make_shared<SheetStillPromise>();
    QFuture<QByteArray> future = still->promise.future();
    capture.previewSink()->captureStillFrame([still](const QByteArray &png, QSize) { still->settle(png); });
    return future;
}
