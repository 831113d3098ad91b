// Sharing the watched camera and handing it to a watch: the share payload and text, and the hand-off over the
// desktop's missing bridge and over a test channel with watches of the test's choosing.
#include <QtTest>

#include "fake_platform_channel.h"
#include "features/viewer/share/viewer_share_payload.h"
#include "features/viewer/watch/viewer_watch_hand_off.h"
#include "features/viewer/watch/watch_hand_off_payload.h"
#include "models/stream_session.h"
#include "models/uuid.h"
#include "services/protocol/velmora_protocol.h"
#include "services/server/server_api.h"
#include "support/cloud_stand_in.h"
#include "viewer_test_fixture.h"

using nlohmann::ordered_json;

namespace {

// Throws when the key is missing or its value is null or not a string, so such a field can't pass
// for an empty text in a comparison.
QString textAt(const Json &object, const char *key)
{
    return QString::fromStdString(object.at(key).get<std::string>());
}

/// A watch as the native side lists it.
ordered_json watchEntry(const char *id, const char *name, bool appInstalled, bool nearby = false)
{
    // Each inner pair starts with a string, which is what makes the JSON library build an object
    // here and not an array of arrays.
    return { { "id", id }, { "name", name }, { "nearby", nearby }, { "appInstalled", appInstalled } };
}

/// A native side that lists `watches` and answers sends with `sendResult`; it keeps what it was sent.
struct TestWatchSide
{
    // The handler captures this side's address, so the side must stay where it was built and
    // outlive every call through its channel. `watches` and `sendResult` are copied into the
    // handler and stay fixed for the whole test.
    explicit TestWatchSide(ordered_json watches, bool sendResult = true)
        : channel(std::make_shared<FakePlatformChannel>([this, watches, sendResult](
                                                            const QString &method, const ordered_json &arguments) {
            if (method == QLatin1String("isSupported"))
                return ChannelReply::answer(true);
            if (method == QLatin1String("connectedWatches"))
                return ChannelReply::answer(watches);
            // The node id is recorded before the answer is given, so a send answered with false
            // still counts as sent: the failing row of handOff() expects "w1" here.
            if (method == QLatin1String("sendStreamToWatch")) {
                sentTo.append(QString::fromStdString(arguments.at("nodeId").get<std::string>()));
                return ChannelReply::answer(sendResult);
            }
            if (method == QLatin1String("openWearInstall"))
                return ChannelReply::answer(true);
            // Any method beyond these four is answered as if the native side did not have it.
            return ChannelReply::missing();
        }))
    {
    }
    // Initialised before `sentTo`, which is why the handler must not run until the constructor is
    // done.
    std::shared_ptr<FakePlatformChannel> channel;
    // One entry for each send, in order. An unwanted second send therefore shows up as a longer
    // list in the comparison.
    QStringList sentTo;
};

/// The hand-off with its dialog requests counted.
struct HandOffProbe
{
    // A spy counts only what is emitted after it is connected, so the probe has to be built before
    // openOnWatch() is called.
    explicit HandOffProbe(ViewerWatchHandOff &handOff)
        : chooser(&handOff, &ViewerWatchHandOff::chooseWatchRequested)
        , noWatch(&handOff, &ViewerWatchHandOff::noWatchDialogRequested)
        , install(&handOff, &ViewerWatchHandOff::installDialogRequested)
        , fallback(&handOff, &ViewerWatchHandOff::fallbackDialogRequested)
        , snackBars(&handOff, &ViewerWatchHandOff::snackBarRequested)
        , sends(&handOff, &ViewerWatchHandOff::sendFinished)
    {
    }
    QSignalSpy chooser, noWatch, install, fallback, snackBars, sends;
};

// The blanks around `deviceName` are deliberate input: the title for the watch must come out as
// "Nursery tablet". With the child set as well, all three title sources are filled and a test can
// empty them one after another.
StreamHistoryItem::Fields localCamera()
{
    return { .name = "Nursery", .streamId = "stream-1", .code = "123456", .serverWs = "ws://192.168.1.20:8787/ws",
        .serverHttp = "http://192.168.1.20:8787", .connectionMethod = "local", .childId = "k1", .childName = "Mia",
        .deviceName = "  Nursery tablet " };
}

// Keeps this thread's events running while it waits, so work delivered through them can finish the
// future; a blocking wait would hold it up. It reports a timeout by throwing, because QVERIFY
// returns without a value and can't be used in a function that returns T. An exception stored in
// the future is thrown again by result().
template <typename T> T awaitFuture(const QFuture<T> &future)
{
    QDeadlineTimer deadline(kTestWaitBackstopMs);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!future.isFinished())
        throw std::runtime_error("timed out");
    return future.result();
}

