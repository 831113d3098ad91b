// The viewer against a camera of the test's own that sends what a broken or hostile camera could: frames that are
// not JSON or not the protocol, numbers beyond any range, floods of statuses and events, an activity log of any size,
// offers that lead nowhere. The screen stays open and takes the camera's next good message as if nothing had happened.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include "features/streaming/lan_test_camera.h"
#include "features/streaming/viewers/active_viewers_model.h"
#include "support/hand_made_http_host.h"
#include "support/process_memory.h"
#include "support/window_frames.h"
#include "viewer_media_fixture.h"
#include "viewer_test_fixture.h"

namespace {

StreamHistoryItem::Fields camera(const TestCarrier &carrier, const QString &serverHttp)
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456", .serverWs = carrier.wsUrl(),
        .serverHttp = serverHttp, .connectionMethod = "cloud" };
}

std::unique_ptr<ViewerScreenState> openOn(ViewerInstallation &viewer, const TestCarrier &carrier,
    const QString &serverHttp, ViewerScreenState::Hooks hooks = {})
{
    auto state = viewer.open(viewer.save(camera(carrier, serverHttp)));
    state->setHooks(std::move(hooks));
    state->initState();
    state->handleFirstFrame();
    return state;
}

/// A log of one entry whose command names the answer, so that the test can tell the answers apart.
QByteArray logNamed(const char *name)
{
    return dumpJson(Json { { "ok", true },
                        { "events",
                            Json::array({ Json { { "type", "monitor_command" }, { "data", Json { { "command", name } } },
                                { "createdAt", "2026-12-16T10:00:00.000" } } }) } })
        .toUtf8();
}

QString shownCommand(const ViewerScreenState &state)
{
    const QList<EventLogEntry> &events = state.activityEvents();
    return events.isEmpty() ? QString() : textOf(events.first().data(), "command");
}

/// The camera says `text` as it is, then a good status: once the status is taken, the frame has been handled.
void sayThenGoodStatus(TestCarrier &carrier, const ViewerScreenState &state, const QString &text, int viewers)
{
    carrier.sockets.back()->sendTextMessage(text);
    carrier.say(Json { { "type", "status" }, { "viewers", viewers } });
    QTRY_COMPARE_WITH_TIMEOUT(state.cameraStatus().viewerCount, std::optional(viewers), kUiWaitMs);
}

/// The status pill as "key value" lines.
QStringList pillLines(const ViewerScreenState &state)
{
    QStringList lines;
    for (const QVariant &line : state.statusPillLines()) {
        const QVariantMap map = line.toMap();
        lines.append(map.value("labelKey").toString() + QLatin1Char(' ') + map.value("value").toString());
    }
    return lines;
}

const QString kRightToLeftOverride = QString(QChar(0x202E));

/**
 * A camera of the test's own in front of a real LAN camera: each socket a viewer opens is passed through to the
 * camera both ways, so the viewer watches the camera's real picture. On the first socket it can turn hostile: it
 * passes nothing more either way, keeps the socket open and sends offers of its own.
 */
class HostileFront
{
public:
    explicit HostileFront(quint16 cameraPort)
        : _cameraUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(cameraPort))
    {
        server.start();
        QObject::connect(&server, &LoopbackHttpServer::webSocketAccepted, [this](QWebSocket *viewer) { pass(viewer); });
    }
    ~HostileFront()
    {
        for (const auto &link : _links) {
            link->camera.disconnect();
            link->viewer->disconnect();
        }
    }
    QString wsUrl() const { return server.wsUrl(QStringLiteral("/ws")).toString(); }
    int socketsAccepted() const { return int(_links.size()); }
    bool firstSocketOpen() const
    {
        return !_links.empty() && _links.front()->viewer->state() == QAbstractSocket::ConnectedState;
    }
    /// The camera's first offer as it sent it.
    const Json &cameraOffer() const { return _offer; }
    /// The first socket goes silent both ways, and the viewer gets `offers` on it.
    void turnHostile(const QStringList &offers)
    {
        Link &first = *_links.front();
        first.hostile = true;
        for (const QString &offer : offers)
            first.viewer->sendTextMessage(offer);
    }

    LoopbackHttpServer server;

