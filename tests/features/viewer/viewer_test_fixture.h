#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include "core/app_localizations.h"
#include "features/streaming/camera_test_fixture.h"
#include "features/viewer/session/viewer_screen_state.h"
#include "models/stream_history_item.h"
#include "support/english_texts.h"
#include "support/loopback_http_server.h"

/// The viewer's own installation, with one saved camera.
class ViewerInstallation
{
public:
    /// The app's server defaults: a camera made in the same test should get the same ones (they are read from
    /// the environment, which each installation sets).
    explicit ViewerInstallation(const QString &apiBase = QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
        const QString &relayUrl = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()))
        : _installation(apiBase, relayUrl)
    {
    }
    AppState &appState() { return *_installation.appState; }
    StreamHistoryItem save(StreamHistoryItem::Fields fields)
    {
        fields.lastConnected = Timestamp::fromMicrosecondsSinceEpoch(1'600'000'000'000'000, true);
        StreamHistoryItem item(fields);
        appState().saveHistory(item);
        return item;
    }
    std::unique_ptr<ViewerScreenState> open(const StreamHistoryItem &item, QSizeF window = QSizeF(800, 600))
    {
        auto state = std::make_unique<ViewerScreenState>(appState(), item);
        state->setTiming(fastViewerTiming());
        state->setWindowSize(window);
        return state;
    }
    /// The screen as the viewer's session makes and opens it: the app's own timing, the view's first frame
    /// connecting it.
    std::unique_ptr<ViewerScreenState> openAsTheAppDoes(const StreamHistoryItem &item)
    {
        auto state = std::make_unique<ViewerScreenState>(appState(), item);
        state->initState();
        state->handleFirstFrame();
        return state;
    }
    static ViewerScreenState::Timing fastViewerTiming()
    {
        ViewerScreenState::Timing timing;
        timing.clockIntervalMs = 100;
        timing.statsIntervalMs = 300;
        timing.pictureInPicture = { .firstWaitMs = 30, .secondWaitMs = 10 };
        timing.signalingOpenMs = 3000;
        timing.activityDeadlineMs = 3000;
        timing.thumbnail = { 200, 300, 4 };
        return timing;
    }

private:
    CameraInstallation _installation;
};

/// A signalling carrier on loopback that keeps every text frame each client sends and can speak to it.
class TestCarrier
{
public:
    TestCarrier()
    {
        server.start();
        QObject::connect(&server, &LoopbackHttpServer::webSocketAccepted, [this](QWebSocket *socket) {
            sockets.push_back(socket);
            QObject::connect(socket, &QWebSocket::textMessageReceived,
                [this](const QString &text) { frames.push_back(Json::parse(text.toStdString())); });
        });
    }
    QString wsUrl() const { return server.wsUrl(QStringLiteral("/ws")).toString(); }
    QString httpUrl() const { return server.httpUrl().toString(); }
    void say(const Json &message)
    {
        QVERIFY(!sockets.empty());
        sockets.back()->sendTextMessage(dumpJson(message));
    }
    QStringList types() const
    {
        QStringList list;
        for (const Json &frame : frames)
            list.append(textOf(frame, "type"));
        return list;
    }
    bool connected() const { return !sockets.empty() && sockets.back()->state() == QAbstractSocket::ConnectedState; }

    LoopbackHttpServer server;
    std::vector<QWebSocket *> sockets;
    std::vector<Json> frames;
};

/// Accepts connections and never answers: a socket that never opens, a request that never ends.
class SilentServer
{
public:
    SilentServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                accepted.push_back(socket);
        });
    }
    QString url(const char *scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2/ws").arg(QLatin1String(scheme)).arg(server.serverPort());
    }
    int openConnections() const
    {
        int open = 0;
        for (QTcpSocket *socket : accepted)
            open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return open;
    }

    QTcpServer server;
    std::vector<QTcpSocket *> accepted;
};

/// The viewer's clock, which a test moves on to see whether the camera's time shown moves with it.
struct MovableClock
{
    std::function<QDateTime()> clock()
    {
        return [this] { return QDateTime::currentDateTime().addMSecs(offsetMs); };
    }
    qint64 offsetMs = 0;
};
