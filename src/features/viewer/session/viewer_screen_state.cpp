#include "features/viewer/session/viewer_screen_state.h"

#include <algorithm>

#include <QDesktopServices>
#include <QLocale>

#include "core/app_localizations.h"
#include "core/app_state.h"
#include "core/display_name.h"
#include "features/features_log.h"
#include "features/streaming/viewers/active_viewers_model.h"
#include "features/viewer/share/viewer_share_sheet_state.h"
#include "features/viewer/status/camera_status_reader.h"
#include "features/viewer/status/viewer_status_pill.h"
#include "features/viewer/watch/viewer_watch_hand_off.h"
#include "features/viewer/watch/watch_display_state.h"
#include "models/uuid.h"
#include "platform/desktop_notifications.h"
#include "platform/future_callbacks.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"
#include "platform/peer_text.h"
#include "services/audio/alert_sound_player.h"
#include "services/connectivity/direct_connection_service.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"
#include "services/storage/capture_file_names.h"
#include "services/streaming/connection_labels.h"
#include "services/streaming/peer_connection_setup.h"
#include "shared/widgets/connection_method_badge.h"
#include "widgets/stream_time_format.h"

namespace {

constexpr int kVideoErrorSnackBarMs = 6000;

// What a signalling carrier answers to a register for a stream (or a code) it does not know.
bool isUnknownStreamError(const QString &message)
{
    return message == QLatin1String("invalid stream") || message == QLatin1String("stream not found");
}

std::optional<QString> textAt(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

ViewerScreenState::ViewerScreenState(AppState &appState, StreamHistoryItem item, QObject *parent)
    : QObject(parent)
    , _appStateRef(appState)
    , _item(std::move(item))
    , _route(_item.connectionMethod())
    , _viewerClientId(newUuidV4())
    , _directConnection(std::make_unique<DirectConnectionService>())
    , _statusMessage(ConnectionLabels::kConnecting)
    , _thumbnail(new HistoryThumbnail(_item.streamId(), [this]() -> VideoFrameSink * {
        return _rendererPeer ? _rendererPeer->videoSink() : nullptr;
    }, this))
    , _commands(_item, _viewerClientId)
    , _controls(new ViewerControlsModel(this))
    , _pictureInPicture([this] { return _open && rendererHasStream(); },
          [this] { return _backgroundMode.enterPictureInPicture(); })
    , _alertActions(options)
{
    _clockTimer.setInterval(_timing.clockIntervalMs);
    _statsTimer.setInterval(_timing.statsIntervalMs);
    connect(&_clockTimer, &QTimer::timeout, this, [this] {
        if (_open && _cameraStatus.showTimeOverlay && _cameraStatus.streamTimeMillis && !_streamTimeFrozenAt)
            Q_EMIT clockTicked();
    });
    connect(&_statsTimer, &QTimer::timeout, this, &ViewerScreenState::_sampleViewerStats);
    connect(&_pictureInPicture, &PictureInPictureEntry::activeChanged, this, &ViewerScreenState::changed);
    connect(&_watchdog, &ReceiveWatchdog::flowChanged, this, &ViewerScreenState::_handleReceiveFlow);
    connect(&_watchdog, &ReceiveWatchdog::mediaArrived, this, [this] { _lastMediaAt = _now(); });
    _reconnectTimer.setSingleShot(true);
    connect(&_reconnectTimer, &QTimer::timeout, this, &ViewerScreenState::_openSignaling);
    connect(&_statusGate, &LatestMessageGate::passed, this, &ViewerScreenState::_handleStatus);
    connect(&_stillFrameGate, &LatestMessageGate::passed, this, &ViewerScreenState::_passStillFrame);

    connect(&_peers, &ViewerPeerHolder::answerReady, this, &ViewerScreenState::_sendAnswer);
    connect(&_peers, &ViewerPeerHolder::currentChanged, this, &ViewerScreenState::offerAnswered);
    connect(&_peers, &ViewerPeerHolder::localCandidateGathered, this, &ViewerScreenState::_sendLocalCandidate);
    connect(&_peers, &ViewerPeerHolder::peerStateChanged, this, &ViewerScreenState::_handlePeerState);
    connect(&_peers, &ViewerPeerHolder::trackAdded, this, &ViewerScreenState::_handleTrack);

    // The buttons and the camera's time follow every change; the quality chart's switch is the app's setting.
    connect(this, &ViewerScreenState::changed, this, &ViewerScreenState::_refreshControls);
    connect(this, &ViewerScreenState::changed, this, &ViewerScreenState::_checkLoss);
    connect(this, &ViewerScreenState::changed, this, &ViewerScreenState::streamTimeChanged);
    connect(this, &ViewerScreenState::clockTicked, this, &ViewerScreenState::streamTimeChanged);
    connect(&_appStateRef, &AppState::changed, this, [this] {
        if (_open)
            Q_EMIT changed();
    });
    _refreshControls();
    _alertActions.setClock([this] { return _now(); });
    _alertActions.setAlertSound([this] { _playAlertSound(); });
    connect(&_alertActions, &ViewerAlertActions::flashChanged, this, [this] {
        if (_open)
            Q_EMIT changed();
    });
    connect(&_alertActions, &ViewerAlertActions::snackBarRequested, this, [this](const QString &text) {
        if (_open)
            Q_EMIT alertSnackBarRequested(text);
    });

    const auto translate = [this](const QString &key) { return _text(key); };
    _shareSheet = new ViewerShareSheetState(_item, this);
    _watchHandOff = new ViewerWatchHandOff(appState, _item, translate, [this] { return _open; }, this);
    _watchDisplay = new WatchDisplayState(*this, appState, translate, this);
    connect(_watchHandOff, &ViewerWatchHandOff::availabilityChanged, this, [this] {
        if (_open)
            Q_EMIT changed();
    });
    _connectMediaActions();
}

// The media actions own their switches; the screen mirrors them for its buttons and applies them to its renderer.
void ViewerScreenState::_connectMediaActions()
{
    ViewerMediaActions::Context context;
    context.send = [this](const Json &message) {
        if (_open)
            _sendSignal(message);
    };
    context.currentPeer = [this] { return _peers.current(); };
    context.rendererPeer = [this] { return _rendererPeer.data(); };
    context.settings = [this] { return _appStateRef.monitorSettings(); };
    context.captureFileStem = [this] { return _captureFileStem(); };
    context.text = [this](const QString &key) { return _text(key); };
    context.saveThumbnail = [this](const QByteArray &png) { _thumbnail->_saveManualSnapshotThumbnail(png); };
    _media = new ViewerMediaActions(context, this);
    connect(this, &ViewerScreenState::controlRequested, _media, &ViewerMediaActions::handleControl);
    connect(this, &ViewerScreenState::offerAnswered, _media, &ViewerMediaActions::peerReplaced);
    auto mirror = [this](bool &flag, bool value) {
        flag = value;
        if (_open)
            Q_EMIT changed();
    };
    connect(&_media->talkBack(), &ViewerTalkBack::talkingChanged, this, [this, mirror](bool on) { mirror(_talking, on); });
    connect(&_media->recorder(), &ViewerRecording::recordingChanged, this,
        [this, mirror](bool on) { mirror(_recording, on); });
    connect(&_media->preferences(), &ViewerMediaPreferences::listenEnabledChanged, this, [this, mirror](bool on) {
        for (ViewerPeer *peer : { _rendererPeer.data(), _peers.current() }) {
            if (peer)
                peer->setMuted(!on);
        }
        mirror(_listenEnabled, on);
    });
    connect(&_media->preferences(), &ViewerMediaPreferences::videoEnabledChanged, this, [this, mirror](bool on) {
        _videoEnabled = on;
        _attachVideoOutput();
        mirror(_videoEnabled, on);
    });
}

QString ViewerScreenState::_captureFileStem() const
{
    return CaptureFileNames::stem(_appStateRef.currentChild().name(), _item.name(), Timestamp::now());
}

ViewerScreenState::~ViewerScreenState()
{
    dispose();
}

void ViewerScreenState::setTiming(const Timing &timing)
{
    _timing = timing;
    _reconnectBackoff = RetryBackoff(timing.reconnectFirstMs, timing.reconnectMaxMs);
    _clockTimer.setInterval(timing.clockIntervalMs);
    _statsTimer.setInterval(timing.statsIntervalMs);
    _pictureInPicture.setTiming(timing.pictureInPicture);
    _thumbnail->setTiming(timing.thumbnail);
    _commands.setEventDeadline(std::chrono::milliseconds(timing.commandEventDeadlineMs));
    _alertActions.setFlashMs(timing.alertFlashMs);
    _watchdog.setTiming(timing.receive);
    _statusGate.setGapMs(timing.latestMessageGapMs);
    _stillFrameGate.setGapMs(timing.latestMessageGapMs);
    if (_fallbackFramePoller)
        _fallbackFramePoller->setTiming(timing.stillFrames);
}

void ViewerScreenState::setNotifications(DesktopNotifications *notifications)
{
    _notifications = notifications;
    _alertActions.setNotifications(notifications);
}

void ViewerScreenState::initState()
{
    if (_started)
        return;
    _started = true;
    _open = true;
    _observingLifecycle = true;
    _clockTimer.start();
    _statsTimer.start();
    if (_hooks.initNotifications)
        _hooks.initNotifications();
    else
        _initNotifications();
    if (_hooks.refreshWatchAvailability)
        _hooks.refreshWatchAvailability();
    else
        _watchHandOff->refreshAvailability();
}

void ViewerScreenState::handleFirstFrame()
{
    if (_open)
        _connect();
}

void ViewerScreenState::_connect()
{
    if (_connectStarted || !_open)
        return;
    _connectStarted = true;
    _statusMessage = ConnectionLabels::kConnecting;
    Q_EMIT changed();
    _appState = &_appStateRef;
    _thumbnail->setAppState(_appState);
    _lullabyVolume = _appState->monitorSettings().lullabyVolume();

    if (_route._isCustomConnection()) {
        // No signalling and no peer: the custom server's own playback page shows the picture.
        _webViewUrl = ViewerRoute::customPlaybackUrl(_item.serverHttp());
        if (!_webViewUrl) {
            _statusMessage = _text(QStringLiteral("invalidPairingCode"));
            _connection.setLabel(ConnectionLabels::kFailed);
        }
        Q_EMIT changed();
        Q_EMIT connectFinished();
        return;
    }

    const bool watchDisplay = ViewerRoute::isWatchDisplay(_windowSize);
    if (!_route.isDirect()) {
        _afterDirectBinding(watchDisplay);
        return;
    }
    QPointer<ViewerScreenState> self(this);
    auto bound = [self, watchDisplay] {
        if (self)
            self->_afterDirectBinding(watchDisplay);
    };
    if (_hooks.bindDirectViewerNetwork) {
        _hooks.bindDirectViewerNetwork(bound);
        return;
    }
    const QString host = QUrl(_item.serverHttp()).host();
    if (!host.isEmpty()) {
        const bool result = _directConnection->bindToDirectHost(host);
        qCDebug(lcFeatures).noquote() << "direct network bind host=" << host << " bound=" << result;
    }
    bound();
}

void ViewerScreenState::_afterDirectBinding(bool watchDisplay)
{
    if (!_open)
        return;
    _metadata = VelmoraProtocol::clientMetadata(_appState->deviceId(), _appState->deviceName(),
        QStringLiteral("viewer"), ViewerRoute::extraMetadata(_viewerClientId, watchDisplay));
    _openSignaling();
}

// The first client of the screen, and each one that replaces a lost one (same client id: the camera takes it for
// the same viewer and offers again).
void ViewerScreenState::_openSignaling()
{
    if (!_open || _rejected)
        return;
    const bool first = _signalingAttempts == 0;
    ++_signalingAttempts;
    if (_signaling) {
        QObject::disconnect(_signalSubscription);
        _signaling->close();
        _signaling.release()->deleteLater();
    }
    _signaling = std::make_unique<SignalingClient>(_item.serverWs(), _viewerClientId);
    _signaling->setOpenTimeout(std::chrono::milliseconds(_timing.signalingOpenMs));
    _signalSubscription
        = connect(_signaling.get(), &SignalingClient::eventReceived, this, &ViewerScreenState::_handleSignal);
    if (!first)
        qCInfo(lcFeatures) << "viewer opens its signalling again, try" << _signalingAttempts - 1;
    whenSettled(
        _signaling->connect(_item.code(), _metadata, QStringLiteral("viewer"), _item.streamId()), this,
        [this, first] {
            // How long this socket holds decides whether the next loss waits the first delay again.
            if (_open && _signaling && _signaling->isOpen())
                _reconnectBackoff.connected();
            _checkSignaling();
            if (first)
                _afterRegister();
        },
        [this, first](const std::exception_ptr &error) {
            // An address that is no URI fails the call itself; it is shown as the error a failed socket emits, and
            // nothing tries it again.
            if (_open) {
                _statusMessage = QStringLiteral("WebSocket connection failed: ") + exceptionText(error);
                Q_EMIT changed();
            }
            if (first)
                _afterRegister();
        });
}

// After every event that may mean the socket went (an error, its end) and after each opening: a socket that is
// neither open nor opening any more is lost, unless the screen closed it itself.
void ViewerScreenState::_checkSignaling()
{
    if (!_open || _rejected || !_signaling || _signaling->isClosed() || _signaling->isOpening())
        return;
    if (!_signaling->isOpen())
        _handleSignalingLost();
    else
        _signalingEverOpen = true;
}

void ViewerScreenState::_handleSignalingLost()
{
    if (_reconnectTimer.isActive())
        return;
    if (!_signalingLost) {
        _signalingLost = true;
        qCInfo(lcFeatures) << "viewer lost its signalling socket";
        // The camera's stop and the carrier's "unknown stream" are the better news; a first connect keeps its own
        // error.
        const bool saysMore = _streamStopped || _streamUnknown;
        // A picture that still moves keeps moving (peer to peer it needs no carrier): its label follows the media,
        // which the watchdog watches, not the carrier.
        const bool pictureMoves = rendererHasStream() && !_watchdog.stale();
        if (_signalingEverOpen && !saysMore) {
            _statusMessage = _text(QStringLiteral("connectionLost"));
            if (!pictureMoves)
                _connection.setLabelAndSample(ConnectionLabels::kFailed);
        }
        if (!pictureMoves)
            _freezeStreamTime(_lastMediaAt.value_or(_now()));
        Q_EMIT changed();
    }
    int delayMs = _reconnectBackoff.nextJitteredDelayMs(_timing.reconnectJitterPercent);
    // A camera that was reset or paired anew will not know this stream soon: the screen asks rarely.
    if (_streamUnknown)
        delayMs = std::max(delayMs, _timing.unknownStreamRetryMs);
    _reconnectTimer.start(delayMs);
}

void ViewerScreenState::_freezeStreamTime(const QDateTime &at)
{
    if (!_streamTimeFrozenAt || at < *_streamTimeFrozenAt)
        _streamTimeFrozenAt = at;
}

quint64 ViewerScreenState::_mediaCount() const
{
    if (!_rendererPeer)
        return 0;
    return _rendererPeer->videoSink()->framesReceived() + _rendererPeer->audioLevelReadings();
}

void ViewerScreenState::_handleReceiveFlow(ReceiveWatchdog::Flow flow)
{
    if (!_open)
        return;
    switch (flow) {
    case ReceiveWatchdog::Flow::Idle:
        return;
    case ReceiveWatchdog::Flow::Flowing:
        if (!_mediaStale)
            return; // armed for a new stream: its track sets the label
        _mediaStale = false;
        _streamTimeFrozenAt.reset();
        qCInfo(lcFeatures) << "viewer receives the camera's media again";
        _connection.setLabelAndSample(ConnectionLabels::kGood);
        break;
    case ReceiveWatchdog::Flow::Stalled:
        _mediaStale = true;
        qCInfo(lcFeatures) << "viewer receives no media from the camera";
        _freezeStreamTime(_lastMediaAt.value_or(_now()));
        _connection.setLabelAndSample(ConnectionLabels::kWeak);
        break;
    case ReceiveWatchdog::Flow::Lost:
        _mediaStale = true;
        qCInfo(lcFeatures) << "viewer lost the camera's media";
        _freezeStreamTime(_lastMediaAt.value_or(_now()));
        _connection.setLabelAndSample(ConnectionLabels::kFailed);
        _reopenSignalingForMedia();
        break;
    }
    Q_EMIT changed();
}

// The camera's media is gone while its socket still reads open (a cut link keeps a socket open for minutes; a
// camera that flooded offers may never finish one): the screen asks the camera again on a new socket, which makes
// it offer anew, instead of waiting on a socket nothing may ever come through.
void ViewerScreenState::_reopenSignalingForMedia()
{
    if (!_signaling || _signalingLost || _rejected || _streamStopped || _reconnectTimer.isActive())
        return;
    qCInfo(lcFeatures) << "viewer asks the camera again on a new socket: its media was lost";
    QObject::disconnect(_signalSubscription);
    _signaling->close();
    _signaling.release()->deleteLater();
    _handleSignalingLost();
}

QString ViewerScreenState::notLiveText() const
{
    const PictureContent content = pictureContent();
    if (content != PictureContent::Video && content != PictureContent::StillFrame)
        return {};
    if (content == PictureContent::Video && _watchdog.flow() == ReceiveWatchdog::Flow::Flowing)
        return {}; // the picture moves
    // "Reconnecting" only while the screen does reconnect; else the picture is only not live.
    if (_signalingLost && !_streamStopped)
        return _text(QStringLiteral("connectionLost"));
    if (_watchdog.stale() || _streamStopped)
        return _text(QStringLiteral("notLive"));
    return {};
}

// Once per loss, after the picture had been live: a parent listening with the screen off hears it, and the
// desktop says it (each as the parent's alert switches allow).
void ViewerScreenState::_checkLoss()
{
    if (!_open)
        return;
    const bool live = rendererHasStream() && _watchdog.flow() == ReceiveWatchdog::Flow::Flowing && !_signalingLost
        && !_streamStopped;
    if (live) {
        _lossAlertArmed = true;
        return;
    }
    const bool lost = _signalingLost || _streamStopped || _watchdog.flow() == ReceiveWatchdog::Flow::Lost
        || _connection.label() == ConnectionLabels::kFailed;
    if (!_lossAlertArmed || !lost)
        return;
    // A picture that still moves over a lost carrier is no loss the parent must hear.
    if (rendererHasStream() && _watchdog.flow() == ReceiveWatchdog::Flow::Flowing && !_streamStopped)
        return;
    _lossAlertArmed = false;
    qCInfo(lcFeatures) << "viewer raises the loss alert";
    _alertActions._triggerViewerAlert(_text(QStringLiteral("connectionLost")));
    Q_EMIT lossAlerted();
}

void ViewerScreenState::_afterRegister()
{
    if (!_open)
        return;
    if (_hooks.startFallbackFramePolling)
        _hooks.startFallbackFramePolling();
    else
        _startFallbackFramePolling();
    _refreshActivity([this] { Q_EMIT connectFinished(); });
}

void ViewerScreenState::_refreshActivity(std::function<void()> done)
{
    if (_route._isCustomConnection() || !_open) {
        if (done)
            done();
        return;
    }
    if (done)
        _activityWaiters.append(std::move(done));
    if (_activityFetching) {
        _activityAgain = true;
        return;
    }
    _fetchActivity();
}

void ViewerScreenState::_fetchActivity()
{
    _activityFetching = true;
    _activityAgain = false;
    const ServerApi api(_item.serverHttp(), std::chrono::milliseconds(_timing.activityDeadlineMs));
    auto finish = [this, waiters = std::exchange(_activityWaiters, {})](std::optional<QList<EventLogEntry>> events) {
        if (!_open)
            return;
        _activityFetching = false;
        if (events) {
            _activityEvents = std::move(*events);
            Q_EMIT changed();
        }
        for (const std::function<void()> &done : waiters)
            done();
        if (_open && _activityAgain && !_activityFetching)
            _fetchActivity();
    };
    // A failed fetch is not shown: the log stays as it was.
    whenSettled(
        api.activity(_item.code(), _item.streamId()), this,
        [finish](QList<EventLogEntry> events) { finish(std::move(events)); },
        [finish](const std::exception_ptr &) { finish(std::nullopt); });
}

void ViewerScreenState::_sendSignal(const Json &message)
{
    if (_signaling)
        _signaling->send(message);
}

void ViewerScreenState::_handleSignal(const Json &message)
{
    if (!_open || !message.is_object())
        return;
    const QString type = textAt(message, "type").value_or(QString());
    const bool local = (type == QLatin1String("error") || type == QLatin1String("closed")) && _signaling
        && !_signaling->isOpen();
    if (_signalingLost && !local) {
        // The carrier speaks on the new socket: the connection is back (a socket that only opens may still refuse).
        _signalingLost = false;
        if (_statusMessage == _text(QStringLiteral("connectionLost")))
            _statusMessage = ConnectionLabels::kConnecting;
        qCInfo(lcFeatures) << "viewer signalling works again";
        Q_EMIT changed();
    }
    if (type == QLatin1String("offer")) {
        _acceptOffer(message);
    } else if (type == QLatin1String("candidate")) {
        _handleCandidate(message);
    } else if (type == QLatin1String("fallback-frame")) {
        _stillFrameGate.offer(message);
    } else if (type == QLatin1String("status")) {
        _statusGate.offer(message);
    } else if (type == QLatin1String("baby-event")) {
        _refreshActivity();
    } else if (type == QLatin1String("registered")) {
        _streamUnknown = false;
        _statusMessage = _text(QStringLiteral("waitingForCamera"));
        Q_EMIT changed();
    } else if (type == QLatin1String("viewer-approval-pending")) {
        _statusMessage = _text(QStringLiteral("viewerApprovalPending"));
        Q_EMIT changed();
    } else if (type == QLatin1String("error")) {
        const QString text = textAt(message, "message").value_or(ConnectionLabels::kError);
        qCDebug(lcFeatures).noquote() << "viewer signalling error:" << text;
        if (isUnknownStreamError(text)) {
            // The camera was reset or paired anew (its stream id or code changed): only adding it again helps.
            _streamUnknown = true;
            _statusMessage = _text(QStringLiteral("cameraMustBeAddedAgain"));
        } else if (!_signalingLost) {
            _statusMessage = text; // while repairing, the failed tries are not news: "lost" stays
        }
        Q_EMIT changed();
        QMetaObject::invokeMethod(this, &ViewerScreenState::_checkSignaling, Qt::QueuedConnection);
    } else if (type == QLatin1String("closed")) {
        // Only the client's own end of the socket counts; a carrier's frame of that type finds the socket open.
        if (local)
            _signalingEverOpen = true; // it ends only a socket that had opened
        QMetaObject::invokeMethod(this, &ViewerScreenState::_checkSignaling, Qt::QueuedConnection);
    } else if (type == QLatin1String("source-left") || type == QLatin1String("stream-stopped")) {
        // What the camera sent before it stopped is taken before the stop, not after it.
        _statusGate.flush();
        _stillFrameGate.flush();
        _handleStreamStopped(type == QLatin1String("stream-stopped"));
    } else if (type == QLatin1String("viewer-rejected")) {
        _statusMessage = _text(QStringLiteral("viewerRejected"));
        _rejected = true;
        _reconnectTimer.stop();
        Q_EMIT changed();
        // Nothing more arrives: the client says nothing once its close has begun.
        if (_signaling)
            _signaling->close();
    }
    // Anything else: ignored.
}

void ViewerScreenState::_acceptOffer(const Json &offer)
{
    const std::optional<QString> source = textAt(offer, "from");
    const auto description = offer.find("description");
    if (!source || description == offer.end() || !description->is_object()) {
        qCWarning(lcFeatures) << "viewer ignored an offer without a sender or a description";
        return;
    }
    _lullabies._updateLullabies(offer);
    Q_EMIT changed();
    const std::optional<QString> sdp = textAt(*description, "sdp");
    const std::optional<QString> type = textAt(*description, "type");
    if (!sdp || !type) {
        qCWarning(lcFeatures) << "viewer ignored an offer whose description is not two texts";
        return;
    }
    const Json config = _route.peerConnectionConfig();
    qCDebug(lcFeatures).noquote() << "viewer peer created source=" << *source
                                  << " localConnection=" << _route._isLocalConnection()
                                  << " method=" << _route.method() << " config=" << dumpJson(config);
    qCDebug(lcFeatures).noquote() << "viewer received offer " << PeerConnectionSetup::_sdpCandidateSummary(sdp);
    _peers.acceptOffer(*source, *type, *sdp, PeerConnectionSetup::engineConfig(config, _loopbackIce));
}

void ViewerScreenState::_sendAnswer(const QString &target, const QString &sdp)
{
    if (!_open)
        return;
    qCDebug(lcFeatures).noquote() << "viewer created answer " << PeerConnectionSetup::_sdpCandidateSummary(sdp);
    _sendSignal(Json { { "type", "answer" }, { "target", toStdString(target) },
        { "description", Json { { "sdp", toStdString(sdp) }, { "type", "answer" } } } });
}

void ViewerScreenState::_sendLocalCandidate(const QString &target, const IceCandidate &candidate)
{
    if (!_open || candidate.candidate.isEmpty())
        return;
    qCDebug(lcFeatures).noquote() << "viewer local candidate: " << candidate.candidate;
    Json map = Json::object();
    map["candidate"] = toStdString(candidate.candidate);
    map["sdpMid"] = candidate.sdpMid ? Json(toStdString(*candidate.sdpMid)) : Json(nullptr);
    map["sdpMLineIndex"] = candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr);
    _sendSignal(Json { { "type", "candidate" }, { "target", toStdString(target) }, { "candidate", map } });
}

void ViewerScreenState::_handleCandidate(const Json &message)
{
    const auto found = message.find("candidate");
    if (found == message.end() || !found->is_object())
        return;
    IceCandidate candidate;
    candidate.candidate = textAt(*found, "candidate").value_or(QString());
    candidate.sdpMid = textAt(*found, "sdpMid");
    if (const auto index = found->find("sdpMLineIndex"); index != found->end() && index->is_number_integer())
        candidate.sdpMLineIndex = index->get<int>();
    _peers.addRemoteCandidate(candidate);
}

void ViewerScreenState::_handlePeerState(const QString &state)
{
    if (!_open)
        return;
    qCDebug(lcFeatures).noquote() << "viewer connection state: " << state;
    // A transport that still reads connected does not make media that stopped look good.
    const QString label = PeerConnectionSetup::_qualityFromConnectionState(state);
    _connection.setLabelAndSample(_mediaStale && label == ConnectionLabels::kGood ? _connection.label() : label);
    Q_EMIT changed();
}

void ViewerScreenState::_handleTrack(ViewerPeer *peer, const QString &kind)
{
    if (!_open)
        return;
    qCDebug(lcFeatures).noquote() << "viewer onTrack kind=" << kind;
    _showOnRenderer(peer);
    _mediaStale = false;
    if (std::exchange(_streamStopped, false))
        Q_EMIT streamStoppedDialogDismissRequested();
    _streamTimeFrozenAt.reset();
    _lastMediaAt = _now();
    _watchdog.arm([this] { return _mediaCount(); });
    // A new picture track waits for its first frame again. The sound track of the same stream may arrive after the
    // first picture (on a loaded machine): it leaves the picture as it is, or that first frame would be announced
    // twice (and a recording started on the first announcement stopped by the second).
    if (kind == QLatin1String("video")) {
        _firstFrameRendered = false;
        peer->videoSink()->resetFirstFrame();
    }
    peer->setMuted(!_listenEnabled);
    _attachVideoOutput();
    _statusMessage = ConnectionLabels::kLive;
    _connection.setLabelAndSample(ConnectionLabels::kLive);
    Q_EMIT changed();
    _thumbnail->_scheduleHistoryThumbnailCapture();
}

void ViewerScreenState::_showOnRenderer(ViewerPeer *peer)
{
    if (_rendererPeer == peer)
        return;
    if (_rendererPeer)
        _rendererPeer->videoSink()->setVideoSink(nullptr);
    QObject::disconnect(_firstFrameSubscription);
    _rendererPeer = peer;
    if (!peer)
        return;
    _firstFrameSubscription = connect(peer->videoSink(), &VideoFrameSink::firstFrameReceived, this, [this] {
        if (_open && !_firstFrameRendered) {
            _firstFrameRendered = true;
            qCInfo(lcFeatures) << "viewer shows the camera's picture";
            Q_EMIT changed();
        }
    });
}

void ViewerScreenState::_attachVideoOutput()
{
    // A picture that is not wanted is not shown.
    if (_rendererPeer)
        _rendererPeer->videoSink()->setVideoSink(_videoEnabled ? _videoOutput.data() : nullptr);
}

void ViewerScreenState::setVideoOutput(QObject *videoSink)
{
    _videoOutput = qobject_cast<QVideoSink *>(videoSink);
    _attachVideoOutput();
}

void ViewerScreenState::_handleStreamStopped(bool showDialog)
{
    if (!_open)
        return;
    const QString stopped = _text(QStringLiteral("streamStopped"));
    _statusMessage = stopped;
    _connection.setLabel(stopped);
    _streamStopped = true;
    _mediaStale = false;
    _watchdog.disarm();
    _freezeStreamTime(_lastMediaAt.value_or(_now()));
    _showOnRenderer(nullptr);
    _peers.closeAll();
    _thumbnail->cancel();
    Q_EMIT changed();
    if (showDialog && !_streamStoppedDialogShown) {
        _streamStoppedDialogShown = true;
        // After the next frame: the view shows it once the stopped state is drawn.
        QMetaObject::invokeMethod(
            this,
            [this, stopped] {
                if (_open && _streamStopped) // not when the stream came back meanwhile
                    Q_EMIT streamStoppedDialogRequested(
                        stopped, _text(QStringLiteral("streamStoppedBody")), _text(QStringLiteral("ok")));
            },
            Qt::QueuedConnection);
    }
}

void ViewerScreenState::_handleStatus(const Json &status)
{
    if (!_open)
        return;
    const CameraStatusReader::Reading reading
        = CameraStatusReader::read(status, _cameraStatus, _fallbackFrame.has_value(), _now());
    _cameraStatus = reading.record;
    // The camera's own label says how it sends; while nothing arrives here the watchdog's label stays.
    if (reading.connectionLabel && !_mediaStale)
        _connection.setLabel(*reading.connectionLabel);
    if (!_mediaStale && !_streamStopped)
        _streamTimeFrozenAt.reset();
    if (reading.qualitySampleDue)
        _connection._recordQualitySample();
    if (reading.telemetryTaken) {
        if (_hooks.publishAlertTelemetry)
            _hooks.publishAlertTelemetry();
        else
            _publishAlertTelemetry();
    }
    if (!reading.complete) {
        // A mistyped key ends the status there: no rebuild and no alert evaluation for it.
        qCWarning(lcFeatures).noquote() << "viewer stopped reading a status at" << reading.abortedAtKey.value_or(QString());
        return;
    }
    _lullabies._updateLullabies(status);
    Q_EMIT changed();
    if (reading.pendingError) {
        const std::optional<QString> &url = _cameraStatus.activeYoutubeUrl;
        const QUrl link = url ? QUrl(*url) : QUrl();
        const bool action = isWebLink(link);
        Q_EMIT videoErrorSnackBarRequested(*reading.pendingError, action ? link : QUrl(),
            action ? _text(QStringLiteral("openInYoutube")) : QString(), action ? 0 : kVideoErrorSnackBarMs);
    }
    if (_hooks.evaluateViewerAlerts)
        _hooks.evaluateViewerAlerts();
    else
        _evaluateViewerAlerts();
}

bool ViewerScreenState::openVideoLink(const QUrl &link)
{
    if (!isWebLink(link))
        return false;
    return QDesktopServices::openUrl(link);
}

void ViewerScreenState::_sampleViewerStats()
{
    ViewerPeer *peer = _peers.current();
    if (!_open || !peer)
        return;
    QPointer<ViewerScreenState> self(this);
    // An answer without reports is a sample too (the rates fall to 0). Only a read that failed leaves the values:
    // a peer that went or closed meanwhile answers with nothing it could read.
    QPointer<ViewerPeer> sampled(peer);
    peer->getStats([self, sampled](const QList<QVariantMap> &reports) {
        if (!self || !self->_open || !sampled || sampled->isClosed())
            return;
        self->_rates.sample(reports, self->_now());
        Q_EMIT self->changed();
    });
}

std::optional<QDateTime> ViewerScreenState::_currentStreamTime() const
{
    if (!_cameraStatus.streamTimeMillis || !_cameraStatus.streamTimeReceivedAt)
        return std::nullopt;
    // While the camera is not seen live its clock stands at the time it was last seen.
    const QDateTime now = _now();
    if (_streamTimeFrozenAt && *_streamTimeFrozenAt < now) {
        const qint64 elapsed = std::max<qint64>(0, _cameraStatus.streamTimeReceivedAt->msecsTo(*_streamTimeFrozenAt));
        return QDateTime::fromMSecsSinceEpoch(*_cameraStatus.streamTimeMillis + elapsed);
    }
    const qint64 elapsed = _cameraStatus.streamTimeReceivedAt->msecsTo(now);
    return QDateTime::fromMSecsSinceEpoch(*_cameraStatus.streamTimeMillis + elapsed);
}

void ViewerScreenState::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (!_observingLifecycle)
        return;
    if (state != AppLifecycleState::Resumed) {
        if (rendererHasStream())
            _enterPipMode();
    } else {
        _pictureInPicture.leave();
    }
}

