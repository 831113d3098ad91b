#include <QtTest>

#include "features/home/home_link_intake.h"
#include "features/home/home_screen_state.h"
#include "features/streaming/camera_test_fixture.h"
#include "pairing_flow_fixture.h"
#include "platform/deep_link_channel.h"
#include "support/english_texts.h"

namespace {

const QString kOtherStream = uuidText(2);

/// The watch bridge's native side holding one hand-off payload (as text), or nothing; it counts the collections.
class FakeWatchChannel : public PlatformChannel
{
public:
    QString name() const override { return QStringLiteral("tavrin/watch_bridge"); }
    ChannelReply invoke(const QString &method, const Json &) override
    {
        if (method != QLatin1String("getAndClearPendingStream"))
            return ChannelReply::missing();
        ++collected;
        return ChannelReply::answer(pending.has_value() ? Json(std::exchange(pending, std::nullopt)->toStdString()) : Json());
    }
    std::optional<QString> pending;
    int collected = 0;
};

QString handOff(const Json &stream)
{
    return QString::fromStdString(Json { { "type", "open_stream" }, { "stream", stream } }.dump());
}

/// The home's pairing flows and link intake on an app whose route server is a loopback stand-in.
struct Home
{
    Home()
    {
        QVERIFY(routes.start());
        // Any stream's route, from the camera's own LAN address.
        routes.setHandler([](const QHttpServerRequest &request) {
            const QString streamId = request.url().path().section(QLatin1Char('/'), 3, 3);
            return jsonResponse({ { "ok", true },
                { "route",
                    { { "streamId", streamId.toStdString() }, { "serverHttp", "http://10.213.9.2:8787" },
                        { "serverWs", "ws://10.213.9.2:8787/ws" } } } });
        });
        app = std::make_unique<CameraInstallation>(routes.httpUrl().toString(), routes.wsUrl("/ws").toString());
    }
    /// The app started with `initialLink`; its home screen is created.
    void open(const QString &initialLink = {})
    {
        channel = std::make_unique<DeepLinkChannel>(initialLink);
        flows = std::make_unique<PairingFlows>(*app->appState);
        seen = std::make_unique<FlowWatcher>(*flows);
        auto fake = std::make_shared<FakeWatchChannel>();
        watch = fake.get();
        intake = std::make_unique<HomeLinkIntake>(channel.get(), WatchBridgeService(fake));
        intake->setFlows(flows.get());
        QObject::connect(intake.get(), &HomeLinkIntake::homeTabRequested, [this] { ++homeTabs; });
        QObject::connect(intake.get(), &HomeLinkIntake::viewerRequested,
            [this](const StreamHistoryItem &item) { watchViewers.append(item); });
    }
    QString watchLink(const QString &streamId = kPairingStream) const
    {
        return routes.httpUrl(QStringLiteral("/watch/%1").arg(streamId)).toString() + QStringLiteral("?code=") + kPairingCode;
    }
    int lookups() const { return int(routes.requests().size()); }

    LoopbackHttpServer routes;
    std::unique_ptr<CameraInstallation> app;
    std::unique_ptr<DeepLinkChannel> channel;
    std::unique_ptr<PairingFlows> flows;
    std::unique_ptr<FlowWatcher> seen;
    FakeWatchChannel *watch = nullptr;
    std::unique_ptr<HomeLinkIntake> intake;
    int homeTabs = 0;
    QList<StreamHistoryItem> watchViewers;
};

} // namespace

class TestHomeLinkIntake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theInitialLinkConnectsOnceThenTheWatchCameraOpens();
    void laterLinksConnectOnceEach();
    void whatIsNotAPairingIsDroppedSilently_data();
    void whatIsNotAPairingIsDroppedSilently();
    void aWatchCameraIsSavedAsItCame();
    void watchHandOffsThatOpenNothing_data();
    void watchHandOffsThatOpenNothing();
    void aGoneHomeTakesNoLinks();
    void theHomesLaterStartTasksWaitForTheLinksViewer();
    void aLinkWhoseCameraCannotBeReachedSaysSoAndTriesAgain();
};

