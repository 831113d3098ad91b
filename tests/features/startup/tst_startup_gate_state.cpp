/*
 * Drives the start-up gate by hand: the intro timer fires only when a test says so, and the stored
 * state loads only when a test loads it, so both orders can be tried without waiting. init()
 * renews folders, preferences and secure store before each test function or data row. A test
 * prepares these, then calls makeGate(), which builds the AppState over them and the gate over
 * that. Results are read from page(), upcomingPage(), the signal spies and the timer's log.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/startup_gate_state.h"
#include "manual_intro_timer.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

using Page = StartupGateState::Page;

class TestStartupGateState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        // The store is a plain member, so a new value replaces what an earlier test left in it,
        // such as the failing switch of failedLoadStillOpensTheGate().
        _secure = MemorySecureStore();
    }
    void cleanup()
    {
        // Taken down in the reverse of the order they are built on one another. Clearing _state
        // also matters for the next test, because makeGate() builds an AppState only when there is
        // none.
        _gate.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void introNeedsBothTimeAndLoad_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::addColumn<bool>("onboardingSeen");
        QTest::addColumn<int>("expected");
        // A quick load still shows the whole intro; a slow one keeps it until it ends.
        QTest::newRow("load at 300 ms, fresh") << true << false << int(Page::Onboarding);
        // The times in the row names stand only for the order of the two events; no row waits for
        // them.
        QTest::newRow("load at 5 s, fresh") << false << false << int(Page::Onboarding);
        QTest::newRow("load at 300 ms, onboarding seen") << true << true << int(Page::Home);
        QTest::newRow("load at 5 s, onboarding seen") << false << true << int(Page::Home);
    }
    void introNeedsBothTimeAndLoad()
    {
        QFETCH(bool, loadFirst);
        QFETCH(bool, onboardingSeen);
        QFETCH(int, expected);
        if (onboardingSeen)
            _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        // The flag has to be in the preferences before load(), which is when the state picks it
        // up.
        makeGate();
        QSignalSpy pageChanged(_gate.get(), &StartupGateState::pageChanged);
        _gate->start();
        // The manual timer only notes the interval it was asked for, so this checks the length of
        // the intro without spending it.
        QCOMPARE(_timerLog->lastIntervalMs, 1200);

        if (loadFirst) {
            _state->load();
            QCOMPARE(_gate->page(), Page::Intro);
            _timer->fire();
        } else {
            _timer->fire();
            QVERIFY(_gate->introElapsed());
            QCOMPARE(_gate->page(), Page::Intro);
            _state->load();
        }
        QCOMPARE(int(_gate->page()), expected);
        // One change means the gate went straight from the intro to the expected page; with
        // onboarding seen, a detour through Onboarding would count two.
        QCOMPARE(pageChanged.count(), 1);
    }

    // The page after the intro is known from the load on, while the intro still shows, so its view can be made
    // ahead; it follows the onboarding flag from then on.
    void upcomingPageIsKnownOnceTheStateHasLoaded()
    {
        makeGate();
        QSignalSpy upcomingChanged(_gate.get(), &StartupGateState::upcomingPageChanged);
        _gate->start();
        QCOMPARE(_gate->upcomingPage(), Page::Intro);
        _state->load();
        QCOMPARE(_gate->upcomingPage(), Page::Onboarding);
        QCOMPARE(_gate->page(), Page::Intro);
        QCOMPARE(upcomingChanged.count(), 1);
        _state->completeOnboarding();
        QCOMPARE(_gate->upcomingPage(), Page::Home);
        QCOMPARE(_gate->page(), Page::Intro);
        _timer->fire();
        QCOMPARE(_gate->page(), Page::Home);
        // The load and the finished onboarding make the two changes. The timer adds none, as it
        // moves page() and not upcomingPage().
        QCOMPARE(upcomingChanged.count(), 2);
    }

    void contentFollowsOnboardingAndNeverReturnsToTheIntro()
    {
        makeGate();
        _gate->start();
        _state->load();
        _timer->fire();
        // Attached after the intro has ended, so the count below covers only Home, Onboarding and
        // Home again: three changes, with none from the beta switch.
        QSignalSpy pageChanged(_gate.get(), &StartupGateState::pageChanged);

        _state->completeOnboarding();
        QCOMPARE(_gate->page(), Page::Home);
        _state->setBetaTestingEnabled(true); // another change: nothing to switch
        _state->resetFirstTimeHelpItems();
        QCOMPARE(_gate->page(), Page::Onboarding);
        _state->completeOnboarding();
        QCOMPARE(_gate->page(), Page::Home);
        QCOMPARE(pageChanged.count(), 3);
    }

    // The gate owns the timer, so after _gate.reset() only the shared log can still be asked
    // whether it was cancelled.
    void startIsCountedOnceAndDisposalCancelsTheTimer()
    {
        makeGate();
        _gate->start();
        _gate->start();
        QCOMPARE(_timerLog->starts, 1);
        _gate.reset();
        QVERIFY(_timerLog->cancelled);
    }

    void failedLoadStillOpensTheGate()
    {
        // A keychain that refuses fails the load; everything the preferences hold is still read.
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        _secure.setFailing(true);
        makeGate();
        _gate->start();
        // Must be registered before the load: it keeps the expected message out of the output and
        // fails the test if the message never comes.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Loading the stored state failed.*")));
        bootstrapAppState(*_state);
        QVERIFY(_state->loaded());
        _timer->fire();
        QCOMPARE(_gate->page(), Page::Home);
    }

    void featureCardIsOneOfSixAndFollowsTheLanguage()
    {
        QSet<int> seen;
        // With even picks, the chance that 200 gates miss one of the six cards is about 1 in
        // 10^15, so the size check below does not fail by bad luck.
        for (int i = 0; i < 200; ++i) {
            makeGate();
            QVERIFY(_gate->featureIndex() >= 0 && _gate->featureIndex() < 6);
            seen.insert(_gate->featureIndex());
        }
        QCOMPARE(seen.size(), 6);

        makeGate();
        // The index counts from 0 and the text keys from 1: index 5 uses startupFeature6.
        const QString key = QStringLiteral("startupFeature%1").arg(_gate->featureIndex() + 1);
        QCOMPARE(_gate->featureText(), AppLocalizations::textFor(QStringLiteral("en"), key));
        QSignalSpy textChanged(_gate.get(), &StartupGateState::featureTextChanged);
        _texts.setLanguage(QStringLiteral("de"));
        QCOMPARE(textChanged.count(), 1);
        QCOMPARE(_gate->featureText(), AppLocalizations::textFor(QStringLiteral("de"), key));
        QVERIFY(_gate->featureText() != AppLocalizations::textFor(QStringLiteral("en"), key));
    }

private:
    // Replaces the gate but keeps an existing AppState, so a test may call it repeatedly. The raw
    // pointer and the log are taken before the timer is moved into the gate.
    void makeGate()
    {
        _gate.reset();
        if (!_state)
            _state = std::make_unique<AppState>(*_prefs, _secure);
        auto timer = std::make_unique<ManualIntroTimer>();
        _timer = timer.get();
        _timerLog = timer->log();
        _gate = std::make_unique<StartupGateState>(*_state, _texts, std::move(timer));
    }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    // Not renewed by init(): a language set in one test function carries over to those that run
    // after it.
    AppTexts _texts;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<StartupGateState> _gate;
    // Not owned; valid only while the gate made with it lives.
    ManualIntroTimer *_timer = nullptr;
    std::shared_ptr<ManualIntroTimer::Log> _timerLog;
};

QTEST_GUILESS_MAIN(TestStartupGateState)
#include "tst_startup_gate_state.moc"
