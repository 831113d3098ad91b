#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QColor>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "features/streaming/ordered_map.h"
#include "features/streaming/viewer_approval_request.h"
#include "models/baby_monitor_settings.h"
#include "models/json_support.h"
#include "models/stream_session.h"
#include "models/stream_video_settings.h"
#include "services/connectivity/direct_connection_info.h"
#include "services/device/battery_status_service.h"
#include "services/device/camera_metadata_service.h"
#include "services/local_network/local_lan_server_info.h"
#include "services/platform/background_mode_service.h"
#include "services/server/stream_route.h"
#include "services/signaling/active_viewer_info.h"
#include "widgets/quality_sample.h"

class AppState;
class BabyCastService;
class CameraPeer;
class CapturePipeline;
class CustomWhipPublisher;
class DirectConnectionService;
class LocalLanStreamServer;
class LocalStreamDiscoveryBroadcaster;
class MonitorAudioService;
class MonitorEventDetector;
class SignalingClient;
class SoundMeterService;
class StreamViewerHandler;
class ViewerApprovalRequest;
struct IceCandidate;

/// The application's lifecycle as the camera screen sees it. On a desktop only a minimised or hidden window leaves
/// the foreground; losing focus does not.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

/**
 * The camera station's screen state: it captures, publishes to viewers over the cloud relay and the LAN server,
 * sends its status, delivers its events and keeps the connection-quality history. It owns every service, timer,
 * carrier and peer it makes, and releases them all in dispose().
 *
 * Lives on the UI thread. Every asynchronous step checks after its wait that the screen is still open and stops
 * there when it is not. The camera registers and sends everything under one client id made when the state is made.
 */