void TestHomeLinkIntake::theInitialLinkConnectsOnceThenTheWatchCameraOpens()
{
    Home home;
    home.open(QStringLiteral("  %1 \n").arg(home.watchLink()));
    home.watch->pending = handOff({ { "name", "Watch nursery" }, { "streamId", kOtherStream.toStdString() },
        { "code", kPairingCode.toStdString() }, { "serverWs", "wss://relay.test/ws" }, { "serverHttp", "https://api.test" },
        { "lastConnected", "2026-01-02T03:04:05.000" }, { "connectionMethod", "cloud" } });

    home.intake->start();
    // The Home tab first, then the connecting flow; the watch waits for the link's whole road.
    QCOMPARE(home.homeTabs, 1);
    QCOMPARE(home.seen->loadings.size(), 1);
    QCOMPARE(home.watch->collected, 0);
    QTRY_COMPARE(home.seen->viewers.size(), 1);
    QCOMPARE(home.lookups(), 1);
    const StreamHistoryItem item = home.seen->viewers.first();
    QCOMPARE(item.streamId(), kPairingStream);
    QCOMPARE(item.connectionMethod(), "cloud");
    QCOMPARE(item.serverHttp(), "http://10.213.9.2:8787");
    QCOMPARE(home.intake->lastHandledLink(), home.watchLink());
    // The flow has ended, but the viewer it opened is still up.
    QTRY_VERIFY(!home.flows->isBusy());
    QCOMPARE(home.watch->collected, 0);

    // The same link again, now as a later link without white space: looked at, not connected.
    home.channel->deliverLink(home.watchLink());
    QCOMPARE(home.seen->loadings.size(), 1);

    home.intake->viewerClosed();
    QCOMPARE(home.watch->collected, 1);
    QCOMPARE(home.watchViewers.size(), 1);
    QCOMPARE(home.watchViewers.first().name(), "Watch nursery");
    QCOMPARE(home.lookups(), 1);
    QCOMPARE(home.app->appState->history().size(), 2);
    // Start runs once.
    home.intake->start();
    QCOMPARE(home.seen->loadings.size(), 1);
    QCOMPARE(home.watch->collected, 1);
}

void TestHomeLinkIntake::laterLinksConnectOnceEach()
{
    Home home;
    home.open();
    home.intake->start();
    // No initial link: the watch is asked at once, and has nothing.
    QCOMPARE(home.watch->collected, 1);
    QCOMPARE(home.homeTabs, 0);

    home.channel->deliverLink(QStringLiteral(" %1 ").arg(home.watchLink()));
    home.channel->deliverLink(home.watchLink());
    QTRY_COMPARE(home.seen->viewers.size(), 1);
    QCOMPARE(home.lookups(), 1);
    QCOMPARE(home.homeTabs, 1);
    // A link that is not a pairing in between is not remembered: the same link after it is still the last one.
    home.channel->deliverLink(QStringLiteral("https://example.test/not-a-camera"));
    home.channel->deliverLink(home.watchLink());
    // Another camera connects; so does the first again once it is no longer the last.
    home.channel->deliverLink(home.watchLink(kOtherStream));
    QTRY_COMPARE(home.seen->viewers.size(), 2);
    home.channel->deliverLink(home.watchLink());
    QTRY_COMPARE(home.seen->viewers.size(), 3);
    QCOMPARE(home.lookups(), 3);
    QCOMPARE(home.homeTabs, 3);
    QVERIFY(home.seen->questions.isEmpty());
}

void TestHomeLinkIntake::whatIsNotAPairingIsDroppedSilently_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("white space") << QStringLiteral(" \t\n ");
    QTest::newRow("a web page") << QStringLiteral("https://example.test/");
    QTest::newRow("watch link without code") << QStringLiteral("https://example.test/watch/%1").arg(kPairingStream);
    QTest::newRow("JSON of another kind") << QStringLiteral(R"({"type":"open_stream"})");
    QTest::newRow("a velmora: link left encoded") << QStringLiteral("velmora:%7B%22t%22%3A%22tq%22%7D");
}

