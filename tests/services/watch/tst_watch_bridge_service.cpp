/*
 * Checks how the watch bridge turns the replies of the platform channel into the app's own values.
 * A fake channel takes the place of the native side: in most tests it gives one fixed reply, and
 * in the sending test it also records the arguments it was called with. The cases run from no
 * channel at all, through null and malformed answers, to platform errors.
 */
#include <QtTest>

#include "fake_platform_channel.h"
#include "services/watch/watch_bridge_service.h"

using nlohmann::ordered_json;

class TestWatchBridgeService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutNativeSide();
    void watchesFromTheNativeList();
    void platformErrorsReachTheCaller();
    void pendingStream_data();
    void pendingStream();
    void sendsThePayloadAsJsonText();
};

// Makes a channel that gives the same reply whatever the method or arguments, so one bridge can be
// asked several things. The handler holds its own copy of the reply, which therefore outlives this
// call.
static std::shared_ptr<FakePlatformChannel> answering(ChannelReply reply)
{
    return std::make_shared<FakePlatformChannel>([reply](const QString &, const ordered_json &) { return reply; });
}

void TestWatchBridgeService::withoutNativeSide()
{
    // Without a channel each call gives its "nothing there" value and does not throw.
    WatchBridgeService bridge;
    QVERIFY(!bridge.supported());
    QVERIFY(bridge.connectedWatches().isEmpty());
    QVERIFY(!bridge.sendStreamToWatch(QStringLiteral("w1"), Json::object()));
    QVERIFY(!bridge.openWearInstall());
    QCOMPARE(bridge.getAndClearPendingStream(), std::nullopt);
}

void TestWatchBridgeService::watchesFromTheNativeList()
{
    // The entry with an empty id and the bare 5 are dropped. The watch w1 has no name and gets the
    // default one, and the text "yes" does not count as true for appInstalled.
    WatchBridgeService bridge(answering(ChannelReply::answer(
        ordered_json::parse(R"([{"id":"","name":"A"},{"id":"w1"},5,{"id":"w2","name":"B","nearby":true,"appInstalled":"yes"}])"))));
    const QList<WatchBridgeDevice> watches = bridge.connectedWatches();
    QCOMPARE(watches, (QList<WatchBridgeDevice>{{QStringLiteral("w1"), QStringLiteral("Wear OS watch"), false, false},
                                                {QStringLiteral("w2"), QStringLiteral("B"), true, false}}));
    // A null answer reads as no watches and as not supported, not as an error.
    QVERIFY(WatchBridgeService(answering(ChannelReply::answer(nullptr))).connectedWatches().isEmpty());
    QVERIFY(!WatchBridgeService(answering(ChannelReply::answer(nullptr))).supported());
}

void TestWatchBridgeService::platformErrorsReachTheCaller()
{
    WatchBridgeService bridge(answering(ChannelReply::platformError(QStringLiteral("NO_WATCH"))));
    QVERIFY_THROWS_EXCEPTION(WatchBridgeError, bridge.supported());
    QVERIFY_THROWS_EXCEPTION(WatchBridgeError, bridge.connectedWatches());
    QVERIFY_THROWS_EXCEPTION(WatchBridgeError, bridge.openWearInstall());
    QCOMPARE(bridge.getAndClearPendingStream(), std::nullopt); // swallowed here
}

void TestWatchBridgeService::pendingStream_data()
{
    QTest::addColumn<QString>("answer"); // the native side's text
    QTest::addColumn<QString>("streamId"); // "" for none
    QTest::newRow("a saved camera") << R"({"stream":{"streamId":"s1"}})" << "s1";
    QTest::newRow("empty object") << "{}" << "";
    QTest::newRow("a list") << "[1]" << "";
    QTest::newRow("not JSON") << "{stream" << "";
    QTest::newRow("stream not an object") << R"({"stream":"s1"})" << "";
    QTest::newRow("wrongly typed key") << R"({"stream":{"streamId":5}})" << "";
    QTest::newRow("empty text") << "" << "";
}

void TestWatchBridgeService::pendingStream()
{
    QFETCH(QString, answer);
    QFETCH(QString, streamId);
    WatchBridgeService bridge(answering(ChannelReply::answer(answer.toStdString())));
    const std::optional<StreamHistoryItem> item = bridge.getAndClearPendingStream();
    // A null QString equals an empty one, so "no item" matches the rows whose stream id is "".
    QCOMPARE(item ? item->streamId() : QString(), streamId);
    // The answer does not name a connection method, so this value is filled in when the stream is
    // read.
    if (item)
        QCOMPARE(item->connectionMethod(), QStringLiteral("cloud"));
}

void TestWatchBridgeService::sendsThePayloadAsJsonText()
{
    ordered_json seen;
    auto channel = std::make_shared<FakePlatformChannel>([&](const QString &, const ordered_json &arguments) {
        seen = arguments;
        return ChannelReply::answer(true);
    });
    Json payload = Json::object();
    payload["type"] = "open_stream";
    QVERIFY(WatchBridgeService(channel).sendStreamToWatch(QStringLiteral("w1"), payload));
    QCOMPARE(seen.size(), 2u);
    QCOMPARE(QString::fromStdString(seen.at("nodeId").get<std::string>()), QStringLiteral("w1"));
    const std::string expected = "{\"type\":\"open_stream\"}";
    // The payload must arrive as a string holding compact JSON; get() would throw if it were a
    // nested object.
    QCOMPARE(seen.at("payload").get<std::string>(), expected);
}

QTEST_GUILESS_MAIN(TestWatchBridgeService)
#include "tst_watch_bridge_service.moc"
