// The home's extras in the whole root view on a real X display (xvfb): the first-run coach as a new user meets
// it, the review prompt on the second start, the FAQ page from the drawer and the works-with tab. Screenshots go
// to <build>/screenshots/home-extras for a person to look at.
#include <QClipboard>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include "features/faq/faq_screen_state.h"
#include "features/home/home_coach.h"
#include "features/home/review_prompt.h"
#include "home_view_fixture.h"
#include "support/recorded_urls.h"
#include "support/test_paths.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

class TestHomeExtrasView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { _app.reset(); }
    void cleanup() { _app.stop(); }

    // A fresh profile through onboarding: the start button, then the empty list's add button; the backdrop takes
    // every tap; OK records the coach in the preference file, and the next start shows none.
    void theCoachAsANewUserMeetsIt()
    {
        _app.launch();
        QTRY_VERIFY(_app.item("OnboardingScreen") && _app.item("skipButton"));
        QTRY_VERIFY(_app.item("skipButton")->isVisible());
        _app.click("skipButton");
        QTRY_VERIFY(_app.item("HomeScreen"));
        HomeCoach *coach = _app.homeState()->coach();
        QTRY_COMPARE(coach->step(), 0);
        QTRY_VERIFY(overlay()->isVisible());

        for (const QSize size : { QSize(420, 760), QSize(1280, 800) }) {
            _app.resize(size.width(), size.height());
            expectFramed("startCameraButton", "coachReplica");
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(_app.item("homeCoachCard")->opacity(), 1.0);
            shoot(QStringLiteral("coach-start-%1x%2").arg(size.width()).arg(size.height()));
        }
        // The app bar's settings and the tab bar are under the backdrop: nothing happens.
        _app.click("settingsButton");
        _app.click("homeTab1");
        QCOMPARE(_app.navigation()->property("depth").toInt(), 1);
        QCOMPARE(_app.homeState()->selectedTab(), int(HomeScreenState::HomeTab));
        QCOMPARE(coach->step(), 0);

        // The copy of the start button only moves the coach on: no child question, no camera station.
        _app.click("coachReplica");
        QTRY_COMPARE(coach->step(), 1);
        QVERIFY(!_app.popup("childChoiceDialog"));
        for (const QSize size : { QSize(420, 760), QSize(1280, 800) }) {
            _app.resize(size.width(), size.height());
            expectFramed("emptyAddCameraButton", "coachReplica");
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(_app.item("homeCoachCard")->y(), 12.0);
            shoot(QStringLiteral("coach-add-empty-%1x%2").arg(size.width()).arg(size.height()));
        }
        // Nothing recorded before the end.
        QVERIFY(_app.storedFile().getInt(QStringLiteral("homeCoachVersionSeen")).value_or(0) == 0);

        _app.click("homeCoachButton");
        QTRY_VERIFY(!overlay()->isVisible());
        QCOMPARE(_app.navigation()->property("depth").toInt(), 1);
        QVERIFY(!_app.popup("addCameraSheet") || !_app.shownPopup("addCameraSheet"));
        QCOMPARE(_app.storedFile().getInt(QStringLiteral("homeCoachVersionSeen")), std::optional<qint64>(2));
        QCOMPARE(_app.storedFile().getBool(QStringLiteral("homeCoachSeen")), std::optional(true));

        // The next start is the second: the review question comes first; then the coach's turn finds nothing.
        _app.stop();
        _app.start();
        QTRY_VERIFY(_app.shownPopup("reviewDialog"));
        dismissDialog("reviewDialog");
        QTRY_VERIFY(_app.homeState()->coach()->asked());
        QCOMPARE(_app.homeState()->coach()->step(), -1);
        QVERIFY(!overlay()->isVisible());
    }

    void theSecondStepFramesTheFloatingButtonWithASavedCamera()
    {
        seed([](AppState &state) {
            state.saveHistory(StreamHistoryItem({ .name = QStringLiteral("Nursery"),
                .streamId = QStringLiteral("5b0c3c90-1f2a-4c3d-9e8f-0a1b2c3d4e5f"),
                .code = QStringLiteral("code"), .serverHttp = QStringLiteral("https://api.test") }));
        });
        _app.start();
        HomeCoach *coach = _app.homeState()->coach();
        QTRY_COMPARE(coach->step(), 0);
        _app.click("homeCoachButton");
        QTRY_COMPARE(coach->step(), 1);
        for (const QSize size : { QSize(420, 760), QSize(1280, 800) }) {
            _app.resize(size.width(), size.height());
            expectFramed("addCameraFab", "coachFabReplica");
            if (QTest::currentTestFailed())
                return;
            shoot(QStringLiteral("coach-add-fab-%1x%2").arg(size.width()).arg(size.height()));
        }
        // The copy of the floating button does not open the add sheet either.
        _app.click("coachFabReplica");
        QTRY_VERIFY(!overlay()->isVisible());
        QVERIFY(!_app.shownPopup("addCameraSheet"));
        QCOMPARE(_app.state().homeCoachVersionSeen(), 2);
    }

    // Quitting mid-coach records nothing: the next start offers it again from the first step.
    void quittingMidCoachOffersItAgain()
    {
        seed();
        _app.prefs().setBool(QStringLiteral("reviewPromptShown"), true);
        _app.start();
        QTRY_COMPARE(_app.homeState()->coach()->step(), 0);
        _app.click("homeCoachButton");
        QTRY_COMPARE(_app.homeState()->coach()->step(), 1);
        _app.stop();
        _app.start();
        QTRY_COMPARE(_app.homeState()->coach()->step(), 0);
        QTRY_VERIFY(overlay()->isVisible());

        // Over the watch page the start button is not laid out: the card alone, whose button still moves on.
        _app.resize(259, 400);
        QTRY_VERIFY(_app.item("watchWaitingPage")->isVisible());
        QTRY_VERIFY(!HomeViewFixture::find(overlay(), QLatin1String("coachRing"))->isVisible());
        QVERIFY(!_app.item("coachReplica")->isVisible());
        QVERIFY(_app.item("homeCoachCard")->isVisible());
        shoot(QStringLiteral("coach-watch-page-259x400"));
        _app.click("homeCoachButton");
        QTRY_COMPARE(_app.homeState()->coach()->step(), 1);
    }

    // The second start (a stored launch count of 1): the question comes before the coach and is recorded before it
    // shows; dismissing it ends the prompt, the coach follows, and the next start asks nothing.
    void theReviewPromptComesBeforeTheCoach()
    {
        seed([](AppState &) {}, 1);
        _app.start();
        QTRY_VERIFY(_app.shownPopup("reviewDialog"));
        QCOMPARE(_app.storedFile().getBool(QStringLiteral("reviewPromptShown")), std::optional(true));
        QCOMPARE(_app.state().launchCount(), 2);
        QVERIFY(!_app.homeState()->coach()->asked());
        QVERIFY(!overlay()->isVisible());
        QTRY_COMPARE(_app.popup("reviewDialog")->property("opacity").toReal(), 1.0);
        shoot(QStringLiteral("review-question-420x760"));

        dismissDialog("reviewDialog");
        QTRY_COMPARE(_app.homeState()->coach()->step(), 0);
        QVERIFY(!_app.shownPopup("thanksDialog") && !_app.shownPopup("feedbackDialog"));

        _app.stop();
        _app.start();
        QTRY_VERIFY(_app.homeState()->coach()->asked());
        QVERIFY(!_app.shownPopup("reviewDialog"));
        QCOMPARE(_app.state().launchCount(), 3);
    }

    void goodThanksTheUser()
    {
        seed([](AppState &) {}, 1);
        _app.start();
        QTRY_VERIFY(_app.shownPopup("reviewDialog"));
        _app.clickIn(_app.popup("reviewDialog"), "reviewGood");
        QTRY_VERIFY(_app.shownPopup("thanksDialog"));
        QVERIFY(!_app.homeState()->coach()->asked());
        QTRY_COMPARE(_app.popup("thanksDialog")->property("opacity").toReal(), 1.0);
        shoot(QStringLiteral("review-thanks-420x760"));
        _app.clickIn(_app.popup("thanksDialog"), "thanksOk");
        QTRY_VERIFY(!_app.shownPopup("thanksDialog"));
        QTRY_COMPARE(_app.homeState()->coach()->step(), 0);
    }

    // "Needs work", then contact: the mail link goes to the desktop's handler; cancel opens nothing.
    void needsWorkOffersTheMail()
    {
        for (bool contact : { true, false }) {
            _app.reset();
            seed([](AppState &) {}, 1);
            RecordedUrls opened;
            _app.start();
            QTRY_VERIFY(_app.shownPopup("reviewDialog"));
            _app.clickIn(_app.popup("reviewDialog"), "reviewNeedsWork");
            QTRY_VERIFY(_app.shownPopup("feedbackDialog"));
            QTRY_COMPARE(_app.popup("feedbackDialog")->property("opacity").toReal(), 1.0);
            if (contact)
                shoot(QStringLiteral("review-feedback-420x760"));
            _app.clickIn(_app.popup("feedbackDialog"), contact ? "feedbackContact" : "feedbackCancel");
            QTRY_VERIFY(!_app.shownPopup("feedbackDialog"));
            QTRY_COMPARE(_app.homeState()->coach()->step(), 0);
            QCOMPARE(opened.urls, contact ? QList<QUrl> { QUrl(QStringLiteral(
                                                "mailto:feedback@velmora.invalid?subject=Velmora%20feedback")) }
                                          : QList<QUrl> {});
            _app.stop();
        }
    }

    // From the drawer, over the hub: the search filters the tiles, the clear button comes and goes, a tile opens
    // by itself, and back returns to the hub.
    void theFaqFromTheDrawer()
    {
        seedCoachSeen();
        _app.start();
        _app.click("drawerButton");
        QObject *drawer = _app.item("homeHub")->property("drawer").value<QObject *>();
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);
        _app.clickIn(drawer, "drawerFaq");
        QTRY_VERIFY(_app.item("FaqScreen"));
        QTRY_VERIFY(!_app.navigation()->property("busy").toBool());
        QCOMPARE(_app.navigation()->property("depth").toInt(), 2);
        QVERIFY(!_app.item("faqClear")->isVisible());
        shoot(QStringLiteral("faq-420x760"));
        QCOMPARE(_app.item("faqColumn")->width(), 420.0 - 2 * FaqScreenState::sideMargin(420));

        _app.click("faqTile2");
        QTRY_VERIFY(FaqViewCheck::answerShown(_app.item("faqTile2")));
        QVERIFY(!FaqViewCheck::answerShown(_app.item("faqTile3")));
        _app.click("faqSearch");
        _app.type(QStringLiteral(" CONNECTIONS "));
        QTRY_VERIFY(_app.item("faqClear")->isVisible());
        QCOMPARE(visibleTiles(), (QList<int> { 2, 3, 4, 5, 6 }));
        // The opened tile stayed in the list and stays open.
        QVERIFY(FaqViewCheck::answerShown(_app.item("faqTile2")));
        shoot(QStringLiteral("faq-search-420x760"));

        _app.resize(1280, 800);
        QTRY_COMPARE(_app.item("faqColumn")->width(), 920.0);
        QCOMPARE(_app.item("faqColumn")->x(), (1280.0 - 920) / 2);
        shoot(QStringLiteral("faq-search-1280x800"));

        _app.click("faqClear");
        QTRY_VERIFY(!_app.item("faqClear")->isVisible());
        QCOMPARE(visibleTiles().size(), 14);
        _app.type(QStringLiteral("zzzz"));
        QTRY_VERIFY(_app.item("faqNoResults")->isVisible());
        QCOMPARE(visibleTiles(), QList<int> {});
        QVERIFY(_app.item("faqTitle")->isVisible() && _app.item("faqSubtitle")->isVisible());
        shoot(QStringLiteral("faq-no-results-1280x800"));

        _app.click("faqBack");
        QTRY_COMPARE(_app.navigation()->property("depth").toInt(), 1);
    }

    void theWorksWithTab_data()
    {
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("460") << 460 << 1;
        QTest::newRow("461") << 461 << 2;
        QTest::newRow("780") << 780 << 2;
        QTest::newRow("781") << 781 << 3;
    }
    // Columns by the grid's width, every card opening the site's home, and share leaving the downloads address
    // on the clipboard with a snack saying so.
    void theWorksWithTab()
    {
        QFETCH(int, gridWidth);
        QFETCH(int, columns);
        seedCoachSeen();
        RecordedUrls opened;
        _app.start();
        _app.click("homeTab3");
        QTRY_VERIFY(_app.item("WorksWithScreen")->isVisible());
        QQuickItem *grid = _app.item("platformGrid");
        const int margins = int(_app.item("WorksWithScreen")->width() - grid->width());
        _app.resize(gridWidth + margins, 760);
        QTRY_COMPARE(grid->width(), qreal(gridWidth));
        QCOMPARE(grid->property("columns").toInt(), columns);
        QQuickItem *card = _app.item("platformCard0");
        QCOMPARE(card->width() / card->height(), columns == 1 ? 4.2 : 2.6);
        if (gridWidth == 460 || gridWidth == 781)
            shoot(QStringLiteral("works-with-%1").arg(gridWidth + margins));
        if (gridWidth != 781)
            return;

        QQuickItem *page = _app.item("worksWithPage");
        for (int n = 0; n < 6; ++n) {
            QQuickItem *each = _app.item(qPrintable(QStringLiteral("platformCard%1").arg(n)));
            const qreal top = each->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y();
            const qreal end = qMax(0.0, page->property("contentHeight").toReal() - page->height());
            page->setProperty("contentY", qBound(0.0, top - 100, end));
            _app.clickAt(each);
        }
        QCOMPARE(opened.urls.size(), 6);
        for (const QUrl &url : std::as_const(opened.urls))
            QCOMPARE(url, QUrl(QStringLiteral("https://www.velmora.invalid/")));

        page->setProperty("contentY", 0);
        _app.click("shareDownloadsButton");
        QTRY_VERIFY(QGuiApplication::clipboard()->text().endsWith(QLatin1String(" https://www.velmora.invalid/downloads.html")));
        QTRY_VERIFY(shownSnack());
        QCOMPARE(shownSnack()->property("message").toString(), QStringLiteral("Copied to the clipboard"));
        shoot(QStringLiteral("works-with-shared"));
    }