class StreamScreenState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString quality READ quality NOTIFY changed)
    Q_PROPERTY(QString startError READ startError NOTIFY changed)
    Q_PROPERTY(int viewers READ viewers NOTIFY changed)
    Q_PROPERTY(bool pictureInPicture READ pictureInPicture NOTIFY changed)
    // Camera screen view
    QML_ELEMENT
    QML_UNCREATABLE("Made by the camera station's screen")
    Q_PROPERTY(bool localStream READ hasLocalStream NOTIFY changed)
    Q_PROPERTY(int batteryPercent READ batteryPercent NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString qrPairingPayload READ qrPairingPayload NOTIFY changed)
    Q_PROPERTY(bool screenBlackout READ screenBlackout NOTIFY changed)
    Q_PROPERTY(bool screenLightOn READ screenLightOn NOTIFY changed)
    Q_PROPERTY(QColor nightLightColor READ nightLightColor NOTIFY changed)
    Q_PROPERTY(bool onlineVideoActive READ onlineVideoActive NOTIFY changed)
    Q_PROPERTY(bool covered READ covered NOTIFY changed)
    Q_PROPERTY(bool nightMode READ nightMode NOTIFY changed)
    Q_PROPERTY(bool selfieMode READ selfieMode NOTIFY changed)
    Q_PROPERTY(double meterSoundLevel READ meterSoundLevel NOTIFY changed)
    Q_PROPERTY(double motionScore READ motionScore NOTIFY changed)
    Q_PROPERTY(double soundThreshold READ soundThreshold NOTIFY changed)
    Q_PROPERTY(double motionThreshold READ motionThreshold NOTIFY changed)
    Q_PROPERTY(bool showTimeOverlay READ showTimeOverlay NOTIFY changed)
    Q_PROPERTY(bool showQualityOverlay READ showQualityOverlay NOTIFY changed)
    Q_PROPERTY(QString qualityCardLabel READ qualityCardLabel NOTIFY changed)
    Q_PROPERTY(QList<qreal> qualityScores READ qualityScores NOTIFY changed)
    Q_PROPERTY(QDateTime clockTime READ clockTime NOTIFY changed)
    Q_PROPERTY(bool pinchZoomEnabled READ pinchZoomEnabled NOTIFY changed)
    Q_PROPERTY(double cameraZoom READ cameraZoom NOTIFY changed)
    Q_PROPERTY(bool zoomedIn READ zoomedIn NOTIFY changed)
    Q_PROPERTY(QString zoomBadgeText READ zoomBadgeText NOTIFY changed)
    Q_PROPERTY(int rotationQuarterTurns READ rotationQuarterTurns NOTIFY changed)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal NOTIFY changed)
    Q_PROPERTY(bool flipVertical READ flipVertical NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness NOTIFY changed)
    Q_PROPERTY(double contrast READ contrast NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation NOTIFY changed)
    Q_PROPERTY(bool castSessionOpen READ castSessionOpen NOTIFY changed)
    Q_PROPERTY(QString eventHistoryStreamId READ eventHistoryStreamId NOTIFY changed)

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
        int pipFirstWaitMs = 180;
        int pipSecondWaitMs = 80;
        int frameBroadcastMs = 500; ///< still frames to LAN and watch-display viewers
        int frameCaptureLimitMs = 900; ///< one still-frame capture
    };

    static inline const QString kStarting = QStringLiteral("Starting");
    static inline const QString kReady = QStringLiteral("Ready");
    static inline const QString kConnecting = QStringLiteral("Connecting");
    static inline const QString kLocalOnly = QStringLiteral("Local only");
    static inline const QString kFailed = QStringLiteral("Failed");
    /// The public STUN server viewers off the LAN are given (VELMORA_STUN_HOST overrides the host).
    static constexpr const char *kDefaultStunHost = "stun.l.google.com";
    static constexpr int kStunPort = 19302;

    explicit StreamScreenState(AppState &appState, QObject *parent = nullptr);
    ~StreamScreenState() override;

    // Set before initState().
    void setTiming(const Timing &timing) { _timing = timing; }
    void setViewerHandler(std::shared_ptr<StreamViewerHandler> handler) { _viewerHandler = std::move(handler); }
    void setBatteryStatusService(BatteryStatusService service) { _batteryStatus = std::move(service); }
    void setBackgroundModeService(BackgroundModeService service) { _backgroundMode = std::move(service); }
    /// Viewer peers also gather on 127.0.0.1 (libnice skips loopback); for viewers on the same host in tests.
    void setLoopbackIce(bool on) { _loopbackIce = on; }

    /// Opens the screen: starts the session without waiting for it.
    void initState();
    /// Closes the screen: releases everything, in a fixed order; nothing in it waits.
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);
    /// The system back action: the camera screen is never left this way; it enters picture-in-picture instead.
    Q_INVOKABLE void handleBackNavigation() { _enterPipMode(); }
    /// The first-time help was closed; ticked, it is not shown again.
    Q_INVOKABLE void answerStreamHelp(bool dontShowAgain);

    bool isOpen() const { return _open; }
    const QString &clientId() const { return _clientId; }
    const QString &quality() const { return _quality; }
    QString startError() const { return _startError.value_or(QString()); }
    int viewers() const { return _viewers; }
    bool pictureInPicture() const { return _pictureInPicture; }
    const std::optional<StreamSession> &session() const { return _session; }
    SignalingClient *signalingClient() const { return _signalingClient.get(); }
    CapturePipeline *capture() const { return _capture.get(); }
    LocalLanStreamServer *lanServer() const { return _lanServer.get(); }
    bool hasLocalStream() const { return _localStream; }
    const std::optional<LocalLanServerInfo> &lanServerInfo() const { return _lanServerInfo; }
    const QList<QualitySample> &qualityHistory() const { return _qualityHistory; }
    int batteryPercent() const { return _batteryPercent; }
    double motionScore() const { return _motionScore; }
    double soundThreshold() const { return _soundThreshold; }
    /// Which of the session's timers run, and whether the beacon and the LAN server do (tests check the release).
    bool anyTimerActive() const;
    bool discoveryRunning() const;
    bool lanServerRunning() const;

    // Connection quality
    /// The configuration of a viewer's peer connection: no ICE servers for a viewer on the camera's own LAN
    /// server, else the one public STUN server; unified plan; no candidate pool; never a TURN server.
    static Json _peerConnectionConfig(bool local, const QString &stunHost);
    /// The quality label of a peer-connection or ICE-connection state name (long or bare form); unknown names
    /// come back unchanged.
    static QString _qualityFromConnectionState(const QString &state);
    static QString stunHost();
    void _recordQualitySample();

    // Signalling
    void _sendSignal(const Json &message);
    void _handleSignal(const Json &message);
    Json _buildSourceMetadata(const BabyMonitorSettings &settings) const;
    QString _offlineStreamStatusLabel(const BabyMonitorSettings &settings) const;
    /// Renews the cloud carrier with a fresh allocation and client; finishes when the renewal has ended.
    QFuture<void> _restartCloudSignaling(const BabyMonitorSettings &settings);
    void _stopCloudSignaling();

    // Status and events
    void _sendStatus(bool refreshBattery = true);
    /// Finishes once the event is delivered or dropped; never fails.
    QFuture<void> _logBabyEventWithData(const QString &type, const Json &data);

    // Viewers
    void _handleViewerJoined(const Json &message);
    void _connectViewer(const QString &clientId, bool direct, bool localNetwork, const ActiveViewerInfo &info,
        bool watchDisplay);
    bool _isDirectViewerConnection(const Json &connection) const;
    static bool _sameIpv4Subnet(const QString &a, const QString &b);
    QString _rewriteLocalIceCandidate(
        const QString &candidate, const QString &clientId, const std::optional<QString> &preferredHost) const;
    static bool _isLoopbackIceAddress(const QString &address);
    std::optional<QString> _preferredLocalIceHost() const;
    static QString _sdpCandidateSummary(const std::optional<QString> &sdp);
    /// The viewer left while its approval was asked: the question is taken back unanswered.
    void _withdrawViewerApproval(const QString &clientId);
    CameraPeer *peerOf(const QString &clientId) const;
    QList<ViewerApprovalRequest *> pendingApprovals() const { return _pendingApprovals; }
    /// The viewer whose talk-back audio is played, if any.
    const std::optional<QString> &heardTalkViewerId() const { return _talkAudioRenderer; }
    bool frameBroadcastRunning() const { return _frameBroadcastTimer != nullptr; }

    // Talk-back and per-viewer video
    void _attachTalkAudioTrack(const QString &clientId);
    void _refreshTalkAudioOutput();
    void _setPeerVideoEnabled(const QString &clientId, bool enabled);

    // Still frames
    void _startLocalFrameBroadcast();
    void _stopLocalFrameBroadcast();
    void _broadcastLocalFallbackFrame();

    /// Takes down everything that belongs to one viewer (its peer, its entries, talk-back); "Ready" when none is left.
    void _removeViewerPeer(const QString &clientId);

    // LAN server and beacon
    void _startLocalLanServer();
    void _stopLocalLanServer();

    // Camera screen view
    bool hasSession() const { return _session.has_value(); }
    /// The QR tile's content; empty until the session exists. Built afresh on every read.
    QString qrPairingPayload() const;
    bool screenBlackout() const { return _screenBlackout; }
    bool screenLightOn() const { return _screenLightOn; }
    QColor nightLightColor() const { return QColor::fromRgba(QRgb(quint32(_nightLightColor))); }
    bool onlineVideoActive() const { return _activeYoutubeVideoId.has_value(); }
    /// A full-screen layer hides the overlays and the controls.
    bool covered() const { return _screenBlackout || _screenLightOn || onlineVideoActive(); }
    bool nightMode() const { return _nightMode; }
    bool selfieMode() const { return _selfieMode; }
    double meterSoundLevel() const { return _meterSoundLevel; }
    /// Follows the current monitor settings at once (the sound threshold is taken at the start and after the
    /// stream settings sheet).
    double motionThreshold() const;
    bool showTimeOverlay() const;
    bool showQualityOverlay() const;
    /// The label, " - " and the capture profile's label, as in "Ready - Balanced 720p/24fps".
    QString qualityCardLabel() const;
    QList<qreal> qualityScores() const;
    QDateTime clockTime() const { return QDateTime::currentDateTime(); }
    bool pinchZoomEnabled() const { return _streamVideoSettings.enablePinchZoom(); }
    double cameraZoom() const { return _streamVideoSettings.cameraZoom(); }
    /// Above 1.01 the zoom badge shows and a one-finger drag pans.
    bool zoomedIn() const { return cameraZoom() > kZoomedInAbove; }
    /// "2.5x" with one decimal while zoomed in, else empty.
    QString zoomBadgeText() const;
    int rotationQuarterTurns() const { return _streamVideoSettings.rotationQuarterTurns(); }
    bool flipHorizontal() const { return _streamVideoSettings.flipHorizontal(); }
    bool flipVertical() const { return _streamVideoSettings.flipVertical(); }
    double brightness() const { return _streamVideoSettings.brightness(); }
    double contrast() const { return _streamVideoSettings.contrast(); }
    double saturation() const { return _streamVideoSettings.saturation(); }
    bool castSessionOpen() const;
    /// The session's stream id, or this camera's stable one before the session exists.
    QString eventHistoryStreamId() const;
    static constexpr double kZoomedInAbove = 1.01;

    /// The preview's VideoOutput sink (a QVideoSink); null detaches it.
    Q_INVOKABLE void setPreviewVideoSink(QObject *videoSink);
    Q_INVOKABLE void enterPictureInPicture() { _enterPipMode(); }
    /// The control button: a "screen_blackout" command, logged and followed by a status like a viewer's.
    Q_INVOKABLE void toggleScreenBlackout();
    /// A tap on the black layer: only the local flag; viewers learn of it with the next status.
    Q_INVOKABLE void clearScreenBlackout();
    /// A tap on the screen-light layer.
    Q_INVOKABLE void tapScreenLight() { Q_EMIT screenLightTapped(); }
    /// Pinch and pan on the preview; points are normalised to the preview's size (0..1).
    Q_INVOKABLE void beginPreviewGesture(double x, double y);
    Q_INVOKABLE void pinchPreview(double scale);
    Q_INVOKABLE void panPreview(double x, double y);
    Q_INVOKABLE void switchCamera() { Q_EMIT cameraSwitchRequested(); }
    Q_INVOKABLE void sharePairing() { Q_EMIT pairingShareRequested(); }
    /// The stream settings sheet returned image settings (their JSON form).
    Q_INVOKABLE void applyStreamSettingsResult(const QVariantMap &settings);
    /// The result steps, each awaited in turn; finishes when the status has gone out.
    QFuture<void> _applyStreamSettingsSheetResult(const Json &settings);
    /// Lights the page in `argb` (the night light's screen mode); the layer's tap reports screenLightTapped().
    void _showScreenLight(qint64 argb);

