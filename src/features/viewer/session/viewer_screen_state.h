#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include "features/app_lifecycle_state.h"
#include "features/picture_in_picture_entry.h"
#include "features/viewer/alerts/viewer_alert_actions.h"
#include "features/viewer/alerts/viewer_alert_evaluator.h"
#include "features/viewer/controls/viewer_controls_model.h"
#include "features/viewer/media/viewer_media_actions.h"
#include "features/viewer/picture/fallback_frame_poller.h"
#include "features/viewer/picture/still_frame.h"
#include "features/viewer/picture/viewer_picture.h"
#include "features/viewer/session/history_thumbnail.h"
#include "features/viewer/session/latest_message_gate.h"
#include "features/viewer/session/monitor_command_sender.h"
#include "features/viewer/session/viewer_peer_holder.h"
#include "features/viewer/session/viewer_route.h"
#include "features/viewer/session/viewer_screen_options.h"
#include "features/viewer/sheets/lullaby_choice.h"
#include "features/viewer/status/camera_status_record.h"
#include "features/viewer/status/connection_status_history.h"
#include "features/viewer/status/receive_rate_meter.h"
#include "features/viewer/status/receive_watchdog.h"
#include "models/json_support.h"
#include "models/stream_history_item.h"
#include "services/platform/background_mode_service.h"
#include "services/server/event_log_entry.h"
#include "services/signaling/retry_backoff.h"

class ActiveViewersModel;
class AlertSoundPlayer;
class AppState;
class DesktopNotifications;
class DirectConnectionService;
class SignalingClient;
class ViewerPeer;
class ViewerShareSheetState;
class ViewerWatchHandOff;
class WatchDisplayState;

/**
 * The viewer screen's state for one saved camera: it connects by the camera's method, answers each of the camera's
 * offers with a new peer, takes in its statuses, keeps the connection label with its quality samples and the
 * receive rates, and stores a thumbnail of the picture for the saved camera. It owns the signalling client, the
 * peers and the timers it makes, and releases them all in dispose().
 *
 * Composed of small units that each do one job: the route (per method), the peer holder (offer and answer), the
 * status reader and its record, the lullaby choice, the connection label history, the rate meter, the
 * thumbnail, the still-frame poller, and the alert evaluator with the alert actions. Lives on the UI thread; every
 * asynchronous step checks after its wait that the screen is still open.
 * Nothing frozen looks live: a receive watchdog turns the label "Weak" and then "Failed" when the camera's media
 * stops, the camera's clock then stops at the time last seen and the status values read as stale. A lost
 * signalling socket is said and opened again with a backoff (the camera's next offer makes the session live
 * again); only a rejected viewer stays closed.
 */
class ViewerScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the viewer screen's session")
    /// The camera's name as shown (one line, no directional tricks).
    Q_PROPERTY(QString name READ shownName CONSTANT)
    Q_PROPERTY(QString streamId READ streamId CONSTANT)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    /// The picture on screen is not live (the media stopped, the camera stopped or the connection is lost): the
    /// text to show over it; empty while it is live or no picture is shown.
    Q_PROPERTY(QString notLiveText READ notLiveText NOTIFY changed)
    /// The camera's last reported values (viewers, battery, meters) are not current any more.
    Q_PROPERTY(bool statusStale READ statusStale NOTIFY changed)
    /// The connecting view shows an end state (the camera declined this device): no spinner.
    Q_PROPERTY(bool finalState READ finalState NOTIFY changed)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY changed)
    Q_PROPERTY(QList<qreal> qualityScores READ qualityScores NOTIFY changed)
    Q_PROPERTY(bool hasVideo READ rendererHasStream NOTIFY changed)
    Q_PROPERTY(bool firstFrameRendered READ firstFrameRendered NOTIFY changed)
    Q_PROPERTY(bool inPictureInPicture READ inPictureInPicture NOTIFY changed)
    Q_PROPERTY(QUrl playbackPageUrl READ playbackPageUrl NOTIFY changed)
    Q_PROPERTY(double audioKbps READ audioKbps NOTIFY changed)
    Q_PROPERTY(double videoKbps READ videoKbps NOTIFY changed)
    // The main view's reading of the state.
    Q_PROPERTY(QString connectionMethod READ connectionMethod CONSTANT)
    Q_PROPERTY(bool customConnection READ _isCustomConnection CONSTANT)
    Q_PROPERTY(PictureContent pictureContent READ pictureContent NOTIFY changed)
    Q_PROPERTY(QByteArray stillFrame READ stillFrame NOTIFY changed)
    Q_PROPERTY(QVariantList statusPillLines READ statusPillLines NOTIFY changed)
    Q_PROPERTY(bool showTimeOverlay READ showTimeOverlay NOTIFY changed)
    Q_PROPERTY(QDateTime streamTime READ streamTime NOTIFY streamTimeChanged)
    Q_PROPERTY(bool showQualityOverlay READ showQualityOverlay NOTIFY changed)
    Q_PROPERTY(QString qualityOverlayLabel READ qualityOverlayLabel NOTIFY changed)
    Q_PROPERTY(bool videoEnabled READ videoEnabled NOTIFY changed)
    Q_PROPERTY(int rotationQuarterTurns READ rotationQuarterTurns NOTIFY changed)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal NOTIFY changed)
    Q_PROPERTY(bool flipVertical READ flipVertical NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(double contrast READ contrast NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)
    Q_PROPERTY(ViewerControlsModel *controls READ controls CONSTANT)
    /// The still frame replaces the video (the picture decodes `_fallbackFrame`), and its label.
    Q_PROPERTY(bool showsStillFrame READ showsStillFrame NOTIFY changed)
    Q_PROPERTY(QString stillFrameLabel READ stillFrameLabel NOTIFY changed)
    /// The alert flash covers the screen in flashColor (its alpha included) while this is set.
    Q_PROPERTY(bool alertFlashVisible READ alertFlashVisible NOTIFY changed)
    Q_PROPERTY(QColor flashColor READ flashColor NOTIFY changed)
    /// What the alert meters show.
    Q_PROPERTY(double soundLevel READ soundLevel NOTIFY changed)
    Q_PROPERTY(double soundThreshold READ soundThreshold NOTIFY changed)
    Q_PROPERTY(double motionScore READ motionScore NOTIFY changed)
    Q_PROPERTY(double motionThreshold READ motionThreshold NOTIFY changed)
    /// The share sheet, the watch hand-off and the compact watch layout.
    Q_PROPERTY(ViewerShareSheetState *shareSheet READ shareSheet CONSTANT)
    Q_PROPERTY(ViewerWatchHandOff *watchHandOff READ watchHandOff CONSTANT)
    Q_PROPERTY(WatchDisplayState *watchDisplay READ watchDisplay CONSTANT)
    Q_MOC_INCLUDE("features/viewer/share/viewer_share_sheet_state.h")
    Q_MOC_INCLUDE("features/viewer/watch/viewer_watch_hand_off.h")
    Q_MOC_INCLUDE("features/viewer/watch/watch_display_state.h")
    /// Talk-back, listening, the video preference, recording and snapshots.
    Q_PROPERTY(ViewerMediaActions *media READ media CONSTANT)

public:
    /// What the picture area shows.
    enum class PictureContent { Connecting, Video, StillFrame, WebPage };
    Q_ENUM(PictureContent)

    static constexpr int kReconnectFirstMs = 1000;
    static constexpr int kReconnectMaxMs = 4000;
    static constexpr int kReconnectJitterPercent = 20;
    static constexpr int kUnknownStreamRetryMs = 15000;

    /// The waits and periods of a session; tests shorten them.
    struct Timing
    {
        int clockIntervalMs = 1000; ///< the time overlay advances
        int statsIntervalMs = 2000; ///< receive statistics
        PictureInPictureEntry::Timing pictureInPicture;
        int signalingOpenMs = 8000; ///< the signalling socket's opening handshake
        int activityDeadlineMs = 8000; ///< the activity log request
        int commandEventDeadlineMs = 8000; ///< a command's event in the activity log
        HistoryThumbnail::Timing thumbnail;
        FallbackFramePoller::Timing stillFrames;
        int alertFlashMs = ViewerAlertActions::kFlashMs;
        ReceiveWatchdog::Timing receive;
        /// A lost signalling socket is opened again after this, doubling per failed try up to reconnectMaxMs, each
        /// wait a little longer at random; a connection that held as long as the limit starts the series afresh.
        int reconnectFirstMs = kReconnectFirstMs;
        int reconnectMaxMs = kReconnectMaxMs;
        int reconnectJitterPercent = kReconnectJitterPercent;
        /// While the carrier says it does not know the stream (the camera was reset or paired anew), the tries go
        /// on this far apart.
        int unknownStreamRetryMs = kUnknownStreamRetryMs;
        /// Of a flood of statuses (or of pushed still frames) the newest is taken at most once in this time.
        int latestMessageGapMs = LatestMessageGate::kDefaultGapMs;
    };

    /// Where the screen hands over to the work of other screen parts (still frames, alerts, notifications, the
    /// watch, recording). Each may be left empty; the defaults do what this edition's platform does.
    struct Hooks
    {
        std::function<void()> initNotifications;
        std::function<void()> refreshWatchAvailability;
        /// Before the metadata of a "direct" camera is built; call `done` when bound (or not).
        std::function<void(std::function<void()> done)> bindDirectViewerNetwork;
        std::function<void()> startFallbackFramePolling;
        std::function<void(const Json &message)> handleFallbackFrame;
        std::function<void()> publishAlertTelemetry;
        std::function<void()> evaluateViewerAlerts;
        /// The screen closes: a running recording stops, a keep-awake lock is let go.
        std::function<void()> stopRecorder;
        std::function<void()> releaseKeepAwake;
        /// Whether a connected watch has the watch app (the watch hand-off's button is dimmed otherwise).
        std::function<bool()> canSendToWatch;
    };

    ViewerScreenState(AppState &appState, StreamHistoryItem item, QObject *parent = nullptr);
    ~ViewerScreenState() override;

    // Set before initState().
    void setTiming(const Timing &timing);
    void setHooks(Hooks hooks) { _hooks = std::move(hooks); }
    void setBackgroundModeService(BackgroundModeService service) { _backgroundMode = std::move(service); }
    /// Every peer also gathers on 127.0.0.1 (libnice skips loopback): for a camera on this computer.
    void setLoopbackIce(bool on) { _loopbackIce = on; }
    /// The clock of the receive statistics and of the camera's time; tests run their own.
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }
    /// How peers are made; tests count them.
    void setPeerFactory(ViewerPeerHolder::PeerFactory factory) { _peers.setPeerFactory(std::move(factory)); }
    /// The desktop's notifications (not owned); without them the screen makes its own on the session bus.
    void setNotifications(DesktopNotifications *notifications);
    /// The alert sound; without one the screen plays its built-in tone.
    void setAlertSound(std::function<void()> play) { _alertSoundOverride = std::move(play); }

    /// Opens the screen: the lifecycle observer, the timers and the hooks that need no connection.
    void initState();
    /// The view has drawn its first frame: connect, once.
    Q_INVOKABLE void handleFirstFrame();
    /// The size of the window in logical pixels (the watch-display test reads it when connecting).
    Q_INVOKABLE void setWindowSize(const QSizeF &size) { _windowSize = size; }
    /// Closes the screen: releases everything, in a fixed order; nothing in it waits.
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);
    /// The window was minimised or hidden (`shown` false), or came back: the desktop's lifecycle changes.
    Q_INVOKABLE void windowShownChanged(bool shown)
    {
        didChangeAppLifecycleState(shown ? AppLifecycleState::Resumed : AppLifecycleState::Hidden);
    }
    /// The view's VideoOutput sink (a QVideoSink); null detaches it.
    Q_INVOKABLE void setVideoOutput(QObject *videoSink);
    /// The snack bar's link of a video error: opened only when it is an http or https address.
    Q_INVOKABLE bool openVideoLink(const QUrl &link);
    /// The playback page may go only to web addresses (no local files, no other schemes).
    Q_INVOKABLE bool allowsPlaybackNavigation(const QUrl &url) const
    {
        return ViewerRoute::customPlaybackUrl(url.toString()).has_value();
    }
    Q_INVOKABLE void enterPictureInPicture() { _enterPipMode(); }
    /// A tap on a button of the controls sheet (by its name): its action, or on a custom camera the
    /// custom-media-only dialog titled with its label. The actions of other screen parts are asked for with
    /// controlRequested().
    Q_INVOKABLE void activateControl(const QString &name);
    /// The viewers the camera reported last, for the active-viewers sheet; the sheet's view owns it.
    Q_INVOKABLE ActiveViewersModel *activeViewersSheet();

    // Commands
    /// The one exit of every camera control: nothing waits, the camera answers with its next status.
    void _sendMonitorCommand(const QString &command, const Json &options = Json::object());
    /// `title`: the control's label; none gives the custom server's name.
    void _showCustomMediaOnlyDialog(const QString &title = {});

    // Connect
    void _connect();
    bool _isLocalConnection() const { return _route._isLocalConnection(); }
    bool _isCustomConnection() const { return _route._isCustomConnection(); }

    // Signalling and answer
    void _handleSignal(const Json &message);
    void _acceptOffer(const Json &offer);
    void _handleStreamStopped(bool showDialog);
    void _handleStatus(const Json &status);
    void _refreshActivity(std::function<void()> done = {});
    void _sampleViewerStats();
    void _enterPipMode();
    /// None while the camera's time is unknown; else its time now.
    std::optional<QDateTime> _currentStreamTime() const;

    // Still frames
    void _startFallbackFramePolling();
    void _handleFallbackFrame(const Json &message);
    void _takePolledFrame(const QByteArray &png, std::optional<qint64> streamTimeMillis);
    StillFrameRule stillFrameRule() const;
    bool showsStillFrame() const { return stillFrameRule().showsStillFrame(); }
    QString stillFrameLabel() const { return stillFrameRule().label(); }
    /// The poller of a LAN camera once polling started; else null.
    FallbackFramePoller *fallbackFramePoller() const { return _fallbackFramePoller; }

    // Alerts
    void _initNotifications();
    void _evaluateViewerAlerts();
    void _publishAlertTelemetry();
    const ViewerAlertTelemetry &alertTelemetry() const { return _alertTelemetry; }
    const ViewerAlertEvaluator &alertEvaluator() const { return _alertEvaluator; }
    bool alertFlashVisible() const { return _alertActions.flashVisible(); }
    QColor flashColor() const { return options.flashColor; }
    double soundLevel() const { return _alertTelemetry.soundLevel; }
    double soundThreshold() const { return _alertTelemetry.soundThreshold; }
    double motionScore() const { return _alertTelemetry.motionScore; }
    double motionThreshold() const { return _alertTelemetry.motionThreshold; }
    /// The alerts sheet's sliders: the screen's threshold until the next status brings the camera's.
    void setSoundThreshold(double threshold);
    void setMotionThreshold(double threshold);
    /// The alerts sheet's switches and flash colour.
    void setOptions(const ViewerScreenOptions &newOptions);

    // Sharing and the watch
    ViewerShareSheetState *shareSheet() const { return _shareSheet; }
    ViewerWatchHandOff *watchHandOff() const { return _watchHandOff; }
    WatchDisplayState *watchDisplay() const { return _watchDisplay; }

    // What the views and the tests read
    const QString &name() const { return _item.name(); }
    QString shownName() const;
    const QString &streamId() const { return _item.streamId(); }
    const StreamHistoryItem &item() const { return _item; }
    bool isOpen() const { return _open; }
    const QString &viewerClientId() const { return _viewerClientId; }
    const QString &statusMessage() const { return _statusMessage; }
    QString notLiveText() const;
    bool statusStale() const { return _signalingLost || _streamStopped || _watchdog.stale(); }
    bool finalState() const { return _rejected; }
    /// The signalling socket was lost and is being opened again.
    bool signalingLost() const { return _signalingLost; }
    /// A new signalling client is due (the backoff runs).
    bool reconnectPending() const { return _reconnectTimer.isActive(); }
    const ReceiveWatchdog &receiveWatchdog() const { return _watchdog; }
    /// Signalling clients made so far (the first one and every reconnect).
    int signalingAttempts() const { return _signalingAttempts; }
    const QString &connectionStatus() const { return _connection.label(); }
    const ConnectionStatusHistory &connection() const { return _connection; }
    QList<qreal> qualityScores() const { return _connection.scores(); }
    const CameraStatusRecord &cameraStatus() const { return _cameraStatus; }
    const LullabyChoice &lullabies() const { return _lullabies; }
    double lullabyVolume() const { return _lullabyVolume; }
    /// The app-wide state the screen reads its settings from (also before it connects).
    AppState &appStateRef() const { return _appStateRef; }
    /// The camera sheets' writes into the screen: each rebuilds; the next status may override them.
    void setNightLightActive(bool on);
    void setLullabyVolume(double volume);
    void setSelectedLullabyId(const QString &id);
    const QList<EventLogEntry> &activityEvents() const { return _activityEvents; }
    const LatestMessageGate &statusGate() const { return _statusGate; }
    const ReceiveRateMeter &receiveRates() const { return _rates; }
    double audioKbps() const { return _rates.audioKbps(); }
    double videoKbps() const { return _rates.videoKbps(); }
    bool rendererHasStream() const { return _rendererPeer != nullptr; }
    /// The peer whose stream the renderer shows.
    ViewerPeer *rendererPeer() const { return _rendererPeer; }
    bool firstFrameRendered() const { return _firstFrameRendered; }
    const QString &connectionMethod() const { return _item.connectionMethod(); }
    PictureContent pictureContent() const;
    QByteArray stillFrame() const { return _fallbackFrame.value_or(QByteArray()); }
    /// [{"labelKey", "value"}], each line the pill shows, in its order.
    QVariantList statusPillLines() const;
    bool showTimeOverlay() const { return _cameraStatus.showTimeOverlay && _currentStreamTime().has_value(); }
    QDateTime streamTime() const { return _currentStreamTime().value_or(QDateTime()); }
    bool showQualityOverlay() const;
    QString qualityOverlayLabel() const;
    bool videoEnabled() const { return _videoEnabled; }
    int rotationQuarterTurns() const { return _cameraStatus.streamVideoSettings.rotationQuarterTurns(); }
    bool flipHorizontal() const { return _cameraStatus.streamVideoSettings.flipHorizontal(); }
    bool flipVertical() const { return _cameraStatus.streamVideoSettings.flipVertical(); }
    double brightness() const { return _cameraStatus.streamVideoSettings.brightness(); }
    double contrast() const { return _cameraStatus.streamVideoSettings.contrast(); }
    double saturation() const { return _cameraStatus.streamVideoSettings.saturation(); }
    /// The stream settings sheet's Apply: the picture follows at once, before the camera's next status confirms it.
    void setStreamVideoSettings(const StreamVideoSettings &settings)
    {
        _cameraStatus.streamVideoSettings = settings;
        Q_EMIT changed();
    }
    ViewerControlsModel *controls() const { return _controls; }
    ViewerMediaActions *media() const { return _media; }
    /// The name of a capture file made now, without its suffix.
    QString _captureFileStem() const;
    const MonitorCommandSender &commands() const { return _commands; }
    bool inPictureInPicture() const { return _pictureInPicture.active(); }
    bool enteringPictureInPicture() const { return _pictureInPicture.entering(); }
    bool streamStoppedDialogShown() const { return _streamStoppedDialogShown; }
    QUrl playbackPageUrl() const { return _webViewUrl.value_or(QUrl()); }
    SignalingClient *signalingClient() const { return _signaling.get(); }
    const ViewerPeerHolder &peers() const { return _peers; }
    ViewerPeer *peerConnection() const { return _peers.current(); }
    const HistoryThumbnail &thumbnail() const { return *_thumbnail; }
    /// Whether any of the screen's own timers runs (tests check the release).
    bool anyTimerActive() const;

    // Other viewer parts write these
    ViewerScreenOptions options;
    bool _listenEnabled = true;
    bool _talking = false;
    bool _videoEnabled = true;
    bool _recording = false;
    /// The latest still frame (PNG); kept by the still-frame work, read by the status intake.
    std::optional<QByteArray> _fallbackFrame;