void ViewerScreenState::_enterPipMode()
{
    if (_pictureInPicture.start())
        Q_EMIT routesAboveViewerDismissRequested();
}

void ViewerScreenState::_sendMonitorCommand(const QString &command, const Json &options)
{
    if (!_open)
        return;
    if (_commands.send(_signaling.get(), command, options) == MonitorCommandSender::Outcome::CustomMediaOnly)
        _showCustomMediaOnlyDialog();
}

void ViewerScreenState::setNightLightActive(bool on)
{
    _cameraStatus.nightLightActive = on;
    Q_EMIT changed();
}

void ViewerScreenState::setLullabyVolume(double volume)
{
    _lullabyVolume = volume;
    Q_EMIT changed();
}

void ViewerScreenState::setSelectedLullabyId(const QString &id)
{
    _lullabies.selectedLullabyId = id;
    Q_EMIT changed();
}

void ViewerScreenState::_showCustomMediaOnlyDialog(const QString &title)
{
    if (!_open)
        return;
    Q_EMIT customMediaOnlyDialogRequested(title.isEmpty() ? _text(QStringLiteral("customStreamingServer")) : title,
        _text(QStringLiteral("customStreamingMediaOnlyDisabled")), _text(QStringLiteral("ok")));
}

void ViewerScreenState::activateControl(const QString &name)
{
    const ViewerControl *control = _controls->find(name);
    if (!_open || !control)
        return;
    if (!control->acts) {
        _showCustomMediaOnlyDialog(control->labelKey.isEmpty() ? control->literalLabel : _text(control->labelKey));
        return;
    }
    if (name == QLatin1String("pictureInPicture"))
        _enterPipMode();
    else
        Q_EMIT controlRequested(name);
}

