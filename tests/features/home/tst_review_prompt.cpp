// The review prompt without views: asked from the second start on, once per installation whatever the answer,
// recorded before it shows; "good" goes to the store or to the thanks; "needs work" offers the feedback mail.
#include <QTemporaryDir>
#include <QtTest>

#include "core/app_state.h"
#include "features/home/review_prompt.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/recorded_urls.h"

namespace {

/// A store that says what it is asked.
struct FakeStore final : StoreReview
{
    FakeStore(bool available, bool takes, int *requests) : _available(available), _takes(takes), _requests(requests) {}
    bool isAvailable() override { return _available; }
    bool request() override
    {
        ++*_requests;
        return _takes;
    }
    bool _available;
    bool _takes;
    int *_requests;
};

/// A profile that has been started `starts` times before this one.
struct ReviewProfile
{
    explicit ReviewProfile(int starts)
    {
        {
            PreferenceStore seed = PreferenceStore::open(path());
            seed.setBool(QStringLiteral("onboardingSeen"), true);
            if (starts > 0)
                seed.setInt(QStringLiteral("launchCount"), starts);
        }
        restart();
    }
    QString path() const { return dir.filePath(QStringLiteral("preferences.json")); }
    void restart()
    {
        state.reset();
        prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(path()));
        state = std::make_unique<AppState>(*prefs, secure);
        state->load();
    }
    std::optional<bool> storedFlag() const
    {
        return PreferenceStore::open(path()).getBool(QStringLiteral("reviewPromptShown"));
    }

    QTemporaryDir dir;
    MemorySecureStore secure;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<AppState> state;
};

} // namespace

class TestReviewPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { _texts.setLanguage(QStringLiteral("en")); }

    void notOnTheFirstStart()
    {
        ReviewProfile profile(0);
        ReviewPrompt prompt;
        prompt.setAppState(profile.state.get());
        QSignalSpy finished(&prompt, &ReviewPrompt::finished);
        prompt.start();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(prompt.dialog(), ReviewPrompt::NoDialog);
        QCOMPARE(profile.storedFlag(), std::nullopt);
    }

    // Recorded as asked before it shows; dismissing ends it, and no later start asks again, not even after the
    // first-time help was reset.
    void askedOnceRecordedBeforeItShows()
    {
        ReviewProfile profile(1);
        ReviewPrompt prompt;
        prompt.setAppState(profile.state.get());
        QSignalSpy finished(&prompt, &ReviewPrompt::finished);
        std::optional<bool> flagWhenShown;
        connect(&prompt, &ReviewPrompt::dialogChanged, this, [&] { flagWhenShown = profile.storedFlag(); });
        prompt.start();
        QCOMPARE(prompt.dialog(), ReviewPrompt::QuestionDialog);
        QCOMPARE(flagWhenShown, std::optional(true));
        QCOMPARE(finished.count(), 0);

        prompt.dismiss();
        QCOMPARE(prompt.dialog(), ReviewPrompt::NoDialog);
        QCOMPARE(finished.count(), 1);
        prompt.answerGood(); // a late answer to a closed question does nothing
        QCOMPARE(prompt.dialog(), ReviewPrompt::NoDialog);

        profile.restart();
        profile.state->resetFirstTimeHelpItems();
        QVERIFY(!profile.state->canShowReviewPrompt());
        ReviewPrompt next;
        next.setAppState(profile.state.get());
        QSignalSpy nextFinished(&next, &ReviewPrompt::finished);
        next.start();
        QCOMPARE(next.dialog(), ReviewPrompt::NoDialog);
        QCOMPARE(nextFinished.count(), 1);
    }

    void goodGoesToTheStoreOrTheThanks_data()
    {
        QTest::addColumn<bool>("fake"); // false: the desktop's own (no store)
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("takes");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("thanks");
        QTest::newRow("desktop: no store") << false << false << false << 0 << true;
        QTest::newRow("store takes the request") << true << true << true << 1 << false;
        QTest::newRow("store request fails") << true << true << false << 1 << true;
        QTest::newRow("store not available") << true << false << true << 0 << true;
    }
    void goodGoesToTheStoreOrTheThanks()
    {
        QFETCH(bool, fake);
        QFETCH(bool, available);
        QFETCH(bool, takes);
        QFETCH(int, requests);
        QFETCH(bool, thanks);
        ReviewProfile profile(1);
        ReviewPrompt prompt;
        prompt.setAppState(profile.state.get());
        int asked = 0;
        if (fake)
            prompt.setStoreReview(std::make_unique<FakeStore>(available, takes, &asked));
        QSignalSpy finished(&prompt, &ReviewPrompt::finished);
        prompt.start();
        prompt.answerGood();
        QCOMPARE(asked, requests);
        QCOMPARE(prompt.dialog(), thanks ? ReviewPrompt::ThanksDialog : ReviewPrompt::NoDialog);
        QCOMPARE(finished.count(), thanks ? 0 : 1);
        if (thanks) {
            prompt.dismiss();
            QCOMPARE(finished.count(), 1);
        }
    }

    // "Needs work": the feedback dialog; contact hands the mail link of the language the question opened in to
    // the desktop, cancel opens nothing.
    void needsWorkOffersTheFeedbackMail()
    {
        for (bool contact : { false, true }) {
            ReviewProfile profile(1);
            RecordedUrls opened;
            ReviewPrompt prompt;
            prompt.setAppState(profile.state.get());
            prompt.setTexts(&_texts);
            QSignalSpy finished(&prompt, &ReviewPrompt::finished);
            prompt.start();
            prompt.answerNeedsWork();
            QCOMPARE(prompt.dialog(), ReviewPrompt::FeedbackDialog);
            if (contact)
                prompt.contact();
            else
                prompt.dismiss();
            QCOMPARE(prompt.dialog(), ReviewPrompt::NoDialog);
            QCOMPARE(finished.count(), 1);
            if (!contact) {
                QVERIFY(opened.urls.isEmpty());
                continue;
            }
            QCOMPARE(opened.urls.size(), 1);
            QCOMPARE(opened.urls.first().scheme(), QStringLiteral("mailto"));
            QCOMPARE(opened.urls.first(), QUrl(_texts.t(QStringLiteral("feedbackEmail"))));
        }
    }

    void onlyAMailLinkIsOpened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("mail link with a subject") << "mailto:help@example.org?subject=Hello%20there" << true;
        QTest::newRow("blanks around it") << "  mailto:help@example.org " << true;
        QTest::newRow("capital scheme") << "MAILTO:help@example.org" << true;
        QTest::newRow("web page") << "https://example.org/contact" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("no address") << "mailto:" << false;
        QTest::newRow("not a link") << "write to us" << false;
    }
    void onlyAMailLinkIsOpened()
    {
        QFETCH(QString, text);
        QFETCH(bool, opened);
        QCOMPARE(ReviewPrompt::feedbackLink(text).isValid(), opened);
    }

private:
    AppTexts _texts;
};

QTEST_MAIN(TestReviewPrompt)
#include "tst_review_prompt.moc"
