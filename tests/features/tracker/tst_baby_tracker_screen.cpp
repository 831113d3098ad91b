// The tracker screen on a real X display (xvfb), driven by clicks and typing, read back from the preference file.
// Screenshots go to <build>/screenshots/ for a person to look at.
#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_state.h"
#include "features/startup/app_shell.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "stored_tracker_entries.h"
#include "tracker_list_scroll.h"
#include "support/temp_app_folders.h"
#include "support/window_frames.h"
#include "support/test_paths.h"

// Drives the tracker screen in a live window with synthetic clicks and keys, then checks the
// outcome in three places: the items on screen, the app state and the JSON preference file. Each
// test gets its own temporary folder, store, state, shell and QML engine from init(), and
// cleanup() tears them down in the opposite order. The helpers at the end find items by object
// name among the visual items and popups by name among the window's QObject children. A click goes
// through click() and clickItem(), which draw a frame, scroll the target into view and draw again
// before aiming. Popups animate, so the tests wait for them to be open or gone before the next
// step.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// The size matters to the tests: the click at (8, 790) that must fall outside a dialog, and the
// 1280 in several screenshot names, both rest on a 1280 by 800 window. The window must also be
// visible at once, because init() waits for it to be exposed.
constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    BabyTrackerScreen { anchors.fill: parent }
}
)";

// Throws when the key is missing or its value is not a string, so use it on entries known to hold
// the key and test optional keys with contains() first.
QString text(const Json &entry, const char *key)
{
    return QString::fromStdString(entry.at(key).get<std::string>());
}

} // namespace

