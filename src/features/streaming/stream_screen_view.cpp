// What the camera screen's view reads from the state, and the verbs its controls call.
#include "features/streaming/stream_screen_state.h"

#include <QPromise>
#include <QVideoSink>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/streaming/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/capture_profile.h"
#include "platform/store_error.h"
#include "services/casting/baby_cast_service.h"
#include "services/monitoring/monitor_event_detector.h"
#include "services/streaming/pairing_payload_builder.h"

namespace {

// Bounds for the zoom that pinchPreview() may request.
constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 5.0;

// Works recursively, so nested lists and maps keep their shape. Integers of each listed width
// become signed 64-bit numbers, and floats become doubles. A type without a case, an invalid
// variant included, becomes JSON null rather than an error.
Json jsonFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantList: {
        Json list = Json::array();
        for (const QVariant &item : value.toList())
            list.push_back(jsonFromVariant(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        // Starting from an object rather than a default value keeps an empty map as {}, not null;
        // _applyStreamSettingsSheetResult() turns away whatever is not an object.
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[it.key().toStdString()] = jsonFromVariant(it.value());
        return object;
    }
    default:
        return nullptr;
    }
}

} // namespace

// Gives an empty string while there is no session, since the builder's inputs need one.
QString StreamScreenState::qrPairingPayload() const
{
    if (!_session)
        return {};
    PairingPayloadBuilder::Inputs inputs { *_session };
    inputs.settings = _activeSettings();
    inputs.deviceName = _appState.deviceName();
    inputs.lan = _lanServerInfo;
    // Direct connection details go into the inputs only while that way of streaming is switched
    // on; otherwise the field keeps its default.
    if (inputs.settings.directConnectionStreaming())
        inputs.direct = _directConnectionInfo;
    return PairingPayloadBuilder(inputs).qrPairingPayload();
}

// Worked out from the active settings at each read, so it can't lag behind them. The sound
// threshold is different: it is a stored field that _applyStreamSettingsSheetResult() has to
// refresh.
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
    return _quality + QStringLiteral(" - ") + CaptureProfile::forStreamQuality(_activeSettings().streamQuality()).label;
}

QList<qreal> StreamScreenState::qualityScores() const
{
    QList<qreal> scores;
    scores.reserve(_qualityHistory.size());
    for (const QualitySample &sample : _qualityHistory)
        scores.append(sample.score);
    return scores;
}

// Empty when not zoomed in, otherwise one decimal place: a zoom of 2.46 reads "2.5x".
QString StreamScreenState::zoomBadgeText() const
{
    if (!zoomedIn())
        return {};
    return QString::number(cameraZoom(), 'f', 1) + QLatin1Char('x');
}

bool StreamScreenState::castSessionOpen() const
{
    return _castService->openSessionCount() > 0;
}

// The camera's own session comes first; without one, the id of the source stream held by the app
// state is used.
QString StreamScreenState::eventHistoryStreamId() const
{
    return _session ? _session->streamId() : _appState.sourceStreamId();
}

void StreamScreenState::setPreviewVideoSink(QObject *videoSink)
{
    // The cast yields null for an object that is not a QVideoSink, so the pipeline is then handed
    // null.
    _capture->setPreviewVideoSink(qobject_cast<QVideoSink *>(videoSink));
}

void StreamScreenState::toggleScreenBlackout()
{
    if (_open)
        _applyScreenBlackoutCommand(!_screenBlackout);
}

// Only lowers the flag. Unlike _applyScreenBlackoutCommand(), it leaves _lastCommand alone, logs
// no event and sends no status. When the blackout is already off, no changed() is emitted.
void StreamScreenState::clearScreenBlackout()
{
    if (!_screenBlackout)
        return;
    _screenBlackout = false;
    Q_EMIT changed();
}

// The flag and changed() take effect at once, before the event is logged. The returned future
// finishes only after logging has settled, also when logging failed or the screen closed
// meanwhile.
QFuture<void> StreamScreenState::_applyScreenBlackoutCommand(bool enabled)
{
    // The same road as a viewer's command: applied, logged, then a fresh status for every viewer.
    _screenBlackout = enabled;
    _lastCommand = QStringLiteral("screen_blackout");
    Q_EMIT changed();
    // QPromise can't be copied, but the callbacks below are, so they share one promise through the
    // pointer.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const Json data { { "command", "screen_blackout" }, { "options", Json { { "enabled", enabled } } } };
    auto sendStatus = [this, done] {
        if (_open)
            _sendStatus(true);
        done->finish();
    };
    // Success and failure lead to the same step: a failed log entry must not keep viewers from
    // getting the new status or leave the future unfinished.
    whenSettled(_logBabyEventWithData(QStringLiteral("monitor_command_applied"), data), this, sendStatus,
        [sendStatus](std::exception_ptr) { sendStatus(); });
    return done->future();
}