void ViewerScreenState::_refreshControls()
{
    ViewerControlInputs inputs;
    inputs.custom = _route._isCustomConnection();
    inputs.talking = _talking;
    inputs.listenEnabled = _listenEnabled;
    inputs.videoEnabled = _videoEnabled;
    inputs.canSendToWatch = _hooks.canSendToWatch ? _hooks.canSendToWatch() : _watchHandOff && _watchHandOff->canSendToWatch();
    inputs.recording = _recording;
    inputs.whiteNoisePlaying = _cameraStatus.whiteNoisePlaying;
    inputs.lullabyPlaying = _cameraStatus.lullabyPlaying;
    inputs.soundAlertEnabled = options.soundAlertEnabled;
    inputs.motionAlertEnabled = options.motionAlertEnabled;
    inputs.nightLightActive = _cameraStatus.nightLightActive;
    inputs.selfieMode = _cameraStatus.selfieMode;
    inputs.videoActive = _cameraStatus.activeYoutubeVideoId.has_value();
    _controls->update(inputs);
}

ViewerScreenState::PictureContent ViewerScreenState::pictureContent() const
{
    ViewerPicture::Inputs inputs;
    inputs.custom = _route._isCustomConnection();
    inputs.hasWebPage = _webViewUrl.has_value();
    inputs.localConnection = _route._isLocalConnection();
    inputs.hasVideo = rendererHasStream();
    inputs.hasStillFrame = _fallbackFrame.has_value();
    inputs.connectionStatus = _connection.label();
    inputs.statusMessage = _statusMessage;
    switch (ViewerPicture::choose(inputs)) {
    case ViewerPicture::Content::Video:
        return PictureContent::Video;
    case ViewerPicture::Content::StillFrame:
        return PictureContent::StillFrame;
    case ViewerPicture::Content::WebPage:
        return PictureContent::WebPage;
    case ViewerPicture::Content::Connecting:
        break;
    }
    return PictureContent::Connecting;
}

