// The settings page's state without its views, over a real preference file: the working copy and its edit step,
// the general, children and advanced tabs, and what a failed store shows.
#include <QtTest>

#include "core/app_localizations.h"
#include "core/app_texts.h"
#include "features/settings/settings_screen_state.h"
#include "models/child_profile.h"
#include "services/routing/routing_region.h"
#include "settings_test_fixture.h"
#include "support/loopback_http_server.h"

namespace {

// Asserts in a debug build when the index is not below the number of children, so call it after
// the child has been added. The id comes back as a string of its own and can be kept across later
// changes to the list.
QString childIdAt(const AppState &state, int index) { return state.children().at(index).id(); }

// Reads the value from the preference file, not from AppState, so a match proves that the edit was
// written and not just held in memory. It gives nullopt when the child is not stored or has no
// settings object. A settings object without the key counts as true, so a result of false means
// that false was written out.
std::optional<bool> storedBackgroundAudio(const PreferenceStore &file, const QString &childId)
{
    // A file without the key gives an empty list here, and the answer is then nullopt. value_or
    // returns a list by value, and the loop keeps that list alive although the optional it came
    // from is gone.
    for (const QString &text : file.getStringList(QStringLiteral("children")).value_or(QStringList())) {
        // One list entry is the JSON text of one whole child, with the settings nested inside it.
        const Json child = Json::parse(text.toStdString());
        // The settings test belongs to the condition because indexing a const object with an
        // absent key is not allowed; a child without settings is passed over.
        if (QString::fromStdString(child.value("id", std::string())) == childId && child.contains("settings"))
            return child["settings"].value("backgroundAudio", true);
    }
    return std::nullopt;
}

} // namespace