// The localisation object is built anew for each key, so the returned function refers to nothing
// that could go out of scope before the hand-off does.
ViewerWatchHandOff::Translate englishTexts()
{
    return [](const QString &key) { return AppLocalizations(QStringLiteral("en")).t(key); };
}

} // namespace

// Needed before the test data functions use these types as columns; addColumn and QFETCH pass
// values by their metatype.
Q_DECLARE_METATYPE(StreamHistoryItem)
Q_DECLARE_METATYPE(ordered_json)

class TestViewerShareWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a camera with the web link it must be shared with. The link is an origin
    // followed by "/watch/", the stream id and the code; the rows differ in where the origin comes
    // from.
    void sharePayload_data()
    {
        QTest::addColumn<StreamHistoryItem>("item");
        QTest::addColumn<QString>("web");
        // An array of two, read by index in sharePayload(). Plain strings or nulls in braces make
        // a JSON array, so { "k1", "Mia" } is not taken for a key and its value.
        QTest::addColumn<Json>("child"); // childId, childName
        // Asked of StreamSession and not written out, so the cloud row follows the address the
        // program itself uses.
        const QString site = StreamSession::publicViewerSite();
        QTest::newRow("local camera: its LAN page")
            << StreamHistoryItem(localCamera()) << "http://192.168.1.20:8787/watch/stream-1?code=123456"
            << Json { "k1", "Mia" };
        // The link ignores `serverHttp` here, but the payload must still carry that address
        // unchanged, its "/base" path included.
        QTest::newRow("cloud camera: the public viewer site")
            << StreamHistoryItem({ .name = "Nursery", .streamId = "s-2", .code = "c-2",
                   .serverWs = "wss://route.velmora.invalid/ws", .serverHttp = "https://api.velmora.invalid/base",
                   .connectionMethod = "cloud", .deviceName = "Tablet" })
            << site + "/watch/s-2?code=c-2" << Json { nullptr, nullptr };
        QTest::newRow("custom server: shared like any other")
            << StreamHistoryItem({ .name = "Cam", .streamId = "s-3", .code = "c-3",
                   .serverHttp = "https://media.example.org:8443/live/", .connectionMethod = "custom" })
            << "https://media.example.org:8443/watch/s-3?code=c-3" << Json { nullptr, nullptr };
    }
    void sharePayload()
    {
        QFETCH(StreamHistoryItem, item);
        QFETCH(QString, web);
        QFETCH(Json, child);
        const Json payload = ViewerSharePayload::payload(item);
        // The lists are compared in order, so a field that is added, dropped or moved fails the
        // test just as a renamed one does.
        QCOMPARE(keysOf(payload), QStringList({ "type", "version", "streamId", "code", "serverHttp", "serverWs",
                                      "childId", "childName", "web" }));
        QCOMPARE(textAt(payload, "type"), QStringLiteral("tavrin_stream"));
        // The type is checked first because get<int>() would also turn 2.0 into 2.
        QVERIFY(payload.at("version").is_number_integer() && payload.at("version").get<int>() == 2);
        QCOMPARE(textAt(payload, "streamId"), item.streamId());
        QCOMPARE(textAt(payload, "code"), item.code());
        QCOMPARE(textAt(payload, "serverHttp"), item.serverHttp());
        QCOMPARE(textAt(payload, "serverWs"), item.serverWs());
        // Compared as JSON values and not through textAt(), which would throw on the null that a
        // camera without a child must give.
        QCOMPARE(payload.at("childId"), child.at(0));
        QCOMPARE(payload.at("childName"), child.at(1));
        QCOMPARE(textAt(payload, "web"), web);

        // shareText() gets the JSON already written out. Splitting into exactly three lines also
        // proves that this JSON has no line break of its own.
        const QString json = dumpJson(payload);
        QCOMPARE(ViewerSharePayload::shareText(item, json).split(QLatin1Char('\n')),
            QStringList({ item.name(), web, json }));
    }

    void watchTitleAndAccess()
    {
        using namespace WatchHandOffPayload;
        // The title is taken from the device name, then the child's name, then the camera's name.
        // The fields are emptied in that order, so each comparison reaches the next source.
        StreamHistoryItem::Fields fields = localCamera();
        QCOMPARE(watchStreamTitle(StreamHistoryItem(fields)), QStringLiteral("Nursery tablet"));
        // A name made only of blanks counts as no name, so the title moves on to "Mia".
        fields.deviceName = "   ";
        QCOMPARE(watchStreamTitle(StreamHistoryItem(fields)), QStringLiteral("Mia"));
        fields.childName = std::nullopt;
        QCOMPARE(watchStreamTitle(StreamHistoryItem(fields)), QStringLiteral("Nursery"));

        // The access to fall back on: the pairing code, with an expiry of its own. A server answer
        // replaces it only when it has both a non-empty token and an expiry that can be parsed;
        // half an answer is dropped whole.
        const WatchAccess code { "123456", Timestamp::now() };
        const auto tokenOf = [&](const char *answer) {
            return tokenAccess(std::optional<Json>(Json::parse(answer)), code).token;
        };
        QCOMPARE(tokenOf(R"({"token":"t-1","expiresAt":"2030-01-01T10:00:00Z"})"), QStringLiteral("t-1"));
        QCOMPARE(tokenOf(R"({"token":"t-1"})"), code.token);
        // The expiry is there but "soon" can't be read as a time, so the token "t-1" that came
        // with it is not used either.
        QCOMPARE(tokenOf(R"({"token":"t-1","expiresAt":"soon"})"), code.token);
        QCOMPARE(tokenOf(R"({"token":"","expiresAt":"2030-01-01T10:00:00Z"})"), code.token);
        QCOMPARE(tokenOf(R"({"token":null,"expiresAt":"2030-01-01T10:00:00Z"})"), code.token);
        QCOMPARE(tokenOf(R"({"expiresAt":"2030-01-01T10:00:00Z"})"), code.token);
        // No answer at all, as opposed to an answer with fields missing.
        QCOMPARE(tokenAccess(std::nullopt, code).token, code.token);
        // The expiry must come from the answer together with the token, not from the fallback,
        // whose time is now.
        QCOMPARE(tokenAccess(Json::parse(R"({"token":"t","expiresAt":"2030-01-01T10:00:00Z"})"), code).expiresAt,
            *Timestamp::parse(QStringLiteral("2030-01-01T10:00:00Z")));
    }

    // The desktop has no native side: the button is dimmed, every tap ends in the no-watch dialog.
    void missingBridge()
    {
        // No setBridge() call follows, so the hand-off keeps the bridge it was created with.
        ViewerInstallation viewer;
        auto state = viewer.open(viewer.save(localCamera()));
        state->setHooks({ .initNotifications = [] {} });
        state->initState();
        ViewerWatchHandOff &handOff = *state->watchHandOff();
        // Checked straight after initState() with no event loop in between: a missing native side
        // has to be known at once, not after a wait.
        QVERIFY(handOff.availability().checked());
        QVERIFY(!handOff.canSendToWatch());
        QVERIFY(state->controls()->find(QStringLiteral("openOnWatch"))->look == ViewerControlLook::Dimmed);

        HandOffProbe probe(handOff);
        QSignalSpy requested(state.get(), &ViewerScreenState::controlRequested);
        state->activateControl(QStringLiteral("openOnWatch"));
        QCOMPARE(requested.size(), 1); // the view starts the hand-off from here
        handOff.openOnWatch();
        QCOMPARE(probe.noWatch.size(), 1);
        // Sizes are never negative, so a sum of 0 shows that none of the four signals was emitted.
        QCOMPARE(probe.sends.size() + probe.chooser.size() + probe.install.size() + probe.fallback.size(), 0);
        handOff.installOnWatch(); // answers false here; nothing else happens
        // The code and the link stay readable although nothing was sent; the user needs them to
        // connect the watch by hand.
        QCOMPARE(handOff.pairingCode(), QStringLiteral("123456"));
        QCOMPARE(handOff.webUrl(), QStringLiteral("http://192.168.1.20:8787/watch/stream-1?code=123456"));
        state->dispose();
    }

    // A watch with the app, looked up when the screen opens, lights the button.
    void bridgeWithAWatch()
    {
        ViewerInstallation viewer;
        auto state = viewer.open(viewer.save(localCamera()));
        // The watch with the app is second on purpose: one such watch anywhere in the list is
        // enough to light the button.
        TestWatchSide side(ordered_json { watchEntry("w1", "Pixel Watch", false), watchEntry("w2", "Galaxy", true) });
        // Has to come before initState(), whose lookup asks whichever bridge is set at that
        // moment.
        state->watchHandOff()->setBridge(WatchBridgeService(side.channel));
        state->setHooks({ .initNotifications = [] {} });
        state->initState();
        const ViewerControl *button = state->controls()->find(QStringLiteral("openOnWatch"));
        QVERIFY(button->look == ViewerControlLook::Normal);
        QCOMPARE(button->icon, QStringLiteral("watch"));
        state->dispose();
    }

    // The number of watches with the app decides the outcome: one is sent to directly, two open
    // the chooser, none opens the install dialog, and an empty list opens the no-watch dialog.
    void handOff_data()
    {
        QTest::addColumn<ordered_json>("watches");
        QTest::addColumn<bool>("sendResult");
        // Read only in rows that expect the chooser; elsewhere the -1 has no effect.
        QTest::addColumn<int>("choose"); // the chooser row taken, -1 to cancel
        QTest::addColumn<QString>("sentTo"); // "" when nothing is sent
        QTest::addColumn<QString>("dialog"); // "chooser", "install", "noWatch" or ""
        const ordered_json none = ordered_json::array();
        QTest::newRow("only the second has the app: sent without asking")
            << ordered_json { watchEntry("w1", "Pixel Watch", false), watchEntry("w2", "Galaxy Watch", true) }
            << true << -1 << "w2" << "";
        // Row 1 of the chooser is "w2", since both watches have the app and are listed in their
        // order. Only the first is nearby, so the two rows must show different detail texts.
        QTest::newRow("two with the app: the chooser, the second taken")
            << ordered_json { watchEntry("w1", "Pixel Watch", true, true), watchEntry("w2", "Galaxy Watch", true) }
            << true << 1 << "w2" << "chooser";
        QTest::newRow("two with the app: cancelled, nothing sent")
            << ordered_json { watchEntry("w1", "Pixel Watch", true, true), watchEntry("w2", "Galaxy Watch", true) }
            << true << -1 << "" << "chooser";
        QTest::newRow("none with the app: the app-missing dialog")
            << ordered_json { watchEntry("w1", "Pixel Watch", false), watchEntry("w2", "Galaxy Watch", false) }
            << true << -1 << "" << "install";
        QTest::newRow("no watch connected") << none << true << -1 << "" << "noWatch";
        // Uses array() because braces around a single JSON value may give a copy of that value and
        // not a list of one, depending on the compiler.
        QTest::newRow("the send fails") << ordered_json::array({ watchEntry("w1", "Pixel Watch", true) }) << false << -1
                                        << "w1" << "";
    }
    // Runs without waiting for events. The camera is local and the test channel answers within the
    // call, so every signal has been emitted by the time openOnWatch() or chooseWatch() returns.
    void handOff()
    {
        QFETCH(ordered_json, watches);
        QFETCH(bool, sendResult);
        QFETCH(int, choose);
        QFETCH(QString, sentTo);
        QFETCH(QString, dialog);
        ViewerInstallation viewer;
        const StreamHistoryItem item = viewer.save(localCamera());
        // Declared before the hand-off and so destroyed after it, which keeps the handler's
        // captured address valid for as long as the hand-off exists.
        TestWatchSide side(watches, sendResult);
        ViewerWatchHandOff handOff(viewer.appState(), item, englishTexts(), [] { return true; });
        handOff.setBridge(WatchBridgeService(side.channel));
        HandOffProbe probe(handOff);

        // With `after`, this brackets the moment of sending, so the expiry can be checked against
        // a range without faking the clock.
        const Timestamp before = Timestamp::now();
        handOff.openOnWatch();
        QCOMPARE(probe.chooser.size(), dialog == "chooser" ? 1 : 0);
        QCOMPARE(probe.install.size(), dialog == "install" ? 1 : 0);
        QCOMPARE(probe.noWatch.size(), dialog == "noWatch" ? 1 : 0);
        if (dialog == "chooser") {
            // The first argument of the first emission: the chooser's rows, each a map.
            const QVariantList rows = probe.chooser.first().first().toList();
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.at(0).toMap().value("detail").toString(), english("watchNearby"));
            QCOMPARE(rows.at(1).toMap().value("detail").toString(), english("watchReachable"));
            if (choose >= 0)
                handOff.chooseWatch(choose);
            else
                handOff.cancelChoice();
            // Runs after a choice and after a cancel alike. If it still sent, `sentTo` would hold
            // "w2" and "w1" in the first case and "w1" in the second.
            handOff.chooseWatch(0); // a late row of a closed chooser sends nothing
        }
        // The dialog names the first watch listed, though neither of them has the app.
        if (dialog == "install")
            QVERIFY(probe.install.first().first().toString().contains("Pixel Watch"));
        const Timestamp after = Timestamp::now();

        QCOMPARE(side.sentTo, sentTo.isEmpty() ? QStringList() : QStringList { sentTo });
        // When nothing is sent this is just "watch:", which must not be in the trusted list
        // either.
        const QString trustedId = "watch:" + sentTo;
        // The watch becomes trusted only by a send that succeeded. In the failing row "w1" was
        // sent to, yet "watch:w1" must be absent.
        QCOMPARE(viewer.appState().trustedViewerDeviceIds().contains(trustedId), !sentTo.isEmpty() && sendResult);
        // Without a send there must be no result message of any kind, and there is no payload to
        // look at below.
        if (sentTo.isEmpty()) {
            QCOMPARE(probe.sends.size() + probe.snackBars.size() + probe.fallback.size(), 0);
            return;
        }
        QCOMPARE(probe.snackBars.size(), 1);
        QCOMPARE(probe.snackBars.first().first().toString(),
            english(sendResult ? "watchStreamSent" : "watchStreamSendFailed"));
        // A failed send gives two things: the failure message and the fallback dialog. A
        // successful one gives only its message.
        QCOMPARE(probe.fallback.size(), sendResult ? 0 : 1);

        // A local camera: the pairing code stands in for a token, for 300 s from the choice.
        const Json &payload = handOff.lastPayload();
        // Reached by the failing row too, so the payload must be kept whatever the watch answered.
        QCOMPARE(keysOf(payload), QStringList({ "type", "createdAt", "expiresAt", "accessToken",
                                      "trustedViewerDeviceId", "trustedViewerName", "stream" }));
        QCOMPARE(textAt(payload, "type"), QStringLiteral("open_stream"));
        QCOMPARE(textAt(payload, "accessToken"), QStringLiteral("123456"));
        QCOMPARE(textAt(payload, "trustedViewerDeviceId"), trustedId);
        const QString watchName = sentTo == "w1" ? "Pixel Watch" : "Galaxy Watch";
        QCOMPARE(textAt(payload, "trustedViewerName"), watchName + " (" + english("smartwatch") + ")");
        const Timestamp expires = *Timestamp::parse(textAt(payload, "expiresAt"));
        QVERIFY(!expires.isUtc()); // local times, as the watch reads them
        // If `before` is 10:00:00.000 and `after` is 10:00:00.040, the expiry must lie between
        // 10:05:00.000 and 10:05:00.040.
        QVERIFY(expires >= before.addMilliseconds(300'000) && expires <= after.addMilliseconds(300'000));
        const Json &stream = payload.at("stream");
        QCOMPARE(textAt(stream, "name"), QStringLiteral("Nursery tablet")); // the device name, trimmed
        QCOMPARE(textAt(stream, "code"), QStringLiteral("123456"));
        // Compared as text: the stream's last connection and the payload's creation must be
        // written as the very same time.
        QCOMPARE(textAt(stream, "lastConnected"), textAt(payload, "createdAt"));
        // The nested stream has to be readable as an ordinary history item, not just carry the
        // right fields.
        QCOMPARE(StreamHistoryItem::fromJson(stream).streamId(), item.streamId());
        if (sendResult)
            QVERIFY(viewer.appState().trustedViewerDeviceIds().contains(trustedId));
    }

    // A cloud camera asks the server for a watch token; an answer without an expiry keeps the pairing code.
    void cloudToken_data()
    {
        QTest::addColumn<bool>("standIn"); // the real stand-in, else a LAN host answering without "expiresAt"
        QTest::newRow("the stand-in's watch-token route") << true;
        QTest::newRow("an answer without expiresAt") << false;
    }
    void cloudToken()
    {
        QFETCH(bool, standIn);
        CloudStandIn cloud;
        LoopbackHttpServer host;
        QString serverHttp;
        // Fresh ids for each run, so the server's token can be told apart from the pairing code
        // later on.
        const QString streamId = newUuidV4();
        const QString code = newUuidV4();
        if (standIn) {
            QVERIFY(cloud.start());
            serverHttp = cloud.httpBase();
            QVERIFY(awaitFuture(ServerApi(serverHttp).allocateStream(
                Json::object(), code, std::nullopt, std::nullopt, "eu", streamId)));
        } else {
            // Gives the same answer to every request whatever its path, so the path is checked
            // afterwards from the recorded requests.
            host.setHandler([](const QHttpServerRequest &) {
                return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArrayLiteral(R"({"token":"t-9"})"));
            });
            QVERIFY(host.start());
            serverHttp = host.httpUrl().toString();
        }
        ViewerInstallation viewer;
        // The "cloud" connection method is what makes the hand-off ask the server for a token,
        // although both servers here run on this computer.
        const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = streamId, .code = code,
            .serverWs = "ws://127.0.0.1:1/ws", .serverHttp = serverHttp, .connectionMethod = "cloud" });
        TestWatchSide side(ordered_json::array({ watchEntry("w1", "Pixel Watch", true) }));
        ViewerWatchHandOff handOff(viewer.appState(), item, englishTexts(), [] { return true; });
        handOff.setBridge(WatchBridgeService(side.channel));
        // Connected before the hand-off starts, so that no emission is missed.
        QSignalSpy sends(&handOff, &ViewerWatchHandOff::sendFinished);
        handOff.openOnWatch();
        // wait() only notices a signal that arrives while it runs. This relies on the send
        // finishing later, from the event loop, once the server has answered over HTTP.
        QVERIFY(sends.wait(kTestWaitBackstopMs));
        const Json &payload = handOff.lastPayload();
        const QString token = textAt(payload, "accessToken");
        // The token takes the pairing code's place inside the stream as well, so the two fields
        // must always agree.
        QCOMPARE(textAt(payload.at("stream"), "code"), token);
        if (!standIn) {
            // The answer held "t-9" but no expiry, so the code is kept. A single recorded request
            // also shows that the incomplete answer was not asked for again.
            QCOMPARE(token, code);
            QCOMPARE(host.requests().size(), 1);
            QCOMPARE(host.requests().first().path, "/api/streams/" + streamId + "/watch-token");
            const Json body = Json::parse(host.requests().first().body.toStdString());
            // Two identities go into the request: the watch, as "watch:" and its node id, is the
            // viewer to be let in, while the client block carries this installation's own device
            // id.
            QCOMPARE(textAt(body, "viewerDeviceId"), QStringLiteral("watch:w1"));
            const Json &client = body.at("client");
            QCOMPARE(textAt(client, "clientRole"), QStringLiteral("viewer"));
            QCOMPARE(textAt(client, "target"), QStringLiteral("watch"));
            QCOMPARE(textAt(client, "deviceId"), viewer.appState().deviceId());
            return;
        }
        // A real token must replace the code; being equal to it would mean that the fallback was
        // used.
        QVERIFY(!token.isEmpty() && token != code);
        QVERIFY(*Timestamp::parse(textAt(payload, "expiresAt")) > Timestamp::nowUtc());
        // The token opens the stream's route, as the watch will use it.
        QVERIFY(awaitFuture(ServerApi(serverHttp).streamRoute(Json::object(), token, streamId)));
    }
};

// Supplies main() and the application object with its event loop. The moc file has to be included
// below because the test class is declared in this .cpp and not in a header.
QTEST_MAIN(TestViewerShareWatch)
#include "tst_viewer_share_watch.moc"
