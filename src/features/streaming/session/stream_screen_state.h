#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "features/app_lifecycle_state.h"
#include "features/picture_in_picture_entry.h"
#include "features/streaming/capture/camera_descriptions.h"
#include "features/streaming/capture/camera_switch.h"
#include "features/streaming/capture/preview_zoom_gesture.h"
#include "features/streaming/capture/station_lights.h"
#include "features/streaming/carriers/cloud_route.h"
#include "features/streaming/carriers/station_carriers.h"
#include "features/streaming/carriers/station_signal_router.h"
#include "features/streaming/commands/monitor_command_dispatch.h"
#include "features/streaming/commands/online_video_playback.h"
#include "features/streaming/commands/sound_sleep_timers.h"
#include "features/streaming/monitoring/monitor_alert_log.h"
#include "features/streaming/monitoring/station_monitoring.h"
#include "features/streaming/settings/station_image_settings.h"
#include "features/streaming/settings/stream_settings_sheet_host.h"
#include "features/streaming/sheets/pairing_view.h"
#include "features/streaming/sheets/stream_sheets.h"
#include "features/streaming/status/connection_quality.h"
#include "features/streaming/status/station_status_builder.h"
#include "features/streaming/status/stream_statistics_model.h"
#include "features/streaming/viewers/still_frame_broadcast.h"
#include "features/streaming/viewers/talk_back_choice.h"
#include "features/streaming/viewers/viewer_admission.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "features/streaming/viewers/viewer_approvals.h"
#include "features/streaming/viewers/viewer_peers.h"
#include "features/streaming/viewers/viewer_roster.h"
#include "models/baby_monitor_settings.h"
#include "models/json_support.h"
#include "models/stream_session.h"
#include "models/stream_video_settings.h"
#include "platform/media/media_device_info.h"
#include "services/connectivity/direct_connection_info.h"
#include "services/device/battery_status_service.h"
#include "services/device/camera_metadata_service.h"
#include "services/local_network/local_lan_server_info.h"
#include "services/monitoring/monitoring_step.h"
#include "services/platform/background_mode_service.h"
#include "services/server/stream_route.h"
#include "services/signaling/active_viewer_info.h"
#include "services/streaming/connection_labels.h"
#include "widgets/quality_sample.h"

class ActiveViewersModel;
class AppState;
class BabyCastService;
class CameraPeer;
class CapturePipeline;
class CastSheetState;
class KeepAwake;
class LocalLanStreamServer;
class MonitorAudioService;
class PairingShare;
class PairingSheetState;
class RouteQuestion;
class SignalingClient;
class SoundMeterService;
class StreamRouteSwitches;
class StreamViewerHandler;

/**
 * The camera station's screen state: it captures, publishes to viewers over the cloud relay and the LAN server,
 * sends its status, delivers its events and keeps the connection-quality history. It owns every service, timer,
 * carrier and peer it makes, and releases them all in dispose().
 *
 * It composes units with one job each, one folder per concern: the camera, its lights and zoom (capture/); the
 * carriers, the cloud route and which unit an incoming message is for (carriers/); the viewers' peers, roster,
 * admission, talk-back and still frames (viewers/); monitoring and its alerts (monitoring/); the connection quality
 * and the status it broadcasts (status/); the monitor commands and the online video (commands/); the image settings
 * and the settings sheet (settings/); the routes sheet (routes/) and the other sheets (sheets/). Its own code, in
 * session/, is the session start, the steps that join several units (an admitted viewer's connection and removal,
 * the routes' changes, statuses and events) and what the view reads.
 *
 * Lives on the UI thread. Every asynchronous step checks after its wait that the screen is still open and stops
 * there when it is not. The camera registers and sends everything under one client id made when the state is made.
 */
class StreamScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The camera screen makes its own state")
    Q_MOC_INCLUDE("features/streaming/viewers/active_viewers_model.h")
    Q_MOC_INCLUDE("features/streaming/sheets/pairing_sheet_state.h")
    Q_MOC_INCLUDE("features/streaming/sheets/cast_sheet_state.h")
    // The session
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    Q_PROPERTY(QString startError READ startError NOTIFY changed)
    /// Why viewers away from this network cannot reach the camera, and what still reaches the others; empty while
    /// the cloud route works or is off.
    Q_PROPERTY(QString cloudRouteNotice READ cloudRouteNotice NOTIFY changed)
    Q_PROPERTY(int viewers READ viewers NOTIFY changed)
    Q_PROPERTY(bool pictureInPicture READ pictureInPicture NOTIFY changed)
    Q_PROPERTY(bool localStream READ hasLocalStream NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString eventHistoryStreamId READ eventHistoryStreamId NOTIFY changed)
    // The overlays and the meters
    Q_PROPERTY(int batteryPercent READ batteryPercent NOTIFY changed)
    Q_PROPERTY(bool covered READ covered NOTIFY changed)
    Q_PROPERTY(double meterSoundLevel READ meterSoundLevel NOTIFY changed)
    Q_PROPERTY(double motionScore READ motionScore NOTIFY changed)
    Q_PROPERTY(double soundThreshold READ soundThreshold NOTIFY changed)
    Q_PROPERTY(double motionThreshold READ motionThreshold NOTIFY changed)
    Q_PROPERTY(bool showTimeOverlay READ showTimeOverlay NOTIFY changed)
    Q_PROPERTY(bool showQualityOverlay READ showQualityOverlay NOTIFY changed)
    Q_PROPERTY(QString qualityCardLabel READ qualityCardLabel NOTIFY changed)
    Q_PROPERTY(QList<qreal> qualityScores READ qualityScores NOTIFY changed)
    Q_PROPERTY(QDateTime clockTime READ clockTime NOTIFY changed)
    Q_PROPERTY(StreamStatisticsModel *statistics READ statistics CONSTANT)
    // Routes and sheets
    /// The route badge's icons (route switches).
    Q_PROPERTY(QStringList routeIcons READ routeIcons NOTIFY changed)
    Q_PROPERTY(QString qrPairingPayload READ qrPairingPayload NOTIFY changed)
    Q_PROPERTY(bool castSessionOpen READ castSessionOpen NOTIFY changed)
    // The camera and its image
    /// The picture adjustments and the zoom the preview shows.
    Q_PROPERTY(StationImageSettings *imageSettings READ imageSettings CONSTANT)
    Q_PROPERTY(bool selfieMode READ selfieMode NOTIFY changed)
    Q_PROPERTY(QString selectedCameraDeviceId READ selectedCameraDeviceIdText NOTIFY changed)
    Q_PROPERTY(double cameraZoom READ cameraZoom NOTIFY changed)
    // Commands, lights and online video
    Q_PROPERTY(QString lastCommand READ lastCommand NOTIFY changed)
    Q_PROPERTY(bool screenBlackout READ screenBlackout NOTIFY changed)
    Q_PROPERTY(bool lightOn READ lightOn NOTIFY changed)
    Q_PROPERTY(bool nightMode READ nightMode NOTIFY changed)
    Q_PROPERTY(bool screenLightOn READ screenLightOn NOTIFY changed)
    Q_PROPERTY(QColor nightLightColor READ nightLightQColor NOTIFY changed)
    Q_PROPERTY(double nightLightBrightness READ nightLightBrightness NOTIFY changed)
    Q_PROPERTY(bool onlineVideoActive READ onlineVideoActive NOTIFY changed)
    Q_PROPERTY(QString onlineVideoUrl READ onlineVideoUrl NOTIFY changed)

