// The home's first-run coach without views: when it is offered, its two steps and their targets, what finishing
// records (in the preference file, as the next start reads it), and where its frame and card go.
#include <QTemporaryDir>
#include <QtTest>

#include "core/app_state.h"
#include "features/home/home_coach.h"
#include "features/home/home_coach_geometry.h"
#include "features/home/home_screen_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

namespace {

struct CoachProfile
{
    explicit CoachProfile(std::function<void(PreferenceStore &)> seed = {})
    {
        {
            PreferenceStore prefs = PreferenceStore::open(path());
            prefs.setBool(QStringLiteral("onboardingSeen"), true);
            if (seed)
                seed(prefs);
        }
        reload();
    }
    /// As the next start reads the profile.
    void reload()
    {
        state.reset();
        prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(path()));
        state = std::make_unique<AppState>(*prefs, secure);
        state->load();
    }
    QString path() const { return dir.filePath(QStringLiteral("preferences.json")); }
    void saveCamera()
    {
        state->saveHistory(StreamHistoryItem({ .name = QStringLiteral("Nursery"),
            .streamId = QStringLiteral("stream-1"), .code = QStringLiteral("code-1") }));
    }

    QTemporaryDir dir;
    MemorySecureStore secure;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<AppState> state;
};

} // namespace