// Runs the page's state objects without any view. init() gives a test a fixture that is already
// open; the test prepares AppState or the file and then calls openScreen(). Results are checked in
// up to three places: what the page shows, what AppState holds and what the file contains.
// Checking just the first would let an edit pass that was shown but not stored.
class TestSettingsScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        _f = std::make_unique<SettingsTestFixture>();
        _f->open();
    }
    void cleanup()
    {
        // The screen goes first because it was given a plain pointer to the app state that the
        // fixture owns.
        _screen.reset();
        _f.reset();
    }

    void theTabsInTheirOrder()
    {
        // The whole list is compared, so a tab that is added, dropped or moved fails here. The
        // view test walks the tabs by these same keys.
        QCOMPARE(SettingsScreenState::tabKeys(),
                 QStringList({ "general", "children", "connections", "smartwatch", "storage", "lullabies",
                               "advanced" }));
    }

    void anEditShowsAtOnceAndIsStoredForTheCurrentChild()
    {
        openScreen();
        QSignalSpy changed(_screen->general(), &GeneralSettingsState::changed);
        // The setting starts on. Without this check, switching it off below might be no edit at
        // all and the test would prove nothing.
        QVERIFY(_screen->general()->backgroundAudio());
        _screen->general()->setBackgroundAudio(false);
        QVERIFY(!changed.isEmpty());
        QVERIFY(!_screen->general()->backgroundAudio());
        QVERIFY(!_f->state->monitorSettings().backgroundAudio());
        QCOMPARE(storedBackgroundAudio(_f->storedFile(), _f->state->currentChildId()), std::optional(false));
        // The baby name stays the child's, whatever the working copy holds.
        QCOMPARE(_f->state->monitorSettings().babyName(), _f->state->currentChild().name());
    }

    void theWorkingCopyFollowsTheCurrentChild()
    {
        // Adding a child makes it the current one, so the first child is selected again before the
        // page opens on it.
        _f->state->addChild(QStringLiteral("B"));
        _f->state->selectChild(childIdAt(*_f->state, 0));
        openScreen();
        const QString a = childIdAt(*_f->state, 0);
        const QString b = childIdAt(*_f->state, 1);
        _screen->general()->setBackgroundAudio(false);
        // The edit above was stored under A. Selecting B has to reload the working copy: B still
        // has audio on, while A's false stays in the file. A working copy kept from A would show
        // off for B and could be stored under the wrong child.
        _screen->childProfiles()->selectChild(b);
        QCOMPARE(_screen->workingCopy().childId(), b);
        QVERIFY(_screen->general()->backgroundAudio());
        QCOMPARE(storedBackgroundAudio(_f->storedFile(), a), std::optional(false));

        // Closed and opened again on A: A's change is there.
        _screen->childProfiles()->selectChild(a);
        // AppState stays as it is here and just the page is rebuilt, so the value must come back
        // from what AppState holds for A.
        _screen.reset();
        openScreen();
        QVERIFY(!_screen->general()->backgroundAudio());
        // And in another run of the app.
        _screen.reset();
        // The page was dropped before this call because it points at the state set up by the
        // previous open().
        _f->open();
        openScreen();
        QVERIFY(!_screen->general()->backgroundAudio());
    }

    void childrenAreNamedAsAppStateNamesThem_data()
    {
        // Each typed name goes through both ways of naming a child, adding and renaming, and both
        // must store the same result. A name that is empty once its blanks are cut becomes "Baby".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank") << "   " << "Baby";
        QTest::newRow("empty") << "" << "Baby";
        QTest::newRow("blanks around") << " Mia " << "Mia";
    }
    void childrenAreNamedAsAppStateNamesThem()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        openScreen();
        _screen->childProfiles()->addChild(typed);
        QCOMPARE(_f->state->children().size(), 2);
        QCOMPARE(_f->state->currentChild().name(), stored);
        const QString first = childIdAt(*_f->state, 0);
        // The renamed child is the first one, while the added one is current. This shows that a
        // rename leaves the choice of current child alone, which the two checks of "current" at
        // the end confirm.
        _screen->childProfiles()->renameChild(first, typed);
        QCOMPARE(_f->state->children().first().name(), stored);
        const QVariantList rows = _screen->childProfiles()->profiles();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("name").toString(), stored);
        QVERIFY(!rows.at(0).toMap().value("current").toBool());
        QVERIFY(rows.at(1).toMap().value("current").toBool());
    }

    void aNewChildStartsWithACopyAndRemovingTheCurrentChildMovesOn()
    {
        openScreen();
        ChildrenSettingsState *children = _screen->childProfiles();
        QVERIFY(!children->canRemove());
        // Called although canRemove() is false: the rule that the last child stays is kept by
        // removeChild() itself, not just by a disabled button.
        children->removeChild(childIdAt(*_f->state, 0));
        QCOMPARE(_f->state->children().size(), 1);

        // Set before the child is added, so that a copied setting (off) can be told from a default
        // one (on).
        _screen->general()->setBackgroundAudio(false);
        children->addChild(QStringLiteral("Noor"));
        QVERIFY(children->canRemove());
        const QString noor = _f->state->currentChildId();
        QCOMPARE(_screen->workingCopy().childId(), noor);
        QVERIFY(!_screen->general()->backgroundAudio()); // copied from the child that was current
        // Noor now differs from the first child. If the working copy were still Noor's after her
        // removal, the check below would read on instead of off.
        _screen->general()->setBackgroundAudio(true);

        // Removing the current child (Noor, audio on) makes the first one current, with its own audio off.
        children->removeChild(noor);
        QCOMPARE(_f->state->children().size(), 1);
        QCOMPARE(_screen->workingCopy().childId(), childIdAt(*_f->state, 0));
        QVERIFY(!_screen->general()->backgroundAudio());
        QVERIFY(!children->canRemove());
    }

    void theLanguageDropdown()
    {
        openScreen();
        GeneralSettingsState *general = _screen->general();
        const QVariantList options = general->languageOptions();
        QCOMPARE(options.size(), 72);
        QCOMPARE(options.first().toMap().value("value").toString(), QStringLiteral("system"));
        QCOMPARE(options.first().toMap().value("label").toString(), _texts.t(QStringLiteral("systemLanguage")));
        // The system entry takes row 0, so language i sits at row i + 1; the first language is row
        // 1.
        const auto &names = AppLocalizations::languageNames();
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(options.at(i + 1).toMap().value("value").toString(), names.at(i).first);
            QCOMPARE(options.at(i + 1).toMap().value("label").toString(), names.at(i).second);
        }
        QCOMPARE(general->languageValue(), QStringLiteral("system"));

        // The choice takes effect one turn later, not while the dropdown is still handling it.
        general->changeLocale(QStringLiteral("de"));
        // Checked before the event loop has run, so the locale must still be unset. The
        // QTRY_COMPARE that follows runs the loop and lets the change arrive.
        QVERIFY(!_f->state->locale());
        QTRY_COMPARE(general->languageValue(), QStringLiteral("de"));
        QCOMPARE(_f->storedFile().getString(QStringLiteral("languageCode")), std::optional<QString>("de"));
        general->changeLocale(QStringLiteral("system"));
        QTRY_COMPARE(general->languageValue(), QStringLiteral("system"));
        // Following the system is stored as the absence of the key, not as the word "system".
        QVERIFY(!_f->storedFile().contains(QStringLiteral("languageCode")));
        // An empty value is ignored. qWait(0) runs the event loop once, so a change that had been
        // queued by mistake would have arrived before the check.
        general->changeLocale(QString());
        QTest::qWait(0);
        QVERIFY(!_f->state->locale());

        // A deprecated code is shown as its canonical one.
        _f->state->setLocale(QStringLiteral("iw"));
        // The code went in through AppState and not through changeLocale(), so the page has to
        // give the canonical code for a value it did not choose itself.
        QCOMPARE(general->languageValue(), QStringLiteral("he"));
    }

    void aLanguageChosenJustBeforeThePageClosesIsDropped()
    {
        openScreen();
        _screen->general()->changeLocale(QStringLiteral("fr"));
        // The page is destroyed while the choice is still waiting for its turn. The event loop
        // then runs, and AppState, which outlives the page, must not have received it.
        _screen.reset();
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(!_f->state->locale());
    }

    void unitsAndTheirNote()
    {
        openScreen();
        GeneralSettingsState *general = _screen->general();
        QCOMPARE(general->unitOptions().size(), 3);
        // Set on AppState directly, to show that the note follows the state and not just edits
        // made on the page. The metric choice afterwards goes through the page and reaches the
        // file.
        _f->state->setMeasurementUnitMode(QStringLiteral("us"));
        QCOMPARE(general->unitsNote(), _texts.t(QStringLiteral("measurementUnitsResolvedUs")));
        general->setUnitMode(QStringLiteral("metric"));
        QCOMPARE(general->unitMode(), QStringLiteral("metric"));
        QCOMPARE(general->unitsNote(), _texts.t(QStringLiteral("measurementUnitsResolvedMetric")));
        QCOMPARE(_f->storedFile().getString(QStringLiteral("measurementUnitMode")), std::optional<QString>("metric"));
    }

    void theDeviceNameFieldIsFilledOnceAndSavedAsTyped()
    {
        // Set before the page opens, because the field takes its first text at that moment.
        _f->state->setDeviceDisplayName(QStringLiteral("Kitchen laptop"));
        openScreen();
        GeneralSettingsState *general = _screen->general();
        QCOMPARE(general->initialDeviceName(), QStringLiteral("Kitchen laptop"));
        // Blanks alone count as no name, so the generic name is stored. The field keeps its first
        // text all the same, which means that a save does not overwrite what the user sees there.
        general->saveDeviceName(QStringLiteral("   "));
        QCOMPARE(_f->storedFile().getString(QStringLiteral("deviceDisplayName")),
                 std::optional<QString>("Velmora device"));
        // The field is not refilled from the stored name.
        QCOMPARE(general->initialDeviceName(), QStringLiteral("Kitchen laptop"));
        // The blanks around a name are cut before it is stored: " Nursery " becomes "Nursery".
        general->saveDeviceName(QStringLiteral(" Nursery "));
        QCOMPARE(_f->state->deviceName(), QStringLiteral("Nursery"));
    }

    void trustedDevicesSortedWithTheirTitles()
    {
        // As another version may have stored them: a name with blanks around it, and a blank one.
        _f->prefs->setStringList(QStringLiteral("trustedViewerDeviceIds"), { "zz-tablet", "aa-phone" });
        _f->prefs->setString(QStringLiteral("trustedViewerDeviceNames"),
                             QStringLiteral("{\"zz-tablet\":\"  Tablet  \",\"aa-phone\":\"  \"}"));
        // init() had opened the fixture before these values were written, so it is opened again to
        // load them.
        _f->open();
        openScreen();
        TrustedDevicesState *trusted = _screen->trustedDevices();
        QCOMPARE(trusted->count(), 2);
        QCOMPARE(trusted->countText(), QStringLiteral("2 ") + _texts.t(QStringLiteral("trustedDevicesCount")));
        const QString generic = _texts.t(QStringLiteral("viewerDevice"));
        const QVariantList rows = trusted->devices();
        QCOMPARE(rows.size(), 2);
        // Stored with zz-tablet first but shown with aa-phone first, so the rows do not simply
        // follow the stored order.
        QCOMPARE(rows.at(0).toMap().value("id").toString(), QStringLiteral("aa-phone"));
        QCOMPARE(rows.at(0).toMap().value("title").toString(), generic);
        // A device with a blank name gets the generic title. Its id in the subtitle is what tells
        // it from another unnamed device.
        QCOMPARE(rows.at(0).toMap().value("subtitle").toString(), generic + QStringLiteral(": aa-phone"));
        QCOMPARE(rows.at(1).toMap().value("title").toString(), QStringLiteral("Tablet"));

        QSignalSpy changed(trusted, &TrustedDevicesState::changed);
        trusted->remove(QStringLiteral("aa-phone"));
        // One removal must give exactly one signal; the spy is set up after loading so that it
        // counts nothing else.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(trusted->count(), 1);
        trusted->remove(QStringLiteral("zz-tablet"));
        QCOMPARE(trusted->count(), 0);
        QVERIFY(trusted->devices().isEmpty());
        QVERIFY(trusted->countText().startsWith(QStringLiteral("0 ")));
        // The "?" tells an absent key from an empty list. Removing the last device must store an
        // empty list; if the key were absent, the comparison would see "?" and fail.
        QCOMPARE(_f->storedFile().getStringList(QStringLiteral("trustedViewerDeviceIds")).value_or(QStringList { "?" }),
                 QStringList());
    }

    void resettingFirstTimeHelp()
    {
        // All three marks are set first, so that the reset has something to undo and the review
        // mark has a value to keep.
        _f->state->completeOnboarding();
        _f->state->markHomeCoachSeen();
        _f->state->markReviewPromptShown();
        openScreen();
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        _screen->general()->resetFirstTimeHelp();
        QVERIFY(!_f->state->onboardingSeen());
        QVERIFY(!_f->state->homeCoachSeen());
        QCOMPARE(_f->state->homeCoachVersionSeen(), 0);
        const PreferenceStore file = _f->storedFile();
        QCOMPARE(file.getBool(QStringLiteral("onboardingSeen")), std::optional(false));
        // The reset covers the onboarding and the home coach. The review prompt stays marked as
        // shown, so asking for help again does not bring that prompt back.
        QCOMPARE(file.getBool(QStringLiteral("reviewPromptShown")), std::optional(true));
        QCOMPARE(snack.size(), 1);
        // The outer first() is the first signal caught by the spy, the inner one is that signal's
        // first argument, the message.
        QCOMPARE(snack.first().first().toString(), _texts.t(QStringLiteral("resetFirstTimeHelpDone")));
    }

    void sitePages()
    {
        // The variable sets the base address and is in place before the first call. sitePageUrl()
        // is static, so no page has to be opened. An empty page name gives the base address
        // itself.
        qputenv("VELMORA_SITE_BASE", "https://site.test/");
        QCOMPARE(GeneralSettingsState::sitePageUrl(QStringLiteral("privacy.html")),
                 QUrl(QStringLiteral("https://site.test/privacy.html")));
        QCOMPARE(GeneralSettingsState::sitePageUrl(QStringLiteral("terms.html")),
                 QUrl(QStringLiteral("https://site.test/terms.html")));
        QCOMPARE(GeneralSettingsState::sitePageUrl(QString()), QUrl(QStringLiteral("https://site.test/")));
        // The environment belongs to the whole process, so the value is taken out again for the
        // tests that follow.
        qunsetenv("VELMORA_SITE_BASE");
    }

    void regionsAndTheirCaption()
    {
        openScreen();
        AdvancedSettingsState *advanced = _screen->advanced();
        const QVariantList options = advanced->regionOptions();
        QCOMPARE(options.size(), 13);
        const QStringList expected { "global", "western_europe", "northern_europe", "southern_europe",
            "eastern_europe", "north_america", "south_america", "east_asia", "southeast_asia", "south_asia",
            "middle_east", "africa", "oceania" };
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(options.at(i).toMap().value("value").toString(), expected.at(i));
            // Labels are compared by index with RoutingRegion::all(), so the dropdown has to keep
            // the order of that table as well as the order of the values above.
            QCOMPARE(options.at(i).toMap().value("label").toString(), _texts.t(RoutingRegion::all().at(i).labelKey));
        }
        advanced->chooseRegion(QStringLiteral("east_asia"));
        QCOMPARE(advanced->region(), QStringLiteral("east_asia"));
        QVERIFY(!advanced->regionAutoDetected());
        // A region other than "global" is stored with coordinates. They must be there now, or
        // their absence after "global" below would show nothing.
        QVERIFY(_f->storedFile().contains(QStringLiteral("routingLatitude")));
        advanced->chooseRegion(QStringLiteral("global"));
        const PreferenceStore file = _f->storedFile();
        QCOMPARE(file.getString(QStringLiteral("routingRegion")), std::optional<QString>("global"));
        QVERIFY(!file.contains(QStringLiteral("routingLatitude")));
        QVERIFY(!file.contains(QStringLiteral("routingLongitude")));
    }

    void aDetectionIsFollowedWhenItEnds()
    {
        // The service lives on the test's own thread, so it can answer only while QTRY_VERIFY runs
        // the event loop.
        LoopbackHttpServer geo;
        QVERIFY(geo.start());
        geo.setHandler([](const QHttpServerRequest &) {
            return QHttpServerResponse(QByteArrayLiteral("application/json"),
                                       QByteArrayLiteral(R"({"country_code":"JP","latitude":35.6,"longitude":139.7})"));
        });
        // Opened anew with the service's address, in place of what init() had opened.
        _f->open(geo.httpUrl());
        openScreen();
        AdvancedSettingsState *advanced = _screen->advanced();
        // A region chosen by hand comes first, so both values have to change: the region from
        // africa to east_asia, which is where the country code JP leads, and the auto-detected
        // mark from false to true.
        advanced->chooseRegion(QStringLiteral("africa"));
        QVERIFY(!advanced->regionAutoDetected());
        advanced->detectRegion();
        QTRY_VERIFY(advanced->regionAutoDetected());
        QCOMPARE(advanced->region(), QStringLiteral("east_asia"));
        QCOMPARE(_f->storedFile().getString(QStringLiteral("routingRegion")), std::optional<QString>("east_asia"));
    }

    void betaTesting()
    {
        openScreen();
        AdvancedSettingsState *advanced = _screen->advanced();
        QVERIFY(!advanced->betaTestingEnabled());
        advanced->setBetaTestingEnabled(true);
        QVERIFY(advanced->betaTestingEnabled());
        QCOMPARE(_f->storedFile().getBool(QStringLiteral("betaTestingEnabled")), std::optional(true));
        advanced->setBetaTestingEnabled(false);
        // Off is stored as an explicit false; the key is not removed as it is for the system
        // language.
        QCOMPARE(_f->storedFile().getBool(QStringLiteral("betaTestingEnabled")), std::optional(false));
    }

    // AppState changes memory before a write fails and then tells nobody: the page says so, and every control
    // shows what AppState holds for this run.
    void aFailedPerChildSaveIsShown()
    {
        openScreen();
        // Read before the edit, since the child may have no stored settings yet. The last check
        // then compares with this value, be it nullopt or a boolean.
        const std::optional<bool> before = storedBackgroundAudio(_f->storedFile(), _f->state->currentChildId());
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        QSignalSpy changed(_screen->general(), &GeneralSettingsState::changed);
        // Failing the secure store is enough to make a per-child save fail. The app-wide test
        // below breaks the preference file instead.
        _f->secure.setFailing(true);
        _screen->general()->setBackgroundAudio(false);
        QCOMPARE(snack.size(), 1);
        const QString text = snack.first().first().toString();
        QVERIFY2(text.startsWith(_texts.t(QStringLiteral("settingsSaveFailed")) + QStringLiteral(": ")),
                 qPrintable(text));
        // The 2 is the length of ": ", so at least one character has to follow: the message must
        // carry a reason, not just the heading.
        QVERIFY(text.size() > _texts.t(QStringLiteral("settingsSaveFailed")).size() + 2);
        // Compared with AppState and not with a fixed value, because the rule is that the two
        // agree after a failure, whichever value AppState kept.
        QCOMPARE(_screen->general()->backgroundAudio(), _f->state->monitorSettings().backgroundAudio());
        // One signal for the edit is not enough; the controls have to be told again after the
        // failure.
        QVERIFY(changed.size() >= 2);
        // Nothing reached the file.
        QCOMPARE(storedBackgroundAudio(_f->storedFile(), _f->state->currentChildId()), before);
    }

    void aFailedAppWideSaveIsShown_data()
    {
        // The number picks the case in the switch of the test. A new row needs a case of its own,
        // or nothing is edited and the wait for the message runs out.
        QTest::addColumn<int>("operation");
        QTest::newRow("units") << 0;
        QTest::newRow("device name") << 1;
        QTest::newRow("beta testing") << 2;
        QTest::newRow("region") << 3;
        QTest::newRow("add child") << 4;
        QTest::newRow("reset help") << 5;
        QTest::newRow("language") << 6;
    }
    void aFailedAppWideSaveIsShown()
    {
        QFETCH(int, operation);
        openScreen();
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        QSignalSpy changed(_screen->general(), &GeneralSettingsState::changed);
        // Broken after the page is open and the spies are in place, so that the operation itself
        // is what fails, and exactly one message is expected.
        _f->breakPreferenceFile();
        switch (operation) {
        case 0: _screen->general()->setUnitMode(QStringLiteral("us")); break;
        case 1: _screen->general()->saveDeviceName(QStringLiteral("x")); break;
        case 2: _screen->advanced()->setBetaTestingEnabled(true); break;
        case 3: _screen->advanced()->chooseRegion(QStringLiteral("oceania")); break;
        case 4: _screen->childProfiles()->addChild(QStringLiteral("Noor")); break;
        case 5: _screen->general()->resetFirstTimeHelp(); break;
        case 6: _screen->general()->changeLocale(QStringLiteral("nl")); break;
        }
        // Waits because the language is applied one turn after the call, so its failure cannot be
        // there yet when the switch ends.
        QTRY_COMPARE(snack.size(), 1);
        QVERIFY(snack.first().first().toString().startsWith(_texts.t(QStringLiteral("settingsSaveFailed")) + ": "));
        QVERIFY(!changed.isEmpty()); // the controls re-read what AppState holds
        // Matters most for the added child: whatever child AppState has as current after the
        // failed write, the working copy must belong to the same one.
        QCOMPARE(_screen->workingCopy().childId(), _f->state->currentChildId());
    }

    void aDetectionThatCannotBeStoredIsShown()
    {
        openScreen();
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        _f->breakPreferenceFile();
        // No service is started for this test. A detection without an answer falls back to the
        // locale's region, so there is still a result to store, and storing it is what fails.
        _screen->advanced()->detectRegion();
        QTRY_COMPARE(snack.size(), 1);
        QVERIFY(snack.first().first().toString().startsWith(_texts.t(QStringLiteral("settingsSaveFailed")) + ": "));
        QVERIFY(!_screen->advanced()->regionAutoDetected()); // not stored, so not taken either
    }

private:
    // Opens the page on the state as it is now, so anything the page reads once, such as the
    // device name, has to be set before. A test that needs the old page gone first resets _screen
    // itself, because the assignment builds the new page before it destroys the old one.
    void openScreen()
    {
        _screen = std::make_unique<SettingsScreenState>();
        _screen->setTexts(&_texts);
        _screen->setAppState(_f->state.get());
    }

    // Members are destroyed in reverse order of declaration, so _screen goes before the texts and
    // the fixture it points to. Keep _screen last.
    std::unique_ptr<SettingsTestFixture> _f;
    // Serves both the page and the expected strings, so the comparisons hold whatever language it
    // gives.
    AppTexts _texts;
    std::unique_ptr<SettingsScreenState> _screen;
};

// Creates the application object, and with it the event loop that the deferred language change and
// the detection depend on.
QTEST_MAIN(TestSettingsScreenState)
#include "tst_settings_screen_state.moc"
