/*
 * Checks how capture file names are built: cleaning one name, joining child, camera and local time
 * into a stem, and forming full recording and snapshot paths. The first two tests feed fixed texts
 * and times straight to the name functions and compare exact results. The last one runs the
 * storage service on a temporary home folder and passes the directories it returns, with a fixed
 * stem, to the path functions. Each test takes its rows from the _data slot of the same name,
 * which Qt Test runs first.
 */
#include <QDir>
#include <QtTest>

#include "services/storage/capture_file_names.h"
#include "services/storage/capture_storage_service.h"
#include "support/temp_app_folders.h"

class TestCaptureFileNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sanitize_data();
    void sanitize();
    void stemFallsBackAndKeepsTheFraction_data();
    void stemFallsBackAndKeepsTheFraction();
    void pathsLandInTheCaptureFolders_data();
    void pathsLandInTheCaptureFolders();
};

void TestCaptureFileNames::sanitize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and a sign around words") << " Nursery cam #2 " << "Nursery_cam_2";
    // The ë, the arrow and the Greek letters leave no trailing underscore behind, so only "Zo"
    // remains.
    QTest::newRow("only letters outside ASCII") << QString::fromUtf8("Zoë→Ωμέγα") << "Zo";
    QTest::newRow("nothing kept") << QString::fromUtf8("Ωμέγα") << "";
    QTest::newRow("underscore runs collapse") << "a___b" << "a_b";
    QTest::newRow("hyphens stay") << "-a-b-" << "-a-b-";
    // Runs must collapse before the ends are stripped: "__a__" becomes "_a_", then "a". Stripping
    // first would leave "_a_".
    QTest::newRow("one underscore off each end") << "__a__" << "a";
    QTest::newRow("a backslash and a slash are replaced") << "a\\b/c" << "a_b_c";
    QTest::newRow("dots go") << "../../etc" << "etc";
}

void TestCaptureFileNames::sanitize()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(CaptureFileNames::sanitize(name), expected);
}

void TestCaptureFileNames::stemFallsBackAndKeepsTheFraction_data()
{
    // 14:32:04.123456 local on 14 December 2026, and the same second with whole milliseconds.
    const qint64 micros = QDateTime(QDate(2026, 12, 14), QTime(14, 32, 4, 123)).toMSecsSinceEpoch() * 1000 + 456;
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("expected");
    // The fraction 123456 is 123 milliseconds times 1000 plus 456. The value is built from local
    // time and the stem prints local time, so the expected text does not depend on the machine's
    // time zone.
    QTest::newRow("names kept") << "Mia" << " Nursery cam #2 " << micros << "Mia_Nursery_cam_2_2026-12-14T14-32-04-123456";
    QTest::newRow("child without ASCII") << QString::fromUtf8("Ωμέγα") << "Cam" << micros
                                         << "baby_Cam_2026-12-14T14-32-04-123456";
    QTest::newRow("camera without name") << "Mia" << "  ###  " << micros << "Mia_tavrin_2026-12-14T14-32-04-123456";
    // Taking 456 off leaves whole milliseconds, and the stem then prints three fraction digits,
    // 123, instead of six.
    QTest::newRow("no microseconds") << "Mia" << "Cam" << (micros - 456) << "Mia_Cam_2026-12-14T14-32-04-123";
}

void TestCaptureFileNames::stemFallsBackAndKeepsTheFraction()
{
    QFETCH(QString, child);
    QFETCH(QString, camera);
    QFETCH(qint64, micros);
    QFETCH(QString, expected);
    const QString stem = CaptureFileNames::stem(child, camera, Timestamp::fromMicrosecondsSinceEpoch(micros, false));
    QCOMPARE(stem, expected);
    // Two captures a millisecond apart never share a name.
    QVERIFY(CaptureFileNames::stem(child, camera, Timestamp::fromMicrosecondsSinceEpoch(micros + 1000, false)) != stem);
}

void TestCaptureFileNames::pathsLandInTheCaptureFolders_data()
{
    QTest::addColumn<QString>("custom"); // "<tmp>" stands for a folder of the test; empty: the automatic folder
    QTest::addColumn<QString>("base");
    QTest::newRow("automatic") << "" << "<tmp>/Documents/Velmora";
    QTest::newRow("custom ending in a separator") << "<tmp>/caps/" << "<tmp>/caps";
    QTest::newRow("custom without one") << "<tmp>/caps" << "<tmp>/caps";
}

void TestCaptureFileNames::pathsLandInTheCaptureFolders()
{
    QFETCH(QString, custom);
    QFETCH(QString, base);
    TempAppFolders folders;
    // The marker can be filled only once the temporary home exists. An empty custom text stays
    // empty and so selects the automatic mode below.
    custom.replace(QStringLiteral("<tmp>"), folders.home());
    base.replace(QStringLiteral("<tmp>"), folders.home());
    const BabyMonitorSettings settings({.captureStorageMode = custom.isEmpty() ? "automatic" : "custom",
        .captureStorageDirectory = custom});
    const CaptureStorageService storage;
    const QString stem = QStringLiteral("Mia_Cam_2026-12-14T14-32-04-123");
    const QString recording = CaptureFileNames::recordingPath(storage.recordingsDirectory(settings), stem);
    const QString snapshot = CaptureFileNames::snapshotPath(storage.snapshotsDirectory(settings), stem);
    QCOMPARE(recording, base + QStringLiteral("/Recordings/") + stem + QStringLiteral("_recording.mp4"));
    QCOMPARE(snapshot, base + QStringLiteral("/Snapshots/") + stem + QStringLiteral("_snapshot.png"));
    for (const QString &path : {recording, snapshot}) {
        QVERIFY2(!path.contains(QLatin1Char('\\')), qPrintable(path));
        QVERIFY2(!path.contains(QStringLiteral("//")), qPrintable(path));
        // The capture files are never written. The test does not create the parent folder either,
        // so asking the service for the directory must have made it.
        QVERIFY(QFileInfo(path).dir().exists());
    }
}

QTEST_GUILESS_MAIN(TestCaptureFileNames)
#include "tst_capture_file_names.moc"
