#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QTimer>

#include "features/streaming/ordered_map.h"
#include "features/streaming/stream_settings_sheet_state.h"
#include "features/streaming/stream_statistics_model.h"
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

    // Stream settings sheet
    /// A new settings sheet over the image settings in force and the current monitor settings; the view shows it
    /// and opens it. The screen owns it (until the next sheet or the screen's end) and applies it when applied.
    Q_INVOKABLE StreamSettingsSheetState *_showStreamSettingsSheet();
    /// The camera's side of an applied sheet: the changed image settings are laid over those in force (and stored
    /// with the monitor settings as they are now), night mode, sound threshold and detector follow the stored
    /// monitor settings, then the event and a status. Finishes when done, or early when the screen closes.
    QFuture<void> _applyStreamSettingsSheetResult(const Json &imageChanges);
    /// One PNG of the camera's picture for the editors; empty bytes when there is no picture.
    QFuture<QByteArray> _captureMotionSnapshot();
    StreamSettingsSheetState *streamSettingsSheet() const { return _streamSettingsSheet; }
    StreamStatisticsModel *outboundStatistics() const { return _outboundStats.get(); }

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

    // Stream settings sheet
    void _applySheetImageSettings(const Json &changes);
    QPointer<StreamSettingsSheetState> _streamSettingsSheet;
    std::unique_ptr<StreamStatisticsModel> _outboundStats = std::make_unique<StreamStatisticsModel>();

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
