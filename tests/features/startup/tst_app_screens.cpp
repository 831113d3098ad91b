// The whole root view on a real X display (xvfb): start-up, intro, onboarding, home, language and the navigation
// stack. Screenshots go to <build>/screenshots/ for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_state.h"
#include "features/onboarding/onboarding_screen_state.h"
#include "features/startup/app_bootstrap.h"
#include "features/startup/app_shell.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/test_paths.h"

// The QML modules are static plugins: without a reference to the plugin class the linker may drop
// them, and their types would not be registered when Main.qml loads.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

class TestAppScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QDir().mkpath(screenshotDir()); }
    // Prepares empty storage only. State, shell and engine wait for start(), so that a test can
    // first write the preferences it wants the app to find.
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        _secure = MemorySecureStore();
    }
    void cleanup()
    {
        // Users go before what they use: the QML objects with their bindings, then the shell, the
        // state, the store and at last the folder holding its file.
        _engine.reset();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void freshProfileShowsTheIntroThenTheOnboarding()
    {
        // Started ahead of start(), so the times below count from launch and include loading the
        // QML and exposing the window.
        QElapsedTimer clock;
        clock.start();
        start();
        QQuickItem *intro = item("BrandIntroScreen");
        QVERIFY(intro);
        QCOMPARE(item("tagline")->property("text").toString(), QStringLiteral("A calm little window into the nursery."));
        // Waits only for what is left of the first 500 ms: if start() took 320 ms this waits 180,
        // and if it took 600 it waits 0 rather than a negative time.
        QTest::qWait(int(std::max<qint64>(0, 500 - clock.elapsed())));
        QVERIFY2(item("BrandIntroScreen") && !item("OnboardingScreen"), "the intro must stay for 1200 ms");
        shoot("intro");

        QTRY_VERIFY(shown("OnboardingScreen"));
        QVERIFY(clock.elapsed() >= 1200);
        QTRY_VERIFY(!item("BrandIntroScreen")); // the outgoing view is gone after its fade
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Next"));
        QCOMPARE(item("skipButton")->property("text").toString(), QStringLiteral("Skip"));
        shoot("onboarding-first");
    }

    void nextThroughTheLastPageReachesHome()
    {
        start();
        QTRY_VERIFY(shown("OnboardingScreen"));
        // Fetched once and kept: the onboarding screen stays in place until the final click after
        // the loop.
        auto *screenState = onboardingState();
        // The pages are numbered 0 to 3, so three clicks lead from the first to the last. Waiting
        // for the index after each click keeps a click from landing before the previous one has
        // taken effect.
        for (int page = 1; page <= 3; ++page) {
            click("primaryButton");
            QTRY_COMPARE(screenState->pageIndex(), page);
        }
        // The state's index is already 3 here; this waits for the view to follow it.
        QTRY_COMPARE(item("pages")->property("currentIndex").toInt(), 3);
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Start"));
        QTest::qWait(400); // let the page slide settle for the picture
        shoot("onboarding-last");

        click("primaryButton");
        QTRY_VERIFY(shown("HomeScreen"));
        // Read from the store rather than from the state, to show that the flag was written under
        // its key.
        QCOMPARE(_prefs->getBool(QStringLiteral("onboardingSeen")), std::optional<bool>(true));
        QTRY_VERIFY(!item("OnboardingScreen"));
        QTest::qWait(200);
        shoot("home");
    }

    void swipingMovesAndRelabels()
    {
        start();
        QTRY_VERIFY(shown("OnboardingScreen"));
        // A real swipe to the left moves on one page.
        QQuickItem *pages = item("pages");
        // Starting at 80% of the width leaves room for the 240 pixels to the left: in a view 420
        // wide the swipe runs from 336 to 96.
        const QPoint from = pages->mapToScene(QPointF(pages->width() * 0.8, pages->height() / 2)).toPoint();
        QTest::mousePress(_window, Qt::LeftButton, {}, from);
        // Twelve moves of 20 pixels, 16 ms apart, make a gradual drag that the view can track; the
        // release comes at the point of the last move.
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(_window, from - QPoint(step * 20, 0), 16);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, from - QPoint(240, 0), 16);
        QTRY_COMPARE(onboardingState()->pageIndex(), 1);
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Next"));

        // Setting the view's index directly tests the way from view to state. The checks do not
        // wait, so state and label must follow within the assignment.
        pages->setProperty("currentIndex", 3); // where a swipe to the last page ends
        QCOMPARE(onboardingState()->pageIndex(), 3);
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Start"));
        pages->setProperty("currentIndex", 2);
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Next"));
        // Having been on the last page is not enough to finish the onboarding; that takes a button
        // press.
        QVERIFY(!_state->onboardingSeen());
    }

    void skipOnTheFirstPageFinishesAtOnce()
    {
        start();
        QTRY_VERIFY(shown("OnboardingScreen"));
        click("skipButton");
        QTRY_VERIFY(shown("HomeScreen"));
        QCOMPARE(_state->onboardingSeen(), true);
    }

    void storedLanguageAndLiveChange()
    {
        // Must come before start(), which builds the state over these preferences. The system
        // language given there is en-US, so German can only come from this value.
        _prefs->setString(QStringLiteral("languageCode"), QStringLiteral("de"));
        start();
        QTRY_VERIFY(shown("OnboardingScreen"));
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Weiter"));
        QTest::qWait(200);
        shoot("onboarding-first-de");

        // A new choice takes effect at once, without rebuilding the screen.
        QQuickItem *screen = item("OnboardingScreen");
        _state->setLocale(QStringLiteral("en"));
        QCOMPARE(item("primaryButton")->property("text").toString(), QStringLiteral("Next"));
        QCOMPARE(item("OnboardingScreen"), screen);
    }

    // The first-run screens at a phone-like and a desktop size in the languages people try first. Right-to-left
    // languages mirror the window: Skip, left of Next in English, is right of it in Arabic.
    void firstRunScreensInEachScript_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *language : { "en", "de", "ar", "ja" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 narrow").arg(language))) << QString(language) << 420;
            QTest::newRow(qPrintable(QStringLiteral("%1 wide").arg(language))) << QString(language) << 1280;
        }
    }
    void firstRunScreensInEachScript()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        _prefs->setString(QStringLiteral("languageCode"), language);
        start();
        _window->resize(width, 800);
        // Language and size go into the file name so that the rows do not overwrite each other's
        // pictures: "ar" at 420 gives "ar-narrow".
        const QString name = QStringLiteral("%1-%2").arg(language, width > 800 ? "wide" : "narrow");
        QTRY_VERIFY(item("BrandIntroScreen"));
        QTest::qWait(300);
        shoot(QStringLiteral("first-run-intro-%1").arg(name));
        QTRY_VERIFY(shown("OnboardingScreen"));
        QTest::qWait(300);
        shoot(QStringLiteral("first-run-onboarding-%1").arg(name));

        QQuickItem *skip = item("skipButton");
        QQuickItem *next = item("primaryButton");
        const qreal skipX = skip->mapToScene(QPointF(0, 0)).x();
        const qreal nextX = next->mapToScene(QPointF(0, 0)).x();
        const bool rightToLeft = language == QStringLiteral("ar");
        // Both positions are left edges in scene coordinates, so they can be compared directly:
        // Skip may have the larger x only in Arabic.
        QCOMPARE(skipX > nextX, rightToLeft);
        // The direction belongs to the application and outlives a row. The Japanese rows run after
        // the Arabic ones, so they also check that it returns to left-to-right.
        QCOMPARE(QGuiApplication::layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void wrongStoredTypeStillReachesHome()
    {
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        // Stores a string where an object is expected. Loading must still complete and lead to the
        // home screen.
        _prefs->setString(QStringLiteral("monitorSettings"), QStringLiteral("\"not an object\""));
        start();
        QTRY_VERIFY(shown("HomeScreen"));
        QVERIFY(_state->loaded());
        // The value was kept aside, and the parent is told where, over the first page.
        QTRY_VERIFY(item("unreadableDataNoticeText") && item("unreadableDataNoticeText")->isVisible());
        QVERIFY(item("unreadableDataNoticeText")->property("text").toString().contains(
            QStringLiteral("monitorSettings.unreadable")));
    }

    void homeShowsTheBabyTrackerAsATabAndComesBack()
    {
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        _prefs->setInt(QStringLiteral("homeCoachVersionSeen"), 2); // no coach over the tabs
        start();
        QTRY_VERIFY(shown("HomeScreen"));
        click("homeTab1");
        QTRY_VERIFY(item("BabyTrackerScreen") && item("BabyTrackerScreen")->isVisible());
        QCOMPARE(item("homeTitle")->property("text").toString(), QStringLiteral("Baby tracker"));
        // Depth 1 means the tracker opened inside the home screen and was not pushed onto the
        // navigation stack.
        QCOMPARE(item("navigation")->property("depth").toInt(), 1);
        click("homeTab0");
        // The tab is let go, not only hidden.
        QTRY_VERIFY(!item("BabyTrackerScreen"));
        QVERIFY(item("startCameraButton")->isVisible());
    }

    void pushedScreensStayWhenFirstTimeHelpIsReset()
    {
        _prefs->setBool(QStringLiteral("onboardingSeen"), true);
        start();
        QTRY_VERIFY(shown("HomeScreen"));

        QQmlComponent component(_engine.get());
        // A bare item stands in for any pushed screen; the QML is given inline, so it needs no
        // file or base URL.
        component.setData("import QtQuick\nItem { objectName: \"pushedScreen\" }", QUrl());
        QObject *pushed = component.create();
        QVERIFY(pushed);
        QObject *navigation = item("navigation");
        QJSValue stack = _engine->newQObject(navigation);
        // push is called as a JavaScript function on the engine's wrapper of the stack;
        // callWithInstance passes that wrapper as `this`.
        stack.property(QStringLiteral("push")).callWithInstance(stack, {_engine->newQObject(pushed)});
        QCOMPARE(navigation->property("depth").toInt(), 2);

        _state->resetFirstTimeHelpItems();
        // Uses item() and not shown(): the onboarding is now in the tree, but beneath the pushed
        // screen, which must remain the current one.
        QTRY_VERIFY(item("OnboardingScreen"));
        QCOMPARE(navigation->property("depth").toInt(), 2);
        QCOMPARE(navigation->property("currentItem").value<QObject *>(), pushed);

        // Taking the pushed screen away uncovers the onboarding, which begins again at its first
        // page.
        stack.property(QStringLiteral("pop")).callWithInstance(stack);
        QTRY_VERIFY(shown("OnboardingScreen"));
        QCOMPARE(onboardingState()->pageIndex(), 0);
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // Brings the app up on whatever init() and the test have put into the preferences. The order
    // matters: the state is built over the store, the shell over the state, and the shell is made
    // the instance before Main.qml loads, so it is in place when the QML objects are created. The
    // bootstrap comes last because it needs the exposed window.
    void start()
    {
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _shell = std::make_unique<AppShell>(*_state, QStringList{QStringLiteral("en-US")});
        AppShell::setInstance(_shell.get());
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->load(QUrl(QStringLiteral("qrc:/Velmora/App/Main.qml")));
        QVERIFY(!_engine->rootObjects().isEmpty());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
        bootstrapAfterFirstFrame(_window, *_state);
    }

    // Searches the visual tree: views made by a StackView or createObject() need not be QObject children of it.
    static QQuickItem *find(QQuickItem *from, QLatin1String name)
    {
        // Depth first, with a parent tested before its children; the first match wins, and null
        // means that no item has the name.
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // Needs the window, so it can be used only after start().
    QQuickItem *item(const char *name) const { return find(_window->contentItem(), QLatin1String(name)); }

    // On screen and done fading in.
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        // The intro must also have left the tree, since during its fade it can coexist with the
        // next screen. The opacity checked is the item's own, not that of its parents.
        return found && found->isVisible() && qFuzzyCompare(found->opacity(), 1.0)
            && !item(name == QByteArrayView("BrandIntroScreen") ? "" : "BrandIntroScreen");
    }

    OnboardingScreenState *onboardingState() const
    {
        // The onboarding screen must be in the tree, as the result of item() is used without a
        // check.
        return item("OnboardingScreen")->property("screenState").value<OnboardingScreenState *>();
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        // The click goes to a point in the window, not to the item itself, so whatever lies on top
        // there receives it. Wait until the screen is shown before calling this.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void shoot(const QString &name)
    {
        // Takes the window's own rendered content. Saving relies on the folder made in
        // initTestCase(), and a picture of the same name is replaced.
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    // Not owned: it is the engine's root object, valid from start() until cleanup() resets the
    // engine.
    QQuickWindow *_window = nullptr;
};

// Unlike a guiless main, this creates the GUI application that windows, input events and
// layoutDirection() need.
QTEST_MAIN(TestAppScreens)
#include "tst_app_screens.moc"
