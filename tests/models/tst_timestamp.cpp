/*
 * Checks that Timestamp reads ISO 8601 text, keeps the instant to the microsecond and remembers
 * whether it was local or UTC. Text goes through parse, which gives an empty optional on bad
 * input, and returns through toIsoString in one fixed form. Local times are also compared with
 * Qt's own conversion around the clock changes. The expected offsets in localTimeIsWallClock hold
 * only in the time zone named below.
 */
#include <QtTest>

#include "models/timestamp.h"

// Runs with TZ=Europe/Amsterdam (set by CTest) so that local times differ from UTC.
class TestTimestamp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripsItsOwnText_data();
    void roundTripsItsOwnText();
    void readsOtherIsoForms_data();
    void readsOtherIsoForms();
    void rejectsWhatIsNotIso_data();
    void rejectsWhatIsNotIso();
    void localTimeIsWallClock();
    void localTimesAroundZoneTransitionsReadAsTheComputerReadsThem();
    void unparsableRequiredTimeReadsAsNow();
};

void TestTimestamp::roundTripsItsOwnText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("local, no offset") << "2025-03-07T10:00:00.000";
    QTest::newRow("utc") << "2025-03-07T10:00:00.000Z";
    // The fraction has three digits when the microseconds end in 000 and six otherwise, so both
    // lengths occur among these rows.
    QTest::newRow("microseconds keep six digits") << "2025-03-07T10:00:00.123456";
    QTest::newRow("microseconds only") << "2025-03-07T10:00:00.000001Z";
    QTest::newRow("milliseconds") << "2024-02-29T23:59:59.999";
    // This instant is -500 ms from the epoch. Splitting it into seconds and a rest must round
    // down, since rounding towards zero would land in the wrong second.
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.500Z";
}

void TestTimestamp::roundTripsItsOwnText()
{
    QFETCH(QString, text);
    const std::optional<Timestamp> time = Timestamp::parse(text);
    QVERIFY(time.has_value());
    QCOMPARE(time->toIsoString(), text);
    QCOMPARE(time->isUtc(), text.endsWith(QLatin1Char('Z')));
}

void TestTimestamp::readsOtherIsoForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A time with an offset is turned into UTC: 11:30 minus 1:30 is 10:00. In the next row the
    // offset is negative, so five hours are added.
    QTest::newRow("offset becomes utc") << "2025-03-07T11:30:00+01:30" << "2025-03-07T10:00:00.000Z";
    QTest::newRow("negative offset") << "2025-03-07T05:00:00-0500" << "2025-03-07T10:00:00.000Z";
    QTest::newRow("basic form") << "20240102T101112Z" << "2024-01-02T10:11:12.000Z";
    // Without Z or an offset the text counts as local, so the output has no Z either.
    QTest::newRow("space, no seconds") << "2024-01-02 10:11" << "2024-01-02T10:11:00.000";
    QTest::newRow("date only") << "2024-01-02" << "2024-01-02T00:00:00.000";
    // The seventh digit is cut, not rounded: rounding .1234567 would end in 457 instead of 456.
    QTest::newRow("long fraction cut") << "2024-01-02T10:11:12.1234567Z" << "2024-01-02T10:11:12.123456Z";
    QTest::newRow("short fraction") << "2024-01-02T10:11:12.5Z" << "2024-01-02T10:11:12.500Z";
    QTest::newRow("comma fraction") << "2024-01-02T10:11:12,25Z" << "2024-01-02T10:11:12.250Z";
    QTest::newRow("lower-case z") << "2024-01-02t10:11:12z" << "2024-01-02T10:11:12.000Z";
    // Hour 24 is accepted as the end of the day and becomes midnight of the next one.
    QTest::newRow("end of day") << "2024-01-02T24:00:00Z" << "2024-01-03T00:00:00.000Z";
}

