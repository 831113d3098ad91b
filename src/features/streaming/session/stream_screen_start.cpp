/*
 * Brings the camera up as a chain of steps, each started by the one before: capture, keeping the
 * computer awake, cloud allocation and registration, the start event, sounds, and last the timers,
 * LAN server and discovery. The steps read _startSettings, a copy taken at the beginning, so a
 * setting changed meanwhile cannot split one start between two states. After a wait,
 * _stillOpenOrEnd stops the chain if the screen was closed, and _guarded turns an exception into a
 * failed start. Success, failure and closing each end in startFinished.
 */
#include "features/streaming/session/stream_screen_state.h"

#include <memory>
#include <stdexcept>

#include "core/app_state.h"
#include "features/features_log.h"
#include "features/store_write.h"
#include "features/streaming/status/stream_status_message.h"
#include "platform/future_callbacks.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/video_frame_sink.h"
#include "services/audio/monitor_audio_service.h"
#include "services/audio/sound_meter_service.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"

// Every step of the start runs under this guard: an error it does not handle itself ends the start as failed.
template <typename Step> void StreamScreenState::_guarded(Step &&step)
{
    // A callback runs outside the try block of the step that set it up, so each continuation has
    // to open a guard of its own.
    try {
        step();
    } catch (const std::exception &e) {
        _failStart(QString::fromUtf8(e.what()));
    } catch (...) {
        _failStart(QStringLiteral("unknown error"));
    }
}

// On false startFinished has already been emitted, so the caller only has to return.
bool StreamScreenState::_stillOpenOrEnd()
{
    if (_open)
        return true;
    // Whatever the start had made before is released by dispose(); nothing further is started.
    Q_EMIT startFinished();
    return false;
}

void StreamScreenState::_failStart(const QString &error)
{
    qCDebug(lcFeatures).noquote() << "Velmora stream start failed:" << error;
    // After closing, the error is only logged. Nothing made so far is released here; that stays
    // with dispose().
    if (_open) {
        _startError = error;
        _connectionQuality.setLabel(kFailed);
        Q_EMIT changed();
    }
    Q_EMIT startFinished();
}

void StreamScreenState::_start()
{
    _guarded([this] {
        const BabyMonitorSettings settings = _activeSettings();
        _startSettings = settings;
        // Kept for didChangeAppLifecycleState, which enters picture-in-picture by this value and
        // not by the current setting.
        _supportsBackgroundAudio = settings.backgroundAudio();
        if (settings.directConnectionStreaming()) {
            // The outcome is not looked at: a hotspot that fails does not hold up the start.
            _carriers.startHotspot(settings.directConnectionPassword(), settings.directConnectionSsid());
        }
        // Built once, so allocation and registration describe the camera in the same words.
        _startMetadata = _buildSourceMetadata(settings);
        _startCapture();
    });
}

void StreamScreenState::_startCapture()
{
    const CaptureProfile profile = CaptureProfile::forStreamQuality(_startSettings.streamQuality());
    // Waiting for the first picture is the capture's answer: a camera that opens but never delivers is a failure.
    auto pending = std::make_shared<bool>(true);
    // Three callers compete here: the first picture, the time limit and dispose(). They share one
    // flag, so the first decides and the later ones return at once.
    auto settle = [this, pending](bool pictured) {
        if (!*pending)
            return;
        *pending = false;
        // The wait is over, so dispose() must not find anything left to end.
        _endCaptureWait = nullptr;
        if (!_stillOpenOrEnd())
            return;
        _guarded([this, pictured] {
            // The throw is caught by the guard around it and becomes the error of a failed start.
            if (!pictured)
                throw std::runtime_error("the camera delivered no picture in time");
            _afterCapture();
        });
    };
    // Connected before the capture starts, so that a very early picture is not missed.
    connect(
        _capture->previewSink(), &VideoFrameSink::firstFrameReceived, this, [settle] { settle(true); },
        Qt::SingleShotConnection);
    // Still inside the guard of _start(), which makes this a failed start with the capture's own
    // error text.
    if (!_capture->start(profile))
        throw std::runtime_error(_capture->errorString().toStdString());
    // The timer is not cancelled when a picture comes; it then fires into settle, which finds the
    // flag cleared.
    QTimer::singleShot(_timing.captureMs, this, [settle] { settle(false); });
    // Closing the screen ends this wait at once rather than at its limit.
    _endCaptureWait = [settle] { settle(false); };
    Q_EMIT startStepWaiting(QStringLiteral("capture"));
}

