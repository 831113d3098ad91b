/*
 * Checks how the tracker's entry dialog turns what is chosen and typed into the fields of an
 * entry. Each test opens the dialog with begin(), giving an action, the unit system and a fixed
 * opening time, then changes values through the setters and reads the result from draft(). The
 * action decides the stored type and which rows show; typed amounts are parsed and converted to
 * metric in the draft. Calling begin() again on the same object must clear what the previous
 * opening left behind.
 */
#include <QSignalSpy>
#include <QtTest>

#include "features/tracker/tracker_entry_dialog_state.h"

namespace {

// Seconds and milliseconds are set on purpose, so that a default time cut to the minute would
// differ from the expected one, as far as Timestamp keeps them.
const QDateTime kOpenedAt(QDate(2025, 3, 7), QTime(8, 30, 15, 250), Qt::LocalTime);

// Expected times pass through the same Timestamp conversion as the stored ones, so a comparison
// can't fail on precision or time zone form alone.
Timestamp dialogTime(const QDateTime &value)
{
    return Timestamp::fromDateTime(value);
}

} // namespace

class TestTrackerEntryDialogState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void untouchedDialogsStoreTheirDefaults()
    {
        TrackerEntryDialogState dialog;
        dialog.begin(QStringLiteral("sleep"), false, kOpenedAt);
        BabyTrackerEntry::Fields sleep = dialog.draft();
        QCOMPARE(sleep.type, QStringLiteral("sleep"));
        // An untouched sleep lasts the hour before opening: 07:30:15.250 to 08:30:15.250.
        QCOMPARE(sleep.sleepStartAt, std::optional<Timestamp>(dialogTime(kOpenedAt.addSecs(-3600))));
        QCOMPARE(sleep.sleepEndAt, std::optional<Timestamp>(dialogTime(kOpenedAt)));
        QCOMPARE(sleep.createdAt, dialogTime(kOpenedAt)); // a sleep is dated by its end

        // Reopening for a note must also clear the sleep times of the first opening; the check on
        // sleepStartAt and sleepEndAt below relies on it.
        dialog.begin(QStringLiteral("note"), false, kOpenedAt);
        dialog.setNote(QStringLiteral("  first smile "));
        const BabyTrackerEntry::Fields note = dialog.draft();
        QCOMPARE(note.type, QStringLiteral("note"));
        QCOMPARE(note.note, QStringLiteral("  first smile ")); // the store trims
        // Fields the note dialog doesn't show still carry their defaults in the draft, while
        // measurements nobody typed stay unset.
        QCOMPARE(note.feedingType, QStringLiteral("milk"));
        QVERIFY(note.diaperWet);
        QVERIFY(!note.diaperDirty);
        QVERIFY(!note.sleepStartAt && !note.sleepEndAt);
        QVERIFY(!note.milkMl && !note.weightKg && !note.heightCm && !note.temperatureC);
        QCOMPARE(note.createdAt, dialogTime(kOpenedAt));
    }

    void typedValuesBecomeMetric_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("us");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("milkMl");
        QTest::addColumn<double>("weightKg");
        QTest::addColumn<double>("heightCm");
        QTest::addColumn<double>("temperatureC");
        // Marks a column whose field must stay unset. The check in the test function knows it by
        // value, so no row can use -1 as a real measurement.
        const double none = -1;
        // The comma is read as a decimal separator: 7.7 lb is about 3.4927 kg. The comparison is
        // exact, so even a small change to the conversion factor shows up here.
        QTest::newRow("US weight") << "weight" << true << "7,7" << "growth" << none << 3.492661249077273 << none
                                   << none;
        QTest::newRow("metric weight") << "weight" << false << "3,5" << "growth" << none << 3.5 << none << none;
        // A comma together with a point is ambiguous, so nothing is stored, rather than 1.2345 or
        // 1234.5.
        QTest::newRow("weight with separator") << "weight" << false << "1,234.5" << "growth" << none << none
                                               << none << none;
        // 1e400 is above the largest double, about 1.8e308. It must leave the field unset and not
        // store infinity.
        QTest::newRow("weight beyond range") << "weight" << false << "1e400" << "growth" << none << none << none
                                             << none;
        // 20 in × 2.54 = 50.8 cm. Height and weight are separate actions, but both are stored with
        // the type growth.
        QTest::newRow("US height") << "height" << true << "20" << "growth" << none << none << 50.8 << none;
        QTest::newRow("US milk") << "feeding" << true << "10" << "feeding" << 295.735295625 << none << none << none;
        // 98.6 °F is 37 °C. The expected value is written as an expression, because the exact
        // comparison needs the same rounding steps as the conversion.
        QTest::newRow("US temperature") << "temperature" << true << "98.6" << "temperature" << none << none << none
                                        << (98.6 - 32) * 5 / 9;
        // Temperatures may be below zero. -2 also lies outside the band that the check reads as
        // unset.
        QTest::newRow("negative temperature") << "temperature" << false << "-2" << "temperature" << none << none
                                              << none << -2.0;
    }

    void typedValuesBecomeMetric()
    {
        QFETCH(QString, action);
        QFETCH(bool, us);
        QFETCH(QString, typed);
        QFETCH(QString, type);
        TrackerEntryDialogState dialog;
        dialog.begin(action, us, kOpenedAt);
        // Typed into the field the action shows; the others stay empty.
        if (dialog.showsWeight())
            dialog.setWeightText(typed);
        else if (dialog.showsHeight())
            dialog.setHeightText(typed);
        else if (dialog.showsMilkAmount())
            dialog.setMilkText(typed);
        else if (dialog.showsTemperature())
            dialog.setTemperatureText(typed);
        const BabyTrackerEntry::Fields draft = dialog.draft();
        QCOMPARE(draft.type, type);
        // An expected value between -1.5 and -0.5 means the field must be empty; otherwise it must
        // be set and exactly equal. So -1 asks for no value, while -2 asks for a stored -2.
        const auto check = [](const std::optional<double> &stored, double expected) {
            return expected < -0.5 && expected > -1.5 ? !stored : stored && *stored == expected;
        };
        QFETCH(double, milkMl);
        QFETCH(double, weightKg);
        QFETCH(double, heightCm);
        QFETCH(double, temperatureC);
        QVERIFY(check(draft.milkMl, milkMl));
        QVERIFY(check(draft.weightKg, weightKg));
        QVERIFY(check(draft.heightCm, heightCm));
        QVERIFY(check(draft.temperatureC, temperatureC));
    }

    void rowsFollowTheActionAndTheFeedingKind()
    {
        TrackerEntryDialogState dialog;
        dialog.begin(QStringLiteral("feeding"), true, kOpenedAt);
        QVERIFY(dialog.showsFeeding() && dialog.showsMilkAmount() && dialog.showsPhotos());
        QVERIFY(!dialog.showsSleep() && !dialog.showsDiaper() && !dialog.showsWeight());
        QCOMPARE(dialog.milkKey(), QStringLiteral("milkFlOz"));
        dialog.setMilkText(QStringLiteral("4"));
        // Attached after the milk text is set, so it counts just the changes of the feeding kind.
        QSignalSpy changed(&dialog, &TrackerEntryDialogState::valuesChanged);
        dialog.setFeedingType(QStringLiteral("breast"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!dialog.showsMilkAmount());
        // Setting the current kind again and setting an unknown one must both stay silent, which
        // is why the count is still 1 below.
        dialog.setFeedingType(QStringLiteral("breast"));
        dialog.setFeedingType(QStringLiteral("juice")); // not a kind
        QCOMPARE(changed.count(), 1);
        // The hidden amount keeps its text and is stored with the kind.
        const BabyTrackerEntry::Fields draft = dialog.draft();
        QCOMPARE(draft.feedingType, QStringLiteral("breast"));
        // 4 fl oz × 29.5735295625 = 118.29411825 ml, kept although the kind is now breast and the
        // row is hidden.
        QCOMPARE(draft.milkMl, std::optional<double>(4 * 29.5735295625));

        dialog.begin(QStringLiteral("weight"), false, kOpenedAt);
        QVERIFY(dialog.showsWeight() && !dialog.showsPhotos() && !dialog.showsHeight());
        QCOMPARE(dialog.weightKey(), QStringLiteral("weightKg"));
        QCOMPARE(dialog.feedingType(), QStringLiteral("milk")); // a new opening starts afresh
        QVERIFY(dialog.photos().isEmpty());
    }

    void pickedTimesAndPhotos()
    {
        TrackerEntryDialogState dialog;
        dialog.begin(QStringLiteral("diaper"), false, kOpenedAt);
        const QDateTime earlier(QDate(2025, 3, 1), QTime(23, 59), Qt::LocalTime);
        dialog.setEntryTime(earlier);
        dialog.setDirty(true);
        dialog.setWet(false);
        // Day comes before month: 1 March is shown as 01-03.
        QCOMPARE(dialog.entryTimeText(), QStringLiteral("01-03 23:59"));

        const QUrl a = QUrl::fromLocalFile(QStringLiteral("/pictures/a.png"));
        const QUrl b = QUrl::fromLocalFile(QStringLiteral("/pictures/b.jpg"));
        QSignalSpy photos(&dialog, &TrackerEntryDialogState::photosChanged);
        // The repeated a is dropped within one call. In the next call b is already listed and the
        // other URL isn't a local file, so the list stays the same and no signal is sent.
        dialog.addPhotos({ a, b, a });
        dialog.addPhotos({ b, QUrl(QStringLiteral("https://example.invalid/c.png")) });
        QCOMPARE(photos.count(), 1); // the second pick added nothing
        QCOMPARE(dialog.photoPaths(), QStringList({ "/pictures/a.png", "/pictures/b.jpg" }));
        const QVariantMap first = dialog.photos().first().toMap();
        QCOMPARE(first.value("name").toString(), QStringLiteral("a.png"));
        // No such file is on disk. A missing picture stays in the list and is just flagged as not
        // existing.
        QCOMPARE(first.value("exists").toBool(), false);
        dialog.removePhoto(QStringLiteral("/pictures/a.png"));
        QCOMPARE(dialog.photoPaths(), QStringList({ "/pictures/b.jpg" }));

        BabyTrackerEntry::Fields draft = dialog.draft();
        QCOMPARE(draft.createdAt, dialogTime(earlier));
        QVERIFY(!draft.createdAt.isUtc());
        QVERIFY(draft.diaperDirty && !draft.diaperWet);
        QCOMPARE(draft.imagePaths, QStringList({ "/pictures/b.jpg" }));

        // A time handed over with an offset (as from QML) is stored as the local wall-clock time.
        dialog.setEntryTime(earlier.addSecs(60).toOffsetFromUtc(3600));
        draft = dialog.draft();
        // 23:59 plus 60 seconds is 00:00 on 2 March, so the day changes too. The value passed in
        // names that same instant at a fixed +01:00 offset, and its clock reading may differ from
        // the local one.
        QCOMPARE(draft.createdAt, dialogTime(earlier.addSecs(60)));
        QVERIFY(!draft.createdAt.isUtc());
    }

    void sleepRowsAreIndependent()
    {
        TrackerEntryDialogState dialog;
        dialog.begin(QStringLiteral("sleep"), false, kOpenedAt);
        const QDateTime end(QDate(2025, 3, 6), QTime(21, 0), Qt::LocalTime);
        // The end becomes 6 March 21:00 while the start stays at 7 March 07:30:15. Neither row
        // adjusts the other.
        dialog.setSleepEnd(end); // before the start: accepted
        dialog.setEntryTime(QDateTime(QDate(2025, 1, 1), QTime(1, 0), Qt::LocalTime)); // not shown for sleep
        const BabyTrackerEntry::Fields draft = dialog.draft();
        QCOMPARE(draft.sleepEndAt, std::optional<Timestamp>(dialogTime(end)));
        QCOMPARE(draft.sleepStartAt, std::optional<Timestamp>(dialogTime(kOpenedAt.addSecs(-3600))));
        // The entry's date follows the moved sleep end, and the entry time of 1 January set above
        // has no influence on it.
        QCOMPARE(draft.createdAt, dialogTime(end));
    }
};

QTEST_MAIN(TestTrackerEntryDialogState)
#include "tst_tracker_entry_dialog_state.moc"