public:
    /// The waits and periods of a session; tests shorten them.
    struct Timing
    {
        int captureMs = 12'000; ///< the first camera picture
        int allocationMs = 6'000; ///< the cloud stream allocation
        int startEventMs = 4'000; ///< the "stream_started" post
        int statusIntervalMs = 20'000; ///< status with a battery read
        int clockIntervalMs = 1'000; ///< time-overlay tick
        int alertIntervalMs = 5'000; ///< monitoring step
        PictureInPictureEntry::Timing pictureInPicture;
        int frameBroadcastMs = 500; ///< still frames to LAN and watch-display viewers
        int frameCaptureLimitMs = 900; ///< one still-frame capture
        int cloudReclaimFirstMs = CloudReclaimSchedule::kFirstMs; ///< the first wait before claiming the cloud route again after its loss
        int cloudReclaimLimitMs = CloudReclaimSchedule::kLimitMs; ///< the longest wait between two such attempts
    };
    /// The waits of commands, camera switches and gestures; tests shorten them.
    struct CommandTiming
    {
        int sleepTimerSecondMs = 1'000; ///< one second of a sleep timer's "timerSeconds"
        int cameraSwitchPauseMs = 300; ///< between releasing the old camera and opening the new one
        int zoomThrottleMs = 80; ///< at least this long between zooms sent to the camera during a gesture
    };

    static inline const QString kStarting = QStringLiteral("Starting");
    static inline const QString kReady = CloudRoute::kReady;
    static inline const QString kConnecting = ConnectionLabels::kConnecting;
    static inline const QString kLocalOnly = CloudRoute::kLocalOnly;
    static inline const QString kFailed = ConnectionLabels::kFailed;
    /// A sleep timer longer than this is cut to it (a QTimer holds at most about 24.8 days of milliseconds).
    static constexpr qint64 kMaxSleepTimerSeconds = SoundSleepTimers::kMaxSeconds;

    explicit StreamScreenState(AppState &appState, QObject *parent = nullptr);
    ~StreamScreenState() override;

    // Set before initState().
    void setTiming(const Timing &timing)
    {
        _timing = timing;
        _pictureInPicture.setTiming(timing.pictureInPicture);
        _cloudRoute.setTiming({ timing.allocationMs, timing.cloudReclaimFirstMs, timing.cloudReclaimLimitMs });
        _frameBroadcast.setTiming(timing.frameBroadcastMs, timing.frameCaptureLimitMs);
    }
    void setCommandTiming(const CommandTiming &timing)
    {
        _cameraSwitch.setPauseMs(timing.cameraSwitchPauseMs);
        _commands.setSleepTimerSecondMs(timing.sleepTimerSecondMs);
        _zoomGesture.setThrottleMs(timing.zoomThrottleMs);
    }
    void setViewerHandler(std::shared_ptr<StreamViewerHandler> handler) { _viewerHandler = std::move(handler); }
    void setBatteryStatusService(BatteryStatusService service) { _batteryStatus = std::move(service); }
    void setBackgroundModeService(BackgroundModeService service) { _backgroundMode = std::move(service); }
    /// What keeps the computer awake while the screen is open; by default the desktop's own (KeepAwakeLock).
    void setKeepAwake(std::shared_ptr<KeepAwake> keepAwake) { _keepAwake = std::move(keepAwake); }
    /// Every viewer peer also gathers on 127.0.0.1 (libnice skips loopback), also for relay viewers on this host in
    /// tests; LAN viewers whose socket comes from loopback always do.
    void setLoopbackIce(bool on) { _viewerPeers.setLoopbackIce(on); }
    /// The clock of the gesture throttle (the wall clock unless a test sets its own).
    void setClock(std::function<QDateTime()> now) { _now = std::move(now); }
    /// The clock of the alert detector and of the rate measurement; tests run it faster.
    void setMonitoringClock(std::function<Timestamp()> clock) { _monitor.setClock(std::move(clock)); }
    /// Opens a link in the computer's browser; true when it was handed over. Tests record instead.
    using UrlOpener = OnlineVideoPlayback::UrlOpener;
    void setUrlOpener(UrlOpener opener) { _onlineVideo.setUrlOpener(std::move(opener)); }

    // The screen's life
    /// Opens the screen: starts the session without waiting for it.
    void initState();
    /// Closes the screen: releases everything, in a fixed order; nothing in it waits.
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);
    /// The window was minimised or hidden (`shown` false), or came back: the desktop's lifecycle changes.
    Q_INVOKABLE void windowShownChanged(bool shown)
    {
        didChangeAppLifecycleState(shown ? AppLifecycleState::Resumed : AppLifecycleState::Hidden);
    }
    /// The system back action: the camera screen is never left this way; it enters picture-in-picture instead.
    Q_INVOKABLE void handleBackNavigation() { _enterPipMode(); }
    Q_INVOKABLE void enterPictureInPicture() { _enterPipMode(); }
    /// The first-time help was closed; ticked, it is not shown again.
    Q_INVOKABLE void answerStreamHelp(bool dontShowAgain);
    bool isOpen() const { return _open; }
    const QString &clientId() const { return _clientId; }
    /// Which of the session's timers run, and whether the beacon and the LAN server do (tests check the release).
    bool anyTimerActive() const;

    // The session as the view shows it
    const QString &quality() const { return _connectionQuality.label(); }
    QString startError() const { return _startError.value_or(QString()); }
    QString cloudRouteNotice() const;
    int viewers() const { return _viewers; }
    bool pictureInPicture() const { return _pictureInPicture.active(); }
    const PictureInPictureEntry &pictureInPictureEntry() const { return _pictureInPicture; }
    bool hasLocalStream() const { return _localStream; }
    bool hasSession() const { return _session.has_value(); }
    const std::optional<StreamSession> &session() const { return _cloudRoute.session(); }
    /// The session's stream id, or this camera's stable one before the session exists.
    QString eventHistoryStreamId() const;
    CapturePipeline *capture() const { return _capture.get(); }
    /// The preview's VideoOutput sink (a QVideoSink); null detaches it.
    Q_INVOKABLE void setPreviewVideoSink(QObject *videoSink);

    // The overlays and the meters
    int batteryPercent() const { return _statusBuilder.batteryPercent(); }
    /// A full-screen layer hides the overlays and the controls.
    bool covered() const { return _lights.coversScreen() || onlineVideoActive(); }
    double meterSoundLevel() const { return _monitor.meterSoundLevel(); }
    double motionScore() const { return _monitor.motionScore(); }
    double dangerZoneScore() const { return _monitor.dangerZoneScore(); }
    double soundThreshold() const { return _monitor.soundThreshold(); }
    /// Follows the current monitor settings at once (the sound threshold is taken at the start and after the
    /// stream settings sheet).
    double motionThreshold() const;
    bool showTimeOverlay() const;
    bool showQualityOverlay() const;
    /// The label, " - " and the capture profile's label, as in "Ready - Balanced 720p/24fps".
    QString qualityCardLabel() const;
    QList<qreal> qualityScores() const { return _connectionQuality.scores(); }
    const QList<QualitySample> &qualityHistory() const { return _connectionQuality.history(); }
    QDateTime clockTime() const { return QDateTime::currentDateTime(); }
    /// The camera's outgoing rates, renewed after each measurement of the viewers' byte counters.
    StreamStatisticsModel *statistics() const { return _monitor.statistics(); }

    // Carriers and the cloud route (StationCarriers, CloudRoute, StationSignalRouter)
    SignalingClient *signalingClient() const { return _carriers.cloudClient(); }
    LocalLanStreamServer *lanServer() const { return _carriers.lanServer(); }
    const std::optional<LocalLanServerInfo> &lanServerInfo() const { return _carriers.lanServerInfo(); }
    const std::optional<DirectConnectionInfo> &directConnectionInfo() const { return _carriers.directConnectionInfo(); }
    bool discoveryRunning() const { return _carriers.discoveryRunning(); }
    bool lanServerRunning() const { return _carriers.lanServerRunning(); }
    void _sendSignal(const Json &message);
    /// Hands an incoming message of either carrier to the unit it is for (StationSignalRouter).
    void _handleSignal(const Json &message);
    Json _buildSourceMetadata(const BabyMonitorSettings &settings) const;
    QString _offlineStreamStatusLabel(const BabyMonitorSettings &settings) const
    {
        return _cloudRoute.offlineLabel(settings);
    }
    /// Renews the cloud carrier with a fresh allocation and client; finishes when the renewal has ended. The cloud
    /// viewers lose their carrier first.
    QFuture<void> _restartCloudSignaling(const BabyMonitorSettings &settings);
    /// Cloud viewers lose their carrier; LAN viewers stay connected.
    void _stopCloudSignaling();
    /// An attempt to claim the cloud route again is waiting (the relay or the API server was lost).
    bool cloudReclaimPending() const { return _cloudRoute.reclaimPending(); }

    // Status and events
    void _sendStatus(bool refreshBattery = true);
    /// Finishes once the event is delivered or dropped; never fails.
    QFuture<void> _logBabyEventWithData(const QString &type, const Json &data);

    // Viewers (ViewerAdmission, ViewerPeers, ViewerRoster, TalkBackChoice, StillFrameBroadcast)
    void _handleViewerJoined(const Json &message) { _admission.handleJoined(message); }
    bool _isDirectViewerConnection(const Json &connection) const { return _admission.isDirect(connection); }
    static bool _sameIpv4Subnet(const QString &a, const QString &b) { return ViewerAdmission::sameIpv4Subnet(a, b); }
    QString _rewriteLocalIceCandidate(
        const QString &candidate, const QString &clientId, const std::optional<QString> &preferredHost) const
    {
        return _viewerPeers.rewriteLocalIceCandidate(candidate, clientId, preferredHost);
    }
    CameraPeer *peerOf(const QString &clientId) const { return _viewerPeers.peerOf(clientId); }
    QList<ViewerApprovalRequest *> pendingApprovals() const { return _viewerApprovals.pending(); }
    QList<ActiveViewerInfo> viewerInfos() const;
    /// The viewer whose talk-back audio is played, if any.
    const std::optional<QString> &heardTalkViewerId() const { return _talkBack.heard(); }
    bool frameBroadcastRunning() const { return _frameBroadcast.running(); }
    void _refreshTalkAudioOutput();
    void _setPeerVideoEnabled(const QString &clientId, bool enabled);

    // Routes (the routes sheet's working copy is a StreamRouteSwitches)
    /// Opens the routes sheet over the active settings; applying it runs _setConnectionModes.
    Q_INVOKABLE void showConnectionModesSheet() { _showConnectionModesSheet(); }
    StreamRouteSwitches *_showConnectionModesSheet();
    /// Saves the route switches and starts or stops what each route needs, one step after the other; finishes
    /// when the last step has (the direct route's failure dialog waits for the user).
    QFuture<void> _setConnectionModes(bool cloud, bool custom, bool direct, bool local);
    bool _customStreamingConfigured(const BabyMonitorSettings &settings) const;
    /// Finishes when the user has closed the dialog (at once when the screen is closed).
    QFuture<void> _showDirectConnectionFailedDialog(const QString &message);
    QStringList routeIcons() const;

    // Monitor commands (MonitorCommandDispatch)
    const QString &lastCommand() const { return _commands.lastCommand(); }
    MonitorAudioService *monitorAudio() const { return _monitorAudio.get(); }
    bool whiteNoiseTimerActive() const { return _commands.sleepTimerActive(SoundSleepTimers::Sound::WhiteNoise); }
    bool lullabyTimerActive() const { return _commands.sleepTimerActive(SoundSleepTimers::Sound::Lullaby); }
    /// Applies one command; finishes after its event and status, or once it has ended early or failed.
    QFuture<void> _applyMonitorCommand(const QString &name, const Json &options)
    {
        return _commands.apply(name, options);
    }
    /// The screen's own black-screen button.
    Q_INVOKABLE void toggleScreenBlackout()
    {
        _commands.apply(QStringLiteral("screen_blackout"), Json { { "enabled", !_lights.screenBlackout() } });
    }

    // Camera devices and the preview's zoom (CameraSwitch, CameraDescriptions, PreviewZoomGesture)
    bool selfieMode() const { return _cameraSwitch.selfieMode(); }
    const std::optional<QString> &selectedCameraDeviceId() const { return _cameraSwitch.selectedDeviceId(); }
    QString selectedCameraDeviceIdText() const { return selectedCameraDeviceId().value_or(QString()); }
    /// One entry per camera in the platform's order; an empty list when the cameras cannot be listed.
    Json _cameraSummariesForStatus() const;
    using CameraMetadataMap = CameraDescriptions::CameraMetadataMap;
    static std::optional<bool> _cameraLooksSelfie(
        const MediaDeviceInfo *device, std::optional<int> position, const CameraMetadataMap &metadata)
    {
        return CameraDescriptions::looksSelfie(device, position, metadata);
    }
    QString _cameraLabel(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata) const
    {
        return _cameraDescriptions.label(device, position, metadata);
    }
    static QString _cameraDetailsLine(const MediaDeviceInfo *device, int position, const CameraMetadataMap &metadata)
    {
        return CameraDescriptions::detailsLine(device, position, metadata);
    }
    /// To the camera with that id (it must be one of the listed cameras), or to the next one without an id.
    /// Finishes when the switch has ended, whatever its outcome.
    QFuture<void> _switchCamera(const std::optional<QString> &deviceId);
    /// The camera-switch button: the chooser when there is more than one camera, else the next camera.
    Q_INVOKABLE void chooseOrSwitchCamera();
    /// The chooser's answer.
    Q_INVOKABLE void chooseCamera(const QString &deviceId);
    Q_INVOKABLE void switchCamera() { chooseOrSwitchCamera(); }
    double cameraZoom() const { return _imageSettings.cameraZoom(); }
    /// When a gesture's zoom last went to the camera.
    const QDateTime &lastZoomAppliedAt() const { return _zoomGesture.lastZoomAppliedAt(); }
    /// The preview's pinch and drag: positions in the preview's pixels.
    Q_INVOKABLE void cameraScaleStarted(QPointF position, QSizeF previewSize)
    {
        _zoomGesture.start(position, previewSize);
    }
    Q_INVOKABLE void cameraScaleUpdated(int pointerCount, double scale, QPointF position, QSizeF previewSize)
    {
        _zoomGesture.update(pointerCount, scale, position, previewSize);
    }
    void _updateCameraZoom(double zoom) { _zoomGesture.zoomTo(zoom); }
    static QPointF _normalizedPreviewPoint(QPointF position, QSizeF size)
    {
        return PreviewZoomGesture::normalizedPoint(position, size);
    }
    /// Pinch and pan on the preview; points are normalised to the preview's size (0..1).
    Q_INVOKABLE void beginPreviewGesture(double x, double y);
    Q_INVOKABLE void pinchPreview(double scale);
    Q_INVOKABLE void panPreview(double x, double y);

    // Lights (StationLights) and the online video (OnlineVideoPlayback)
    bool screenBlackout() const { return _lights.screenBlackout(); }
    bool lightOn() const { return _lights.lightOn(); }
    bool nightMode() const { return _lights.nightMode(); }
    bool screenLightOn() const { return _lights.screenLightOn(); }
    qint64 nightLightColor() const { return _lights.nightLightColor(); }
    QColor nightLightQColor() const { return _lights.nightLightQColor(); }
    double nightLightBrightness() const { return _lights.nightLightBrightness(); }
    void _applyNightLight(const Json &options) { _lights.applyNightLight(options); }
    static qint64 _parseHexColor(const std::optional<QString> &text, qint64 fallback)
    {
        return StationLights::parseHexColor(text, fallback);
    }
    /// A tap on the black layer: only the local flag; viewers learn of it with the next status.
    Q_INVOKABLE void clearScreenBlackout();
    /// Also the screen-light surface's tap.
    Q_INVOKABLE void turnOffScreenLight() { _lights.turnOffScreenLight(); }
    bool onlineVideoActive() const { return _onlineVideo.active(); }
    QString onlineVideoUrl() const { return _onlineVideo.url().value_or(QString()); }
    /// The overlay's stop button.
    Q_INVOKABLE void stopOnlineVideo() { _onlineVideo.stop(); }

    // Image settings (StationImageSettings) and the stream settings sheet (StreamSettingsSheetHost)
    StationImageSettings *imageSettings() { return &_imageSettings; }
    // What tests read of the image settings; the view reads imageSettings.
    const StreamVideoSettings &streamVideoSettings() const { return _imageSettings.settings(); }
    bool pinchZoomEnabled() const { return _imageSettings.pinchZoomEnabled(); }
    int rotationQuarterTurns() const { return _imageSettings.rotationQuarterTurns(); }
    double brightness() const { return _imageSettings.brightness(); }
    /// "2.5x" with one decimal while zoomed in, else empty.
    QString zoomBadgeText() const { return _imageSettings.zoomBadgeText(); }
    /// As a viewer's "stream_settings" command (StationImageSettings::apply); the settings sheet reports a zoom
    /// the camera cannot make only when its user changed zoom or focus.
    void _applyStreamSettings(const Json &options, bool reportZoomFailure = true)
    {
        _imageSettings.apply(options, reportZoomFailure);
        Q_EMIT changed();
    }
    /// A new settings sheet over the image settings in force and the current monitor settings; the view shows it
    /// and opens it.
    Q_INVOKABLE StreamVideoSettingsSheetState *_showStreamSettingsSheet() { return _settingsSheet.show(); }
    /// The camera's side of an applied sheet; finishes when done, or early when the screen closes.
    QFuture<void> _applyStreamSettingsSheetResult(const Json &imageChanges)
    {
        return _settingsSheet.applyResult(imageChanges);
    }

    // Pairing, casting and viewers sheets (StreamSheets)
    /// The QR tile's content; empty until the session exists. Built afresh on every read.
    QString qrPairingPayload() const;
    /// The pairing as it is now; none before the session exists.
    std::optional<PairingView> _pairingView() const;
    /// The share action of the pairing sheet and of the camera controls.
    Q_INVOKABLE PairingShare *pairingShare() { return _sheets.pairingShare(); }
    Q_INVOKABLE void sharePairing();
    /// The state of a new pairing sheet (the previous one goes); null while there is no session.
    Q_INVOKABLE PairingSheetState *_showPairingSheet() { return _sheets.showPairingSheet(); }
    /// The state of a new casting sheet, already scanning; null while there is no session.
    Q_INVOKABLE CastSheetState *_showCastSheet() { return _sheets.showCastSheet(); }
    bool castSessionOpen() const;
    /// The viewers being served now, for the active-viewers sheet.
    Q_INVOKABLE ActiveViewersModel *activeViewersSheet() { return _sheets.showActiveViewers(); }