void StreamScreenState::_afterCapture()
{
    // Marks the capture as running. The torch and the custom publisher are refused until this is
    // set.
    _localStream = true;
    _cameraSwitch.captureStarted(_capture->videoDeviceId());
    _startError.reset();
    Q_EMIT changed();

    // The session goes on once the computer is kept awake, or once it is clear that it cannot be.
    auto goOn = [this] {
        if (_stillOpenOrEnd())
            _guarded([this] { _afterKeepAwake(); });
    };
    whenSettled(_keepScreenAwake(true), this, goOn, [goOn](std::exception_ptr) { goOn(); });
    Q_EMIT startStepWaiting(QStringLiteral("keepAwake"));
}

void StreamScreenState::_afterKeepAwake()
{
    _backgroundMode.startStreamingForegroundService(); // its answer is not used
    _allocate();
}

void StreamScreenState::_allocate()
{
    const BabyMonitorSettings &settings = _startSettings;
    // Without cloud there is nothing to wait for: the label names the offline state and the chain
    // goes on directly with an empty route.
    if (!settings.cloudStreaming()) {
        _connectionQuality.setLabel(_offlineStreamStatusLabel(settings));
        _afterAllocation(std::nullopt);
        return;
    }
    _cloudRoute.allocateAtStart(_startMetadata, settings, [this](const std::optional<StreamRoute> &route) {
        if (_stillOpenOrEnd())
            _guarded([&] { _afterAllocation(route); });
    });
    Q_EMIT startStepWaiting(QStringLiteral("allocation"));
}

void StreamScreenState::_afterAllocation(const std::optional<StreamRoute> &route)
{
    // Called for an empty route too. The steps from _afterSignalingConnect on dereference _session
    // without a check, so it must be set by then.
    _cloudRoute.takeStartRoute(route);
    if (!_startSettings.cloudStreaming()) {
        _afterSignalingConnect();
        return;
    }
    const bool waiting = _cloudRoute.registerAtStart(_startMetadata, _startSettings, [this] {
        if (_stillOpenOrEnd())
            _guarded([this] { _afterSignalingConnect(); });
    });
    // False means no callback is to be waited for, so the chain is continued here. Exactly one of
    // the two may do it, or the rest of the start would run twice.
    if (!waiting) {
        _afterSignalingConnect();
        return;
    }
    Q_EMIT startStepWaiting(QStringLiteral("signaling"));
}

void StreamScreenState::_afterSignalingConnect()
{
    const BabyMonitorSettings &settings = _startSettings;
    // Not waited for: publishing settles beside the start and reports its own success or failure.
    if (settings.customStreamingServerEnabled() && settings.customStreamingServerStreaming())
        _startCustomStreamingPublisher(settings, *_session);
    if (!settings.cloudStreaming()) {
        _afterStartEvent();
        return;
    }
    // Posted straight to the API server, also when a cloud client exists; it never travels as a baby-event.
    const ChildProfile &child = _appState.currentChild();
    Json data = Json::object();
    data["clientId"] = _clientId.toStdString();
    data["babyName"] = child.name().toStdString();
    data["childId"] = child.id().toStdString();
    data["childName"] = child.name().toStdString();
    data["protocolVersion"] = VelmoraProtocol::kProtocolVersion;
    const ServerApi api(_appState.serverHttp(), std::chrono::milliseconds(_timing.startEventMs));
    // A failed post is only logged, and the start goes on either way.
    whenSettled(
        api.logEvent(_session->code(), data, _session->streamId(), QStringLiteral("stream_started")), this,
        [this] {
            if (_stillOpenOrEnd())
                _guarded([this] { _afterStartEvent(); });
        },
        [this](std::exception_ptr error) {
            if (!_stillOpenOrEnd())
                return;
            qCDebug(lcFeatures).noquote() << "Velmora stream start log failed:" << exceptionText(error);
            _guarded([this] { _afterStartEvent(); });
        });
    Q_EMIT startStepWaiting(QStringLiteral("startEvent"));
}

void StreamScreenState::_afterStartEvent()
{
    const BabyMonitorSettings &settings = _startSettings;
    _monitor.takeSettings(settings);
    // The handle is kept so that dispose() can cut the levels off before the capture stops.
    _soundMeterSubscription = connect(_soundMeter.get(), &SoundMeterService::levels, this, [this](double level) {
        _monitor.setMeterSoundLevel(level);
        Q_EMIT changed();
    });

    _lights.takeSettings(settings);
    _imageSettings.takeStored(settings.streamVideoSettings());

    // _autoPlayAudio may call this after a wait, where no guard is active, hence a new one.
    _autoPlayAudio([this] { _guarded([this] { _finishStart(); }); });
}