void TestHomeLinkIntake::whatIsNotAPairingIsDroppedSilently()
{
    QFETCH(QString, link);
    Home home;
    home.open(link);
    home.intake->start();
    home.channel->deliverLink(link);
    home.intake->_handleDeepLinkMethodCall(QStringLiteral("onLink"), nullptr);
    home.intake->_handleDeepLinkMethodCall(QStringLiteral("openLink"), QStringLiteral("ignored").toStdString());
    QCOMPARE(home.homeTabs, 0);
    QVERIFY(home.seen->snacks.isEmpty());
    QVERIFY(home.seen->questions.isEmpty() && home.seen->loadings.isEmpty());
    QCOMPARE(home.lookups(), 0);
    QCOMPARE(home.intake->lastHandledLink(), QString());
    // The watch step still ran after it.
    QCOMPARE(home.watch->collected, 1);
}

void TestHomeLinkIntake::aWatchCameraIsSavedAsItCame()
{
    Home home;
    home.open();
    const Json stream { { "name", "Nursery" }, { "streamId", kOtherStream.toStdString() },
        { "code", kPairingCode.toStdString() }, { "serverWs", "ws://10.213.9.2:8787/ws" },
        { "serverHttp", "http://10.213.9.2:8787" }, { "lastConnected", "2026-01-02T03:04:05.000" },
        { "connectionMethod", "local" }, { "childId", "child-1" }, { "childName", "Mia" },
        { "deviceName", "Kitchen tablet" } };
    home.watch->pending = handOff(stream);
    home.intake->start();
    QCOMPARE(home.watchViewers.size(), 1);
    const StreamHistoryItem &item = home.watchViewers.first();
    QCOMPARE(item, StreamHistoryItem::fromJson(stream));
    QCOMPARE(item.connectionMethod(), "local");
    QCOMPARE(item.childName(), std::optional<QString>("Mia"));
    QCOMPARE(home.app->appState->history(), QList<StreamHistoryItem> { item });
    QCOMPARE(home.app->secureStore().values().value(AppState::_historyCodeKey(kOtherStream)), kPairingCode);
    // No lookup and no message.
    QCOMPARE(home.lookups(), 0);
    QVERIFY(home.seen->snacks.isEmpty());

    // Collected once: a restored window finds nothing more; a hidden one does not even ask.
    home.intake->windowShownChanged(false);
    QCOMPARE(home.watch->collected, 1);
    home.intake->windowShownChanged(true);
    QCOMPARE(home.watch->collected, 2);
    QCOMPARE(home.watchViewers.size(), 1);
}

void TestHomeLinkIntake::watchHandOffsThatOpenNothing_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("empty stream id") << handOff({ { "name", "Nursery" }, { "streamId", "" }, { "code", "c" } });
    QTest::newRow("no stream object") << QStringLiteral(R"({"type":"open_stream"})");
    QTest::newRow("not JSON") << QStringLiteral("open_stream");
}

void TestHomeLinkIntake::watchHandOffsThatOpenNothing()
{
    QFETCH(QString, payload);
    Home home;
    home.open();
    home.watch->pending = payload;
    home.intake->windowShownChanged(true);
    QCOMPARE(home.watch->collected, 1);
    QVERIFY(home.watchViewers.isEmpty());
    QVERIFY(home.app->appState->history().isEmpty());
}

void TestHomeLinkIntake::aGoneHomeTakesNoLinks()
{
    Home home;
    home.open();
    home.intake->start();
    home.intake.reset();
    home.channel->deliverLink(home.watchLink());
    QCOMPARE(home.lookups(), 0);
    QVERIFY(home.seen->loadings.isEmpty());
}