private:
    struct Link
    {
        QWebSocket *viewer = nullptr;
        QWebSocket camera;
        QStringList pending; // what the viewer said before the camera's socket opened
        bool hostile = false;
    };
    void pass(QWebSocket *viewer)
    {
        auto owned = std::make_unique<Link>();
        Link *link = owned.get();
        link->viewer = viewer;
        QObject::connect(viewer, &QWebSocket::textMessageReceived, &link->camera, [link](const QString &text) {
            if (link->hostile)
                return;
            if (link->camera.state() == QAbstractSocket::ConnectedState)
                link->camera.sendTextMessage(text);
            else
                link->pending.append(text);
        });
        QObject::connect(viewer, &QWebSocket::disconnected, &link->camera, [link] { link->camera.close(); });
        QObject::connect(&link->camera, &QWebSocket::connected, [link] {
            for (const QString &text : std::exchange(link->pending, {}))
                link->camera.sendTextMessage(text);
        });
        QObject::connect(&link->camera, &QWebSocket::textMessageReceived, [this, link](const QString &text) {
            if (link->hostile)
                return;
            if (_offer.is_null()) {
                const Json message = Json::parse(text.toStdString(), nullptr, false);
                if (textOf(message, "type") == "offer")
                    _offer = message;
            }
            link->viewer->sendTextMessage(text);
        });
        QObject::connect(&link->camera, &QWebSocket::disconnected, [link] {
            if (!link->hostile)
                link->viewer->close();
        });
        link->camera.open(QUrl(_cameraUrl));
        _links.push_back(std::move(owned));
    }

    QString _cameraUrl;
    std::vector<std::unique_ptr<Link>> _links;
    Json _offer;
};

/// The camera's offer with its video section `count` times over, each copy under a mid of its own.
QString withVideoSections(const QString &sdp, int count)
{
    QStringList sections = sdp.split(QStringLiteral("\r\nm="));
    QString session = sections.takeFirst();
    QStringList mids;
    QString media;
    const QRegularExpression midLine(QStringLiteral("a=mid:(\\S+)"));
    for (const QString &section : sections) {
        const int copies = section.startsWith(QLatin1String("video")) ? count : 1;
        for (int i = 0; i < copies; ++i) {
            QString copy = section;
            const QString mid = midLine.match(section).captured(1);
            const QString newMid = i == 0 ? mid : mid + QString::number(i);
            copy.replace(midLine, QStringLiteral("a=mid:") + newMid);
            mids.append(newMid);
            media += QStringLiteral("\r\nm=") + copy;
        }
    }
    session.replace(QRegularExpression(QStringLiteral("a=group:BUNDLE[^\\r\\n]*")),
        QStringLiteral("a=group:BUNDLE ") + mids.join(QLatin1Char(' ')));
    return session + media;
}

QString offerWithSdp(const Json &offer, const QString &sdp)
{
    Json copy = offer;
    copy["description"]["sdp"] = sdp.toStdString();
    return dumpJson(copy);
}

/// Once the hostile offers are sent, the screen asks the camera again on a new socket and shows its picture within
/// this (its limit for lost media, the first reconnect wait, the camera's offer and the ICE checks: 9-13 s measured,
/// a flood's peers taking longest under load). The fault it catches is a screen left waiting for minutes.
constexpr qint64 kBackAfterHostileOffersMs = 30000;

} // namespace