Q_SIGNALS:
    /// Any shown value changed: the view re-reads the state.
    void changed();
    /// A short message for the snack bar.
    void snackBarRequested(const QString &text);
    /// The start is about to wait at `step` ("capture", "keepAwake", "allocation", "signaling", "startEvent").
    void startStepWaiting(const QString &step);
    /// The start has run to its end, failed, or stopped because the screen closed.
    void startFinished();
    /// Ask the user whether this viewer may watch; the view answers through the request (owned by the screen).
    void viewerApprovalRequested(ViewerApprovalRequest *request);
    /// Show the first-time help dialog; its answer comes back through answerStreamHelp().
    void streamHelpRequested();
    /// Show the routes sheet for this working copy (owned by the screen; it goes when it has finished).
    void connectionModesSheetRequested(StreamRouteSwitches *sheet);
    /// Show a dialog about the routes; the view answers through it (owned by the screen).
    void routeDialogRequested(RouteQuestion *dialog);
    /// Show the camera chooser with these cameras (maps of deviceId, label, details, selfie, current); the view
    /// answers through chooseCamera(), or not at all when the chooser is closed.
    void cameraChooserRequested(const QVariantList &cameras);

private:
    // The start, in order (session/stream_screen_start.cpp); each step continues the previous one after its wait.
    void _start();
    void _startCapture();
    void _afterCapture();
    void _afterKeepAwake();
    void _allocate();
    void _afterAllocation(const std::optional<StreamRoute> &route);
    void _afterSignalingConnect();
    void _afterStartEvent();
    void _autoPlayAudio(std::function<void()> next);
    void _finishStart();
    void _failStart(const QString &error);
    template <typename Step> void _guarded(Step &&step);
    bool _stillOpenOrEnd();
    void _makeTimers();
    void _maybeShowStreamHelp();
    void _maybeShowSecretsNotice();

    // What the screen's own steps share
    void _enterPipMode();
    void _showSnackBar(const QString &text);
    /// A change of the camera's settings could not be stored: the snack bar says so, with the error.
    void _reportStoreFailure(const QString &error);
    /// Takes or lets go the keep-awake; the future finishes when it is taken (at once for a release).
    QFuture<void> _keepScreenAwake(bool on);
    BabyMonitorSettings _activeSettings() const;
    QString _text(const QString &key) const;
    /// "label: value" with the label of `key`, ordered for the language's direction.
    QString _labelled(const QString &key, const QString &value) const;
    QDateTime _currentTime() const { return _now ? _now() : QDateTime::currentDateTimeUtc(); }

    // Carriers and routes: what each route needs started or stopped
    /// Finishes once the publication has started or failed (both already reported to the user).
    QFuture<void> _startCustomStreamingPublisher(const BabyMonitorSettings &settings, const StreamSession &session);
    void _startLocalLanServer();
    void _stopLocalLanServer();
    void _dropLanViewerPeers();
    void _startDiscoveryBroadcast();
    QString _pairingPayloadText() const;
    /// Closes the routes sheet and route dialogs left open when the screen goes.
    void _closeRouteDialogs();

    // Viewers across the units
    /// The admitted viewer's entries and peer across the units; its offer follows.
    void _connectViewer(const ViewerAdmission::Admitted &viewer);
    /// The viewer left: its pending question goes with it, and so does everything else of it.
    void _handleViewerLeft(const QString &clientId);
    /// Takes down everything that belongs to one viewer (its peer, its entries, talk-back); "Ready" when none is left.
    void _removeViewerPeer(const QString &clientId);
    /// Off: no viewer peer sends video; on: every one does again but those whose viewer paused it.
    void _setViewersVideo(bool on);
    /// The lullabies an offer names, with the one chosen and its volume.
    Json _offerLullabies() const;
    bool _wantsStillFrames() const;
    bool _captureStillFrame(StillFrameBroadcast::CaptureDone done);
    void _sendStillFrame(const QByteArray &png);

    // Monitoring and status
    /// Hands the camera microphone's level readings to the sound meter (never a viewer's talk-back).
    void _connectMicrophoneMeter();
    /// The preview's newest picture reduced for comparison; none before the first picture.
    std::optional<MotionFrameSample> _captureMotionFrame() const;
    void _sampleMonitorAlerts();
    /// Builds and sends the status once its levels are in.
    void _sendStatusWithLevels(bool refreshBattery, double soundLevel);
    QList<LullabyTrack> _lullabies() const;

    // Sheets and image settings
    /// What the QR codes show; needs a session.
    QString _qrPairingPayload(const StreamSession &session) const;
    /// The link to copy and share: the LAN viewer link while a LAN route serves, else the session's web link.
    QString _preferredWebUrl(const StreamSession &session) const;
    /// With the monitor settings as they are now; a write that fails is reported on the screen.
    void _storeImageSettings(const StreamVideoSettings &settings);

    // The members. They are made in this order and released in the reverse one, so moving one changes both.
    // The routes sheet and the route dialogs open now (routes/).
    QPointer<StreamRouteSwitches> _routesSheet;
    QList<QPointer<RouteQuestion>> _routeDialogs;

    // The session: its settings at the start, the camera and the viewer work a join starts.
    AppState &_appState;
    Timing _timing;
    bool _open = false;
    bool _started = false;
    BabyMonitorSettings _startSettings;
    Json _startMetadata;
    std::shared_ptr<StreamViewerHandler> _viewerHandler;
    std::unique_ptr<CapturePipeline> _capture; ///< made with the state; started by the session start
    std::function<void()> _endCaptureWait; ///< set while the start waits for the first picture

    // The services the screen makes and those tests replace.
    QString _clientId;
    std::unique_ptr<MonitorAudioService> _monitorAudio;
    std::unique_ptr<SoundMeterService> _soundMeter;
    BatteryStatusService _batteryStatus;
    CameraMetadataService _cameraMetadata;
    BackgroundModeService _backgroundMode;
    std::shared_ptr<KeepAwake> _keepAwake;
    std::unique_ptr<BabyCastService> _castService;

    // The relay client, the LAN server and its beacon, the hotspot and the WHIP publication.
    StationCarriers _carriers;
    /// Whether a cloud client exists, for the event log's choice of carrier.
    const std::unique_ptr<SignalingClient> &_signalingClient = _carriers.cloudClientSlot();

    // The viewers: their peers, whose talk-back is heard, which unit a message is for, who may watch and how a
    // joining viewer reaches the camera, and the viewers served.
    ViewerPeers _viewerPeers { {
        .capture = _capture.get(),
        .open = [this] { return _open; },
        .lanServer = [this] { return _carriers.currentLanInfo(); },
        .send = [this](const Json &message) { _sendSignal(message); },
        .offerExtras = [this] { return _offerLullabies(); },
    } };
    TalkBackChoice _talkBack;
    StationSignalRouter _signalRouter; ///< wired in the constructor
    ViewerApprovals _viewerApprovals;
    ViewerAdmission _admission { {
        .appState = _appState,
        .approvals = _viewerApprovals,
        .open = [this] { return _open; },
        .settings = [this] { return _activeSettings(); },
        .lanServer = [this] { return _carriers.currentLanInfo(); },
        .send = [this](const Json &message) { _sendSignal(message); },
        .logEvent = [this](const QString &type, const Json &data) { _logBabyEventWithData(type, data); },
        .admit = [this](const ViewerAdmission::Admitted &viewer) { _connectViewer(viewer); },
        .storeFailed = [this](const QString &error) { _reportStoreFailure(error); },
    } };
    ViewerRoster _viewerRoster;

    // The stream's allocation, the session it yields, the relay registration and claiming it again after its loss.
    CloudRoute _cloudRoute { {
        .appState = _appState,
        .carriers = _carriers,
        .quality = _connectionQuality,
        .open = [this] { return _open; },
        .settings = [this] { return _activeSettings(); },
        .metadata = [this](const BabyMonitorSettings &settings) { return _buildSourceMetadata(settings); },
        .text = [this](const QString &key) { return _text(key); },
    } };
    /// The stream's session, made and renewed by the cloud route; none before the start has allocated.
    const std::optional<StreamSession> &_session = _cloudRoute.session();

    // The session's timers and what the view shows of it.
    bool _localStream = false; ///< the capture has delivered its first picture
    QMetaObject::Connection _soundMeterSubscription;
    std::unique_ptr<QTimer> _statusTimer;
    std::unique_ptr<QTimer> _alertTimer;
    std::unique_ptr<QTimer> _clockTimer;

    // Still frames to LAN and watch-display viewers.
    StillFrameBroadcast _frameBroadcast { {
        .wanted = [this] { return _wantsStillFrames(); },
        .capture = [this](StillFrameBroadcast::CaptureDone done) { return _captureStillFrame(std::move(done)); },
        .deliver = [this](const QByteArray &png) { _sendStillFrame(png); },
    } };

    // Picture-in-picture. Nothing lies above the camera screen in this C++ state; the view closes its own sheets
    // and dialogs.
    PictureInPictureEntry _pictureInPicture { [this] { return _open; },
        [this] { return _backgroundMode.enterPictureInPicture(); } };

    // The lights, the online video and the connection quality.
    StationLights _lights; ///< torch, screen light, black screen and night mode
    OnlineVideoPlayback _onlineVideo;
    bool _supportsBackgroundAudio = true;
    int _viewers = 0;
    ConnectionQuality _connectionQuality { kStarting };
    std::optional<QString> _startError;

    // The image settings in force and how they reach the camera.
    StationImageSettings _imageSettings { {
        .capture = _capture.get(),
        .zoomRefused = [this] { _showSnackBar(_text(QStringLiteral("zoomNotSupported"))); },
        .store = [this](const StreamVideoSettings &settings) { _storeImageSettings(settings); },
    } };

    // Sound and motion monitoring, the outgoing rates and where the alerts go.
    StationMonitoring _monitor { {
        .open = [this] { return _open; },
        .peers = [this] { return _viewerPeers.peers(); },
        .frame = [this] { return _captureMotionFrame(); },
        .imageSettings = [this] { return _activeSettings().streamVideoSettings(); },
        .batteryPercent = [this] { return _statusBuilder.batteryPercent(); },
        .quality = [this] { return _connectionQuality.label(); },
        .statsUnavailable = [this] { _connectionQuality.setLabel(MonitoringStep::kStatsUnavailable); },
    } };
    QMetaObject::Connection _microphoneSubscription;
    MonitorAlertLog _alertLog { {
        .open = [this] { return _open; },
        .appState = _appState,
        .session = [this]() -> const std::optional<StreamSession> & { return _session; },
        .logEvent = [this](const QString &type, const Json &data) { return _logBabyEventWithData(type, data); },
        .storeFailed = [this] { _showSnackBar(_text(QStringLiteral("alertSaveFailed"))); },
    } };

    // The pairing, casting and viewers sheets, and the preview's zoom gesture.
    StreamSheets _sheets;
    PreviewZoomGesture _zoomGesture { {
        .settings = [this] { return _imageSettings.settings(); },
        .setSettings =
            [this](const StreamVideoSettings &settings) {
                _imageSettings.set(settings);
                Q_EMIT changed();
            },
        .applyToCamera = [this] { _imageSettings.applyToCamera(false); },
        .now = [this] { return _currentTime(); },
    } };

    // The cameras: their descriptions and the switch between them.
    CameraDescriptions _cameraDescriptions { [this](const QString &key) { return _text(key); } };
    std::function<QDateTime()> _now; ///< the gesture throttle's clock (setClock); the wall clock when unset
    CameraSwitch _cameraSwitch { {
        .capture = _capture.get(),
        .open = [this] { return _open; },
        .hasPicture = [this] { return _localStream; },
        .metadata = [this] { return _cameraMetadata.metadataById(); },
        .setViewersVideo = [this](bool on) { _setViewersVideo(on); },
        .cameraOpened = [this] { _imageSettings.applyToCamera(false); },
    } };

    // The monitor commands, with the last one and the sounds' sleep timers.
    MonitorCommandDispatch _commands { {
        .open = [this] { return _open; },
        .appState = _appState,
        .audio = *_monitorAudio,
        .lights = _lights,
        .onlineVideo = _onlineVideo,
        .imageSettings = _imageSettings,
        .selfieMode = [this] { return _cameraSwitch.selfieMode(); },
        .switchCamera = [this](const std::optional<QString> &deviceId) { return _switchCamera(deviceId); },
        .logEvent = [this](const QString &type, const Json &data) { return _logBabyEventWithData(type, data); },
        .sendStatus = [this](bool refreshBattery) { _sendStatus(refreshBattery); },
        .audioFailed = [this](const QString &error) { _showSnackBar(_labelled(QStringLiteral("audioFailed"), error)); },
        .storeFailed = [this](const QString &error) { _reportStoreFailure(error); },
    } };

    // The stream settings sheet with the camera's side of it.
    StreamSettingsSheetHost _settingsSheet { {
        .open = [this] { return _open; },
        .appState = _appState,
        .capture = _capture.get(),
        .hasPicture = [this] { return _localStream; },
        .imageSettings = _imageSettings,
        .lights = _lights,
        .monitoring = _monitor,
        .logEvent = [this](const QString &type, const Json &data) { return _logBabyEventWithData(type, data); },
        .sendStatus = [this] { _sendStatus(); },
    } };

    // The status the camera broadcasts.
    StationStatusBuilder _statusBuilder { {
        .settings = [this] { return _activeSettings(); },
        .readBattery = [this] { return _batteryStatus.level(); },
        .viewerCount = [this] { return _viewers; },
        .viewerDetails = [this] { return _viewerRoster.infos(); },
        .quality = _connectionQuality,
        .monitoring = _monitor,
        .lights = _lights,
        .camera = _cameraSwitch,
        .cameras = [this] { return _cameraSummariesForStatus(); },
        .onlineVideo = _onlineVideo,
        .lastCommand = [this] { return _commands.lastCommand(); },
        .audio = *_monitorAudio,
        .supportsBackgroundAudio = [this] { return _supportsBackgroundAudio; },
        .imageSettings = [this] { return _imageSettings.settings(); },
        .lullabies = [this] { return _lullabies(); },
    } };
};