// Qt Test runs the private slots as tests, with initTestCase() once before them and init() and
// cleanup() around each one. A new slot in that section becomes a test by itself, while helpers
// belong in the plain private section.
class TestBabyTrackerScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded; a later call has no effect on controls already resolved.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QDir().mkpath(screenshotDir());
    }
    void init()
    {
        // The folder comes first because prefsPath() reads it, and each later object is built on
        // the one before: the store on the path, the state on the store, the shell on the state.
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(prefsPath()));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        // These tests drive the screen itself; the first-run tour has its own.
        _state->markTrackerHelpSeen();
        // A fixed language keeps the wording independent of the machine's locale, since the tests
        // compare English text such as "Milk  -  10.0 fl oz".
        _shell = std::make_unique<AppShell>(*_state, QStringList { QStringLiteral("en-US") });
        // The instance is set before loadData(), which creates the screen.
        AppShell::setInstance(_shell.get());
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->loadData(kWindow);
        // A QML error leaves the list of root objects empty, and first() on an empty list is not
        // allowed, so this check has to come before the cast.
        QVERIFY(!_engine->rootObjects().isEmpty());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }
    void cleanup()
    {
        // The engine goes first because it owns the window and the screen, whose bindings may
        // still read the shell and the state. The folder goes last, once nothing is left that uses
        // the file in it.
        _engine.reset();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    // Checks the conversion at full precision in the file and at display precision on the card.
    // 7.7 lb times 0.45359237 gives 3.4926... kg, 10 fl oz times 29.5735295625 gives 295.735295625
    // ml, and 98.6 °F gives (98.6 - 32) / 1.8 = 37 °C.
    void entriesTypedInUsUnitsAreStoredMetric()
    {
        _state->setMeasurementUnitMode(QStringLiteral("us"));

        // The comma is deliberate: "7,7" has to be read as 7.7, so a decimal comma works even with
        // the English texts.
        addThroughDialog("weight", [this] { typeInto("weightField", "7,7"); });
        // A new entry is put at the front of the stored list, so first() is the one just saved.
        Json entry = storedTrackerEntries(prefsPath()).first();
        QCOMPARE(text(entry, "type"), QStringLiteral("growth"));
        QCOMPARE(entry.at("weightKg").get<double>(), 3.492661249077273);
        QVERIFY(!entry.contains("heightCm"));

        addThroughDialog("feeding", [this] { typeInto("milkField", "10"); });
        entry = storedTrackerEntries(prefsPath()).first();
        QCOMPARE(entry.at("milkMl").get<double>(), 295.735295625);
        QCOMPARE(text(entry, "feedingType"), QStringLiteral("milk"));
        QTRY_VERIFY(firstCardDetails().endsWith(QStringLiteral("Milk  -  10.0 fl oz")));

        addThroughDialog("temperature", [this] { typeInto("temperatureField", "98.6"); });
        QCOMPARE(storedTrackerEntries(prefsPath()).first().at("temperatureC").get<double>(), 37.0);
        QTRY_VERIFY(firstCardDetails().endsWith(QStringLiteral("Temperature (°F): 98.6 °F")));

        // The cards follow the unit mode; the stored values stay.
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        QTRY_VERIFY(firstCardDetails().endsWith(QStringLiteral("Temperature (°C): 37.0 °C")));
        QTest::qWait(100);
        shoot("tracker-metric-1280");
    }

    void untouchedDialogsStoreTheirDefaults()
    {
        // One millisecond of slack on both sides keeps the range check from failing on rounding at
        // the edges. The dialog takes its end time somewhere between the two readings.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        addThroughDialog("sleep", [] {});
        const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
        Json entry = storedTrackerEntries(prefsPath()).first();
        const QDateTime end = Timestamp::parse(text(entry, "sleepEndAt"))->toDateTime();
        const QDateTime start = Timestamp::parse(text(entry, "sleepStartAt"))->toDateTime();
        QVERIFY(end >= before && end <= after);
        // An untouched sleep lasts one hour, 3600 seconds, counted back from its end, and the
        // entry itself is dated at that end.
        QCOMPARE(start, end.addSecs(-3600));
        QCOMPARE(text(entry, "createdAt"), text(entry, "sleepEndAt"));

        addThroughDialog("note", [this] { typeInto("noteField", "first smile"); });
        entry = storedTrackerEntries(prefsPath()).first();
        QCOMPARE(text(entry, "type"), QStringLiteral("note"));
        QCOMPARE(text(entry, "note"), QStringLiteral("first smile"));
        // The fields of other types are stored with their defaults too, so a note also carries a
        // feeding type and the two diaper flags.
        QCOMPARE(text(entry, "feedingType"), QStringLiteral("milk"));
        QCOMPARE(entry.at("diaperWet").get<bool>(), true);
        QCOMPARE(entry.at("diaperDirty").get<bool>(), false);
    }

    void aWeightBeyondRangeStoresNoneAndTheStoreStaysReadable()
    {
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        // 1e400 is beyond the largest double, about 1.8e308, and JSON has no way to write
        // infinity. The entry must therefore be stored without the weight key.
        addThroughDialog("weight", [this] { typeInto("weightField", "1e400"); });
        QVERIFY(!storedTrackerEntries(prefsPath()).first().contains("weightKg"));
        addThroughDialog("height", [this] { typeInto("heightField", "50"); });

        // A second store and state opened on the same file stand in for a restart, so what is
        // compared has been through writing and parsing and is not the live state's own list.
        PreferenceStore reopened = PreferenceStore::open(prefsPath());
        AppState restarted(reopened, _secure);
        restarted.load();
        const QList<BabyTrackerEntry> entries = restarted.trackerEntriesForChild(restarted.currentChildId());
        QCOMPARE(entries.size(), 2);
        // The lambda returns the optional itself, which counts as true when it holds a value, so
        // this finds the entry that has a height. The size check above shows that the entry
        // without a weight was kept as well.
        const auto height = std::find_if(entries.cbegin(), entries.cend(), [](const BabyTrackerEntry &e) { return e.heightCm(); });
        QVERIFY(height != entries.cend());
        QCOMPARE(height->heightCm(), std::optional<double>(50));
        QVERIFY(!height->weightKg());
        QVERIFY(std::none_of(entries.cbegin(), entries.cend(), [](const BabyTrackerEntry &e) { return e.weightKg(); }));
    }

    // Every action's dialog has the time row; a sleep's also has its start and end, and is stored at its end
    // whatever the time row says.
    void everyDialogHasTheTimeRow()
    {
        for (const char *action : { "feeding", "sleep", "diaper", "medicine", "note", "weight", "height", "temperature" }) {
            openDialog(action);
            QVERIFY2(item("entryTimeTile") && item("entryTimeTile")->isVisible(), action);
            // Comparing through QByteArrayView compares the characters; a plain == on two char
            // pointers would compare addresses.
            const bool sleep = QByteArrayView(action) == "sleep";
            QCOMPARE(item("sleepStartTile")->isVisible(), sleep);
            QCOMPARE(item("sleepEndTile")->isVisible(), sleep);
            if (sleep)
                shoot("tracker-dialog-sleep-time-row-1280");
            click("entryCancel");
            QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);
        }

        openDialog("sleep");
        auto *dialogState = popup("trackerEntryDialog")->property("dialogState").value<TrackerEntryDialogState *>();
        QVERIFY(dialogState);
        // The time row is moved three days before the sleep's end, so the two values cannot match
        // by chance. The saved createdAt must still equal sleepEndAt.
        dialogState->setEntryTime(dialogState->sleepEnd().addDays(-3));
        QTRY_COMPARE(itemIn(item("entryTimeTile"), "tileValue")->property("text").toString(),
            dialogState->entryTimeText());
        click("entrySave");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);
        const Json entry = storedTrackerEntries(prefsPath()).first();
        QCOMPARE(text(entry, "createdAt"), text(entry, "sleepEndAt"));
    }

    void cancelEscapeAndOutsideStoreNothing()
    {
        openDialog("diaper");
        click("diaperDirty");
        click("entryCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);

        openDialog("medicine");
        QTest::keyClick(_window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);

        openDialog("note");
        // The point lies near the bottom left corner of the 1280 by 800 window, clear of the
        // dialog, so the press lands outside it and closes it.
        QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(8, 790));
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);
        QVERIFY(storedTrackerEntries(prefsPath()).isEmpty());
        QVERIFY(item("trackerEmptyCard")->isVisible());
    }

    // Walks the date picker to both ends of its range, then picks the latest day and 23:59 to
    // follow a chosen time from the tumblers to the tile and into the file.
    void datePickerOffersFiveYearsBackToTomorrow()
    {
        openDialog("diaper");
        click("entryTimeTile");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("datePicker"), kUiWaitMs);
        const QDate today = QDate::currentDate();
        // 1825 is 5 times 365, so leap days shift the result: from 1 March 2025 it leads to 2
        // March 2020, not 1 March.
        const QDate first = today.addDays(-1825);
        const QDate tomorrow = today.addDays(1);

        int pages = 0;
        // The cap of 100 ends the loop should the button never become disabled; about 60 pages are
        // expected, and the comparison below would then fail on the count.
        while (item("previousMonth")->isEnabled() && pages < 100) {
            click("previousMonth");
            ++pages;
        }
        // Counts month boundaries, not days. From 31 March 2025 the first day is 1 April 2020,
        // which gives 5 * 12 + 3 - 4 = 59 pages; from 15 March 2025 it gives 60.
        QCOMPARE(pages, (today.year() - first.year()) * 12 + today.month() - first.month());
        QTRY_VERIFY(day(first) && day(first)->isEnabled());
        // When the first allowed day is the 1st, the day before belongs to another month and may
        // have no cell on this page, so it is looked at only within the same month.
        if (first.day() > 1)
            QVERIFY(!day(first.addDays(-1))->isEnabled());
        shoot("tracker-date-picker-first-month");

        while (item("nextMonth")->isEnabled())
            click("nextMonth");
        QTRY_VERIFY(day(tomorrow) && day(tomorrow)->isEnabled());
        QVERIFY(day(today)->isEnabled());
        const QDate afterTomorrow = tomorrow.addDays(1);
        // The same guard at the other end: the day after tomorrow is checked only if it falls on
        // the page being shown.
        if (afterTomorrow.month() == tomorrow.month())
            QVERIFY(!day(afterTomorrow)->isEnabled());

        clickItem(day(tomorrow));
        shoot("tracker-date-picker");
        click("dateOk");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("timePicker"), kUiWaitMs);
        // "visible" turns true as the popup starts to open, "opened" only after its opening
        // transition has ended, and the tumblers are read after that.
        QTRY_VERIFY(popup("timePicker")->property("opened").toBool());
        // The tumblers start at the row's hour and minute.
        const QTime opened = QTime::currentTime();
        // One hour of slack covers the clock passing a full hour between opening the dialog and
        // this line: 13 on the tumbler against 14 now still passes.
        QVERIFY(qAbs(item("hourTumbler")->property("currentIndex").toInt() - opened.hour()) <= 1);
        turnTumbler("hourTumbler", 23);
        turnTumbler("minuteTumbler", 59);
        QTRY_COMPARE(item("hourTumbler")->property("currentIndex").toInt(), 23);
        QTRY_COMPARE(item("minuteTumbler")->property("currentIndex").toInt(), 59);
        shoot("tracker-time-picker");
        click("timeOk");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("timePicker"), kUiWaitMs);
        const QString shown = tomorrow.toString(QStringLiteral("dd-MM")) + QStringLiteral(" 23:59");
        QTRY_COMPARE(itemIn(item("entryTimeTile"), "tileValue")->property("text").toString(), shown);
        click("entrySave");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);

        const QString createdAt = text(storedTrackerEntries(prefsPath()).first(), "createdAt");
        // The stored text is local time with milliseconds and no zone suffix, for example
        // 2025-03-02T23:59:00.000.
        QCOMPARE(createdAt, tomorrow.toString(Qt::ISODate) + QStringLiteral("T23:59:00.000"));
    }

    void cancellingThePickersKeepsTheValue()
    {
        openDialog("sleep");
        QQuickItem *end = itemIn(item("sleepEndTile"), "tileValue");
        const QString before = end->property("text").toString();
        click("sleepEndTile");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("datePicker"), kUiWaitMs);
        // The picker opens on the month of the current end. On the 1st of a month yesterday would
        // be on the previous page, so today is clicked instead.
        clickItem(day(QDate::currentDate().addDays(-1).month() == QDate::currentDate().month()
                          ? QDate::currentDate().addDays(-1) : QDate::currentDate()));
        click("dateOk");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("timePicker"), kUiWaitMs);
        // The date has been confirmed by now, but date and time count as one choice: cancelling
        // the second step must drop the first as well.
        click("timeCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("timePicker"), kUiWaitMs);
        QCOMPARE(end->property("text").toString(), before);
        click("entryCancel");
    }

    // Covers the limit of 80 cards, the order of the log and deletion. The 81 entries are one
    // minute apart from 06:00, so the newest has i = 80 and shows 07:20.
    void activityLogCardsAndDeletion()
    {
        const QDateTime start(QDate(2025, 3, 1), QTime(6, 0), Qt::LocalTime);
        for (int i = 0; i < 81; ++i) {
            BabyTrackerEntry::Fields fields;
            fields.createdAt = Timestamp::fromDateTime(start.addSecs(60 * i));
            fields.note = QString::number(i);
            _state->addTrackerEntry(fields);
        }
        QTRY_COMPARE(cards().size(), 80);
        QVERIFY(!item("trackerEmptyCard")->isVisible());
        QQuickItem *newest = cards().first();
        QCOMPARE(itemIn(newest, "entryDetails")->property("text").toString(), QStringLiteral("01-03 07:20  -  80"));
        clickItem(itemIn(newest, "deleteEntry"));
        QTRY_COMPARE(itemIn(cards().first(), "entryDetails")->property("text").toString(),
                     QStringLiteral("01-03 07:19  -  79"));
        // Still 80 cards: the oldest entry, which had been cut off, moves up into the free place.
        // The file went from 81 entries to 80.
        QCOMPARE(cards().size(), 80);
        QCOMPARE(storedTrackerEntries(prefsPath()).size(), 80);

        // A new entry dated in the past is first until the next start.
        openDialog("note");
        click("entryTimeTile");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("datePicker"), kUiWaitMs);
        click("previousMonth");
        const QDate lastMonth = QDate::currentDate().addMonths(-1);
        // The 1st exists in every month and last month is well inside the allowed range, so this
        // works on whatever day the test runs.
        clickItem(day(QDate(lastMonth.year(), lastMonth.month(), 1)));
        click("dateOk");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("timePicker"), kUiWaitMs);
        click("timeOk");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("timePicker"), kUiWaitMs);
        typeInto("noteField", "back-dated");
        click("entrySave");
        QTRY_VERIFY(firstCardDetails().endsWith(QStringLiteral("back-dated")));
    }

    void childPickerAddsRenamesAndCancels()
    {
        // This entry belongs to the first child. It lets the test see the log turn empty for the
        // added child and show one card again after switching back.
        _state->addTrackerEntry(BabyTrackerEntry::Fields {});
        QTRY_COMPARE(cards().size(), 1);
        const QString firstName = _state->currentChild().name();
        click("childSwitch");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("trackerChildPicker"), kUiWaitMs);
        QCOMPARE(rowsNamed("childRow").size(), 1);

        click("addChild");
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("childNameDialog"), kUiWaitMs);
        QTRY_VERIFY(item("babyNameField")->hasActiveFocus());
        // A name of spaces only counts as no name, so the child is stored as "Baby". Return
        // confirms the dialog just as its button does.
        typeText(QStringLiteral("   "));
        QTest::keyClick(_window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("childNameDialog"), kUiWaitMs);
        QVERIFY(popupVisible("trackerChildPicker"));
        QTRY_COMPARE(rowsNamed("childRow").size(), 2);
        QCOMPARE(_state->currentChild().name(), QStringLiteral("Baby"));
        QQuickItem *added = rowsNamed("childRow").last();
        QVERIFY(itemIn(added, "childMark")->property("checked").toBool());
        QVERIFY(!itemIn(rowsNamed("childRow").first(), "childMark")->property("checked").toBool());
        QTRY_COMPARE(item("childName")->property("text").toString(), QStringLiteral("Baby"));
        QTRY_VERIFY(item("trackerEmptyCard")->isVisible());
        shoot("tracker-child-picker");

        // A rename shows in the child row while the picker stays open.
        clickItem(itemIn(rowsNamed("childRow").last(), "editChild"));
        QTRY_VERIFY(popup("childNameDialog")->property("opened").toBool());
        QTRY_VERIFY(item("babyNameField")->hasActiveFocus());
        QCOMPARE(item("babyNameField")->property("text").toString(), QStringLiteral("Baby"));
        // Typing adds to the text already in the field, so the old name is cleared first;
        // otherwise the result would mix "Baby" and "Noor".
        item("babyNameField")->setProperty("text", QString());
        typeText(QStringLiteral("Noor"));
        shoot("tracker-child-name-dialog");
        click("nameSave");
        QTRY_COMPARE(item("childName")->property("text").toString(), QStringLiteral("Noor"));
        QVERIFY(popupVisible("trackerChildPicker"));
        QTRY_COMPARE(itemIn(rowsNamed("childRow").last(), "childRowName")->property("text").toString(),
                     QStringLiteral("Noor"));
        // A dialog still fading out takes the next click: the picker's rows answer once it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("childNameDialog"), kUiWaitMs);

        // Cancel changes nothing.
        clickItem(itemIn(rowsNamed("childRow").first(), "editChild"));
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("childNameDialog"), kUiWaitMs);
        typeText(QStringLiteral("xyz"));
        click("nameCancel");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("childNameDialog"), kUiWaitMs);
        QCOMPARE(_state->children().first().name(), firstName);
        QCOMPARE(_state->children().size(), 2);

        // A row click makes that child current and closes the picker.
        clickItem(rowsNamed("childRow").first());
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerChildPicker"), kUiWaitMs);
        QCOMPARE(_state->currentChildId(), _state->children().first().id());
        QTRY_COMPARE(cards().size(), 1);
    }

    void photosShowAsPicturesOrBrokenIcons()
    {
        const QString picture = _folders->path(QStringLiteral("cot.png"));
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor("#7FB3A8"));
        QVERIFY(image.save(picture));
        // Only the path is made and no file is written there, so the entry refers to a picture
        // that cannot be loaded.
        const QString missing = _folders->path(QStringLiteral("moved away.jpg"));

        // One file picked twice keeps one path; the picker itself is the platform's.
        openDialog("feeding");
        click("addImages");
        QObject *fileDialog = _window->findChild<QObject *>(QStringLiteral("photoPicker"));
        QVERIFY(fileDialog);
        QTRY_VERIFY(fileDialog->property("visible").toBool());
        // The test cannot click inside the platform's file dialog, so it only checks that the
        // dialog opens, dismisses it and hands the files to the dialog state directly.
        QMetaObject::invokeMethod(fileDialog, "reject");
        auto *dialogState = popup("trackerEntryDialog")->property("dialogState").value<TrackerEntryDialogState *>();
        QVERIFY(dialogState);
        dialogState->addPhotos({ QUrl::fromLocalFile(picture), QUrl::fromLocalFile(missing) });
        // The second call repeats the first picture. Two previews and two stored paths, not three,
        // show that the repeat was dropped.
        dialogState->addPhotos({ QUrl::fromLocalFile(picture) });
        QTRY_COMPARE(rowsNamed("attachmentPreview").size(), 2);
        QTest::qWait(200);
        shoot("tracker-entry-dialog-photos");
        click("entrySave");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);
        QCOMPARE(storedTrackerEntries(prefsPath()).first().at("imagePaths").size(), 2u);

        // The expanded card shows the picture and the broken icon.
        QTRY_COMPARE(cards().size(), 1);
        // The previews are inside the expanded part of the card, and a click on the title opens
        // it.
        clickItem(itemIn(cards().first(), "entryTitle"));
        QTRY_COMPARE(rowsNamed("attachmentPreview").size(), 2);
        QQuickItem *shownTile = rowsNamed("attachmentPreview").first();
        QQuickItem *brokenTile = rowsNamed("attachmentPreview").last();
        QTRY_COMPARE(itemIn(shownTile, "attachmentPicture")->property("status").toInt(), 1); // Image.Ready
        QVERIFY(!itemIn(shownTile, "attachmentBroken")->isVisible());
        QVERIFY(itemIn(brokenTile, "attachmentBroken")->isVisible());
        QCOMPARE(itemIn(brokenTile, "attachmentName")->property("text").toString(), QStringLiteral("moved away.jpg"));
        shoot("tracker-card-photos");

        clickItem(shownTile);
        QTRY_VERIFY(popup("attachmentPreviewScreen")->property("opened").toBool());
        QCOMPARE(item("photoTitle")->property("text").toString(), QStringLiteral("cot.png"));
        QTRY_COMPARE(item("photoPicture")->property("status").toInt(), 1);
        QVERIFY(!item("photoBroken")->isVisible());
        shoot("tracker-photo-page");
        click("photoBack");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("attachmentPreviewScreen"), kUiWaitMs);

        clickItem(brokenTile);
        QTRY_VERIFY(popup("attachmentPreviewScreen")->property("opened").toBool());
        QCOMPARE(item("photoTitle")->property("text").toString(), QStringLiteral("moved away.jpg"));
        QVERIFY(item("photoBroken")->isVisible());
        shoot("tracker-photo-page-missing");
    }

    void aFailedWriteShowsInTheSnackBar()
    {
        // A folder now stands where the file was, so saving cannot write to that path. This fails
        // for any user, unlike removed write permissions, which root ignores.
        QVERIFY(QFile::remove(prefsPath()));
        QVERIFY(QDir().mkpath(prefsPath()));
        addThroughDialog("note", [this] { typeInto("noteField", "not kept"); });
        QTRY_VERIFY(item("trackerSnackBar")->isVisible());
        QVERIFY(item("trackerSnackBar")->property("message").toString().startsWith("Could not save the change: "));
        shoot("tracker-store-failure");
    }

    // Takes 15 pictures: the log in two unit modes at two widths, five dialogs at each width in US
    // units only, and the scrolled log at the end.
    void screenshotsOfEveryTypeAndDialog()
    {
        fillEveryType();
        for (const char *mode : { "us", "metric" }) {
            _state->setMeasurementUnitMode(QString::fromLatin1(mode));
            for (const QSize size : { QSize(1280, 800), QSize(420, 800) }) {
                _window->resize(size);
                QTRY_COMPARE(_window->width(), size.width());
                QTest::qWait(150);
                shoot(QStringLiteral("tracker-%1-%2").arg(mode).arg(size.width()));
                if (QByteArrayView(mode) == "metric")
                    continue;
                for (const char *action : { "feeding", "sleep", "diaper", "weight", "temperature" }) {
                    openDialog(action);
                    QTest::qWait(150);
                    shoot(QStringLiteral("tracker-dialog-%1-%2").arg(action).arg(size.width()));
                    click("entryCancel");
                    QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);
                }
            }
        }
        QQuickItem *list = item("trackerList");
        // Content height minus visible height is the furthest scroll position. The loops end on
        // metric at a width of 420, which is why the file name says so.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        QTest::qWait(100);
        shoot("tracker-metric-420-scrolled");
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }
    QString prefsPath() const { return _folders->path(QStringLiteral("p.json")); }

    // Adds the entries from oldest to newest, because a new entry goes to the front whatever its
    // date. The clock is read once, so all the offsets count from the same moment.
    void fillEveryType()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const auto add = [this, now](const char *type, int minutesAgo, auto fill) {
            BabyTrackerEntry::Fields fields;
            fields.type = QString::fromLatin1(type);
            fields.createdAt = Timestamp::fromDateTime(now.addSecs(-60 * minutesAgo));
            fill(fields);
            _state->addTrackerEntry(fields);
        };
        add("temperature", 300, [](auto &f) { f.temperatureC = 37.4; });
        add("growth", 280, [](auto &f) { f.weightKg = 3.5; f.heightCm = 50; });
        add("note", 260, [](auto &f) { f.note = QStringLiteral("Grandma visited; lots of smiles and a long nap after lunch in the garden."); });
        add("medicine", 240, [](auto &f) { f.note = QStringLiteral("Vitamin D drops"); f.imagePaths = { "/nowhere/label.jpg" }; });
        add("diaper", 200, [](auto &f) { f.diaperWet = true; f.diaperDirty = true; });
        add("sleep", 150, [now](auto &f) {
            // The sleep runs from 245 to 150 minutes ago, 95 minutes in all, and its end matches
            // the entry's own date as it does for a sleep saved through the dialog.
            f.sleepStartAt = Timestamp::fromDateTime(now.addSecs(-60 * 245));
            f.sleepEndAt = Timestamp::fromDateTime(now.addSecs(-60 * 150));
        });
        add("feeding", 60, [](auto &f) { f.milkMl = 120; });
        add("feeding", 30, [](auto &f) { f.feedingType = QStringLiteral("breast"); });
    }

    // Opens the dialog for an action, lets the caller's function fill it in, saves, and waits
    // until the file holds one entry more. Tests may read the file as soon as it returns.
    template<typename Fill>
    void addThroughDialog(const char *action, Fill fill)
    {
        const qsizetype before = storedTrackerEntries(prefsPath()).size();
        openDialog(action);
        fill();
        click("entrySave");
        QTRY_VERIFY_WITH_TIMEOUT(!popupVisible("trackerEntryDialog"), kUiWaitMs);
        // The failed-write test puts a folder at this path; no entry can arrive there, so the wait
        // is skipped.
        if (QFileInfo(prefsPath()).isFile())
            QTRY_COMPARE(storedTrackerEntries(prefsPath()).size(), before + 1);
    }

    void openDialog(const char *action)
    {
        QQuickItem *list = item("trackerList");
        // Earlier clicks may have scrolled the list, so each dialog starts from its top.
        list->setProperty("contentY", 0);
        click((QByteArray("quickAdd_") + action).constData());
        QTRY_VERIFY_WITH_TIMEOUT(popupVisible("trackerEntryDialog"), kUiWaitMs);
        QTRY_VERIFY(popup("trackerEntryDialog")->property("opened").toBool());
    }

    void typeInto(const char *name, const char *typed)
    {
        click(name);
        // Key events go to the item with active focus, so typing before the field has it would
        // lose characters. The text is added to whatever the field already holds.
        QTRY_VERIFY(item(name)->hasActiveFocus());
        typeText(QString::fromUtf8(typed));
    }

    // As a flick that ends on `index` would leave it (Tumbler.Center is 1).
    void turnTumbler(const char *name, int index)
    {
        // positionViewAtIndex is called through the script engine with the tumbler as its "this"
        // object. A script error comes back as the result value and is not thrown, hence the check
        // that follows.
        QJSValue tumbler = _engine->newQObject(item(name));
        const QJSValue result = tumbler.property("positionViewAtIndex").callWithInstance(tumbler, { index, 1 });
        QVERIFY2(!result.isError(), qPrintable(result.toString()));
    }

    // QTest::keyClicks takes widgets only.
    void typeText(const QString &typed)
    {
        // toLatin1() gives 0 for a character outside Latin-1, so the texts typed by the tests have
        // to stay within it.
        for (const QChar c : typed)
            QTest::keyClick(_window, c.toLatin1());
    }

    QString firstCardDetails() const
    {
        const QList<QQuickItem *> shown = cards();
        // An empty text while there is no card lets the waiting checks go on polling instead of
        // reading from a null item.
        return shown.isEmpty() ? QString() : itemIn(shown.first(), "entryDetails")->property("text").toString();
    }

    QList<QQuickItem *> cards() const { return rowsNamed("trackerEntryCard"); }

    QQuickItem *day(const QDate &date) const
    {
        // Month and day have no leading zeros: 1 March 2025 is day_2025_3_1. The result is null
        // when no cell has that name, which the first waits on a page check for.
        return item(QStringLiteral("day_%1_%2_%3").arg(date.year()).arg(date.month()).arg(date.day()).toLatin1());
    }

    // Gathers matches depth first, a parent before its children. An item under a hidden parent
    // does not count as visible either, so the controls of closed dialogs are left out.
    static void collect(QQuickItem *from, QLatin1String name, QList<QQuickItem *> &found)
    {
        if (from->objectName() == name && from->isVisible())
            found.append(from);
        QList<QQuickItem *> children = from->childItems();
        // Layouts and positioners keep their order by position, not by creation.
        std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) {
            // Top to bottom, then left to right: an item at (100, 0) comes before one at (0, 40).
            // Tests rely on this when they take first() or last() as the top or bottom row.
            return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x());
        });
        for (QQuickItem *child : children)
            collect(child, name, found);
    }

    QList<QQuickItem *> rowsNamed(const char *name) const
    {
        QList<QQuickItem *> found;
        // Popups are drawn in the window's overlay and not inside the page, so the search starts
        // at the root of all items to reach both.
        collect(_window->contentItem()->parentItem() ? _window->contentItem()->parentItem() : _window->contentItem(),
                QLatin1String(name), found);
        return found;
    }

    // Returns the first match whether visible or not, or null if there is none. Siblings are taken
    // in child order here, not by position.
    static QQuickItem *find(QQuickItem *from, QLatin1String name)
    {
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // Limits the search to one card, row or tile, since these repeat the same object names inside.
    static QQuickItem *itemIn(QQuickItem *from, const char *name) { return find(from, QLatin1String(name)); }

    // Visible items first: a closed dialog keeps its controls.
    QQuickItem *item(const char *name) const
    {
        const QList<QQuickItem *> shown = rowsNamed(name);
        if (!shown.isEmpty())
            return shown.first();
        // With nothing visible the hidden item is returned, so a test can ask
        // item(...)->isVisible() and get false instead of following a null pointer.
        QQuickItem *root = _window->contentItem()->parentItem() ? _window->contentItem()->parentItem()
                                                                 : _window->contentItem();
        return find(root, QLatin1String(name));
    }

    // The open one of that name when there is one: each date row has its own pickers.
    QObject *popup(const char *name) const
    {
        // A popup is a QObject but not an item, so the walk over visual children cannot find it;
        // the QObject tree can.
        const QList<QObject *> found = _window->findChildren<QObject *>(QLatin1String(name));
        for (QObject *candidate : found) {
            if (candidate->property("visible").toBool())
                return candidate;
        }
        // With none open, the first closed one is returned, and null only if no popup of that name
        // exists. popupVisible() relies on both cases.
        return found.isEmpty() ? nullptr : found.first();
    }
    bool popupVisible(const char *name) const
    {
        QObject *found = popup(name);
        return found && found->property("visible").toBool();
    }

    // Draws a frame, so that layouts have placed what a click aims at.
    void settle()
    {
        QVERIFY(renderFrameNow(_window));
    }

    // The overview above the activity log puts the cards below the window's edge: bring a target into view.
    void scrollIntoView(QQuickItem *target) { scrollTrackerListTo(item("trackerList"), target); }

    void clickItem(QQuickItem *target)
    {
        // A missing target fails here with a test message, before its size and position are read.
        QVERIFY(target);
        settle(); // the layouts place the target first
        scrollIntoView(target);
        // Scrolling moves the target, so a second frame is drawn before its centre is turned into
        // window coordinates; otherwise the click could land where it used to be.
        settle();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void click(const char *name)
    {
        // The item is looked up anew for each click, so pages and dialogs may recreate their
        // controls in between. The name is the failure message when nothing is found.
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        clickItem(target);
    }

    void shoot(const QString &name)
    {
        // Grabs what the window draws, popups included. An empty image or a failed save fails the
        // test.
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    // The one store not rebuilt by init(): it lives as long as the test object, so anything kept
    // in it carries over from one test to the next.
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    // Not owned here: the engine deletes it with its root objects, so the pointer is valid only
    // from init() until cleanup() resets the engine.
    QQuickWindow *_window = nullptr;
};

// Supplies main() with an application object. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBabyTrackerScreen)
#include "tst_baby_tracker_screen.moc"