void TestTimestamp::readsOtherIsoForms()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::optional<Timestamp> time = Timestamp::parse(text);
    QVERIFY(time.has_value());
    QCOMPARE(time->toIsoString(), expected);
}

void TestTimestamp::rejectsWhatIsNotIso_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("month 13") << "2024-13-01T00:00:00";
    // 2024 is a leap year, yet a day past the 29th is refused rather than carried over into March.
    QTest::newRow("30 February") << "2024-02-30";
    QTest::newRow("hour 25") << "2024-01-01T25:00:00";
    // The whole text has to match; a valid time at the start is not enough.
    QTest::newRow("trailing junk") << "2024-01-01T10:00:00Zjunk";
    QTest::newRow("offset hour 24") << "2024-01-01T10:00:00+24:00";
}

void TestTimestamp::rejectsWhatIsNotIso()
{
    QFETCH(QString, text);
    QVERIFY(!Timestamp::parse(text).has_value());
}

// Local times are converted an hour at a time; on the days the clocks change, every stored minute must still mean
// the instant the computer's own conversion gives it.
void TestTimestamp::localTimesAroundZoneTransitionsReadAsTheComputerReadsThem()
{
    // In Amsterdam the clocks go forward on the first day and back on the second. The July day has
    // no change and serves as a plain case.
    for (const QDate day : {QDate(2025, 3, 30), QDate(2025, 10, 26), QDate(2025, 7, 1)}) {
        // Steps of 7 minutes keep the run short, and because 7 and 60 share no factor every minute
        // of the hour still turns up during the day.
        for (int minute = 0; minute < 24 * 60; minute += 7) {
            const QTime time(minute / 60, minute % 60, 13);
            const QString text = day.toString(Qt::ISODate) + QLatin1Char('T') + time.toString(u"HH:mm:ss") + QStringLiteral(".250");
            // Holds whole seconds, so the .250 from the text is added separately below. In the
            // hour that occurs twice in October, parse must pick the same occurrence as this
            // conversion.
            const QDateTime expected(day, time, Qt::LocalTime);
            if (!expected.isValid())
                continue; // inside the skipped hour
            const std::optional<Timestamp> read = Timestamp::parse(text);
            // The optional is tested first so that a failed parse is reported instead of
            // dereferenced. The message carries the text because the loop has no row names.
            QVERIFY2(read && read->millisecondsSinceEpoch() == expected.toMSecsSinceEpoch() + 250, qPrintable(text));
        }
    }
}

void TestTimestamp::localTimeIsWallClock()
{
    // 10:00 in Amsterdam in March (UTC+1) is 09:00 UTC; the local text keeps 10:00 and no offset.
    const Timestamp local = Timestamp::parse(QStringLiteral("2025-03-07T10:00:00.000")).value();
    QCOMPARE(local.toUtc().toIsoString(), QStringLiteral("2025-03-07T09:00:00.000Z"));
    QCOMPARE(local.toUtc().toLocal(), local);
    // Equality also compares the kind, while ordering looks at the instant alone. Two values can
    // therefore be neither less nor greater and still be unequal, which matters when mixing
    // sorting with ==.
    QVERIFY(local != local.toUtc()); // same instant, different kind
    QCOMPARE(local <=> local.toUtc(), std::strong_ordering::equal);
    // The converted QDateTime shows the local clock, 10:00, and not the 09:00 of UTC.
    QCOMPARE(local.toDateTime().time(), QTime(10, 0));
    QVERIFY(!Timestamp::now().isUtc());
    QVERIFY(Timestamp::nowUtc().isUtc());
}

void TestTimestamp::unparsableRequiredTimeReadsAsNow()
{
    // The fallback reads the clock, so the result can only be held between a time taken before the
    // call and one taken after it.
    const Timestamp before = Timestamp::now();
    const Timestamp read = Timestamp::parseOrNow(QStringLiteral("garbage"));
    QVERIFY(read >= before);
    QVERIFY(read <= Timestamp::now());
}

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
