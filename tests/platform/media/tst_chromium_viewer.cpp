/*
 * Connects a CameraPeer to a real headless browser and checks both directions of the call. A
 * loopback HTTP server hands out the page, and a WebSocket carries the offer and candidates to it
 * and its answer, candidates, statistics and errors back. The camera starts first and its messages
 * are queued until the page connects. The handlers only store what arrives in the test's locals;
 * the waits at the end run the event loop that calls them and then judge the last report.
 */
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include <QWebSocket>
#include <QWebSocketServer>

#include "support/loopback_http_server.h"
#include "support/test_paths.h"

using Json = nlohmann::json;

// Headless Chromium as a viewer of the camera: it answers our offer, decodes the video (its getStats says so) and its
// fake microphone reaches the camera as talk-back.
class TestChromiumViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chromiumDecodesVideoAndItsMicrophoneReachesTheCamera();
};

void TestChromiumViewer::chromiumDecodesVideoAndItsMicrophoneReachesTheCamera()
{
    const QString browser = QStringLiteral("/usr/bin/chromium");
    if (!QFile::exists(browser))
        QSKIP("chromium is not installed");
    QFile page(sourcePath(QStringLiteral("tests/platform/media/chromium_viewer.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();

    LoopbackHttpServer server;
    // The page is captured by value, so each request is answered from memory and not from the open
    // file.
    server.setHandler([html](const QHttpServerRequest &) {
        return QHttpServerResponse(QByteArrayLiteral("text/html"), html);
    });
    QVERIFY(server.start());
    // Signalling with the page on a WebSocket server of its own.
    QWebSocketServer signalling(QStringLiteral("signalling"), QWebSocketServer::NonSecureMode);
    // Port 0 lets the system pick a free one, which the page learns from the query of its address.
    QVERIFY(signalling.listen(QHostAddress::LocalHost, 0));

    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    CameraPeer camera(&capture, WebRtcPeer::Config{{}, true});
    camera.setTalkAudioEnabled(true);

    QWebSocket *socket = nullptr;
    // An object from the start, because value() throws on a JSON null and the wait below reads it
    // before any report has come.
    Json lastStats = Json::object();
    QStringList pageErrors;
    // Messages for the page wait until it has connected; the offer goes first, candidates follow it.
    QList<Json> outbox;
    auto sendToPage = [&socket, &outbox](const Json &message) {
        if (socket)
            socket->sendTextMessage(QString::fromStdString(message.dump()));
        else
            outbox << message;
    };
    QString pendingOffer;
    connect(&signalling, &QWebSocketServer::newConnection, this, [&] {
        QWebSocket *accepted = signalling.nextPendingConnection();
        accepted->setParent(&signalling);
        socket = accepted;
        // The socket is set before the queue is emptied, so later messages go straight out, behind
        // the queued ones. The exchange leaves the queue empty, so nothing is sent twice.
        for (const Json &message : std::exchange(outbox, {}))
            socket->sendTextMessage(QString::fromStdString(message.dump()));
        connect(accepted, &QWebSocket::textMessageReceived, this, [&](const QString &text) {
            // With exceptions turned off, text that is not JSON parses to a discarded value. It is
            // no object, so its type is empty and no branch takes it.
            const Json message = Json::parse(text.toStdString(), nullptr, false);
            const std::string type = message.is_object() ? message.value("type", "") : "";
            if (type == "answer") {
                camera.setRemoteDescription(QStringLiteral("answer"), QString::fromStdString(message.value("sdp", "")));
            } else if (type == "candidate") {
                // Both optional fields stay unset unless the page sent them with the right type,
                // since a browser may give null for either.
                IceCandidate candidate{QString::fromStdString(message.value("candidate", "")), std::nullopt, std::nullopt};
                if (message.contains("sdpMid") && message["sdpMid"].is_string())
                    candidate.sdpMid = QString::fromStdString(message["sdpMid"].get<std::string>());
                if (message.contains("sdpMLineIndex") && message["sdpMLineIndex"].is_number_integer())
                    candidate.sdpMLineIndex = message["sdpMLineIndex"].get<int>();
                camera.addRemoteCandidate(candidate);
            } else if (type == "stats") {
                lastStats = message;
            } else if (type == "error") {
                pageErrors << QString::fromStdString(message.value("message", ""));
            }
        });
    });
    connect(&camera, &WebRtcPeer::localDescriptionCreated, this, [&](const QString &, const QString &sdp) {
        pendingOffer = sdp;
        sendToPage({{"type", "offer"}, {"sdp", sdp.toStdString()}});
    });
    // A candidate without a media id goes out with an empty one, and one without a line index with
    // 0.
    connect(&camera, &WebRtcPeer::localCandidateGathered, this, [&](const IceCandidate &candidate) {
        sendToPage({{"type", "candidate"}, {"candidate", candidate.candidate.toStdString()},
                    {"sdpMid", candidate.sdpMid.value_or(QString()).toStdString()},
                    {"sdpMLineIndex", candidate.sdpMLineIndex.value_or(0)}});
    });
    QStringList cameraErrors;
    connect(&camera, &WebRtcPeer::errorRaised, this, [&](const QString &error) { cameraErrors << error; });
    QVERIFY(camera.start());
    // The browser is launched only once an offer exists, so a page that connects finds it waiting
    // in the queue.
    QTRY_VERIFY(!pendingOffer.isEmpty());

    // Declared before the process so that it is removed after the process object is gone. A fresh
    // directory also keeps settings of earlier runs out of the test.
    QTemporaryDir profile;
    QProcess chromium;
    chromium.setProcessChannelMode(QProcess::MergedChannels); // its D-Bus complaints are noise here
    const QString url = server.httpUrl(QStringLiteral("/")).toString() + QStringLiteral("?port=%1").arg(signalling.serverPort());
    // The fake media flags grant the microphone without a prompt and feed it a generated sound,
    // the autoplay flag lets the page play without a click, and the last flag allows a connection
    // over loopback addresses.
    chromium.start(browser, {QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                             QStringLiteral("--user-data-dir=") + profile.path(),
                             QStringLiteral("--use-fake-ui-for-media-stream"),
                             QStringLiteral("--use-fake-device-for-media-stream"),
                             QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                             QStringLiteral("--allow-loopback-in-peer-connection"), url});
    QVERIFY(chromium.waitForStarted());
    // Runs on every way out, failed checks included, and before the process and its profile
    // directory are destroyed. The browser gets five seconds to end by itself before it is killed.
    auto stopBrowser = qScopeGuard([&chromium] {
        chromium.terminate();
        if (!chromium.waitForFinished(5000)) {
            chromium.kill();
            chromium.waitForFinished(5000);
        }
    });

    QTRY_VERIFY2(lastStats.value("frames", 0) >= 10,
        qPrintable(QStringLiteral("page connected: %1; ").arg(socket != nullptr) + pageErrors.join(u"; ")
            + cameraErrors.join(u"; ")));
    // No event loop runs between these comparisons, so they all read the same report, the one that
    // reached ten frames.
    QCOMPARE(lastStats.value("width", 0), 640);
    QCOMPARE(lastStats.value("height", 0), 360);
    QVERIFY(lastStats.value("audioBytes", 0) > 0);
    QCOMPARE(QString::fromStdString(lastStats.value("state", "")), QStringLiteral("connected"));
    // Sound from the page travels the other way and may start later than the video, so it has a
    // wait of its own.
    QTRY_VERIFY(camera.talkAudioLevel() > 0.01);
    // Errors are checked last so that those raised during either wait count too.
    QVERIFY2(cameraErrors.isEmpty(), qPrintable(cameraErrors.join(u"; ")));
    QVERIFY2(pageErrors.isEmpty(), qPrintable(pageErrors.join(u"; ")));
}

QTEST_GUILESS_MAIN(TestChromiumViewer)
#include "tst_chromium_viewer.moc"