private:
    struct FaqViewCheck
    {
        static bool answerShown(QQuickItem *tile) { return HomeViewFixture::find(tile, QLatin1String("faqAnswer"))->isVisible(); }
    };

    QQuickItem *overlay() const { return _app.item("homeCoachOverlay"); }

    /// A tap beside the dialog, which answers nothing.
    void dismissDialog(const char *name)
    {
        QTRY_COMPARE(_app.popup(name)->property("opacity").toReal(), 1.0);
        QTest::mouseClick(_app.window(), Qt::LeftButton, {}, QPoint(4, _app.window()->height() - 4));
        QTRY_VERIFY(!_app.shownPopup(name));
    }
    /// The snack shown now (each page has its own).
    QQuickItem *shownSnack() const
    {
        QList<QQuickItem *> pending { _app.window()->contentItem() };
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == QLatin1String("snackBar") && next->isVisible())
                return next;
            pending += next->childItems();
        }
        return nullptr;
    }

    /// Before the app starts: onboarding done, what `fill` adds, and `launches` earlier starts.
    void seed(const std::function<void(AppState &)> &fill = {}, int launches = 0)
    {
        _app.prefs().setBool(QStringLiteral("onboardingSeen"), true);
        if (fill) {
            AppState state(_app.prefs(), _app.secure());
            state.load();
            fill(state);
        }
        _app.prefs().setInt(QStringLiteral("launchCount"), launches);
    }
    void seedCoachSeen()
    {
        seed([](AppState &state) { state.markHomeCoachSeen(); });
    }

    /// The frame is the target's box grown by 14, and the copy sits on the target.
    void expectFramed(const char *target, const char *replica)
    {
        QQuickItem *button = _app.item(target);
        QVERIFY2(button && button->isVisible(), target);
        QQuickItem *ring = HomeViewFixture::find(overlay(), QLatin1String("coachRing"));
        // Both read afresh on every try: after a resize the button is laid out first, the frame follows.
        QTRY_COMPARE(HomeViewFixture::sceneBox(ring), HomeViewFixture::sceneBox(button).adjusted(-14, -14, 14, 14));
        const QRectF box = HomeViewFixture::sceneBox(button);
        QQuickItem *copy = _app.item(replica);
        QVERIFY(copy->isVisible());
        QCOMPARE(HomeViewFixture::sceneBox(copy), box);
    }

    QList<int> visibleTiles() const
    {
        QList<int> shown;
        for (int n = 0; QQuickItem *tile = _app.item(qPrintable(QStringLiteral("faqTile%1").arg(n))); ++n) {
            if (tile->isVisible())
                shown << n;
        }
        return shown;
    }

    void shoot(const QString &name) { _app.shoot(name); }

    HomeViewFixture _app { testScreenshotDir() };
};

QTEST_MAIN(TestHomeExtrasView)
#include "tst_home_extras_view.moc"