void StreamScreenState::_showScreenLight(qint64 argb)
{
    _screenLightOn = true;
    _nightLightColor = argb;
    Q_EMIT changed();
}

void StreamScreenState::beginPreviewGesture(double x, double y)
{
    if (!pinchZoomEnabled())
        return;
    // The zoom is fixed here because pinchPreview() multiplies this value on each update, not the
    // result of the update before. This must therefore run before the first pinch of a gesture.
    _zoomAtGestureStart = cameraZoom();
    _lastFocusPoint = QPointF(x, y);
}

void StreamScreenState::pinchPreview(double scale)
{
    if (!pinchZoomEnabled())
        return;
    // With a start zoom of 2.0, a scale of 1.5 requests 3.0, a scale of 3.0 requests 5.0 instead
    // of 6.0, and a scale of 0.25 requests 1.0 instead of 0.5.
    Q_EMIT cameraZoomRequested(std::clamp(_zoomAtGestureStart * scale, kMinZoom, kMaxZoom));
}

void StreamScreenState::panPreview(double x, double y)
{
    // Panning only makes sense inside a zoomed picture.
    if (!pinchZoomEnabled() || !zoomedIn())
        return;
    // The focus point is a fraction of the picture in each direction, so a drag past the edge to x
    // = 1.2 requests 1.0.
    Q_EMIT cameraFocusPointRequested(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
}

void StreamScreenState::applyStreamSettingsResult(const QVariantMap &settings)
{
    _applyStreamSettingsSheetResult(jsonFromVariant(settings));
}

// Runs in a fixed order: store the settings, reread them, rebuild what depends on them, log the
// command, then send the status. When the screen is closed or the input is not an object, nothing
// is stored and the future is already finished.
QFuture<void> StreamScreenState::_applyStreamSettingsSheetResult(const Json &settings)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    if (!_open || !settings.is_object()) {
        done->finish();
        return done->future();
    }
    // The open check is repeated here and again before the status, because the screen may close
    // while a step is pending. Each way out finishes the promise, or a caller would wait forever.
    auto afterApply = [this, done, settings] {
        if (!_open) {
            done->finish();
            return;
        }
        // Read after the apply: the sheet may have stored new monitor settings.
        const BabyMonitorSettings current = _activeSettings();
        _nightMode = current.nightMode();
        _soundThreshold = StreamStatusMessage::thresholdForSensitivity(current.soundSensitivity());
        // The detector takes both sensitivities when it is built, so new values call for a new
        // detector, which replaces the old one.
        _detector = std::make_unique<MonitorEventDetector>(current.motionSensitivity(), current.soundSensitivity());
        const Json data { { "command", "stream_settings" }, { "options", settings } };
        auto sendStatus = [this, done] {
            if (_open) {
                _sendStatus(true);
                Q_EMIT changed();
            }
            done->finish();
        };
        whenSettled(_logBabyEventWithData(QStringLiteral("monitor_command_applied"), data), this, sendStatus,
            [sendStatus](std::exception_ptr) { sendStatus(); });
    };
    // A failed store goes on to the same steps, which then work with whatever settings are active.
    whenSettled(_storeStreamVideoSettings(settings), this, afterApply, [afterApply](std::exception_ptr) {
        afterApply();
    });
    return done->future();
}

QFuture<void> StreamScreenState::_storeStreamVideoSettings(const Json &settings)
{
    // The returned values go over the ones in force, so keys the sheet left out keep their value.
    Json merged = _streamVideoSettings.toJson();
    // Merges top-level keys only: { a: 1, b: 2 } in force and { b: 3 } from the sheet give { a: 1,
    // b: 3 }. A nested object is replaced whole.
    for (const auto &[key, value] : settings.items())
        merged[key] = value;
    try {
        // Parsing comes first, so a value of the wrong type throws before the settings in force or
        // the capture are touched. A StoreError from the save comes after both have changed: the
        // new values stay in use and the user is shown the message.
        _streamVideoSettings = StreamVideoSettings::fromJson(merged);
        _capture->setZoom(_streamVideoSettings.cameraZoom());
        _capture->setFocusPoint(_streamVideoSettings.cameraFocusX(), _streamVideoSettings.cameraFocusY());
        _appState.saveMonitorSettings(
            _appState.monitorSettings().copyWith({ .streamVideoSettings = _streamVideoSettings }));
    } catch (const JsonTypeError &error) {
        qCWarning(lcFeatures).noquote() << "Velmora stream settings were not applied:" << error.what();
    } catch (const StoreError &error) {
        _showSnackBar(QString::fromUtf8(error.what()));
    }
    // Reached after a caught error too, and the future is ready either way, so the caller carries
    // on with its remaining steps.
    Q_EMIT changed();
    return QtFuture::makeReadyFuture();
}
