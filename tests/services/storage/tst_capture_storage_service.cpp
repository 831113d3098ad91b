/*
 * Checks where the storage service puts captures: which base folder the settings select, that
 * asking for the recordings or snapshots directory also creates it, how a base and a subfolder are
 * joined, and that a folder that cannot be created raises CaptureStorageError. Tests that touch
 * the disk work under a temporary home from TempAppFolders, while the join test compares plain
 * strings.
 */
#include <QDir>
#include <QtTest>

#include "services/storage/capture_storage_service.h"
#include "support/temp_app_folders.h"

class TestCaptureStorageService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baseFolder_data();
    void baseFolder();
    void joinsWithoutDoublingTheSeparator();
    void folderThatCannotBeMadeRaises();
};

void TestCaptureStorageService::baseFolder_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("directory"); // "<tmp>" stands for a folder of the test
    QTest::addColumn<bool>("custom");
    // Blanks around a custom path are dropped, but the one inside "my captures" stays. A path with
    // nothing left after trimming counts as no path and gives the automatic folder.
    QTest::newRow("custom with blanks around it") << "custom" << "  <tmp>/my captures  " << true;
    QTest::newRow("custom but empty") << "custom" << "   " << false;
    QTest::newRow("automatic ignores the directory") << "automatic" << "<tmp>/ignored" << false;
}

void TestCaptureStorageService::baseFolder()
{
    QFETCH(QString, mode);
    QFETCH(QString, directory);
    QFETCH(bool, custom);
    TempAppFolders folders;
    directory.replace(QStringLiteral("<tmp>"), folders.home());
    const BabyMonitorSettings settings({.captureStorageMode = mode, .captureStorageDirectory = directory});
    CaptureStorageService service;
    const QString base = custom ? directory.trimmed() : folders.path(QStringLiteral("Documents/Velmora"));
    QCOMPARE(service.effectiveStoragePath(settings), base);
    QCOMPARE(service.recordingsDirectory(settings), base + QStringLiteral("/Recordings"));
    QCOMPARE(service.snapshotsDirectory(settings), base + QStringLiteral("/Snapshots"));
    QVERIFY(QDir(base + QStringLiteral("/Recordings")).exists());
    QVERIFY(QDir(base + QStringLiteral("/Snapshots")).exists());
}

void TestCaptureStorageService::joinsWithoutDoublingTheSeparator()
{
    QCOMPARE(CaptureStorageService::_join(QStringLiteral("/data/"), QStringLiteral("Snapshots")),
             QStringLiteral("/data/Snapshots"));
    // Only this case adds a separator, the platform's own, so the expected text uses
    // QDir::separator() instead of a fixed slash.
    QCOMPARE(CaptureStorageService::_join(QStringLiteral("/data"), QStringLiteral("Snapshots")),
             QStringLiteral("/data") + QDir::separator() + QStringLiteral("Snapshots"));
}

void TestCaptureStorageService::folderThatCannotBeMadeRaises()
{
    TempAppFolders folders;
    // A regular file stands where the parent folder would have to be, so creating "x" and
    // "Recordings" below it fails whatever rights the user has.
    QFile blocker(folders.path(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const BabyMonitorSettings settings(
        {.captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = blocker.fileName() + "/x"});
    QVERIFY_THROWS_EXCEPTION(CaptureStorageError, CaptureStorageService().recordingsDirectory(settings));
}

QTEST_GUILESS_MAIN(TestCaptureStorageService)
#include "tst_capture_storage_service.moc"
