// The smartwatch and storage tabs without their views, over a real preference file: every control saves its own
// field for the current child, the tabs follow another child, the record-length labels, and the capture folder's
// row from "loading" to the folder (or to why it cannot be used).
#include <QtTest>

#include "core/app_texts.h"
#include "features/settings/settings_screen_state.h"
#include "services/storage/capture_storage_service.h"
#include "settings_test_fixture.h"

namespace {

// The current child's settings as another run of the app would read them.
Json storedSettings(const PreferenceStore &file, const QString &childId)
{
    // The list holds one JSON text per child. When the key is missing, the empty fallback list
    // makes the loop run zero times and the function ends at its last return.
    for (const QString &text : file.getStringList(QStringLiteral("children")).value_or(QStringList())) {
        const Json child = Json::parse(text.toStdString());
        // An entry without an id reads as an empty string and so does not match a real child id. A
        // matching entry without settings is passed over as well, which leads to the empty object
        // below.
        if (QString::fromStdString(child.value("id", std::string())) == childId && child.contains("settings"))
            return child["settings"];
    }
    // An empty object lets callers go on using value() with a fallback. They pass fallbacks that
    // differ from what they expect, so a child that was not saved fails the comparison instead of
    // slipping through.
    return Json::object();
}

// A missing key gives an empty string. The callers expect non-empty values, so a field that was
// never written shows up as a failed comparison.
QString textIn(const Json &settings, const char *key)
{
    return QString::fromStdString(settings.value(key, std::string()));
}

using Read = bool (BabyMonitorSettings::*)() const;

} // namespace

// Lets QVariant carry the getter pointer, which the "read" column of the switch table needs. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Read)

class TestSmartwatchStorageSettingsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so each row
    // starts from a new fixture with default settings. The screen gets its texts and then the app
    // state as plain pointers, and both must outlive it.
    void init()
    {
        _f = std::make_unique<SettingsTestFixture>();
        _f->open();
        _screen = std::make_unique<SettingsScreenState>();
        _screen->setTexts(&_texts);
        _screen->setAppState(_f->state.get());
    }
    // The screen goes first because it was given a raw pointer to the state that the fixture
    // holds.
    void cleanup()
    {
        _screen.reset();
        _f.reset();
    }

    void theDisplayModeSegments()
    {
        SmartwatchSettingsState *watch = _screen->smartwatch();
        const QVariantList options = watch->displayModeOptions();
        // A failing QCOMPARE returns from the test function, so checking the size here also guards
        // the at(i) calls in the loop.
        QCOMPARE(options.size(), 3);
        const QStringList values { "videoAndMeters", "metersOnly", "videoOnly" };
        const QStringList keys { "watchVideoAndMeters", "watchMetersOnly", "watchVideoOnly" };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(options.at(i).toMap().value("value").toString(), values.at(i));
            QCOMPARE(options.at(i).toMap().value("text").toString(), _texts.t(keys.at(i)));
        }
        QCOMPARE(watch->displayMode(), QStringLiteral("videoAndMeters"));

        // The spy is checked straight after the call without waiting, so the signal has to be
        // emitted during chooseDisplayMode itself.
        QSignalSpy changed(watch, &SmartwatchSettingsState::changed);
        watch->chooseDisplayMode(QStringLiteral("metersOnly"));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(watch->displayMode(), QStringLiteral("metersOnly"));
        // The choice is checked in three places: the tab's own getter, the settings in memory and
        // the JSON in the file. A setter that missed one of them would be caught.
        QCOMPARE(_f->state->monitorSettings().watchDisplayMode(), QStringLiteral("metersOnly"));
        QCOMPARE(textIn(storedSettings(_f->storedFile(), _f->state->currentChildId()), "watchDisplayMode"),
                 QStringLiteral("metersOnly"));
        // Not one of the three: nothing changes.
        watch->chooseDisplayMode(QStringLiteral("bigClock"));
        QCOMPARE(_f->state->monitorSettings().watchDisplayMode(), QStringLiteral("metersOnly"));
    }

    // "row" is the position in switches(), so the table also fixes the order on screen. "field" is
    // the name saved in the file, while the two keys look up texts. An empty help key means that
    // the switch has no help line.
    void eachSwitchSavesItsOwnField_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("helpKey");
        QTest::addColumn<bool>("byDefault");
        QTest::addColumn<Read>("read");
        QTest::newRow("sound meter") << 0 << "watchShowSoundMeter" << "watchShowSoundMeter" << "" << true
                                     << &BabyMonitorSettings::watchShowSoundMeter;
        QTest::newRow("motion meter") << 1 << "watchShowMotionMeter" << "watchShowMotionMeter" << "" << true
                                      << &BabyMonitorSettings::watchShowMotionMeter;
        QTest::newRow("battery") << 2 << "watchShowBattery" << "watchShowBattery" << "" << true
                                 << &BabyMonitorSettings::watchShowBattery;
        // This switch is the one that starts off, so its row tests turning on while the other rows
        // test turning off.
        QTest::newRow("quality") << 3 << "watchShowQuality" << "watchShowQuality" << "" << false
                                 << &BabyMonitorSettings::watchShowQuality;
        QTest::newRow("time") << 4 << "watchShowTime" << "watchShowTime" << "watchShowTimeHelp" << true
                              << &BabyMonitorSettings::watchShowTime;
        // The saved field and the title key differ here, so neither can be derived from the other.
        QTest::newRow("keep awake") << 5 << "watchKeepScreenAwake" << "watchKeepAwake" << "watchKeepAwakeHelp"
                                    << true << &BabyMonitorSettings::watchKeepScreenAwake;
        QTest::newRow("high contrast") << 6 << "watchHighContrast" << "watchHighContrast"
                                       << "watchHighContrastHelp" << true << &BabyMonitorSettings::watchHighContrast;
    }
    void eachSwitchSavesItsOwnField()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, titleKey);
        QFETCH(QString, helpKey);
        QFETCH(bool, byDefault);
        QFETCH(Read, read);
        SmartwatchSettingsState *watch = _screen->smartwatch();
        // Fetches the list anew on each call, so the same lambda shows the old value before
        // setSwitch and the new one after it.
        const auto switchAt = [watch](int at) { return watch->switches().at(at).toMap(); };
        QCOMPARE(watch->switches().size(), 7);
        QCOMPARE(switchAt(row).value("field").toString(), field);
        QCOMPARE(switchAt(row).value("title").toString(), _texts.t(titleKey));
        QCOMPARE(switchAt(row).value("help").toString(), helpKey.isEmpty() ? QString() : _texts.t(helpKey));
        QCOMPARE(switchAt(row).value("on").toBool(), byDefault);

        // A copy from before the change, used below as the expected state of the other six
        // switches.
        const QVariantList before = watch->switches();
        watch->setSwitch(field, !byDefault);
        QCOMPARE(switchAt(row).value("on").toBool(), !byDefault);
        // Calls the getter from the data row through its member pointer. This catches a switch
        // that writes a neighbouring field, which the tab alone might not reveal.
        QCOMPARE((_f->state->monitorSettings().*read)(), !byDefault);
        const Json stored = storedSettings(_f->storedFile(), _f->state->currentChildId());
        // The fallback is the old value, so a field missing from the file fails. For the battery,
        // a missing field would read true where false is expected.
        QCOMPARE(stored.value(field.toStdString(), byDefault), !byDefault);
        // Only this switch moved, on screen and in the file.
        for (int other = 0; other < 7; ++other) {
            if (other == row)
                continue;
            const QVariantMap was = before.at(other).toMap();
            QCOMPARE(switchAt(other).value("on").toBool(), was.value("on").toBool());
            // The fallback is the opposite of the expected value, so the file must really contain
            // the other switches too. One that was on and is missing would read false and fail.
            QCOMPARE(stored.value(was.value("field").toString().toStdString(), !was.value("on").toBool()),
                     was.value("on").toBool());
        }
        watch->setSwitch(QStringLiteral("watchShowEverything"), true); // no such switch: nothing
        QCOMPARE(switchAt(row).value("on").toBool(), !byDefault);
    }

    void theRecordLengths_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << "1 min";
        QTest::newRow("5") << 5 << "5 min";
        QTest::newRow("10") << 10 << "10 min";
        QTest::newRow("30") << 30 << "30 min";
        // The full hour has its own wording; by the pattern of the other rows it would read "60
        // min".
        QTest::newRow("60") << 60 << "1 hour";
    }
    void theRecordLengths()
    {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        StorageSettingsState *storage = _screen->storage();
        QCOMPARE(storage->_recordLengthLabel(minutes), label);
        const QVariantList options = storage->recordLengthOptions();
        QCOMPARE(options.size(), 5);
        // Turns the length into its place in the list, which also checks the order: 30 is found at
        // index 3, so options.at(3) must hold "30".
        const int at = QList<int> { 1, 5, 10, 30, 60 }.indexOf(minutes);
        QCOMPARE(options.at(at).toMap().value("value").toString(), QString::number(minutes));
        QCOMPARE(options.at(at).toMap().value("label").toString(), label);

        // Ten minutes is the default, and it holds in every row because init() builds a new
        // fixture for each.
        QCOMPARE(storage->recordLength(), QStringLiteral("10"));
        storage->chooseRecordLength(QString::number(minutes));
        QCOMPARE(storage->recordLength(), QString::number(minutes));
        QCOMPARE(_f->state->monitorSettings().maxRecordLengthMinutes(), minutes);
        // The fallback 0 is not a valid length, so the value must be in the file. In the row for
        // 10 this means that choosing the default is saved too.
        QCOMPARE(storedSettings(_f->storedFile(), _f->state->currentChildId()).value("maxRecordLengthMinutes", 0),
                 minutes);
        // Only the five lengths.
        storage->chooseRecordLength(QStringLiteral("7"));
        // "7" is a number that is not offered and "ten" is no number at all; both must leave the
        // row's length in place.
        storage->chooseRecordLength(QStringLiteral("ten"));
        QCOMPARE(_f->state->monitorSettings().maxRecordLengthMinutes(), minutes);
    }

    void theRecordLengthLabelsFollowTheLanguage()
    {
        // The screen holds a pointer to this same object, so a change of language reaches the
        // labels without another setTexts call.
        _texts.setLanguage(QStringLiteral("de"));
        QCOMPARE(_screen->storage()->_recordLengthLabel(60), QStringLiteral("1 Stunde"));
        // The expected label is built from the translated pattern by putting 1 in place of
        // {minutes}, since index 0 is the one-minute choice.
        QCOMPARE(_screen->storage()->recordLengthOptions().at(0).toMap().value("label").toString(),
                 _texts.t(QStringLiteral("recordLengthMinutes")).replace(QStringLiteral("{minutes}"), "1"));
        // _texts lives as long as the test object and init() does not reset it, so the language is
        // set back for the tests that follow.
        _texts.setLanguage(QStringLiteral("en"));
    }

    void theLocationIsLoadingUntilTheLookupHasAnswered()
    {
        StorageSettingsState *storage = _screen->storage();
        const QString automatic = QDir(_f->folders->home()).filePath(QStringLiteral("Documents/Velmora"));
        QCOMPARE(storage->locationText(), _texts.t(QStringLiteral("loading")));
        // Not shown yet: nothing is looked up, so nothing is made.
        QCoreApplication::processEvents();
        // Events were processed just before this, so a lookup already queued would have had its
        // chance to run.
        QCOMPARE(storage->locationText(), _texts.t(QStringLiteral("loading")));
        QVERIFY(!QFileInfo::exists(automatic));

        // Created before setActive so that the answer's signal cannot be missed.
        QSignalSpy location(storage, &StorageSettingsState::locationChanged);
        storage->setActive(true);
        QCOMPARE(storage->locationText(), _texts.t(QStringLiteral("loading"))); // the answer comes later
        // Runs the event loop until the signal arrives and gives false if the time limit passes
        // first.
        QVERIFY(location.wait(kTestWaitBackstopMs));
        QCOMPARE(storage->locationText(), automatic);
        // The lookup does more than work out a path: the folder was absent before and exists once
        // the answer is in.
        QVERIFY(QFileInfo(automatic).isDir());
    }

    void customWithoutAFolderKeepsTheAutomaticOne()
    {
        StorageSettingsState *storage = _screen->storage();
        storage->setActive(true);
        const QString automatic = QDir(_f->folders->home()).filePath(QStringLiteral("Documents/Velmora"));
        // Lets the first lookup finish before the spy below is created, so that its signal is not
        // counted as the answer to the change of mode.
        QTRY_COMPARE(storage->locationText(), automatic);
        QCOMPARE(storage->modeOptions().size(), 2);
        QCOMPARE(storage->mode(), QStringLiteral("automatic"));
        QVERIFY(!storage->choosesFolder());

        QSignalSpy location(storage, &StorageSettingsState::locationChanged);
        storage->chooseMode(QStringLiteral("custom"));
        QCOMPARE(storage->mode(), QStringLiteral("custom"));
        QVERIFY(storage->choosesFolder());
        QCOMPARE(_f->state->monitorSettings().captureStorageMode(), QStringLiteral("custom"));
        QCOMPARE(textIn(storedSettings(_f->storedFile(), _f->state->currentChildId()), "captureStorageMode"),
                 QStringLiteral("custom"));
        // The path is the same before and after, so the text alone could not show that a new
        // lookup took place. The signal does.
        QVERIFY(location.wait(kTestWaitBackstopMs));
        QCOMPARE(storage->locationText(), automatic);
        // An unknown mode is ignored, and the mode chosen before stays.
        storage->chooseMode(QStringLiteral("elsewhere"));
        QCOMPARE(storage->mode(), QStringLiteral("custom"));
    }

    void aChosenFolderSetsModeAndFolder()
    {
        StorageSettingsState *storage = _screen->storage();
        storage->setActive(true);
        QTemporaryDir chosen;
        const QString first = QDir(chosen.path()).filePath(QStringLiteral("first"));
        QVERIFY(QDir().mkpath(first));

        // From automatic mode at once to custom with the folder.
        QSignalSpy location(storage, &StorageSettingsState::locationChanged);
        storage->chooseFolder(QUrl::fromLocalFile(first));
        QCOMPARE(storage->mode(), QStringLiteral("custom"));
        QCOMPARE(_f->state->monitorSettings().captureStorageDirectory(), first);
        const Json stored = storedSettings(_f->storedFile(), _f->state->currentChildId());
        QCOMPARE(textIn(stored, "captureStorageMode"), QStringLiteral("custom"));
        QCOMPARE(textIn(stored, "captureStorageDirectory"), first);
        QTRY_COMPARE(storage->locationText(), first);
        // A separate service object, given only the saved settings, must put recordings under the
        // chosen folder. The separator in the check below keeps a sibling whose name merely begins
        // with the same letters from passing.
        const QString recordings = CaptureStorageService().recordingsDirectory(_f->state->monitorSettings());
        QVERIFY2(recordings.startsWith(first + QDir::separator()), qPrintable(recordings));

        // Chosen again while custom: the new folder replaces it, one that does not exist yet is made.
        const QString second = QDir(chosen.path()).filePath(QStringLiteral("second/inner"));
        // Neither "second" nor "inner" exists yet, so both levels have to be created.
        storage->chooseFolder(QUrl::fromLocalFile(second));
        QTRY_COMPARE(storage->locationText(), second);
        QVERIFY(QFileInfo(second).isDir());
        QCOMPARE(_f->state->monitorSettings().captureStorageDirectory(), second);

        // A picker that gave nothing usable (cancelled, or not a local folder) changes nothing.
        storage->chooseFolder(QUrl());
        storage->chooseFolder(QUrl(QStringLiteral("https://example.invalid/folder")));
        QCOMPARE(_f->state->monitorSettings().captureStorageDirectory(), second);
        QCOMPARE(storage->mode(), QStringLiteral("custom"));

        // Back to automatic: the folder is kept for later, the automatic one is used.
        storage->chooseMode(QStringLiteral("automatic"));
        QVERIFY(!storage->choosesFolder());
        QCOMPARE(_f->state->monitorSettings().captureStorageDirectory(), second);
        QTRY_COMPARE(storage->locationText(), QDir(_f->folders->home()).filePath(QStringLiteral("Documents/Velmora")));
    }

    // Mended: a folder that cannot be made would leave the row at "loading" for ever.
    void aFolderThatCannotBeMadeSaysWhy()
    {
        StorageSettingsState *storage = _screen->storage();
        storage->setActive(true);
        QTemporaryDir chosen;
        // An ordinary file stands where a parent folder would be needed, so making a folder
        // beneath it fails whatever permissions the user running the test has.
        const QString blocker = QDir(chosen.path()).filePath(QStringLiteral("a file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString impossible = QDir(blocker).filePath(QStringLiteral("captures"));
        storage->chooseFolder(QUrl::fromLocalFile(impossible));
        const QString lead = _texts.t(QStringLiteral("captureStorageUnavailable")) + QStringLiteral(": ");
        // Only the translated lead is compared exactly. From the rest, the next check asks just
        // that it names the folder.
        QTRY_VERIFY(storage->locationText().startsWith(lead));
        QVERIFY2(storage->locationText().contains(impossible), qPrintable(storage->locationText()));

        // A usable folder again: the path, not the old reason.
        storage->chooseFolder(QUrl::fromLocalFile(chosen.path()));
        QTRY_COMPARE(storage->locationText(), chosen.path());
    }

    void theTabsFollowTheCurrentChild()
    {
        SmartwatchSettingsState *watch = _screen->smartwatch();
        StorageSettingsState *storage = _screen->storage();
        storage->setActive(true);
        QTemporaryDir chosen;
        watch->chooseDisplayMode(QStringLiteral("videoOnly"));
        watch->setSwitch(QStringLiteral("watchShowQuality"), true);
        storage->chooseFolder(QUrl::fromLocalFile(chosen.path()));
        storage->chooseRecordLength(QStringLiteral("60"));
        // Remembered now because addChild makes the new child the current one.
        const QString a = _f->state->currentChildId();

        // A new child starts as a copy and is then given its own values.
        _screen->childProfiles()->addChild(QStringLiteral("Bo"));
        // No value has been set for the new child yet, so seeing the first child's mode here
        // proves the copy.
        QCOMPARE(watch->displayMode(), QStringLiteral("videoOnly"));
        watch->chooseDisplayMode(QStringLiteral("metersOnly"));
        watch->setSwitch(QStringLiteral("watchShowQuality"), false);
        storage->chooseMode(QStringLiteral("automatic"));
        storage->chooseRecordLength(QStringLiteral("5"));
        const QString automatic = QDir(_f->folders->home()).filePath(QStringLiteral("Documents/Velmora"));
        // Waits for the new child's folder, so that the path checked at the end must come from a
        // fresh lookup after switching back.
        QTRY_COMPARE(storage->locationText(), automatic);

        _screen->childProfiles()->selectChild(a);
        QCOMPARE(watch->displayMode(), QStringLiteral("videoOnly"));
        // Index 3 is the quality switch. It is off by default and was turned off for the second
        // child, so finding it on shows the first child's own value.
        QVERIFY(watch->switches().at(3).toMap().value("on").toBool());
        QCOMPARE(storage->mode(), QStringLiteral("custom"));
        QCOMPARE(storage->recordLength(), QStringLiteral("60"));
        // The tab stayed active throughout, so changing the child has to start the lookup without
        // another setActive call.
        QTRY_COMPARE(storage->locationText(), chosen.path());
    }

private:
    std::unique_ptr<SettingsTestFixture> _f;
    AppTexts _texts;
    // Declared after the fixture and the texts it points to. Members are destroyed in reverse
    // order, so the screen would go first even without cleanup().
    std::unique_ptr<SettingsScreenState> _screen;
};

// Creates the application object whose event loop the waits above depend on. The .moc include
// after it is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSmartwatchStorageSettingsState)
#include "tst_smartwatch_storage_settings_state.moc"