Q_SIGNALS:
    /// Any shown value changed: the view re-reads the state.
    void changed();
    /// The time overlay advances.
    void clockTicked();
    /// The connect sequence has ended (registered or failed, polling and the activity fetch started).
    void connectFinished();
    /// An offer was answered and its peer is now the session's.
    void offerAnswered();
    /// Show the one stream-stopped dialog of this screen (after the next frame).
    void streamStoppedDialogRequested(const QString &title, const QString &body, const QString &okText);
    /// The stream came back by itself: a stream-stopped dialog still open has nothing more to say.
    void streamStoppedDialogDismissRequested();
    /// The screen turned lost after it had been live: the loss alert (tone, notification) was raised.
    void lossAlerted();
    /// The camera reports a new video error. `link`: the snack bar's action, only for an http or https address;
    /// then it stays until dismissed, else it goes after `durationMs`.
    void videoErrorSnackBarRequested(const QString &text, const QUrl &link, const QString &actionText, int durationMs);
    /// Close every sheet and dialog above the viewer.
    void routesAboveViewerDismissRequested();
    /// The camera's time moved on (a tick of the clock or a new status).
    void streamTimeChanged();
    /// A control whose action belongs to another part of the screen (its sheet or its verb) was tapped: `name`
    /// is the button's ("talk", "listen", "video", "share", "openOnWatch", "snapshot", "record", "whiteNoise",
    /// "lullaby", "alerts", "eventHistory", "nightLight", "switchCamera", "playVideo", "streamSettings"), or
    /// "activityLog" from the app bar.
    void controlRequested(const QString &name);
    /// Show the custom-media-only dialog (while the screen is open).
    void customMediaOnlyDialogRequested(const QString &title, const QString &text, const QString &okText);
    /// An alert's snack bar (default duration).
    void alertSnackBarRequested(const QString &text);