QString ViewerScreenState::shownName() const
{
    return displayName(PeerText::name(_item.name()));
}

QVariantList ViewerScreenState::statusPillLines() const
{
    const QString method = _text(ConnectionMethodBadge::labelKey(_item.connectionMethod()));
    QVariantList lines;
    for (const ViewerStatusPill::Line &line : ViewerStatusPill::lines(options, _cameraStatus, _connection.label(), method))
        lines.append(QVariantMap { { QStringLiteral("labelKey"), line.labelKey }, { QStringLiteral("value"), displayName(line.value) } });
    return lines;
}

bool ViewerScreenState::showQualityOverlay() const
{
    return _appStateRef.monitorSettings().showQualityOverlay();
}

QString ViewerScreenState::qualityOverlayLabel() const
{
    const QString &quality = _cameraStatus.streamQualityLabel;
    return quality.isEmpty() ? _connection.label() : _connection.label() + QStringLiteral(" - ") + quality;
}

ActiveViewersModel *ViewerScreenState::activeViewersSheet()
{
    const QString code = _appStateRef.localeCode();
    // One sheet at a time: the screen keeps the newest list until the next or its own end.
    delete _activeViewersSheet;
    _activeViewersSheet = new ActiveViewersModel(_cameraStatus.activeViewers,
        code.isEmpty() ? QLocale::system() : QLocale(code), systemUses24HourClock(), this);
    return _activeViewersSheet;
}

