#pragma once

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFuture>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QtTest>

#include "core/app_state.h"
#include "features/streaming/session/stream_screen_state.h"
#include "features/streaming/viewers/stream_viewer_handler.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "services/server/server_api.h"
#include "services/signaling/signaling_client.h"
#include "support/temp_app_folders.h"
#include "support/test_waits.h"
#include "support/json_helpers.h"

/// Records what the dispatcher hands on to the viewer work.
class RecordingViewerHandler : public StreamViewerHandler
{
public:
    void handleViewerJoined(const Json &message) override { joined.push_back(message); }
    void applyMonitorCommand(const QString &command, const Json &) override { commands.append(command); }
    void refreshTalkAudioOutput() override { ++talkRefreshes; }
    void setPeerVideoEnabled(const QString &clientId, bool) override { videoPreferences.append(clientId); }

    std::vector<Json> joined;
    QStringList commands;
    int talkRefreshes = 0;
    QStringList videoPreferences;
};

/// A signalling client on the relay or the camera's LAN server, registered as a viewer, that keeps every message
/// it receives.
class SignallingViewer
{
public:
    SignallingViewer(const QString &serverWs, const QString &clientId)
        : client(serverWs, clientId)
    {
        QObject::connect(
            &client, &SignalingClient::eventReceived, [this](const Json &event) { events.push_back(event); });
    }
    void join(const QString &code, const QString &streamId)
    {
        client.connect(code, Json { { "deviceName", "Test viewer" } }, QStringLiteral("viewer"), streamId);
    }
    std::vector<Json> ofType(const char *type) const
    {
        std::vector<Json> list;
        for (const Json &event : events) {
            if (event.value("type", "") == type)
                list.push_back(event);
        }
        return list;
    }

    SignalingClient client;
    std::vector<Json> events;
};

/// A port where nothing listens: connections to 127.0.0.1 are refused at once, and a LAN server may bind it.
/// It lies below the kernel's ephemeral range (32768 and up), which the suite's many outgoing connections draw
/// from: a port picked there could be taken by one of them before the test binds it.
inline quint16 closedPort()
{
    static QRandomGenerator random(
        quint32(QCoreApplication::applicationPid()) ^ quint32(QDateTime::currentMSecsSinceEpoch()));
    for (;;) {
        const quint16 port = quint16(random.bounded(20000, 32000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::AnyIPv4, port))
            return port;
    }
}

/// A fresh installation whose server defaults point where the test says, with its routes set.
class CameraInstallation
{
public:
    CameraInstallation(const QString &apiBase, const QString &relayUrl)
    {
        qputenv("VELMORA_API_BASE", apiBase.toUtf8());
        qputenv("VELMORA_RELAY_URL", relayUrl.toUtf8());
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders.path("preferences.json")));
        const QUrl geo(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        appState = std::make_unique<AppState>(*_prefs, _secure, RoutingRegionService(geo));
        appState->load();
        // A port of its own for the LAN server, so tests running side by side never meet.
        setSettings({ .localNetworkPort = closedPort() });
    }
    ~CameraInstallation()
    {
        qunsetenv("VELMORA_API_BASE");
        qunsetenv("VELMORA_RELAY_URL");
    }

    void setSettings(const BabyMonitorSettings::Changes &changes)
    {
        appState->saveMonitorSettings(appState->monitorSettings().copyWith(changes));
    }

    /// The auto-play switches, which copyWith never changes.
    void setAutoPlay(bool whiteNoise, bool lullaby)
    {
        Json json = appState->monitorSettings().toJson();
        json["whiteNoise"] = whiteNoise;
        json["lullaby"] = lullaby;
        appState->saveMonitorSettings(BabyMonitorSettings::fromJson(json));
    }

    std::unique_ptr<AppState> appState;
    /// The installation's secure store, which a test can make fail.
    MemorySecureStore &secureStore() { return _secure; }

private:
    TempAppFolders _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
};

/// Short waits and periods, so a whole session runs in well under a second of timers.
inline StreamScreenState::Timing fastTiming()
{
    StreamScreenState::Timing timing;
    timing.captureMs = 8000;
    timing.allocationMs = 600;
    timing.startEventMs = 600;
    timing.statusIntervalMs = 400;
    timing.clockIntervalMs = 100;
    timing.alertIntervalMs = 500;
    timing.pictureInPicture = { .firstWaitMs = 30, .secondWaitMs = 10 };
    return timing;
}

inline QString textOf(const Json &object, const char *key)
{
    return QString::fromStdString(object.value(key, std::string()));
}

template <typename T> bool settle(const QFuture<T> &future, int ms = kTestWaitBackstopMs)
{
    QDeadlineTimer deadline(ms);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.isFinished();
}

/// The stream's activity log on a server (the stand-in or a LAN server).
inline QList<EventLogEntry> activityOf(const QString &httpBase, const AppState &appState)
{
    QFuture<QList<EventLogEntry>> read
        = ServerApi(httpBase).activity(appState.sourcePairingCode(), appState.sourceStreamId());
    if (!settle(read))
        return {};
    return read.result();
}

/// Allocates the camera's stream on the stand-in, as an earlier cloud session of this camera would have: the
/// stand-in keeps events only for streams it knows.
inline bool allocateEarlier(const QString &httpBase, const AppState &appState)
{
    QFuture<std::optional<StreamRoute>> allocated = ServerApi(httpBase).allocateStream(
        Json::object(), appState.sourcePairingCode(), std::nullopt, std::nullopt, "global", appState.sourceStreamId());
    return settle(allocated) && allocated.result().has_value();
}

inline QStringList typesOf(const QList<EventLogEntry> &entries)
{
    QStringList types;
    for (const EventLogEntry &entry : entries)
        types.append(entry.type());
    return types;
}