class TestHomeCoach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offeredUntilTheCurrentVersionIsSeen_data()
    {
        QTest::addColumn<bool>("onboardingSeen");
        QTest::addColumn<int>("versionSeen"); // -1: nothing stored
        QTest::addColumn<bool>("offered");
        QTest::newRow("onboarding not seen") << false << -1 << false;
        QTest::newRow("nothing seen yet") << true << -1 << true;
        QTest::newRow("an earlier coach seen") << true << 1 << true;
        QTest::newRow("this coach seen") << true << 2 << false;
        QTest::newRow("a later coach seen") << true << 3 << false;
    }
    void offeredUntilTheCurrentVersionIsSeen()
    {
        QFETCH(bool, onboardingSeen);
        QFETCH(int, versionSeen);
        QFETCH(bool, offered);
        CoachProfile profile([&](PreferenceStore &prefs) {
            prefs.setBool(QStringLiteral("onboardingSeen"), onboardingSeen);
            if (versionSeen >= 0)
                prefs.setInt(QStringLiteral("homeCoachVersionSeen"), versionSeen);
        });
        HomeCoach coach;
        coach.setAppState(profile.state.get());
        coach.maybeShow();
        QCOMPARE(coach.step(), offered ? 0 : -1);
        QCOMPARE(coach.shown(), offered);
    }

    // Start button, then the empty list's add button; OK records the coach, which the next start then skips.
    void twoStepsThenRecorded()
    {
        CoachProfile profile;
        HomeCoach coach;
        coach.setAppState(profile.state.get());
        coach.maybeShow();
        QCOMPARE(coach.targetKey(), QStringLiteral("start"));
        QCOMPARE(coach.buttonKey(), QStringLiteral("next"));
        coach.next();
        QCOMPARE(coach.step(), 1);
        QCOMPARE(coach.targetKey(), QStringLiteral("emptyList"));
        QCOMPARE(coach.titleKey(), QStringLiteral("viewCameraCoachTitle"));
        QCOMPARE(coach.buttonKey(), QStringLiteral("ok"));
        // Nothing is recorded before the end.
        QCOMPARE(PreferenceStore::open(profile.path()).getInt(QStringLiteral("homeCoachVersionSeen")), std::nullopt);

        coach.next();
        QCOMPARE(coach.step(), -1);
        QVERIFY(!coach.shown());
        const PreferenceStore file = PreferenceStore::open(profile.path());
        QCOMPARE(file.getInt(QStringLiteral("homeCoachVersionSeen")), std::optional<qint64>(2));
        QCOMPARE(file.getBool(QStringLiteral("homeCoachSeen")), std::optional(true));

        profile.reload();
        HomeCoach next;
        next.setAppState(profile.state.get());
        next.maybeShow();
        QCOMPARE(next.step(), -1);
    }

    void theSecondStepFramesTheFloatingButtonOnceACameraIsSaved()
    {
        CoachProfile profile;
        HomeCoach coach;
        coach.setAppState(profile.state.get());
        coach.maybeShow();
        coach.next();
        QSignalSpy retargeted(&coach, &HomeCoach::targetKeyChanged);
        profile.saveCamera();
        QCOMPARE(coach.targetKey(), QStringLiteral("addButton"));
        QCOMPARE(retargeted.count(), 1);
    }

    // Taken away (a link connecting) or cut short by quitting: nothing recorded, offered again at the next start.
    void removedOrQuitMidwayComesBack()
    {
        CoachProfile profile;
        {
            HomeCoach coach;
            coach.setAppState(profile.state.get());
            coach.maybeShow();
            coach.next();
            coach.remove();
            QCOMPARE(coach.step(), -1);
            coach.next(); // a late tap on a copy that is going away
            QCOMPARE(coach.step(), -1);
        }
        {
            HomeCoach quitting;
            quitting.setAppState(profile.state.get());
            quitting.maybeShow();
        }
        profile.reload();
        HomeCoach again;
        again.setAppState(profile.state.get());
        again.maybeShow();
        QCOMPARE(again.step(), 0);
    }

    // Through the home's state: the coach comes after the review prompt's turn, only over the Home tab, and a
    // link that is about to connect takes it away.
    void inTheHomesStartTasks()
    {
        CoachProfile profile;
        HomeScreenState home;
        home.setAppState(profile.state.get());
        HomeCoach *coach = home.coach();
        QSignalSpy reviewDue(&home, &HomeScreenState::reviewPromptDue);
        home.runStartTasks();
        QCOMPARE(reviewDue.count(), 1);
        QCOMPARE(coach->step(), -1); // waits for the prompt
        home.reviewPromptAnswered();
        QCOMPARE(coach->step(), 0);
        QVERIFY(coach->shown());

        QSignalSpy shown(coach, &HomeCoach::shownChanged);
        home.selectTab(HomeScreenState::WorksWithTab);
        QVERIFY(!coach->shown());
        home.selectTab(HomeScreenState::HomeTab);
        QVERIFY(coach->shown());
        QCOMPARE(shown.count(), 2);

        Q_EMIT home.homeCoachRemovalRequested();
        QCOMPARE(coach->step(), -1);
        QCOMPARE(profile.state->homeCoachVersionSeen(), 0);
    }

    void theFrameGrowsAroundTheTarget()
    {
        const QRectF target(100, 200, 300, 56);
        QCOMPARE(HomeCoachGeometry::frame(target, true), QRectF(86, 186, 328, 84));
        QCOMPARE(HomeCoachGeometry::frame(target, false), QRectF(88, 188, 324, 80));

        QVariantMap laidOut = HomeCoach::layout(0, target, true, 420, 760, 0, 0);
        QVERIFY(laidOut.value(QStringLiteral("hasTarget")).toBool());
        QCOMPARE(laidOut.value(QStringLiteral("frame")).toRectF(), QRectF(86, 186, 328, 84));
        // Not laid out: no frame; the card still has its place.
        QVariantMap alone = HomeCoach::layout(0, QRectF(0, 0, 0, 0), true, 420, 760, 0, 0);
        QVERIFY(!alone.value(QStringLiteral("hasTarget")).toBool());
        QCOMPARE(alone.value(QStringLiteral("cardTop")).toDouble(), 760.0 - 110 - 190);
    }

    void cardTops_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("frameBottom"); // -1: no target
        QTest::addColumn<double>("expected");
        // Step 0 assumes a card 190 high: under the frame when b + 18 <= H - bottom - 190 - 18.
        QTest::newRow("room under the target") << 0 << 760.0 << 0.0 << 0.0 << 300.0 << 318.0;
        QTest::newRow("just room, insets counted") << 0 << 760.0 << 20.0 << 30.0 << 504.0 << 522.0;
        QTest::newRow("one pixel short") << 0 << 760.0 << 20.0 << 30.0 << 505.0 << 760.0 - 30 - 110 - 190;
        QTest::newRow("no target") << 0 << 800.0 << 0.0 << 0.0 << -1.0 << 500.0;
        QTest::newRow("low window: not above the top bound") << 0 << 300.0 << 24.0 << 0.0 << 280.0 << 36.0;
        // Lower than the top inset plus 12: the bounds cross; the top bound wins.
        QTest::newRow("so low the bounds cross") << 0 << 30.0 << 24.0 << 0.0 << 20.0 << 36.0;
        QTest::newRow("second step at the top") << 1 << 760.0 << 24.0 << 0.0 << 700.0 << 36.0;
        QTest::newRow("second step, bounds crossed") << 1 << 30.0 << 24.0 << 0.0 << -1.0 << 36.0;
    }
    void cardTops()
    {
        QFETCH(int, step);
        QFETCH(double, height);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, frameBottom);
        QFETCH(double, expected);
        std::optional<QRectF> frame;
        if (frameBottom >= 0)
            frame = QRectF(10, frameBottom - 80, 300, 80);
        QCOMPARE(HomeCoachGeometry::cardTop(step, height, top, bottom, frame, HomeCoachGeometry::assumedCardHeight(step)),
            expected);
    }
};

QTEST_GUILESS_MAIN(TestHomeCoach)
#include "tst_home_coach.moc"