void ViewerScreenState::_startFallbackFramePolling()
{
    if (!_route.pollsStillFrames() || _fallbackFramePoller || !_open)
        return;
    qCDebug(lcFeatures).noquote() << "starting local fallback polling method=" << _route.method()
                                  << " serverHttp=" << _item.serverHttp();
    _fallbackFramePoller = new FallbackFramePoller(_item.serverHttp(), _item.code(), this);
    _fallbackFramePoller->setTiming(_timing.stillFrames);
    connect(_fallbackFramePoller, &FallbackFramePoller::framePolled, this, &ViewerScreenState::_takePolledFrame);
    _fallbackFramePoller->start();
}

void ViewerScreenState::_takePolledFrame(const QByteArray &png, std::optional<qint64> streamTimeMillis)
{
    if (!_open)
        return;
    _fallbackFrame = png;
    // Live video is never replaced by the stills of a poll while it plays: the label stays the video's.
    if (!rendererHasStream()) {
        _connection.setLabel(ConnectionLabels::kLivePreview);
        _statusMessage = ConnectionLabels::kLive;
    }
    if (streamTimeMillis) {
        _cameraStatus.streamTimeMillis = streamTimeMillis;
        _cameraStatus.streamTimeReceivedAt = _now();
    }
    Q_EMIT changed();
}

