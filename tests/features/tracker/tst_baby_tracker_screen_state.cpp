/*
 * Runs the tracker screen's state on a real app state and preference store in temporary folders,
 * and checks what it shows, signals and stores. Changes go in through the app state, or through
 * the screen with its entry dialog and child picker; results come back from the activity log,
 * signal spies and the stored JSON file. The folders, store, app state and screen are built anew
 * for each test, in that order, because each is made on top of the one before.
 */
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/tracker/baby_tracker_screen_state.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "stored_tracker_entries.h"
#include "support/temp_app_folders.h"

namespace {

// The id is left unset here; a test that needs one reads it back from a row of the activity log.
BabyTrackerEntry::Fields noteAt(const QDateTime &time, const QString &note)
{
    BabyTrackerEntry::Fields fields;
    fields.type = QStringLiteral("note");
    fields.createdAt = Timestamp::fromDateTime(time);
    fields.note = note;
    return fields;
}

// A row's details join the time and the note with a spaced dash, so "01-03 07:20  -  80" gives
// "80". Taking everything from section 1 on keeps a note whole even if it holds the same
// separator.
QStringList notesOf(const QVariantList &rows)
{
    QStringList notes;
    for (const QVariant &row : rows)
        notes << row.toMap().value("details").toString().section(QStringLiteral("  -  "), 1);
    return notes;
}

} // namespace