private:
    void _afterDirectBinding(bool watchDisplay);
    void _openSignaling();
    void _checkSignaling();
    void _handleSignalingLost();
    void _handleReceiveFlow(ReceiveWatchdog::Flow flow);
    void _reopenSignalingForMedia();
    void _checkLoss();
    void _freezeStreamTime(const QDateTime &at);
    quint64 _mediaCount() const;
    void _afterRegister();
    void _fetchActivity();
    void _passStillFrame(const Json &message);
    void _sendSignal(const Json &message);
    void _handleCandidate(const Json &message);
    void _sendAnswer(const QString &target, const QString &sdp);
    void _sendLocalCandidate(const QString &target, const IceCandidate &candidate);
    void _handleTrack(ViewerPeer *peer, const QString &kind);
    void _handlePeerState(const QString &state);
    void _showOnRenderer(ViewerPeer *peer);
    void _attachVideoOutput();
    void _refreshControls();
    void _playAlertSound();
    void _connectMediaActions();
    QString _text(const QString &key) const;
    QDateTime _now() const { return _clock ? _clock() : QDateTime::currentDateTime(); }

    AppState &_appStateRef;
    StreamHistoryItem _item;
    ViewerRoute _route;
    Timing _timing;
    Hooks _hooks;
    bool _open = false;
    bool _started = false;
    bool _connectStarted = false;
    bool _observingLifecycle = false;
    bool _loopbackIce = false;
    QSizeF _windowSize;
    std::function<QDateTime()> _clock;

    // The screen's fields, in their order.
    QString _viewerClientId;
    BackgroundModeService _backgroundMode;
    std::unique_ptr<DirectConnectionService> _directConnection;
    ViewerPeerHolder _peers; ///< `_peerConnection` is _peers.current()
    std::unique_ptr<SignalingClient> _signaling;
    QMetaObject::Connection _signalSubscription;
    QTimer _clockTimer;
    QTimer _statsTimer;
    QString _statusMessage;
    ConnectionStatusHistory _connection; ///< `_connectionStatus` and `_qualitySamples`
    CameraStatusRecord _cameraStatus;
    bool _streamStoppedDialogShown = false;
    AppState *_appState = nullptr; ///< taken at connect
    QList<EventLogEntry> _activityEvents;
    // One activity fetch at a time, so an older answer never replaces a newer one; the events announced while it
    // runs are fetched once more after it, and the steps that wait for a fetch wait for that one.
    bool _activityFetching = false;
    bool _activityAgain = false;
    QList<std::function<void()>> _activityWaiters;
    // Only the newest status and pushed still frame count: a flood of them is taken in at the gates' pace.
    LatestMessageGate _statusGate;
    LatestMessageGate _stillFrameGate;
    LullabyChoice _lullabies;
    double _lullabyVolume = 0.65;
    ReceiveRateMeter _rates;
    ReceiveWatchdog _watchdog;
    std::optional<QDateTime> _lastMediaAt; ///< when the watchdog last saw media arrive
    std::optional<QDateTime> _streamTimeFrozenAt; ///< the camera's clock stands at this local time while not live
    bool _streamStopped = false;
    // Signalling and its repair.
    Json _metadata;
    QTimer _reconnectTimer;
    RetryBackoff _reconnectBackoff { _timing.reconnectFirstMs, _timing.reconnectMaxMs };
    bool _streamUnknown = false; ///< the carrier last said it does not know the stream
    int _signalingAttempts = 0;
    bool _signalingLost = false;
    bool _signalingEverOpen = false;
    bool _rejected = false;
    bool _mediaStale = false; ///< the watchdog's label (Weak or Failed) is shown
    // The loss alert sounds once per loss: armed while the picture is live, raised when the screen turns lost.
    bool _lossAlertArmed = false;
    std::optional<QUrl> _webViewUrl; ///< a custom camera's playback page
    HistoryThumbnail *_thumbnail;
    MonitorCommandSender _commands;
    ViewerControlsModel *_controls;
    QPointer<ActiveViewersModel> _activeViewersSheet;
    bool _firstFrameRendered = false;

    // The renderer: the peer whose stream is shown and the view's sink it is shown in.
    QPointer<ViewerPeer> _rendererPeer;
    QPointer<QVideoSink> _videoOutput;
    QMetaObject::Connection _firstFrameSubscription;
    PictureInPictureEntry _pictureInPicture; ///< `_inPictureInPicture` and `_enteringPictureInPicture`

    // Still frames and alerts.
    FallbackFramePoller *_fallbackFramePoller = nullptr; ///< `_fallbackFrameTimer` and `_fallbackPollInFlight`
    ViewerAlertEvaluator _alertEvaluator; ///< the over flags and last record times
    ViewerAlertActions _alertActions;
    ViewerAlertTelemetry _alertTelemetry;
    std::unique_ptr<DesktopNotifications> _ownNotifications;
    DesktopNotifications *_notifications = nullptr;
    std::function<void()> _alertSoundOverride;
    AlertSoundPlayer *_alertSound = nullptr;

    // Sharing and the watch.
    ViewerShareSheetState *_shareSheet = nullptr;
    ViewerWatchHandOff *_watchHandOff = nullptr;
    WatchDisplayState *_watchDisplay = nullptr;
    ViewerMediaActions *_media = nullptr;
};
