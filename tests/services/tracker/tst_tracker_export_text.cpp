// The export's text forms, which other programs read after the file has left the app.
#include <cmath>
#include <limits>

#include <QtTest>

#include "services/tracker/tracker_export_archive.h"
#include "services/tracker/tracker_export_json.h"
#include "services/tracker/tracker_export_text.h"
#include "tracker_export_fixture.h"

using namespace TrackerExportText;

// Calls the formatting functions directly, without writing a zip. The functions ending in _data
// fill a table, and Qt Test runs the function of the same name once for each row.
class TestTrackerExportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 120.0 << "120.0";
        QTest::newRow("negative whole") << -2.0 << "-2.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("kg from lb") << 3.492661249077273 << "3.492661249077273";
        QTest::newRow("ml from fl oz") << 295.735295625 << "295.735295625";
        QTest::newRow("tenth") << 0.1 << "0.1";
        // Computed and not written as 37.0, to show that a converted temperature comes out without
        // stray digits.
        QTest::newRow("37 from 98.6 F") << (98.6 - 32) * 5 / 9 << "37.0";
        // Never an exponent, however small or large.
        QTest::newRow("ten thousandth") << 0.0001 << "0.0001";
        QTest::newRow("hundred thousand") << 100000.0 << "100000.0";
        // 1 followed by 21 zeros, then the .0 that whole numbers carry.
        QTest::newRow("1e21") << 1e21 << "1000000000000000000000.0";
        QTest::newRow("eighths past nine digits") << 123456789.125 << "123456789.125";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("tiny") << 1.5e-10 << "0.00000000015";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(_numberText(value), text);
        const double readBack = text.toDouble();
        QCOMPARE(readBack, value);
        // Negative zero compares equal to zero, so the sign needs a check of its own.
        QCOMPARE(std::signbit(readBack), std::signbit(value));
    }
    // The largest double in all its 309 digits (any 309 that read back would be as short).
    void theLargestDoubleHasNoExponent()
    {
        // Pins only the leading 17 digits and the ending, since the digits between may differ and
        // still read back as the same number. The length is 309 digits plus the two characters of
        // .0.
        const QString text = _numberText(std::numeric_limits<double>::max());
        QVERIFY2(text.startsWith(QStringLiteral("17976931348623157")) && text.endsWith(QStringLiteral(".0")), qPrintable(text));
        QCOMPARE(text.size(), 309 + 2);
        QCOMPARE(text.toDouble(), std::numeric_limits<double>::max());
    }

    // The numbers of every member of the archive come from the one text form: the CSV cell, the day's text line
    // and the JSON value of a tiny amount.
    void everyMemberWritesNumbersWithoutExponent()
    {
        BabyTrackerEntry::Fields fields;
        fields.type = QStringLiteral("feeding");
        fields.milkMl = 0.0001;
        fields.createdAt = Timestamp::fromDateTime(exportLocal(7, 8, 30));
        BabyTrackerEntry::Fields growth;
        growth.type = QStringLiteral("growth");
        growth.weightKg = 100000.0;
        growth.createdAt = fields.createdAt;
        const QList<BabyTrackerEntry> entries { BabyTrackerEntry(fields), BabyTrackerEntry(growth) };
        const QString csv = _csvForEntries(entries);
        // The closing quote here, and the line feed or comma in the checks below, make sure that
        // no further digit or exponent follows the number.
        QVERIFY2(csv.contains(QStringLiteral("\"0.0001\"")) && csv.contains(QStringLiteral("\"100000.0\"")), qPrintable(csv));
        const QString text = _textForEntries(entries);
        QVERIFY2(text.contains(QStringLiteral("  ml: 0.0001\n")) && text.contains(QStringLiteral("  weightKg: 100000.0\n")),
            qPrintable(text));
        const QByteArray json = TrackerExportJson::_prettyText(TrackerExportJson::_entriesJson(entries));
        QVERIFY2(json.contains("\"milkMl\": 0.0001,") && json.contains("\"weightKg\": 100000.0"), json.constData());
    }

    // The rows together give the rule: blanks, reserved characters and control characters become
    // underscores, and a run of them, with any underscores already there, shrinks to one.
    void safeSegment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("blank") << "Velmora_Mia Rose_2025-03-07" << "Velmora_Mia_Rose_2025-03-07";
        QTest::newRow("slash") << "Velmora_A/B_2025-03-07" << "Velmora_A_B_2025-03-07";
        QTest::newRow("only blanks merge") << "Velmora_   _2025-03-07" << "Velmora_2025-03-07";
        QTest::newRow("reserved") << "a<b>c:d\"e\\f|g?h*i" << "a_b_c_d_e_f_g_h_i";
        // The literal is split after \x01 because a hex escape takes in every hex digit that
        // follows, and the c would become part of it.
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01" "c\nd\x1f") << "a_b_c_d_";
        QTest::newRow("runs of both") << "a  __ \t_b" << "a_b";
        QTest::newRow("non-breaking space") << QStringLiteral("Zo\u00eb\u00a0Li") << QStringLiteral("Zo\u00eb_Li");
        QTest::newRow("ends stay") << "_x_" << "_x_";
        // A name must not end up empty, so a fixed word stands in.
        QTest::newRow("empty") << "" << "export";
        QTest::newRow("dots are kept") << "IMG.2.jpg" << "IMG.2.jpg";
    }
    void safeSegment()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(_safeSegment(text), safe);
    }

    void rootAndStamps()
    {
        const QDate day(2025, 3, 7);
        QCOMPARE(TrackerExportArchive::_root(QStringLiteral("Mia Rose"), day), QStringLiteral("Velmora_Mia_Rose_2025-03-07"));
        QCOMPARE(TrackerExportArchive::_root(QStringLiteral("A/B"), day), QStringLiteral("Velmora_A_B_2025-03-07"));
        // A name of blanks only leaves no gap: the underscores on both sides and the blanks
        // between them merge into one.
        QCOMPARE(TrackerExportArchive::_root(QStringLiteral("   "), day), QStringLiteral("Velmora_2025-03-07"));
        // Local days and times, for a time stored in UTC too.
        const Timestamp utc = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 6), QTime(23, 30), Qt::UTC));
        // 23:30 UTC on 6 March is expected as 00:30 on 7 March, so the test must run in a zone
        // that is one hour ahead of UTC on that date.
        QCOMPARE(_dayOf(utc), QStringLiteral("2025-03-07"));
        QCOMPARE(_timeStamp(utc), QStringLiteral("00-30-00"));
        QCOMPARE(_timeText(utc), QStringLiteral("2025-03-07T00:30:00.000"));
        // The fraction has three digits when the time falls on a whole millisecond and six when
        // microseconds remain: 42 of them give .000042.
        QCOMPARE(_timeText(utc.addMicroseconds(42)), QStringLiteral("2025-03-07T00:30:00.000042"));
    }

    void csvQuotesEveryCellAndEndsWithoutLineFeed()
    {
        QList<BabyTrackerEntry> entries = miaRoseEntries();
        // The fixture is newest first; turned round, the oldest entry, feed-1, becomes the first
        // row under the heading.
        std::reverse(entries.begin(), entries.end());
        const QString csv = _csvForEntries(entries);
        // This also cuts the note's cell at its own line break, so the pieces equal rows only up
        // to the note. The checks below use just the first two.
        const QStringList lines = csv.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(),
                 QStringLiteral("\"id\",\"childId\",\"type\",\"createdAt\",\"note\",\"sleepStartAt\",\"sleepEndAt\","
                                "\"feedingType\",\"milkMl\",\"diaperWet\",\"diaperDirty\",\"weightKg\",\"heightCm\","
                                "\"temperatureC\",\"imageCount\""));
        // An entry without a feeding type is written as milk, numbers that were not set give empty
        // cells, and the image count of 2 includes missing.jpg.
        QCOMPARE(lines.at(1),
                 QStringLiteral("\"feed-1\",\"child-mia\",\"feeding\",\"2025-03-06T08:30:00.000\",\"\",\"\",\"\","
                                "\"milk\",\"120.0\",\"true\",\"false\",\"\",\"\",\"\",\"2\""));
        // The note's quote is doubled and its line break stays inside the quoted cell.
        QVERIFY(csv.contains(QStringLiteral(",\"Said \"\"mama\"\"\nthen slept, \u00eb\",")));
        QVERIFY(!csv.endsWith(QLatin1Char('\n')));
        // Even a null string gives a quoted, empty cell.
        QCOMPARE(_csvCell(QString()), QStringLiteral("\"\""));
    }

    void textFormOfASleepWithOneTime()
    {
        BabyTrackerEntry::Fields sleep;
        sleep.type = QStringLiteral("sleep");
        sleep.createdAt = Timestamp::fromDateTime(exportLocal(7, 6, 30, 9));
        // Only the end is set, so the start must appear as a dash and its line must not be
        // dropped.
        sleep.sleepEndAt = sleep.createdAt;
        sleep.imagePaths = { QStringLiteral("x.jpg") };
        QCOMPARE(_textForEntries({ BabyTrackerEntry(sleep) }),
                 QStringLiteral("06-30-09 - sleep\n  start: -\n  end: 2025-03-07T06:30:09.000\n  photos: 1\n\n"));
    }

    void jsonIsIndentedWithOnlyTheRequiredEscapes()
    {
        Json value = Json::object();
        // The quote, the backslash, the line feed and the control character must be escaped; the
        // letter ë and the slash must stay as they are.
        value["text"] = "q\"\\\n\x01 \u00eb/";
        // An empty list or object stays on one line as a bare pair of brackets, while a filled one
        // puts each element on its own line, two blanks deeper per level.
        value["list"] = Json::array();
        value["object"] = Json::object();
        // A whole number stays 3, while a double keeps its fraction, as in 120.0. The keys come
        // out in the order they were set.
        value["count"] = 3;
        value["amount"] = 120.0;
        value["nested"] = Json::array({ true, Json::array({ 1.5 }) });
        QCOMPARE(TrackerExportJson::_prettyText(value),
                 QByteArray("{\n  \"text\": \"q\\\"\\\\\\n\\u0001 \xc3\xab/\",\n  \"list\": [],\n  \"object\": {},\n"
                            "  \"count\": 3,\n  \"amount\": 120.0,\n  \"nested\": [\n    true,\n    [\n      1.5\n"
                            "    ]\n  ]\n}"));
    }
};

QTEST_GUILESS_MAIN(TestTrackerExportText)
#include "tst_tracker_export_text.moc"
