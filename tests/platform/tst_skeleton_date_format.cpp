// Locale date skeletons through ICU, on Amsterdam's clock (CTest sets TZ=Europe/Amsterdam).
#include <QtTest>

#include "platform/skeleton_date_format.h"

class TestSkeletonDateFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale is shared by the whole process. Resetting it here also covers a test that
    // stops at a failed comparison.
    void cleanup() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // A skeleton names only the fields; the locale decides order, month names and punctuation.
    // MMMd gives "Mar 7" in English but "7 mrt" in Dutch.
    void skeletonsInTheirLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("skeleton");
        QTest::addColumn<QString>("text");
        QTest::newRow("English day") << "en_US" << "yMMMd" << "Mar 7, 2025";
        QTest::newRow("English month") << "en_US" << "yMMMM" << "March 2025";
        QTest::newRow("English short day") << "en_US" << "MMMd" << "Mar 7";
        // H asks for the 24-hour clock, so even en_US writes 21 and no PM.
        QTest::newRow("English time") << "en_US" << "Hms" << "21:05:09";
        QTest::newRow("German day") << "de_DE" << "yMMMd" << QStringLiteral("7. M\u00e4rz 2025");
        QTest::newRow("German month") << "de" << "yMMMM" << QStringLiteral("M\u00e4rz 2025");
        QTest::newRow("Dutch short day") << "nl" << "MMMd" << "7 mrt";
        QTest::newRow("Japanese day") << "ja" << "yMMMd" << QStringLiteral("2025\u5e743\u67087\u65e5");
    }
    void skeletonsInTheirLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, skeleton);
        QFETCH(QString, text);
        // Without a time spec this is local time, so no zone shift enters the expected texts.
        const QDateTime time(QDate(2025, 3, 7), QTime(21, 5, 9));
        QCOMPARE(formatDateSkeleton(time, skeleton, QLocale(locale)), text);
    }

    /// The default locale is the one the interface language sets.
    void followsTheDefaultLocale()
    {
        const QDateTime time(QDate(2025, 3, 7), QTime(8, 0));
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(formatDateSkeleton(time, QStringLiteral("yMMMd")), QStringLiteral("7. M\u00e4rz 2025"));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(formatDateSkeleton(time, QStringLiteral("yMMMd")), QStringLiteral("Mar 7, 2025"));
    }

    /// A UTC instant is written as the local wall clock, the day and hour Qt's local time names.
    void writesTheLocalWallClock()
    {
        // The clocks go back on this very day, so the offset must be that of the instant: the
        // summer offset of two hours would give 00:30:00.
        const QDateTime utc(QDate(2025, 10, 26), QTime(22, 30), Qt::UTC); // 23:30 in Amsterdam, winter time
        QCOMPARE(formatDateSkeleton(utc, QStringLiteral("Hms"), QLocale(QStringLiteral("en_US"))),
            QStringLiteral("23:30:00"));
        // The clocks go forward on this day. With the winter offset of one hour it would be 23:30
        // and the text would still say Mar 30.
        const QDateTime lateUtc(QDate(2025, 3, 30), QTime(22, 30), Qt::UTC); // 00:30 on 31 March, summer time
        QCOMPARE(formatDateSkeleton(lateUtc, QStringLiteral("yMMMd"), QLocale(QStringLiteral("en_US"))),
            QStringLiteral("Mar 31, 2025"));
    }
};

QTEST_MAIN(TestSkeletonDateFormat)
#include "tst_skeleton_date_format.moc"