Q_SIGNALS:
    /// Any shown value changed: the view re-reads the state.
    void changed();
    /// A short message for the snack bar.
    void snackBarRequested(const QString &text);
    /// The start is about to wait at `step` ("capture", "allocation", "signaling", "startEvent").
    void startStepWaiting(const QString &step);
    /// The start has run to its end, failed, or stopped because the screen closed.
    void startFinished();
    /// Ask the user whether this viewer may watch; the view answers through the request (owned by the screen).
    void viewerApprovalRequested(ViewerApprovalRequest *request);
    /// Show the first-time help dialog; its answer comes back through answerStreamHelp().
    void streamHelpRequested();
    // Camera screen view: requests for the parts of the screen that other areas carry out.
    void screenLightTapped();
    void cameraZoomRequested(double zoom);
    void cameraFocusPointRequested(double x, double y);
    void cameraSwitchRequested();
    void pairingShareRequested();

private:
    // Start, in order; each continues the previous one after its wait.
    void _start();
    void _startCapture();
    void _afterCapture();
    void _allocate();
    void _afterAllocation(const std::optional<StreamRoute> &route);
    void _afterSignalingConnect();
    void _afterStartEvent();
    void _autoPlayAudio(std::function<void()> next);
    void _finishStart();
    void _sampleMonitorAlerts();
    void _failStart(const QString &error);
    template <typename Step> void _guarded(Step &&step);
    bool _stillOpenOrEnd();

    void _makeTimers();
    void _startCustomStreamingPublisher(const BabyMonitorSettings &settings, const StreamSession &session);
    void _startDiscoveryBroadcast();
    QString _pairingPayloadText() const;
    void _enterPipMode();
    void _maybeShowStreamHelp();
    void _showSnackBar(const QString &text);
    void _keepScreenAwake(bool on);
    BabyMonitorSettings _activeSettings() const;
    StreamSession _makeSession(const std::optional<StreamRoute> &route) const;
    void _connectCloudClient(const Json &metadata);
    QString _text(const QString &key) const;
    // Camera screen view
    QFuture<void> _applyScreenBlackoutCommand(bool enabled);
    QFuture<void> _storeStreamVideoSettings(const Json &settings);

    AppState &_appState;
    Timing _timing;
    bool _open = false;
    bool _started = false;
    BabyMonitorSettings _startSettings;
    Json _startMetadata;
    std::shared_ptr<StreamViewerHandler> _viewerHandler;
    std::unique_ptr<CapturePipeline> _capture; ///< made with the state; started by the session start
    std::function<void()> _endCaptureWait; ///< set while the start waits for the first picture

    // The screen's fields, in declaration order.
    QString _clientId;
    std::unique_ptr<MonitorAudioService> _monitorAudio;
    std::unique_ptr<SoundMeterService> _soundMeter;
    BatteryStatusService _batteryStatus;
    CameraMetadataService _cameraMetadata;
    BackgroundModeService _backgroundMode;
    std::unique_ptr<BabyCastService> _castService;
    std::unique_ptr<DirectConnectionService> _directConnection;
    std::unique_ptr<CustomWhipPublisher> _whipPublisher;
    std::unique_ptr<LocalLanStreamServer> _lanServer;
    std::unique_ptr<LocalStreamDiscoveryBroadcaster> _discoveryBroadcaster;
    OrderedMap<QString, CameraPeer *> _peers;
    std::set<QString> _videoSenders; ///< viewers whose peer carries our video
    QStringList _talkStreams; ///< viewers whose talk-back audio has arrived, in arrival order
    std::optional<QString> _talkAudioRenderer; ///< the viewer that is heard
    QList<ViewerApprovalRequest *> _pendingApprovals;
    bool _frameBroadcastBusy = false;
    quint64 _frameBroadcastRun = 0; ///< a capture that ends after a stop or a new run is dropped
    bool _loopbackIce = false;
    OrderedMap<QString, ActiveViewerInfo> _viewerInfos;
    std::set<QString> _videoPausedViewerIds;
    std::set<QString> _directViewerIds;
    std::set<QString> _approvedViewerDeviceIds;
    std::optional<StreamSession> _session;
    std::unique_ptr<SignalingClient> _signalingClient;
    bool _localStream = false; ///< the capture has delivered its first picture
    QMetaObject::Connection _signalingSubscription;
    QMetaObject::Connection _lanSubscription;
    QMetaObject::Connection _soundMeterSubscription;
    std::unique_ptr<QTimer> _statusTimer;
    std::unique_ptr<QTimer> _alertTimer;
    std::unique_ptr<QTimer> _clockTimer;
    std::unique_ptr<QTimer> _whiteNoiseTimer;
    std::unique_ptr<QTimer> _lullabyTimer;
    std::unique_ptr<QTimer> _frameBroadcastTimer;
    std::unique_ptr<MonitorEventDetector> _detector;
    bool _pictureInPicture = false;
    bool _enteringPictureInPicture = false;
    bool _nightMode = false;
    bool _lightOn = false;
    bool _screenBlackout = false;
    bool _screenLightOn = false;
    bool _selfieMode = false;
    bool _supportsBackgroundAudio = true;
    double _nightLightBrightness = 0.85;
    qint64 _nightLightColor = BabyMonitorSettings::kOpaqueWhite;
    std::optional<QString> _activeYoutubeVideoId;
    std::optional<QString> _activeYoutubeUrl;
    Json _activeYoutubeErrorCode = nullptr;
    std::optional<QString> _activeYoutubeErrorMessage;
    bool _activeYoutubeRepeat = false;
    int _viewers = 0;
    QString _quality = kStarting;
    QString _lastCommand;
    std::optional<QString> _startError;
    int _batteryPercent = 100;
    double _meterSoundLevel = 0;
    double _motionScore = 0;
    double _dangerZoneScore = 0;
    double _soundThreshold = 0.35;
    std::set<QString> _talkingViewerIds;
    StreamVideoSettings _streamVideoSettings;
    std::optional<LocalLanServerInfo> _lanServerInfo;
    std::optional<DirectConnectionInfo> _directConnectionInfo;
    std::set<QString> _lanViewerIds;
    std::set<QString> _watchViewerIds;
    QList<QualitySample> _qualityHistory;
    std::optional<QString> _selectedCameraDeviceId;
    double _zoomAtGestureStart = 1.0;
    QDateTime _lastZoomAppliedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    std::optional<QPointF> _lastFocusPoint;
};