void ViewerScreenState::_passStillFrame(const Json &message)
{
    if (!_open)
        return;
    if (_hooks.handleFallbackFrame)
        _hooks.handleFallbackFrame(message);
    else
        _handleFallbackFrame(message);
}

void ViewerScreenState::_handleFallbackFrame(const Json &message)
{
    const std::optional<PushedStillFrame> frame = PushedStillFrame::read(message);
    if (!frame)
        return;
    _fallbackFrame = frame->png;
    // A still is a preview, pushed or polled: "Live" over it would say the picture moves (at a reopen the first
    // stills come before the video, and may be the camera's last from before).
    if (!rendererHasStream()) {
        _statusMessage = ConnectionLabels::kLive;
        _connection.setLabel(ConnectionLabels::kLivePreview);
    }
    if (frame->streamTimeMillis) {
        _cameraStatus.streamTimeMillis = frame->streamTimeMillis;
        _cameraStatus.streamTimeReceivedAt = _now();
    }
    Q_EMIT changed();
}

StillFrameRule ViewerScreenState::stillFrameRule() const
{
    return { _fallbackFrame.has_value(), rendererHasStream(), _route._isLocalConnection(), _connection.label(),
        _statusMessage };
}

void ViewerScreenState::_initNotifications()
{
    if (!_notifications) {
        _ownNotifications = std::make_unique<DesktopNotifications>(QStringLiteral("Velmora"));
        setNotifications(_ownNotifications.get());
    }
    // Only a check that the service answers; a missing one fails each notification alone.
    _notifications->initialize();
}