class TestBabyTrackerScreenState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function, so no entry or child carries over in the
    // store's file. The app state is loaded before the screen gets it.
    void init()
    {
        _folders = std::make_unique<TempAppFolders>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(prefsPath()));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        _screen = std::make_unique<BabyTrackerScreenState>();
        _screen->setTexts(&_texts);
        _screen->setAppState(_state.get());
    }
    // The reverse of init(): the screen holds a pointer to the app state, which was given the
    // store, whose file lies in the temporary folder. Each user goes before what it uses.
    void cleanup()
    {
        _screen.reset();
        _state.reset();
        _prefs.reset();
        _folders.reset();
    }

    void activityLogShowsTheFirst80OfTheCurrentChild()
    {
        QVERIFY(_screen->empty());
        QVERIFY(_screen->activityLog().isEmpty());
        const QDateTime start(QDate(2025, 3, 1), QTime(6, 0), Qt::LocalTime);
        // One entry more than the 80 rows the log shows, a minute apart from 06:00, so the oldest,
        // "0", is left out until another is deleted.
        for (int i = 0; i < 81; ++i)
            _state->addTrackerEntry(noteAt(start.addSecs(i * 60), QString::number(i)));
        // Read before addChild(), which makes the new child the current one.
        const QString firstChild = _state->currentChildId();
        _state->addChild(QStringLiteral("Sam"));
        _state->addTrackerEntry(noteAt(start, QStringLiteral("Sam's")));
        QCOMPARE(notesOf(_screen->activityLog()), QStringList { "Sam's" });

        _state->selectChild(firstChild);
        const QVariantList rows = _screen->activityLog();
        QCOMPARE(rows.size(), 80);
        QCOMPARE(notesOf(rows).first(), QStringLiteral("80")); // the newest added is first
        QCOMPARE(notesOf(rows).last(), QStringLiteral("1"));
        const QVariantMap row = rows.first().toMap();
        QCOMPARE(row.value("title").toString(), QStringLiteral("Note"));
        QCOMPARE(row.value("icon").toString(), QStringLiteral("edit_note"));
        // Entry 80 lies 80 minutes after 06:00, hence 07:20; the date is written day first, 1
        // March as 01-03.
        QCOMPARE(row.value("details").toString(), QStringLiteral("01-03 07:20  -  80"));
        QVERIFY(!_screen->empty());

        // A delete leaves the list and the stored file at once; the 81st entry moves up into the list.
        QSignalSpy changed(_screen.get(), &BabyTrackerScreenState::contentChanged);
        _screen->deleteEntry(row.value("id").toString());
        QVERIFY(!changed.isEmpty());
        QCOMPARE(notesOf(_screen->activityLog()).first(), QStringLiteral("79"));
        QCOMPARE(notesOf(_screen->activityLog()).last(), QStringLiteral("0"));
        const QList<Json> stored = storedTrackerEntries(prefsPath());
        // 81 entries of the first child and one of Sam's make 82; one is deleted. The file holds
        // every child's entries, and those beyond the 80 shown.
        QCOMPARE(stored.size(), 81);
        // The count alone would not tell which entry went, so the deleted id is looked for as
        // well.
        for (const Json &entry : stored)
            QVERIFY(QString::fromStdString(entry.at("id").get<std::string>()) != row.value("id").toString());
    }

    void pastDatedEntryStaysFirstUntilTheNextStart()
    {
        const QDateTime now = QDateTime::currentDateTime();
        _state->addTrackerEntry(noteAt(now, QStringLiteral("now")));
        TrackerEntryDialogState dialog;
        // The entry saved from the dialog takes its time from this clock, which puts it two days
        // before the entry that is already in the list.
        _screen->setClock([now] { return now.addDays(-2); });
        _screen->openEntryDialog(&dialog, QStringLiteral("note"));
        dialog.setNote(QStringLiteral("two days ago"));
        _screen->saveEntry(&dialog);
        QCOMPARE(notesOf(_screen->activityLog()), QStringList({ "two days ago", "now" }));

        // A second app state on the same store acts as the next start: load() orders the entries
        // by their time, while adding one puts it first whatever its date.
        AppState restarted(*_prefs, _secure);
        restarted.load();
        _screen->setAppState(&restarted);
        QCOMPARE(notesOf(_screen->activityLog()), QStringList({ "now", "two days ago" }));
        // The restarted state is a local and ends with this function, but the screen lives until
        // cleanup(), so it must point to the longer-lived state again.
        _screen->setAppState(_state.get());
    }

    void unitModeIsReadAtEachRebuild()
    {
        BabyTrackerEntry::Fields feeding;
        feeding.type = QStringLiteral("feeding");
        feeding.milkMl = 120;
        _state->setMeasurementUnitMode(QStringLiteral("metric"));
        _state->addTrackerEntry(feeding);
        QVERIFY(_screen->activityLog().first().toMap().value("details").toString().endsWith("120 ml"));
        // Created after the entry was added, so only the change of units can fill it.
        QSignalSpy changed(_screen.get(), &BabyTrackerScreenState::contentChanged);
        _state->setMeasurementUnitMode(QStringLiteral("us"));
        QVERIFY(!changed.isEmpty());
        QVERIFY(_screen->usUnits());
        QVERIFY(_screen->activityLog().first().toMap().value("details").toString().endsWith("4.1 fl oz"));
        // Units change the display only: 120 ml shows as 120 / 29.57 = 4.06, rounded to 4.1 fl oz,
        // while the file keeps millilitres.
        QCOMPARE(storedTrackerEntries(prefsPath()).first().at("milkMl").get<double>(), 120.0);

        // A dialog opened now types in US units.
        TrackerEntryDialogState dialog;
        _screen->openEntryDialog(&dialog, QStringLiteral("feeding"));
        QVERIFY(dialog.usUnits());
        QCOMPARE(dialog.milkKey(), QStringLiteral("milkFlOz"));
    }

    void failedWritesAreReported()
    {
        // Must come before breakTheStore(), as it could not be stored afterwards.
        _state->addTrackerEntry(noteAt(QDateTime::currentDateTime(), QStringLiteral("kept")));
        breakTheStore();
        QSignalSpy errors(_screen.get(), &BabyTrackerScreenState::errorRaised);
        TrackerEntryDialogState dialog;
        _screen->openEntryDialog(&dialog, QStringLiteral("note"));
        dialog.setNote(QStringLiteral("lost"));
        _screen->saveEntry(&dialog);
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().startsWith("Could not save the change: "),
                 qPrintable(errors.first().first().toString()));
        // A change that could not be stored changes nothing: the screen shows what the app state holds.
        QCOMPARE(notesOf(_screen->activityLog()), QStringList{QStringLiteral("kept")});

        _screen->deleteEntry(_screen->activityLog().last().toMap().value("id").toString());
        QCOMPARE(errors.count(), 2);
        QCOMPARE(notesOf(_screen->activityLog()), QStringList{QStringLiteral("kept")});

        // Adding a child normally makes it current and changes this name, so an unchanged name
        // shows that the failed add was undone.
        const QString childName = _screen->childName();
        _screen->childPicker()->add(QStringLiteral("Ada"));
        QCOMPARE(errors.count(), 3);
        QCOMPARE(_screen->childName(), childName);
    }

    void childPickerAddsRenamesAndSelects()
    {
        TrackerChildPickerState *picker = _screen->childPicker();
        const QString first = _state->currentChildId();
        _state->addTrackerEntry(noteAt(QDateTime::currentDateTime(), QStringLiteral("first child's")));
        QCOMPARE(picker->children().size(), 1);

        // A name of spaces only still adds a child, under the default name "Baby", and selects it.
        picker->add(QStringLiteral("   "));
        QCOMPARE(picker->children().size(), 2);
        const QVariantMap added = picker->children().last().toMap();
        QCOMPARE(added.value("name").toString(), QStringLiteral("Baby"));
        QVERIFY(added.value("current").toBool());
        QVERIFY(!picker->children().first().toMap().value("current").toBool());
        QCOMPARE(_screen->childName(), QStringLiteral("Baby"));
        QVERIFY(_screen->empty());

        QSignalSpy rows(picker, &TrackerChildPickerState::childrenChanged);
        // The spaces around the name are trimmed before it is kept.
        picker->rename(added.value("id").toString(), QStringLiteral(" Noor "));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(picker->children().last().toMap().value("name").toString(), QStringLiteral("Noor"));
        QCOMPARE(_screen->childName(), QStringLiteral("Noor"));

        picker->select(first);
        QCOMPARE(_state->currentChildId(), first);
        QCOMPARE(notesOf(_screen->activityLog()), QStringList { "first child's" });
    }

private:
    QString prefsPath() const { return _folders->path(QStringLiteral("p.json")); }

    // The store's file becomes a folder: every later write fails, after the app state changed its memory.
    void breakTheStore()
    {
        // Removing a missing file fails, so the store must have written its file before this. The
        // file has to go first, since a folder cannot be made under a name that a file holds.
        QVERIFY(QFile::remove(prefsPath()));
        QVERIFY(QDir().mkpath(prefsPath()));
    }

    AppTexts _texts;
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    // A plain member, not rebuilt by init(): what one test leaves in it is still there for the
    // next.
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<BabyTrackerScreenState> _screen;
};

QTEST_MAIN(TestBabyTrackerScreenState)
#include "tst_baby_tracker_screen_state.moc"
