/*
 * Exercises the onboarding screen's state object without a window, with a real AppState over a
 * preference file in temporary folders. The tests play the view: they call advance(), skip() and
 * setPageIndex(), then check the signals sent back and the flag that finishing leaves in both the
 * app state and the preferences. init() builds the chain of folders, preferences, app state and
 * screen anew before each test and cleanup() takes it down from the other end, while the secure
 * store and the texts live as long as the test object.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/onboarding/onboarding_screen_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"

class TestOnboardingScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        _screen = std::make_unique<OnboardingScreenState>();
        _screen->setAppState(_state.get());
        _screen->setTexts(&_texts);
    }
    void cleanup()
    {
        // Released in the reverse order of init(): the screen was given a pointer to the app
        // state, which was itself built on the preferences.
        _screen.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void pagesInOrder()
    {
        const QVariantList pages = _screen->pages();
        QCOMPARE(pages.size(), 4);
        const QStringList titles = {"Velmora", "Pair with QR", "Alerts and activity", "Talk and Listen"};
        const QStringList icons = {"", "qr_code_2", "notifications_active", "record_voice_over"};
        for (int i = 0; i < 4; ++i) {
            const QVariantMap page = pages[i].toMap();
            QCOMPARE(page["title"].toString(), titles[i]);
            QCOMPARE(page["icon"].toString(), icons[i]);
            // Only the first page, the one without an icon, is marked as the brand page.
            QCOMPARE(page["brand"].toBool(), i == 0);
        }
        QCOMPARE(pages[0].toMap()["body"].toString(), QStringLiteral("A calm little window into the nursery."));
    }

    void primaryButtonMovesOnThenFinishes()
    {
        QSignalSpy requested(_screen.get(), &OnboardingScreenState::pageRequested);
        QSignalSpy changed(_state.get(), &AppState::changed);
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(_screen->primaryText(), QStringLiteral("Next"));
            _screen->advance();
            // takeLast() removes the request it reads, so a second one from the same press would
            // remain and fail the count of 0 below.
            QCOMPARE(requested.takeLast().at(0).toInt(), page + 1);
            _screen->setPageIndex(page + 1); // the view arrives there
        }
        QVERIFY(_screen->lastPage());
        QCOMPARE(_screen->primaryText(), QStringLiteral("Start"));
        QVERIFY(!_state->onboardingSeen());
        _screen->advance();
        QCOMPARE(requested.count(), 0);
        QVERIFY(_state->onboardingSeen());
        QCOMPARE(_prefs->getBool(QStringLiteral("onboardingSeen")), std::optional<bool>(true));
        // One change signal for the whole walk: the three presses of Next leave the app state
        // alone.
        QCOMPARE(changed.count(), 1);
    }

    void swipingRelabelsWithoutPressing()
    {
        QSignalSpy relabelled(_screen.get(), &OnboardingScreenState::primaryTextChanged);
        _screen->setPageIndex(3);
        QCOMPARE(_screen->primaryText(), QStringLiteral("Start"));
        _screen->setPageIndex(2);
        QCOMPARE(_screen->primaryText(), QStringLiteral("Next"));
        _screen->setPageIndex(2); // no change: no signal
        _screen->setPageIndex(9); // out of range: held to the last page
        QCOMPARE(_screen->pageIndex(), 3);
        // Start on page 3, Next on page 2, then Start again when 9 is held to 3; the repeated 2
        // adds nothing.
        QCOMPARE(relabelled.count(), 3);
        QVERIFY(!_state->onboardingSeen());
    }

    void skipFinishesFromTheFirstPageAndAgain()
    {
        _screen->skip();
        QVERIFY(_state->onboardingSeen());
        QCOMPARE(_screen->pageIndex(), 0);
        // Finishing again stores the flag again (after a reset elsewhere, say).
        _prefs->remove(QStringLiteral("onboardingSeen"));
        _screen->skip();
        QCOMPARE(_prefs->getBool(QStringLiteral("onboardingSeen")), std::optional<bool>(true));
    }

    void textsFollowTheLanguage()
    {
        QSignalSpy texts(_screen.get(), &OnboardingScreenState::textsChanged);
        QSignalSpy primary(_screen.get(), &OnboardingScreenState::primaryTextChanged);
        // The language stays German in _texts after this test, since init() does not rebuild it;
        // the tests that expect English run earlier, in declaration order.
        _texts.setLanguage(QStringLiteral("de"));
        QCOMPARE(texts.count(), 1);
        QCOMPARE(primary.count(), 1);
        QCOMPARE(_screen->primaryText(), QStringLiteral("Weiter"));
        QCOMPARE(_screen->pages()[1].toMap()["title"].toString(), QStringLiteral("Mit QR koppeln"));
        QCOMPARE(_screen->pages()[0].toMap()["title"].toString(), QStringLiteral("Velmora"));
    }

private:
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    AppTexts _texts;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<OnboardingScreenState> _screen;
};

QTEST_GUILESS_MAIN(TestOnboardingScreenState)
#include "tst_onboarding_screen_state.moc"