void ViewerScreenState::_publishAlertTelemetry()
{
    const ViewerAlertTelemetry next { _cameraStatus.soundLevel, _cameraStatus.motionScore,
        _cameraStatus.soundThreshold, _cameraStatus.motionThreshold };
    if (next == _alertTelemetry)
        return;
    _alertTelemetry = next;
    if (_open)
        Q_EMIT changed();
}

void ViewerScreenState::_evaluateViewerAlerts()
{
    if (!_open)
        return;
    const QList<ViewerAlertEvaluator::Record> records = _alertEvaluator.evaluate(
        { _cameraStatus.soundLevel, _cameraStatus.motionScore, _cameraStatus.soundThreshold,
            _cameraStatus.motionThreshold },
        options.soundAlertEnabled, options.motionAlertEnabled, _now());
    for (const ViewerAlertEvaluator::Record &record : records) {
        bool saved = true;
        try {
            // The names came from the camera: each event keeps them cut, never a copy of whatever size was sent.
            const std::optional<QString> &sentChild = _item.childName();
            const std::optional<QString> childName = sentChild ? std::optional(PeerText::name(*sentChild)) : std::nullopt;
            _appStateRef.addMonitorEventHistory(_item.streamId(), QStringLiteral("viewer"), record.type, record.score,
                record.threshold, _item.childId(), childName, PeerText::name(_item.name()));
        } catch (const std::exception &error) {
            // The alert itself still sounds; only its line in the history is missing.
            qCWarning(lcFeatures).noquote() << "Velmora could not record the alert:" << error.what();
            saved = false;
        }
        if (record.alert)
            _alertActions._triggerViewerAlert(
                _text(record.type == QLatin1String("sound") ? QStringLiteral("soundAlert") : QStringLiteral("motionAlert")));
        // After the alert's own note, which the screen shows first and this one next.
        if (!saved)
            Q_EMIT alertSnackBarRequested(_text(QStringLiteral("alertSaveFailed")));
    }
}