// White noise comes first, then the lullaby, then `next`; a sound that is switched off is skipped
// without a wait. If the screen closes on the way, `next` is not called and startFinished is
// emitted instead.
void StreamScreenState::_autoPlayAudio(std::function<void()> next)
{
    const BabyMonitorSettings &settings = _startSettings;
    // A sound that cannot play is reported as an event; it does not stop the camera.
    auto reportFailure = [this](const char *command) {
        // Makes the error handler for one command. The name is kept as a bare pointer, so pass a
        // string literal.
        return [this, command](std::exception_ptr error) {
            _logBabyEventWithData(QStringLiteral("monitor_command_applied"),
                Json { { "command", command }, { "options", Json::object() },
                    { "error", exceptionText(error).toStdString() } });
        };
    };
    // Copies what it needs, because it can run after _autoPlayAudio has returned.
    auto lullaby = [this, settings, next, reportFailure] {
        if (!_stillOpenOrEnd())
            return;
        if (!settings.lullaby()) {
            next();
            return;
        }
        whenSettled(
            _monitorAudio->toggleLullaby(_appState.selectedLullabyTrack(), settings.lullabyVolume()), this,
            [this, next] {
                if (_stillOpenOrEnd())
                    next();
            },
            [this, next, fail = reportFailure("lullaby")](std::exception_ptr error) {
                if (!_stillOpenOrEnd())
                    return;
                fail(error);
                next();
            });
    };
    if (!settings.whiteNoise()) {
        lullaby();
        return;
    }
    // Neither handler asks whether the screen is open; lullaby() does that first.
    whenSettled(
        _monitorAudio->playWhiteNoise(_monitorAudio->whiteNoiseVolume()), this, [lullaby] { lullaby(); },
        [lullaby, fail = reportFailure("white_noise")](std::exception_ptr error) {
            fail(error);
            lullaby();
        });
}

void StreamScreenState::_finishStart()
{
    _makeTimers();
    _sendStatus(true);
    const BabyMonitorSettings &settings = _startSettings;
    if (settings.localNetworkStreaming() || settings.directConnectionStreaming())
        _startLocalLanServer();
    // Comes after the LAN server, so the payload can already find the server's address.
    _startDiscoveryBroadcast();
    // Only the starting label becomes ready. With cloud off, _allocate has set an offline label,
    // and that one stays.
    if (_connectionQuality.label() == kStarting)
        _connectionQuality.setLabel(kReady);
    _connectionQuality.record();
    Q_EMIT changed();
    // After the view has shown the running camera once.
    QTimer::singleShot(0, this, [this] {
        // The screen may close before this runs, so both calls check _open themselves.
        _maybeShowStreamHelp();
        _maybeShowSecretsNotice();
    });
    Q_EMIT startFinished();
}

void StreamScreenState::_maybeShowStreamHelp()
{
    if (_open && !_appState.streamHelpSeen())
        Q_EMIT streamHelpRequested();
}

// Without a keychain the pairing code of this run is gone at the next start: viewers paired now must pair again.
void StreamScreenState::_maybeShowSecretsNotice()
{
    // _open is asked first, so a closed screen does not take the notice without showing it.
    if (_open && _appState.takeSecretsForThisRunNotice())
        _showSnackBar(_text(QStringLiteral("pairingCodesForThisRunOnly")));
}

void StreamScreenState::answerStreamHelp(bool dontShowAgain)
{
    if (!dontShowAgain)
        return;
    // Not stored: the help comes again at the next start, which is all a failed write costs.
    StoreWrite::run("that the stream help was seen", [this] { _appState.markStreamHelpSeen(); });
}

void StreamScreenState::_makeTimers()
{
    // The timers have no parent; the members own them, and resetting a member in dispose() ends
    // its ticks.
    auto makeTimer = [this](int intervalMs, auto onTick) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(intervalMs);
        connect(timer.get(), &QTimer::timeout, this, onTick);
        timer->start();
        return timer;
    };
    // Refreshes the battery reading as well, which the clock tick below leaves out.
    _statusTimer = makeTimer(_timing.statusIntervalMs, [this] { _sendStatus(true); });
    _clockTimer = makeTimer(_timing.clockIntervalMs, [this] {
        // Read at every tick, so switching the overlay on or off takes effect without a restart.
        if (!_open || !_activeSettings().showTimeOverlay())
            return;
        Q_EMIT changed();
        _sendStatus(false);
    });
    _alertTimer = makeTimer(_timing.alertIntervalMs, [this] { _sampleMonitorAlerts(); });
}