QTEST_GUILESS_MAIN(TestHomeLinkIntake)
void TestHomeLinkIntake::theHomesLaterStartTasksWaitForTheLinksViewer()
{
    Home home;
    home.open(home.watchLink());
    HomeScreenState screen;
    screen.setAppState(home.app->appState.get());
    screen.setLinks(home.intake.get());
    screen.selectTab(HomeScreenState::RecordingsTab);
    QStringList order;
    QObject::connect(&screen, &HomeScreenState::homeCoachRemovalRequested, [&] { order << "no coach"; });
    QObject::connect(&screen, &HomeScreenState::reviewPromptDue, [&] { order << "review"; });
    QObject::connect(&screen, &HomeScreenState::homeCoachDue, [&] { order << "coach"; });

    screen.runStartTasks();
    // The link selects Home and takes any coach down before it connects; its viewer comes first.
    QCOMPARE(screen.selectedTab(), int(HomeScreenState::HomeTab));
    QCOMPARE(order, QStringList { "no coach" });
    QTRY_COMPARE(home.seen->viewers.size(), 1);
    QTRY_VERIFY(!home.flows->isBusy());
    screen.reviewPromptAnswered(); // an early answer has no prompt to answer
    QCOMPARE(order, QStringList { "no coach" });

    home.intake->viewerClosed();
    QCOMPARE(order, (QStringList { "no coach", "review" }));
    QCOMPARE(home.watch->collected, 1);
    screen.reviewPromptAnswered();
    screen.reviewPromptAnswered();
    QCOMPARE(order, (QStringList { "no coach", "review", "coach" }));
    // Once per home.
    screen.runStartTasks();
    QCOMPARE(order.size(), 3);
}

// The camera of the link is down, or its route is off: the route server answers 404. The user is told so, in the
// app's words, and may try again; nothing is saved (nor opened) until a route is found.
void TestHomeLinkIntake::aLinkWhoseCameraCannotBeReachedSaysSoAndTriesAgain()
{
    Home home;
    bool cameraUp = false;
    home.routes.setHandler([&cameraUp](const QHttpServerRequest &request) {
        if (!cameraUp)
            return jsonResponse({ { "ok", false }, { "error", "stream not found" } }, QHttpServerResponder::StatusCode::NotFound);
        const QString streamId = request.url().path().section(QLatin1Char('/'), 3, 3);
        return jsonResponse({ { "ok", true },
            { "route",
                { { "streamId", streamId.toStdString() }, { "serverHttp", "http://10.213.9.2:8787" },
                    { "serverWs", "ws://10.213.9.2:8787/ws" } } } });
    });
    home.open(home.watchLink());
    home.intake->start();

    QTRY_VERIFY(home.seen->lastIs(PairingQuestion::Kind::LinkUnreachable));
    QCOMPARE(home.seen->last()->text(), english("cameraNotFound"));
    QVERIFY(home.app->appState->history().isEmpty());
    QVERIFY(home.seen->viewers.isEmpty());
    QVERIFY(home.flows->isBusy()); // the start waits for the answer
    QCOMPARE(home.watch->collected, 0);

    // Tried again while it is still down: asked once more, still nothing saved.
    home.seen->last()->confirm(true);
    QTRY_COMPARE(home.lookups(), 2);
    QTRY_COMPARE(home.seen->questions.size(), 2);
    QVERIFY(home.seen->lastIs(PairingQuestion::Kind::LinkUnreachable));
    QVERIFY(home.app->appState->history().isEmpty());

    // The camera is back: the next try saves it and opens the viewer.
    cameraUp = true;
    home.seen->last()->confirm(true);
    QTRY_COMPARE(home.seen->viewers.size(), 1);
    QCOMPARE(home.seen->viewers.first().streamId(), kPairingStream);
    QCOMPARE(home.app->appState->history().size(), 1);
    QVERIFY(home.seen->snacks.isEmpty());

    // Given up: the flow ends with nothing saved and the start goes on.
    Home other;
    other.routes.setHandler([](const QHttpServerRequest &) {
        return jsonResponse({ { "ok", false } }, QHttpServerResponder::StatusCode::NotFound);
    });
    other.open(other.watchLink());
    other.intake->start();
    QTRY_VERIFY(other.seen->lastIs(PairingQuestion::Kind::LinkUnreachable));
    other.seen->last()->confirm(false);
    QTRY_COMPARE(other.watch->collected, 1);
    QVERIFY(other.app->appState->history().isEmpty());
    QVERIFY(other.seen->viewers.isEmpty());
}

#include "tst_home_link_intake.moc"
