/*
 * These tests drive the start of a camera, the selection and deletion of saved cameras, and the
 * home screen's tabs, links and layout limits, without showing a window. Each test that needs
 * stored data builds its own HomeProfile, whose AppState writes through a real preference file and
 * an in-memory secure store. The flow, model or screen under test gets that state and the texts
 * through its setters before it is used. Outcomes are read from signal spies straight after the
 * call, with no event loop run in between, and some tests then check what was stored through a
 * second AppState.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/home/camera_start_flow.h"
#include "features/home/home_screen_state.h"
#include "features/home/saved_camera_selection.h"
#include "platform/media/media_devices.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"

#include <gst/gst.h>

namespace {

using Answer = MediaPermissions::Answer;

/// A profile in a folder of its own, which a test can take away so that every later write fails.
struct HomeProfile
{
    // The setup runs in this order because the store opens a path inside the folder made first,
    // and the state loads from that store. English is fixed so that the tests can compare against
    // literal texts.
    HomeProfile()
    {
        QDir(dir.path()).mkpath(QStringLiteral("profile"));
        prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(preferencesPath()));
        state = std::make_unique<AppState>(*prefs, secure);
        state->load();
        texts.setLanguage(QStringLiteral("en"));
    }
    QString preferencesPath() const { return dir.filePath(QStringLiteral("profile/preferences.json")); }
    /// A file where the profile's folder was: the store can neither make the folder again nor write into it.
    void breakPreferences()
    {
        // The folder has to go before a file can take its name. QVERIFY returns only from this
        // helper, so a failure here marks the test as failed but the calling test carries on.
        QVERIFY(QDir(dir.filePath(QStringLiteral("profile"))).removeRecursively());
        QFile blocker(dir.filePath(QStringLiteral("profile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Counts the secure store's entries that are camera codes and ignores other keys.
    int savedCodes() const
    {
        int codes = 0;
        // The text after the last colon is taken as a stream id, and the key is rebuilt from it
        // with the app's own function; only an exact match counts. This works for ids without a
        // colon, such as stream-0.
        for (const QString &key : secure.values().keys())
            codes += key == AppState::_historyCodeKey(key.section(QLatin1Char(':'), -1)) ? 1 : 0;
        return codes;
    }
    /// What a restarted app would read.
    std::unique_ptr<AppState> reloaded()
    {
        // The new state is built over the same two store objects as `state`, so it sees what was
        // handed to them, not what `state` merely holds in memory. The preference file is not
        // opened a second time.
        auto fresh = std::make_unique<AppState>(*prefs, secure);
        fresh->load();
        return fresh;
    }

    // Ids, names and codes are numbered from 0, so three cameras are stream-0 to stream-2. The
    // tests name these ids directly.
    void saveCameras(int count)
    {
        for (int n = 0; n < count; ++n)
            state->saveHistory(StreamHistoryItem({ .name = QStringLiteral("Camera %1").arg(n),
                .streamId = QStringLiteral("stream-%1").arg(n), .code = QStringLiteral("code-%1").arg(n) }));
    }

    // The order of the members matters: they are destroyed in reverse, so `state` goes before the
    // two stores it was built on, and the folder is removed last.
    QTemporaryDir dir;
    MemorySecureStore secure;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<AppState> state;
    AppTexts texts;
};

} // namespace

class TestHomeScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startFlow_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("choice"); // index of the chosen child; -1 cancels
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("current"); // index of the current child afterwards
        QTest::addColumn<bool>("station");
        QTest::addColumn<QString>("snack");
        // With one child no question is asked, so the -1 under "choice" is never looked at in this
        // row.
        QTest::newRow("one child: no question") << 1 << -1 << true << false << 0 << true << "";
        QTest::newRow("second of two") << 2 << 0 << true << true << 0 << true << "";
        QTest::newRow("the current one again") << 2 << 1 << true << true << 1 << true << "";
        QTest::newRow("cancelled") << 2 << -1 << true << true << 1 << false << "";
        // The switch of child comes before the request for access and is not undone by a refusal:
        // the current child ends as index 0 although no station opens.
        QTest::newRow("chosen, then refused") << 2 << 0 << false << true << 0 << false
                                              << "Camera stream could not start";
        QTest::newRow("one child, refused") << 1 << -1 << false << false << 0 << false
                                            << "Camera stream could not start";
    }
    void startFlow()
    {
        QFETCH(int, children);
        QFETCH(int, choice);
        QFETCH(bool, granted);
        QFETCH(bool, asked);
        QFETCH(int, current);
        QFETCH(bool, station);
        QFETCH(QString, snack);
        HomeProfile profile;
        // The first child exists from the start; each added one becomes current, so the last is current.
        for (int n = 1; n < children; ++n)
            profile.state->addChild(QStringLiteral("Child %1").arg(n));
        CameraStartFlow flow;
        flow.setAppState(profile.state.get());
        flow.setTexts(&profile.texts);
        int askedForAccess = 0;
        // Stands in for the real devices and counts the requests. The second answer is Limited in
        // each row, and the granted rows still expect a station, so Limited in that place must not
        // stop the start.
        flow.setPermissionAsker([&] {
            ++askedForAccess;
            return QList<Answer> { granted ? Answer::Granted : Answer::Denied, Answer::Limited };
        });
        QSignalSpy questions(&flow, &CameraStartFlow::childChoiceRequested);
        QSignalSpy stations(&flow, &CameraStartFlow::cameraStationRequested);
        QSignalSpy snacks(&flow, &CameraStartFlow::snackRequested);
        // Created after the children were added, so it counts only the changes the flow itself
        // makes.
        QSignalSpy changes(profile.state.get(), &AppState::changed);

        flow.start();
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            const QVariantList entries = questions.first().first().toList();
            QCOMPARE(entries.size(), children);
            // The entries keep the order of the children. The last one added is the current one,
            // so the mark sits on the last entry and not on the first.
            QCOMPARE(entries.last().toMap().value("current").toBool(), true);
            QCOMPARE(entries.first().toMap().value("current").toBool(), false);
            if (choice >= 0)
                flow.chooseChild(entries[choice].toMap().value("id").toString());
            else
                flow.cancelChildChoice();
            // Even the current child goes through the switch; a cancel changes nothing.
            QCOMPARE(changes.size(), choice >= 0 ? 1 : 0);
        }
        // Access is asked for once it is settled which child is meant. A cancelled question gives
        // 0; one child without a question, or a choice made, gives 1.
        QCOMPARE(askedForAccess, (asked && choice < 0) ? 0 : 1);
        QCOMPARE(stations.size(), station ? 1 : 0);
        QCOMPARE(snacks.size(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty())
            QCOMPARE(snacks.first().first().toString(), snack);
        const QString currentId = profile.state->children()[current].id();
        QCOMPARE(profile.state->currentChildId(), currentId);
        QCOMPARE(profile.reloaded()->currentChildId(), currentId);
    }

    void aChildSwitchThatCannotBeStoredSaysSoAndStartsNothing()
    {
        HomeProfile profile;
        profile.state->addChild(QStringLiteral("Second"));
        CameraStartFlow flow;
        flow.setAppState(profile.state.get());
        flow.setTexts(&profile.texts);
        // Both answers are Granted, so only the failed store can keep the station from opening.
        flow.setPermissionAsker([] { return QList<Answer> { Answer::Granted, Answer::Granted }; });
        QSignalSpy stations(&flow, &CameraStartFlow::cameraStationRequested);
        QSignalSpy snacks(&flow, &CameraStartFlow::snackRequested);
        QSignalSpy questions(&flow, &CameraStartFlow::childChoiceRequested);
        flow.start();
        QCOMPARE(questions.size(), 1);
        // The store is broken only after the question is up, so the write that fails is the one
        // for the switch. "Second" is current at this point, and choosing the first child makes
        // that write necessary.
        profile.breakPreferences();
        // Besides hiding the warning, this makes the test fail if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Velmora could not store the child switch - .*"));
        flow.chooseChild(profile.state->children().first().id());
        QCOMPARE(stations.size(), 0);
        QCOMPARE(snacks.size(), 1);
        QVERIFY2(snacks.first().first().toString().startsWith("The child could not be switched: "),
            qPrintable(snacks.first().first().toString()));
    }

    void theDevicesAnswerForTheDesktop()
    {
        // The test source lists one camera and one microphone.
        qputenv("VELMORA_TEST_MEDIA", "1");
        // A failing QCOMPARE returns from the test at once; the guard still clears the variable,
        // so later tests do not run with the test source.
        auto unset = qScopeGuard([] { qunsetenv("VELMORA_TEST_MEDIA"); });
        QCOMPARE(CameraStartFlow::askDevices(), (QList<Answer> { Answer::Granted, Answer::Granted }));
    }

    // The start as the app builds it opens the devices: the test camera opens and the station follows. A camera
    // that is listed but refuses to open (busy, refused) is said on the start panel with its reason instead.
    void aCameraThatDoesNotOpenIsSaidOnTheStartPanel()
    {
        qputenv("VELMORA_TEST_MEDIA", "1");
        auto unset = qScopeGuard([] { qunsetenv("VELMORA_TEST_MEDIA"); });
        HomeProfile profile;
        CameraStartFlow flow;
        flow.setAppState(profile.state.get());
        flow.setTexts(&profile.texts);
        QSignalSpy stations(&flow, &CameraStartFlow::cameraStationRequested);
        QSignalSpy snacks(&flow, &CameraStartFlow::snackRequested);
        // No permission asker is set here, so the flow goes through its own opening of the
        // devices.
        flow.start();
        QCOMPARE(stations.size(), 1);
        QCOMPARE(snacks.size(), 0);

        // The camera opened as a device node that is no camera: it fails where a busy one does, at its opening.
        flow.setDeviceOpener([](const QString &kind) {
            // Only the camera is replaced; other kinds still open through the normal path, so the
            // reason reported can come only from the camera.
            if (kind != MediaDevices::kVideoInput)
                return CameraStartFlow::openDevice(kind);
            // The factory returns null when the GStreamer plugin is not installed, so the property
            // is set only on an element that exists.
            GstElement *camera = gst_element_factory_make("v4l2src", nullptr);
            if (camera)
                g_object_set(camera, "device", "/dev/null", nullptr);
            return MediaDevices::openProblem(camera);
        });
        flow.start();
        // The spies keep counting over both starts: the one station is from the first, and the
        // second start adds only the message.
        QCOMPARE(stations.size(), 1);
        QCOMPARE(snacks.size(), 1);
        const QString said = snacks.first().first().toString();
        QVERIFY2(said.startsWith(QStringLiteral("Camera stream could not start: ")) && said.contains("/dev/null"),
            qPrintable(said));
    }

    void selectionFollowsTheList()
    {
        HomeProfile profile;
        profile.saveCameras(3);
        SavedCamerasModel model;
        model.setAppState(profile.state.get());
        model.setTexts(&profile.texts);
        SavedCameraSelection selection;
        selection.setModel(&model);
        QVERIFY(!selection.selectionMode());

        selection.toggle("stream-1");
        selection.toggle("stream-2");
        QVERIFY(selection.selectionMode());
        QCOMPARE(selection.selectedIds(), (QStringList { "stream-1", "stream-2" }));
        selection.toggle("stream-1");
        QCOMPARE(selection.selectedIds(), (QStringList { "stream-2" }));

        // A camera removed elsewhere leaves the selection by itself; the last one ends selection mode.
        profile.state->removeHistoryItems({ "stream-2" });
        // The removal went to the state, not to the selection. It reaches the selection through
        // the model, so stale ids cannot be deleted later.
        QCOMPARE(selection.count(), 0);
        QVERIFY(!selection.selectionMode());

        selection.selectAll();
        QCOMPARE(selection.count(), model.rowCount());
        // Compared as sets, because the order that selectAll gives is not part of this test.
        QCOMPARE(QSet<QString>(selection.selectedIds().cbegin(), selection.selectedIds().cend()),
            (QSet<QString> { "stream-0", "stream-1" }));
        selection.clear();
        QVERIFY(!selection.selectionMode());
    }

    void deletingRemovesCamerasAndCodes()
    {
        HomeProfile profile;
        profile.saveCameras(3);
        SavedCamerasModel model;
        model.setAppState(profile.state.get());
        model.setTexts(&profile.texts);
        SavedCameraSelection selection;
        selection.setModel(&model);
        QSignalSpy snacks(&selection, &SavedCameraSelection::snackRequested);
        // Checked before the deletion, so that the 0 further down shows codes being removed and
        // not codes that were never saved.
        QCOMPARE(profile.savedCodes(), 3);

        selection.selectAll();
        selection.deleteSelected();
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!selection.selectionMode());
        QCOMPARE(profile.savedCodes(), 0);
        QVERIFY(profile.reloaded()->history().isEmpty());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Cameras deleted"));
    }

    void aFailingStoreSaysSoInsteadOfDeleted_data()
    {
        QTest::addColumn<bool>("keychainFails");
        QTest::newRow("keychain") << true;
        QTest::newRow("preference file") << false;
    }
    void aFailingStoreSaysSoInsteadOfDeleted()
    {
        QFETCH(bool, keychainFails);
        HomeProfile profile;
        profile.saveCameras(2);
        SavedCamerasModel model;
        model.setAppState(profile.state.get());
        model.setTexts(&profile.texts);
        SavedCameraSelection selection;
        selection.setModel(&model);
        QSignalSpy snacks(&selection, &SavedCameraSelection::snackRequested);
        selection.toggle("stream-0");
        // A camera's removal touches both stores, the code in the secure store and the history in
        // the preferences. Each row makes one of them fail, and either failure alone must replace
        // the success message.
        if (keychainFails)
            profile.secure.setFailing(true);
        else
            profile.breakPreferences();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Velmora could not store the removal of saved cameras - .*"));
        selection.deleteSelected();
        // Selection mode ends even when the deletion fails.
        QVERIFY(!selection.selectionMode());
        QCOMPARE(snacks.size(), 1);
        QVERIFY2(snacks.first().first().toString().startsWith("The cameras could not be deleted: "),
            qPrintable(snacks.first().first().toString()));
    }

    void tabsTitlesAndTheAddButton()
    {
        HomeProfile profile;
        HomeScreenState home;
        home.setAppState(profile.state.get());
        home.setTexts(&profile.texts);
        QCOMPARE(home.selectedTab(), int(HomeScreenState::HomeTab));
        QCOMPARE(home.title(), QStringLiteral("Velmora"));
        QVERIFY(!home.showsAddButton()); // no saved camera: the empty view has its own button

        profile.saveCameras(1);
        QVERIFY(home.showsAddButton());
        const QStringList titles { "Velmora", "Baby tracker", "Recordings", "Works with" };
        for (int tab = 0; tab < HomeScreenState::kTabCount; ++tab) {
            home.selectTab(tab);
            QCOMPARE(home.title(), titles[tab]);
            QCOMPARE(home.showsAddButton(), tab == HomeScreenState::HomeTab);
        }
        // The loop above ended on the last tab. An index past the end must neither move the
        // selection off it nor be taken over as it is.
        home.selectTab(7);
        QCOMPARE(home.selectedTab(), int(HomeScreenState::WorksWithTab));
        // The title is looked up when asked for, so a change of language shows without selecting a
        // tab again.
        profile.texts.setLanguage(QStringLiteral("de"));
        QCOMPARE(home.title(), profile.texts.t(QStringLiteral("worksWith")));
    }

    void siteLinks_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("build default") << "" << "/privacy.html" << "https://www.velmora.invalid/privacy.html";
        // The base ends in a slash and the path begins with one; the result has a single slash
        // between them.
        QTest::newRow("run-time base") << "http://127.0.0.1:9/site/" << "/terms.html"
                                       << "http://127.0.0.1:9/site/terms.html";
        QTest::newRow("home page") << "https://example.test" << "/" << "https://example.test/";
        QTest::newRow("not http") << "file:///etc" << "/" << "";
        QTest::newRow("javascript") << "javascript:alert(1)//" << "/" << "";
    }
    void siteLinks()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, url);
        qputenv("VELMORA_SITE_BASE", base.toUtf8());
        auto unset = qScopeGuard([] { qunsetenv("VELMORA_SITE_BASE"); });
        QCOMPARE(HomeScreenState::siteUrl(path).toString(), url);
    }

    // A window counts as a watch when either side is below 260, and exactly 260 does not. A body
    // is compact below 460 and side by side only above 820, so widths from 460 to 820 are neither.
    void layoutRulesAtTheirEdges()
    {
        QVERIFY(HomeScreenState::isWatchWindow(259.9, 400));
        QVERIFY(HomeScreenState::isWatchWindow(400, 259.9));
        QVERIFY(!HomeScreenState::isWatchWindow(260, 400));
        QVERIFY(!HomeScreenState::isWatchWindow(400, 260));
        QVERIFY(HomeScreenState::isCompactBody(459));
        QVERIFY(!HomeScreenState::isCompactBody(460));
        QVERIFY(!HomeScreenState::isSideBySideBody(820));
        QVERIFY(HomeScreenState::isSideBySideBody(821));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHomeScreenState)
#include "tst_home_screen_state.moc"