void ViewerScreenState::setSoundThreshold(double threshold)
{
    _cameraStatus.soundThreshold = threshold;
    _publishAlertTelemetry();
}

void ViewerScreenState::setMotionThreshold(double threshold)
{
    _cameraStatus.motionThreshold = threshold;
    _publishAlertTelemetry();
}

void ViewerScreenState::setOptions(const ViewerScreenOptions &newOptions)
{
    options = newOptions;
    if (_open)
        Q_EMIT changed();
}

void ViewerScreenState::_playAlertSound()
{
    if (_alertSoundOverride) {
        _alertSoundOverride();
        return;
    }
    if (!_alertSound)
        _alertSound = new AlertSoundPlayer(this);
    _alertSound->play();
}

bool ViewerScreenState::anyTimerActive() const
{
    return _clockTimer.isActive() || _statsTimer.isActive() || _pictureInPicture.waiting()
        || _thumbnail->timerActive() || _reconnectTimer.isActive() || _watchdog.armed();
}

void ViewerScreenState::dispose()
{
    if (!_open)
        return;
    // 1. The last chance for a thumbnail: the newest frame is copied now and stored without the screen.
    _thumbnail->saveLastFrame();
    _open = false;
    // 2. No lifecycle changes and no signalling messages any more.
    _observingLifecycle = false;
    QObject::disconnect(_signalSubscription);
    // 3. Timers.
    for (QTimer *timer : { &_clockTimer, &_statsTimer, &_reconnectTimer })
        timer->stop();
    _statusGate.clear();
    _stillFrameGate.clear();
    _watchdog.disarm();
    _pictureInPicture.stop();
    _thumbnail->cancel();
    if (_fallbackFramePoller)
        _fallbackFramePoller->stop();
    _alertActions.stop();
    // 4. A running recording.
    if (_hooks.stopRecorder)
        _hooks.stopRecorder();
    // 5. and 6. Talk-back off, then "leave"; the closing socket outlives the client.
    if (_signaling) {
        if (_talking)
            _signaling->send(Json { { "type", "talk-state" }, { "active", false } });
        _signaling->close();
        // Later: the screen may be closed from inside one of the client's own events.
        _signaling.release()->deleteLater();
    }
    // The microphone closes and a recording finishes its file on its own, before the peers go.
    _media->screenClosing();
    // 8. and 9.
    if (_hooks.releaseKeepAwake)
        _hooks.releaseKeepAwake();
    else
        _watchDisplay->release();
    if (_route.isDirect())
        _directConnection->stopAndroidHotspot();
    // 11. and 12. The peers (with their microphone), then the renderer.
    _showOnRenderer(nullptr);
    _peers.shutDown();
    _videoOutput = nullptr;
}

QString ViewerScreenState::_text(const QString &key) const
{
    const QString locale = _appStateRef.localeCode().isEmpty() ? QLocale::system().name() : _appStateRef.localeCode();
    return AppLocalizations(locale).t(key);
}
