/*
 * Data-driven checks of the texts the tracker shows for an entry and of the numbers it reads from
 * typed text. Rows build entry fields through small helpers in local time, and the test bodies
 * turn them into card lines in US and metric units with an English localization. Other tests feed
 * typed strings to the parser and the unit conversion, then check dates, durations, file names,
 * labels and icons. The tests share no state, so they can run in any order.
 */
#include <QtTest>

#include "core/app_localizations.h"
#include "features/tracker/tracker_texts.h"
#include "features/tracker/tracker_units.h"

namespace {

// Takes month before day, while the expected texts put the day first: localTime(3, 7, 8, 5) is
// shown as "07-03 08:05". Building the value in local time keeps those texts the same whatever
// time zone the test machine uses.
Timestamp localTime(int month, int day, int hour, int minute)
{
    return Timestamp::fromDateTime(QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::LocalTime));
}

using Fields = BabyTrackerEntry::Fields;

// `fill` is a plain function pointer, so the lambdas passed here cannot capture anything. That is
// why the note rows below build their long strings again inside the lambda instead of using the
// local variable.
Fields entryOf(const QString &type, void (*fill)(Fields &))
{
    BabyTrackerEntry::Fields fields;
    fields.type = type;
    fields.createdAt = localTime(3, 7, 8, 5);
    // Set explicitly because the "dry diaper" row passes no `fill` and relies on this starting
    // value.
    fields.diaperWet = false;
    if (fill)
        fill(fields);
    return fields;
}

} // namespace

// Test columns are stored and fetched by meta-type, so both types are declared to Qt before
// addColumn and QFETCH use them. The macro specializes a Qt template and has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(BabyTrackerEntry::Fields)
Q_DECLARE_METATYPE(std::optional<double>)

class TestTrackerTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row holds one entry and its whole expected line, first in US and then in metric units.
    // Where no measure is involved, the two texts are equal.
    void entryDetails_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("us");
        QTest::addColumn<QString>("metric");
        const QString time = QStringLiteral("07-03 08:05");

        QTest::newRow("milk") << entryOf("feeding", [](auto &f) { f.milkMl = 120; })
                              << time + "  -  Milk  -  4.1 fl oz" << time + "  -  Milk  -  120 ml";
        // 92.5 ml lies exactly between two whole numbers. The metric text must be 93, where
        // rounding halves to even would give 92.
        QTest::newRow("milk half rounds away from zero") << entryOf("feeding", [](auto &f) { f.milkMl = 92.5; })
                                                       << time + "  -  Milk  -  3.1 fl oz"
                                                       << time + "  -  Milk  -  93 ml";
        QTest::newRow("breast, no amount")
            << entryOf("feeding", [](auto &f) { f.feedingType = "breast"; })
            << time + "  -  Breastfeeding" << time + "  -  Breastfeeding";
        QTest::newRow("weight and height")
            << entryOf("growth", [](auto &f) { f.weightKg = 3.5; f.heightCm = 50; })
            << time + "  -  Weight (lb): 7.7  -  Height (in): 19.7"
            << time + "  -  Weight (kg): 3.50  -  Height (cm): 50.0";
        // This is 7.7 lb converted to kilograms without rounding, the value the typed-weight test
        // below expects. It must read 7.7 again in pounds, while the metric card shows two
        // decimals, 3.49.
        QTest::newRow("weight typed in pounds") << entryOf("growth", [](auto &f) { f.weightKg = 3.492661249077273; })
                                              << time + "  -  Weight (lb): 7.7"
                                              << time + "  -  Weight (kg): 3.49";
        QTest::newRow("temperature") << entryOf("temperature", [](auto &f) { f.temperatureC = 37; })
                                     << time + "  -  Temperature (°F): 98.6 °F"
                                     << time + "  -  Temperature (°C): 37.0 °C";
        // The end, 08:25, is earlier than the start, 10:00. Both times are shown as stored, and
        // the duration is the size of the gap, 1h 35m, with no minus sign.
        const QString sleep = time + "  -  Fell asleep: 07-03 10:00  -  Woke up: 07-03 08:25  -  Duration: 1h 35m";
        QTest::newRow("sleep ending before it starts") << entryOf("sleep", [](auto &f) {
            f.sleepStartAt = localTime(3, 7, 10, 0);
            f.sleepEndAt = localTime(3, 7, 8, 25);
        }) << sleep << sleep;
        // With only one of the two times set, neither that time nor a duration is shown.
        QTest::newRow("sleep with one time") << entryOf("sleep", [](auto &f) { f.sleepStartAt = localTime(3, 7, 6, 0); })
                                             << time << time;
        QTest::newRow("dry diaper") << entryOf("diaper", nullptr) << time << time;
        QTest::newRow("wet and dirty diaper")
            << entryOf("diaper", [](auto &f) { f.diaperWet = true; f.diaperDirty = true; })
            << time + "  -  Wet + Dirty" << time + "  -  Wet + Dirty";
        QTest::newRow("medicine with photos and a note")
            << entryOf("medicine", [](auto &f) { f.imagePaths = { "/a.png", "/b.png" }; f.note = "5 ml syrup"; })
            << time + "  -  Photos attached: 2  -  5 ml syrup" << time + "  -  Photos attached: 2  -  5 ml syrup";
        // A card shows the start of a long note only; the entry keeps it whole.
        const QString megabyte(1 << 20, QLatin1Char('n'));
        // The cut text is the first kCardNoteChars units plus one ellipsis character, so it is one
        // unit longer than the bound.
        const QString shown = time + "  -  " + megabyte.left(TrackerTexts::kCardNoteChars) + QChar(0x2026);
        QTest::newRow("a megabyte note is cut")
            << entryOf("note", [](auto &f) { f.note = QString(1 << 20, QLatin1Char('n')); }) << shown << shown;
        // Guards the boundary from the other side: a note of exactly kCardNoteChars units gets no
        // ellipsis.
        const QString atBound = time + "  -  " + QString(TrackerTexts::kCardNoteChars, QLatin1Char('n'));
        QTest::newRow("a note as long as the bound is whole") << entryOf("note", [](auto &f) {
            f.note = QString(TrackerTexts::kCardNoteChars, QLatin1Char('n'));
        }) << atBound << atBound;
        // The bottle emoji takes two UTF-16 units, and the bound falls between them. Cutting there
        // would leave half a character, so the expected text stops one unit earlier, at
        // kCardNoteChars - 1, before the ellipsis.
        const QString beforePair = time + "  -  " + QString(TrackerTexts::kCardNoteChars - 1, QLatin1Char('n'))
            + QChar(0x2026);
        QTest::newRow("a character of two units at the cut goes whole") << entryOf("note", [](auto &f) {
            f.note = QString(TrackerTexts::kCardNoteChars - 1, QLatin1Char('n')) + QString::fromUtf8("\U0001F37C")
                + QStringLiteral("more");
        }) << beforePair << beforePair;
        // Values of other types are not shown: the type decides which parts there are.
        QTest::newRow("note with stray values") << entryOf("note", [](auto &f) { f.milkMl = 50; f.weightKg = 3; })
                                                << time << time;
    }

    void entryDetails()
    {
        QFETCH(Fields, fields);
        const BabyTrackerEntry entry(fields);
        QFETCH(QString, us);
        QFETCH(QString, metric);
        const AppLocalizations english(QStringLiteral("en"));
        // The last argument selects the units: true for US, false for metric. Both calls use the
        // same entry, so the stored metric values serve both displays.
        QCOMPARE(TrackerTexts::_entryDetails(english, entry, true), us);
        QCOMPARE(TrackerTexts::_entryDetails(english, entry, false), metric);
    }

    // An empty optional means the text is not a usable number. Zero and negative values still
    // count as numbers here.
    void parseDouble_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("comma decimal") << "3,5" << std::optional<double>(3.5);
        // A comma is read as the decimal mark, as in "3,5", so grouped digits are rejected rather
        // than taken as 1234.5.
        QTest::newRow("thousands separator") << "1,234.5" << std::optional<double>();
        QTest::newRow("blanks") << " 5 " << std::optional<double>(5);
        QTest::newRow("leading point") << ".5" << std::optional<double>(0.5);
        QTest::newRow("trailing point") << "5." << std::optional<double>(5);
        QTest::newRow("negative") << "-2" << std::optional<double>(-2);
        QTest::newRow("zero") << "0" << std::optional<double>(0);
        QTest::newRow("exponent") << "1e3" << std::optional<double>(1000);
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("letters") << "abc" << std::optional<double>();
        // Larger than a double can hold (about 1.8e308), so it gives no value instead of infinity.
        // The spelled-out infinities and nan are refused as well.
        QTest::newRow("beyond range") << "1e400" << std::optional<double>();
        QTest::newRow("inf") << "inf" << std::optional<double>();
        QTest::newRow("infinity") << "Infinity" << std::optional<double>();
        QTest::newRow("nan") << "nan" << std::optional<double>();
        QTest::newRow("trailing text") << "5kg" << std::optional<double>();
        QTest::newRow("hex") << "0x10" << std::optional<double>();
        // White space around the number is ignored, line ends included, but a blank between digits
        // makes the text invalid.
        QTest::newRow("trailing newline") << "5\n" << std::optional<double>(5);
        QTest::newRow("inner blank") << "5 5" << std::optional<double>();
    }

    void parseDouble()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        QCOMPARE(TrackerUnits::_parseDouble(text), value);
    }

    // Typed text is converted to metric at full precision; rounding belongs to display. For
    // example, 10 fl oz gives 295.735295625 ml and 20 in gives 50.8 cm.
    void typedValuesAreStoredMetricAndUnrounded()
    {
        const TrackerUnits us(true);
        QCOMPARE(us.typedMilkMl("10"), std::optional<double>(295.735295625));
        QCOMPARE(us.typedWeightKg("7,7"), std::optional<double>(7.7 / 2.2046226218));
        QCOMPARE(*us.typedWeightKg("7,7"), 3.492661249077273);
        QCOMPARE(us.typedHeightCm("20"), std::optional<double>(50.8));
        QCOMPARE(us.typedTemperatureC("98.6"), std::optional<double>((98.6 - 32) * 5 / 9));
        // 98.6 has no exact binary form, so the result is compared with 37 within a tiny
        // tolerance.
        QVERIFY(qAbs(*us.typedTemperatureC("98.6") - 37.0) < 1e-12);
        const TrackerUnits metric(false);
        QCOMPARE(metric.typedWeightKg("3,5"), std::optional<double>(3.5));
        // Text the parser refuses stays without a value through the conversion.
        QCOMPARE(metric.typedMilkMl("1e400"), std::optional<double>());
    }

    void timesDurationsAndNames()
    {
        // Seconds are dropped, not rounded: 08:05:59 stays 08:05.
        QCOMPARE(TrackerTexts::_formatDateTime(QDateTime(QDate(2025, 12, 31), QTime(8, 5, 59), Qt::LocalTime)),
                 QStringLiteral("31-12 08:05"));
        // A UTC value is shown in local time.
        const QDateTime utc(QDate(2025, 6, 1), QTime(23, 30), Qt::UTC);
        // The expected text is computed with toLocalTime() because its hour, and even its day,
        // depend on the machine's zone. At UTC+2 it would be 01:30 on 2 June.
        QCOMPARE(TrackerTexts::_formatDateTime(Timestamp::fromDateTime(utc)),
                 TrackerTexts::_formatDateTime(utc.toLocalTime()));

        const AppLocalizations english(QStringLiteral("en"));
        const Timestamp start = localTime(3, 7, 22, 0);
        // Ten hours and 59.999 seconds still count as 0 minutes, since only whole minutes are
        // shown.
        QCOMPARE(TrackerTexts::_sleepDuration(english, start, start.addMilliseconds(10 * 3600'000 + 59'999)),
                 QStringLiteral("Duration: 10h 0m"));
        QCOMPARE(TrackerTexts::_sleepDuration(english, start, start), QStringLiteral("Duration: 0h 0m"));

        QCOMPARE(TrackerTexts::_fileName(QStringLiteral("/home/a/b.png")), QStringLiteral("b.png"));
        QCOMPARE(TrackerTexts::_fileName(QStringLiteral("C:\\Users\\a\\c.jpg")), QStringLiteral("c.jpg"));
        // Either kind of slash ends a folder name, even mixed in one path, and the last one of
        // either kind decides.
        QCOMPARE(TrackerTexts::_fileName(QStringLiteral("/mixed\\dir/x\\d.gif")), QStringLiteral("d.gif"));
        QCOMPARE(TrackerTexts::_fileName(QStringLiteral("plain.png")), QStringLiteral("plain.png"));
    }

    void labelsAndIconsOfTypesAndActions()
    {
        const AppLocalizations english(QStringLiteral("en"));
        QStringList labels;
        QStringList icons;
        for (const QString &action : TrackerTexts::quickActions()) {
            labels << TrackerTexts::_trackerTypeLabel(english, action);
            icons << TrackerTexts::_iconForType(action);
        }
        // Fixes the order of the quick actions as well as their labels.
        QCOMPARE(labels, QStringList({ "Feeding", "Sleep", "Diaper", "Medicine", "Note", "Weight", "Height",
                                       "Temperature" }));
        // A set drops duplicates, so equal sizes prove that no two actions share an icon.
        QCOMPARE(icons.size(), QSet<QString>(icons.cbegin(), icons.cend()).size()); // one icon per action
        QCOMPARE(TrackerTexts::_iconForType(QStringLiteral("growth")), TrackerTexts::_iconForType("weight"));
        // "bath" stands for a type without an icon of its own, which falls back to the note icon.
        QCOMPARE(TrackerTexts::_iconForType(QStringLiteral("bath")), TrackerTexts::_iconForType("note"));
        // An action's name can differ from the type its entry is stored under: height is kept as
        // growth, while sleep keeps its name.
        QCOMPARE(TrackerTexts::storedType(QStringLiteral("height")), QStringLiteral("growth"));
        QCOMPARE(TrackerTexts::storedType(QStringLiteral("sleep")), QStringLiteral("sleep"));
        // Looks each icon up in the compiled-in resources, so a name without a matching SVG file
        // fails here.
        for (const QString &icon : icons)
            QVERIFY2(QFile::exists(":/assets/icons/" + icon + ".svg"), qPrintable(icon));
    }
};

QTEST_MAIN(TestTrackerTexts)
#include "tst_tracker_texts.moc"