class TestViewerHostileCamera : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    /// An activity log answer of 100 MiB is not taken: the reading stops at the limit, the log stays as it was,
    /// and the memory it took goes back.
    void oversizedActivityAnswerIsCutShort()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        HandMadeHttpHost server;
        server.setMode(HandMadeHttpHost::Mode::Flood);
        const qint64 peakBefore = processMemoryKib("VmHWM");
        auto state = openOn(viewer, carrier, server.url());
        QSignalSpy finished(state.get(), &ViewerScreenState::connectFinished);
        QVERIFY(finished.wait(kUiWaitMs));
        QVERIFY(state->activityEvents().isEmpty());
        QVERIFY(state->isOpen());
        QTRY_COMPARE(server.openNow(), 0);
        const qint64 growthKib = processMemoryKib("VmHWM") - peakBefore;
        qInfo() << "written" << server.mostWrittenToOne() / 1024 << "KiB; peak grew by" << growthKib << "KiB";
        QVERIFY2(server.mostWrittenToOne() < HandMadeHttpHost::kFloodBytes / 4,
            qPrintable(QString::number(server.mostWrittenToOne())));
        QVERIFY2(growthKib < 48 * 1024, qPrintable(QString::number(growthKib)));
        state->dispose();
    }

    void hostileFramesLeaveTheScreenUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused"); // not a JSON object: the screen says so
        const auto row = [](const char *name, const char *text, bool refused = false) {
            QTest::newRow(name) << QString::fromUtf8(text) << refused;
        };
        // Numbers beyond a double: nlohmann refuses them as out of range, not as a syntax error.
        row("status 1e400", R"({"type":"status","soundLevel":1e400})", true);
        row("status -1e400", R"({"type":"status","motionScore":-1e400})", true);
        row("bare 1e400", "1e400", true);
        row("baby-event 1e400", R"({"type":"baby-event","data":{"score":1e400}})", true);
        row("offer 1e400", R"({"type":"offer","from":"cam","description":{"sdp":"v=0","type":"offer"},"x":1e400})", true);
        row("too deep", QByteArray(200, '[').append(QByteArray(200, ']')).constData(), true);
        row("cut off", "{\"type\":\"status\",\"quality\":\"Go", true);
        row("lone surrogate", R"({"type":"status","quality":"\ud800"})", true);
        // JSON of the wrong kinds everywhere.
        row("type a number", R"({"type":5})");
        row("type an object", R"({"type":{"status":true}})");
        row("status of wrong kinds",
            R"({"type":"status","quality":5,"viewers":"many","batteryPercent":1.5,"soundLevel":"loud"})");
        row("status of huge values",
            R"({"type":"status","streamTimeMillis":1e308,"batteryPercent":99999999999999999999,)"
            R"("viewers":-9223372036854775809,"soundLevel":1e308,"soundThreshold":-1e308})");
        row("status times at the ends", R"({"type":"status","streamTimeMillis":-9223372036854775808})");
        row("status lists of odd items",
            R"({"type":"status","viewerDetails":[1,null,{"clientId":5,"startedAt":1e308,"name":[1]}],)"
            R"("cameras":[{"deviceId":1e308,"label":{}},"x"],"lullabies":[{"id":[1]},{"id":7,"name":null}],)"
            R"("streamVideoSettings":{"cameraZoom":"x","dangerZones":[1,{"left":"a"}]}})");
        row("offer of wrong kinds", R"({"type":"offer","from":7,"description":"sdp","lullabies":"x"})");
        row("offer without sdp text", R"({"type":"offer","from":"cam","description":{"sdp":5,"type":[]}})");
        row("candidate of wrong kinds", R"({"type":"candidate","candidate":{"candidate":5,"sdpMLineIndex":1e300}})");
        row("candidate index beyond int", R"({"type":"candidate","candidate":{"candidate":"c","sdpMLineIndex":99999999999}})");
        row("still frame of wrong kinds", R"({"type":"fallback-frame","image":5,"streamTimeMillis":"now"})");
        row("still frame not Base64", R"({"type":"fallback-frame","image":"%%%","streamTimeMillis":1e308})");
        row("still frame of huge time", R"({"type":"fallback-frame","image":"iVBORw0=","streamTimeMillis":1e300})");
        row("error without text", R"({"type":"error","message":{"text":"x"}})");
        row("baby-event of odd data", R"({"type":"baby-event","data":[1e308]})");
        row("registered of odd fields", R"({"type":"registered","clientId":[],"role":1})");
    }
    void hostileFramesLeaveTheScreenUp()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        ViewerInstallation viewer;
        TestCarrier carrier;
        auto state = openOn(viewer, carrier, carrier.httpUrl());
        QTRY_VERIFY(carrier.connected());
        sayThenGoodStatus(carrier, *state, text, 7);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(state->isOpen());
        QVERIFY(!state->signalingLost());
        if (refused)
            QVERIFY2(state->statusMessage().startsWith("Invalid server message: "), qPrintable(state->statusMessage()));
        // Still the same session: a second good status is taken too.
        carrier.say(Json { { "type", "status" }, { "viewers", 8 }, { "quality", "Good" } });
        QTRY_COMPARE(state->cameraStatus().viewerCount, std::optional(8));
        QCOMPARE(state->connectionStatus(), "Good");
        state->dispose();
    }

    /// A camera that sends statuses as fast as it can: the screen takes the newest at its own pace, keeps its UI
    /// timers firing, and ends with the camera's last status.
    void statusFloodIsTakenAtTheScreensPace()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        int taken = 0;
        ViewerScreenState::Hooks hooks;
        hooks.evaluateViewerAlerts = [&taken] { ++taken; };
        auto state = openOn(viewer, carrier, carrier.httpUrl(), hooks);
        QTRY_VERIFY(carrier.connected());

        QTimer uiTimer;
        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        connect(&uiTimer, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
        });
        constexpr int kStatuses = 10000;
        constexpr int kPerBatch = 10; // about 2000 a second
        int sent = 0;
        QTimer sender;
        QElapsedTimer flood;
        connect(&sender, &QTimer::timeout, [&] {
            for (int i = 0; i < kPerBatch && sent < kStatuses; ++i) {
                ++sent;
                carrier.say(Json { { "type", "status" }, { "viewers", sent }, { "soundLevel", (sent % 100) / 100.0 },
                    { "streamQualityLabel", std::string(512, 'q') } });
            }
            if (sent == kStatuses)
                sender.stop();
        });
        sinceTick.start();
        uiTimer.start(20);
        flood.start();
        sender.start(5);
        QTRY_COMPARE_WITH_TIMEOUT(state->cameraStatus().viewerCount, std::optional(kStatuses), kUiWaitMs);
        const qint64 elapsedMs = flood.elapsed();
        uiTimer.stop();
        qInfo() << "took" << taken << "of" << kStatuses << "statuses in" << elapsedMs << "ms; longest UI gap"
                << longestGapMs << "ms";
        // At most one status per gap of 50 ms (and the first at once), never one per status sent.
        QVERIFY2(taken <= elapsedMs / LatestMessageGate::kDefaultGapMs + 2, qPrintable(QString::number(taken)));
        QVERIFY(state->statusGate().dropped() >= quint64(kStatuses - taken));
        // Before the gate one flood froze the UI for half a minute; a loaded machine may hold the thread back for
        // a moment, which is not what this measures.
        QVERIFY2(longestGapMs < 5000, qPrintable(QString::number(longestGapMs)));
        state->dispose();
    }

    void cameraTextsAndNumbersAreBounded_data()
    {
        // The camera's texts as JSON string contents (escapes included).
        QTest::addColumn<QString>("cameraName"); // as saved when paired; also a viewer's and a lullaby's name
        QTest::addColumn<QString>("error"); // the status's video error
        QTest::addColumn<QString>("viewerText"); // the address and platform of a viewer the status lists
        QTest::addColumn<QString>("numbers"); // the status's battery and viewers, as JSON members
        QTest::addColumn<QString>("shownName"); // shown and stored
        QTest::addColumn<QString>("shownError");
        QTest::addColumn<QString>("shownViewerText");
        QTest::addColumn<QStringList>("pill");
        const QString megabyte(1024 * 1024, QLatin1Char('n'));
        const QString errorOf64KiB(64 * 1024, QLatin1Char('e'));
        QTest::newRow("1 MB name, 64 KiB texts") << megabyte << errorOf64KiB << errorOf64KiB
                                                 << R"("batteryPercent":40,"viewers":2)" << megabyte.left(100)
                                                 << errorOf64KiB.left(300) << errorOf64KiB.left(300)
                                                 << QStringList { "status Live", "viewers 2", "battery 40%" };
        QTest::newRow("control characters")
            << QStringLiteral(R"(Nurs\u0000ery\nroom\t\u0007)") << QStringLiteral(R"(No\r\nvideo\u001b[2J)")
            << QStringLiteral(R"(10.0.0.5\n[forged log line])") << R"("batteryPercent":100,"viewers":0)"
            << "Nurs ery room" << "No video [2J" << "10.0.0.5 [forged log line]"
            << QStringList { "status Live", "viewers 0", "battery 100%" };
        QTest::newRow("directional overrides")
            << kRightToLeftOverride + "gnp.exe" << QStringLiteral(R"(\u2066error\u2069 \u202dtext)")
            << kRightToLeftOverride + "linux" << R"("batteryPercent":0,"viewers":1)" << "gnp.exe" << "error text"
            << "linux" << QStringList { "status Live", "viewers 1", "battery 0%" };
        QTest::newRow("battery 10^9, viewers -3") << "Nursery" << "" << "linux"
                                                  << R"("batteryPercent":1000000000,"viewers":-3)" << "Nursery" << ""
                                                  << "linux" << QStringList { "status Live" };
        QTest::newRow("battery -5, viewers 3") << "Nursery" << "" << "linux" << R"("batteryPercent":-5,"viewers":3)"
                                               << "Nursery" << "" << "linux" << QStringList { "status Live", "viewers 3" };
    }
    /// What a camera sends and what it was paired with: shown cut to a sane length, on one line, without its
    /// directional tricks, numbers out of their range unknown; the alert history keeps the cut name.
    void cameraTextsAndNumbersAreBounded()
    {
        QFETCH(QString, cameraName);
        QFETCH(QString, error);
        QFETCH(QString, viewerText);
        QFETCH(QString, numbers);
        QFETCH(QString, shownName);
        QFETCH(QString, shownError);
        QFETCH(QString, shownViewerText);
        QFETCH(QStringList, pill);
        // The JSON escapes of the table are the camera's; the name came in a pairing payload already read.
        const auto fromJson = [](const QString &escaped) {
            return QString::fromStdString(Json::parse(("\"" + escaped + "\"").toStdString()).get<std::string>());
        };
        ViewerInstallation viewer;
        TestCarrier carrier;
        const StreamHistoryItem item = viewer.save({ .name = fromJson(cameraName), .streamId = "stream-1",
            .code = "123456", .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(),
            .connectionMethod = "cloud", .childName = fromJson(cameraName) });
        auto state = viewer.open(item);
        ViewerScreenOptions options = state->options;
        options.soundAlertEnabled = true;
        state->setOptions(options);
        QSignalSpy videoErrors(state.get(), &ViewerScreenState::videoErrorSnackBarRequested);
        state->initState();
        state->handleFirstFrame();
        QTRY_VERIFY(carrier.connected());
        const QString viewerDetails = QStringLiteral(R"([{"clientId":"v1","name":"%1","ipAddress":"%2","platform":"%2"}])")
                                          .arg(cameraName, viewerText);
        const QString status = QStringLiteral(R"({"type":"status","quality":"Live","soundLevel":0.9,)"
                                              R"("soundThreshold":0.35,"activeYoutubeErrorMessage":"%1",)"
                                              R"("viewerDetails":%2,"lullabies":[{"id":"l1","name":"%4"}],%3})")
                                   .arg(error, viewerDetails, numbers, cameraName);
        carrier.sockets.back()->sendTextMessage(status);
        QTRY_COMPARE_WITH_TIMEOUT(state->cameraStatus().activeViewers.size(), 1, kUiWaitMs);

        QCOMPARE(state->shownName(), shownName);
        QCOMPARE(pillLines(*state), pill << QStringLiteral("connection ") + english("connectionCloud"));
        if (shownError.isEmpty()) {
            QCOMPARE(videoErrors.size(), 0);
        } else {
            QCOMPARE(videoErrors.size(), 1);
            QCOMPARE(videoErrors.first().first().toString(), shownError);
        }
        ActiveViewersModel *sheet = state->activeViewersSheet();
        const QModelIndex row = sheet->index(0);
        QCOMPARE(sheet->data(row, ActiveViewersModel::NameRole).toString(), shownName);
        QCOMPARE(sheet->data(row, ActiveViewersModel::IpAddressRole).toString(), shownViewerText);
        QCOMPARE(sheet->data(row, ActiveViewersModel::PlatformRole).toString(), shownViewerText);
        const QVariantList lullabies = state->lullabies().toVariantList();
        QCOMPARE(lullabies.size(), 1);
        QCOMPARE(lullabies.first().toMap().value("name").toString(), shownName);

        // The loud status made an alert: the history holds the names cut, never the copy the camera was paired with.
        const QList<MonitorEventHistoryEntry> events = viewer.appState().monitorEventHistoryFor("stream-1", "viewer");
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().streamName(), std::optional(shownName));
        QCOMPARE(events.first().childName(), std::optional(shownName));
        state->dispose();
    }

    /// One activity fetch at a time: the events the camera announces while one runs are fetched once after it, so
    /// the answer shown is always that of the newest fetch.
    void activityFetchesOneAtATimeAndTheNewestWins()
    {
        ViewerInstallation viewer;
        TestCarrier carrier;
        HandMadeHttpHost server;
        server.setMode(HandMadeHttpHost::Mode::Held);
        auto state = openOn(viewer, carrier, server.url());
        QSignalSpy finished(state.get(), &ViewerScreenState::connectFinished);
        QTRY_VERIFY(carrier.connected());
        QTRY_COMPARE(server.held(), 1); // the connect step's fetch

        for (int i = 0; i < 50; ++i)
            carrier.say(Json { { "type", "baby-event" }, { "eventType", "sound_detected" } });
        sayThenGoodStatus(carrier, *state, QStringLiteral("{}"), 1);
        QCOMPARE(server.held(), 1);

        server.answerHeld(0, logNamed("first"));
        QTRY_COMPARE(shownCommand(*state), "first");
        QCOMPARE(finished.size(), 1); // the connect step waited for its own fetch
        QTRY_COMPARE(server.held(), 2); // one more for the fifty events

        carrier.say(Json { { "type", "baby-event" } });
        sayThenGoodStatus(carrier, *state, QStringLiteral("{}"), 2);
        QCOMPARE(server.held(), 2);
        server.answerHeld(1, logNamed("second"));
        QTRY_COMPARE(shownCommand(*state), "second");
        QTRY_COMPARE(server.held(), 3);
        server.answerHeld(2, logNamed("third"));
        QTRY_COMPARE(shownCommand(*state), "third");
        QCOMPARE(server.mostOpenAtOnce(), 1);
        sayThenGoodStatus(carrier, *state, QStringLiteral("{}"), 3);
        QCOMPARE(server.held(), 3); // nothing announced since: no fetch
        state->dispose();
    }

    void hostileOffersUnderALiveSocket_data()
    {
        QTest::addColumn<int>("offers");
        QTest::addColumn<int>("videoSections");
        QTest::newRow("flood of 300 offers") << 300 << 1;
        QTest::newRow("one offer of 100 video sections") << 1 << 100;
    }
    /// A live camera whose socket stays up but sends only offers that lead nowhere: the screen, made as the app
    /// makes it, stays open, never says it reconnects while it does not, and asks the camera again on a new socket,
    /// where the camera's real offer brings the picture back.
    void hostileOffersUnderALiveSocket()
    {
        QFETCH(int, offers);
        QFETCH(int, videoSections);
        ViewerInstallation viewer;
        LanCamera real;
        QVERIFY(real.start(false));
        HostileFront front(real.port);
        const AppState &cameraApp = *real.installation.appState;
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = cameraApp.sourceStreamId(),
            .code = cameraApp.sourcePairingCode(), .serverWs = front.wsUrl(),
            .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(real.port), .connectionMethod = "local" });
        auto state = std::make_unique<ViewerScreenState>(viewer.appState(), item);
        PeerCensus census;
        openViewer(*state, census);
        const FrameMark opened(*state);
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, opened), kTestWaitBackstopMs);
        QVERIFY(!front.cameraOffer().is_null());

        // "Reconnecting" only while the screen has let go of its socket and is opening another.
        int saidReconnectingWhileNot = 0;
        QObject::connect(state.get(), &ViewerScreenState::changed, state.get(), [&] {
            if (state->notLiveText() == english("connectionLost") && !state->signalingLost())
                ++saidReconnectingWhileNot;
        });
        const QString sdp = withVideoSections(
            QString::fromStdString(front.cameraOffer()["description"].value("sdp", "")), videoSections);
        QVERIFY(sdp.count(QStringLiteral("m=video")) == videoSections);
        QElapsedTimer sinceHostile;
        front.turnHostile(QStringList(offers, offerWithSdp(front.cameraOffer(), sdp)));
        sinceHostile.start();
        const FrameMark hostile(*state);

        // The picture stops: first only not live, while the socket still reads open.
        QTRY_COMPARE_WITH_TIMEOUT(state->notLiveText(), english("notLive"), kBackAfterHostileOffersMs);
        const qint64 notLiveAfterMs = sinceHostile.elapsed();
        QVERIFY(front.firstSocketOpen() && front.socketsAccepted() == 1);
        // Then the screen gives that socket up and asks the camera again on a new one.
        QTRY_VERIFY_WITH_TIMEOUT(front.socketsAccepted() >= 2, kBackAfterHostileOffersMs);
        const qint64 newSocketAfterMs = sinceHostile.elapsed();
        QTRY_VERIFY(!front.firstSocketOpen());
        QTRY_VERIFY_WITH_TIMEOUT(showsLivePicture(*state, hostile), kBackAfterHostileOffersMs);
        qInfo() << "after the hostile offers: not live" << notLiveAfterMs << "ms, a new socket" << newSocketAfterMs
                << "ms, the picture back" << sinceHostile.elapsed() << "ms; peers made" << census.madeCount;
        QVERIFY2(
            sinceHostile.elapsed() <= kBackAfterHostileOffersMs, qPrintable(QString::number(sinceHostile.elapsed())));
        QVERIFY(state->isOpen());
        QVERIFY(!state->signalingLost());
        QCOMPARE(saidReconnectingWhileNot, 0);
        QTRY_VERIFY(census.alive <= 2);
        state->dispose();
    }
};

QTEST_MAIN(TestViewerHostileCamera)
#include "tst_viewer_hostile_camera.moc"
