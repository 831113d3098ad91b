// The tracker export as written to disk and read back by real zip tools (unzip, python3's zipfile).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "services/tracker/baby_tracker_export_service.h"
#include "tracker_export_fixture.h"
#include "support/test_paths.h"

namespace {

// The top folder inside the zip and the start of the zip's own name: the child's name with its
// blank turned into an underscore, then the day that the clock set in init() gives.
const QString kMiaRoot = QStringLiteral("Velmora_Mia_Rose_2025-03-07");

// Runs a program to its end and returns its standard output. If it cannot be started or takes over
// 30 seconds, the result is empty and exitCode keeps the value the caller gave it.
QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

// With -p, unzip writes only the member's bytes, without messages, so the result can be compared
// byte for byte.
QByteArray member(const QString &zip, const QString &name)
{
    return run(QStringLiteral("unzip"), { QStringLiteral("-p"), zip, name });
}

// With -Z1, unzip prints one member name per line in the archive's order. Skipping empty parts
// drops the piece after the last line feed.
QStringList memberNames(const QString &zip)
{
    return QString::fromUtf8(run(QStringLiteral("unzip"), { QStringLiteral("-Z1"), zip })).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A missing file and an empty one both give empty bytes, so a caller that needs the file to exist
// must check for that.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first. A relative path lands in the current folder, so the tests rely
// on init() having switched to the work folder.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed check returns from this helper only: the test is marked as failed, but its next
    // lines still run.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each call gives the same second, 08:30:00 on 7 March, so two of these entries compete for the
// same photo name if their files are called alike.
BabyTrackerEntry feedingWithPhoto(const QString &id, const QString &photo)
{
    BabyTrackerEntry::Fields fields;
    fields.id = id;
    fields.childId = QStringLiteral("child-mia");
    fields.type = QStringLiteral("feeding");
    fields.createdAt = Timestamp::fromDateTime(exportLocal(7, 8, 30, 0));
    fields.imagePaths = { photo };
    return BabyTrackerEntry(fields);
}

} // namespace

// Runs the real service against a fresh work folder for each test and inspects the resulting zip
// with outside programs, so unzip and python3 must be installed. The service object is shared by
// all tests, which is why init() sets its folder and clock again each time.
class TestBabyTrackerExportService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(_dir.isValid());
        _work = std::make_unique<QTemporaryDir>();
        // Taken before the switch below, as cleanup() needs it to go back.
        _previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(_work->path())); // the fixture's photo paths are relative
        // The length is given because the bytes hold a zero, where a constructor without a length
        // would stop.
        writeFile(QStringLiteral("a.jpg"), QByteArray("\xff\xd8\xff\xe0 a tiny picture \x00\x01\x02", 22));
        _folder = QDir(_work->path()).filePath(QStringLiteral("cache/VelmoraTrackerExports"));
        _service.setExportDirectory(_folder);
        // A fixed clock makes the day in the names and the time stamped on the members
        // predictable: 7 March 2025, 10:00.
        _service.setClock([] { return exportLocal(7, 10, 0); });
    }
    void cleanup()
    {
        // Leaves the work folder before it is deleted, so that the process is not left in a folder
        // that is gone.
        QDir::setCurrent(_previous);
        _work.reset();
    }

    void everyMemberMatchesItsGoldenFile()
    {
        const TrackerExportResult result = exportNow(QStringLiteral("Mia Rose"), miaRoseEntries());
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.filePath, QDir(_folder).filePath(kMiaRoot + QStringLiteral("_tracker_export.zip")));

        const QDir golden(sourcePath(QStringLiteral("tests/services/tracker/golden")));
        const QStringList expected = QString::fromUtf8(readFile(golden.filePath(QStringLiteral("members.txt"))))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Compares the order of the members too, not only which ones there are.
        QCOMPARE(memberNames(result.filePath), expected);
        for (const QString &name : expected) {
            // The photo has no golden file: it must equal the picture that init() wrote.
            const QByteArray wanted = name.endsWith(QLatin1String("_a.jpg")) ? readFile(QStringLiteral("a.jpg"))
                                                                             : readFile(golden.filePath(name));
            // Without this, a golden file that is missing would read as empty and could match a
            // member that unzip failed to print.
            QVERIFY2(!wanted.isEmpty(), qPrintable(name));
            QCOMPARE(member(result.filePath, name), wanted);
        }
        // The endings are also checked outright, apart from the golden files: no line feed after
        // the last CSV row, and a blank line after the last text entry.
        const QByteArray csv = member(result.filePath, kMiaRoot + QStringLiteral("/all-entries.csv"));
        QVERIFY(csv.contains("\"120.0\"") && !csv.endsWith('\n'));
        QVERIFY(member(result.filePath, kMiaRoot + QStringLiteral("/days/2025-03-07/entries.txt")).endsWith("\n\n"));
    }

    void zipToolsSeeRegularDeflatedFilesOfTheExportTime()
    {
        const TrackerExportResult result = exportNow(QStringLiteral("Mia Rose"), miaRoseEntries());
        QVERIFY2(result.ok(), qPrintable(result.error));
        // Starts at -1 so that an unzip that never ran cannot pass for exit code 0.
        int exitCode = -1;
        QVERIFY(run(QStringLiteral("unzip"), { QStringLiteral("-t"), result.filePath }, &exitCode).contains("No errors detected"));
        QCOMPARE(exitCode, 0);

        QStringList listed;
        const QStringList lines = QString::fromUtf8(run(QStringLiteral("unzip"), { QStringLiteral("-Z"), result.filePath })).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Keeps the member lines only. The heading that names the zip file does not match,
            // because there the root is followed by an underscore and not by a slash.
            if (!line.contains(kMiaRoot + QLatin1Char('/')))
                continue;
            // -rw-r--r--  3.0 unx      123 tx defN 25-Mar-07 10:00 Velmora_Mia_Rose_2025-03-07/...
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            // The columns count from 0 after runs of blanks are merged: 0 is the mode, 2 the
            // system, 5 the compression method, 6 and 7 the date and time, 8 the name. This works
            // because the member names hold no blanks.
            QCOMPARE(fields.value(0), QStringLiteral("-rw-r--r--"));
            QCOMPARE(fields.value(2), QStringLiteral("unx"));
            QCOMPARE(fields.value(5), QStringLiteral("defN"));
            QCOMPARE(fields.value(6), QStringLiteral("25-Mar-07"));
            QCOMPARE(fields.value(7), QStringLiteral("10:00"));
            listed << fields.value(8);
        }
        QCOMPARE(listed, memberNames(result.filePath));
        QCOMPARE(listed.size(), 9);
    }

    void aChildNameOutsideAsciiIsStoredAsUtf8()
    {
        const TrackerExportResult result = exportNow(QStringLiteral("Zo\u00eb"), miaRoseEntries());
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(result.filePath.endsWith(QStringLiteral("Velmora_Zo\u00eb_2025-03-07_tracker_export.zip")));
        QVERIFY(memberNames(result.filePath).contains(QStringLiteral("Velmora_Zo\u00eb_2025-03-07/export-summary.json")));
        // Bit 0x800 of a zip entry's flags says that its name is UTF-8; without it Python would
        // decode the name with an older code page. Printing the first name also pins the summary
        // as the first member.
        const QByteArray check = run(QStringLiteral("python3"), { QStringLiteral("-c"), QStringLiteral(
            "import sys, zipfile\n"
            "infos = zipfile.ZipFile(sys.argv[1]).infolist()\n"
            "print(all(i.flag_bits & 0x800 for i in infos), infos[0].filename)\n"), result.filePath });
        QCOMPARE(QString::fromUtf8(check).trimmed(), QStringLiteral("True Velmora_Zo\u00eb_2025-03-07/export-summary.json"));
        QVERIFY(member(result.filePath, QStringLiteral("Velmora_Zo\u00eb_2025-03-07/export-summary.json"))
                    .contains("\"childName\": \"Zo\xc3\xab\""));
    }

    void photosOfTheSameNameAtTheSameSecondAreBothKept()
    {
        writeFile(QStringLiteral("x/IMG.jpg"), "first picture");
        writeFile(QStringLiteral("y/IMG.jpg"), "second picture");
        // Both photos would be called 08-30-00_feeding_1_IMG.jpg. The entry passed first keeps
        // that name, and the other photo gets _2 before its extension.
        const TrackerExportResult result = exportNow(QStringLiteral("Mia Rose"),
            { feedingWithPhoto(QStringLiteral("b"), QStringLiteral("y/IMG.jpg")),
              feedingWithPhoto(QStringLiteral("a"), QStringLiteral("x/IMG.jpg")) });
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QString photos = kMiaRoot + QStringLiteral("/days/2025-03-07/photos/");
        QCOMPARE(member(result.filePath, photos + QStringLiteral("08-30-00_feeding_1_IMG.jpg")), QByteArray("second picture"));
        QCOMPARE(member(result.filePath, photos + QStringLiteral("08-30-00_feeding_1_IMG_2.jpg")), QByteArray("first picture"));
        QCOMPARE(memberNames(result.filePath).size(), 7);
    }

    void theFolderIsPrivateAndAnotherExportOfTheDayReplacesTheFile()
    {
        // A folder left open to others by an earlier version is closed again.
        QVERIFY(QDir().mkpath(_folder));
        QVERIFY(QFile::setPermissions(_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                   | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        TrackerExportResult result = exportNow(QStringLiteral("Mia Rose"), miaRoseEntries());
        QVERIFY2(result.ok(), qPrintable(result.error));
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Qt also reports flags for the current user, which repeat some of the owner's. Masking
        // with these two sets leaves them out of the comparison.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(_folder).permissions() & (ownerOnly | others), ownerOnly); // mode 0700
        // Only the newest entry this time, so a summary that counts 1 shows that the second
        // export's content is in place. The folder must then hold that single zip and no leftover
        // file.
        result = exportNow(QStringLiteral("Mia Rose"), miaRoseEntries().first(1));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QVERIFY(member(result.filePath, kMiaRoot + QStringLiteral("/export-summary.json")).contains("\"entries\": 1,"));
        QCOMPARE(QDir(_folder).entryList(QDir::Files), QStringList { kMiaRoot + QStringLiteral("_tracker_export.zip") });

        // Not the shared temporary folder: the user's own cache folder.
        const QString standard = BabyTrackerExportService::_exportDirectory();
        QVERIFY(standard.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')));
        QVERIFY(standard.endsWith(QStringLiteral("/VelmoraTrackerExports")));
    }

    void aFolderThatCannotBeUsedFailsTheExport()
    {
        // A link planted where the folder goes: nothing is written through it.
        const QString elsewhere = QDir(_work->path()).filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // The parent must exist for the link to be made, while the export folder itself must not,
        // as the link takes its name.
        QVERIFY(QDir().mkpath(QFileInfo(_folder).path()));
        QVERIFY(QFile::link(elsewhere, _folder));
        TrackerExportResult result = exportNow(QStringLiteral("Mia Rose"), miaRoseEntries());
        QVERIFY(!result.ok());
        QVERIFY(result.filePath.isEmpty());
        QVERIFY2(result.error.contains(QStringLiteral("symbolic link")), qPrintable(result.error));
        QVERIFY(QDir(elsewhere).isEmpty());

        // A file where a parent folder should be.
        writeFile(QStringLiteral("blocked"), "not a folder");
        // A folder cannot be made below a regular file, whoever runs the test, whereas a
        // permission bit would not stop root.
        _service.setExportDirectory(QDir(_work->path()).filePath(QStringLiteral("blocked/VelmoraTrackerExports")));
        result = exportNow(QStringLiteral("Mia Rose"), miaRoseEntries());
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QStringLiteral("cannot create")), qPrintable(result.error));
    }

    // A photo that exists but cannot be read is an error, unlike the fixture's missing.jpg, with
    // which the export still succeeds.
    void aPhotoThatCannotBeReadFailsTheWholeExport()
    {
#ifndef Q_OS_LINUX
        QSKIP("needs a file that exists but cannot be read, also by root");
#endif
        // /proc/self/mem is a regular file whose first bytes cannot be read, whoever runs the test.
        const TrackerExportResult result = exportNow(QStringLiteral("Mia Rose"),
            { feedingWithPhoto(QStringLiteral("a"), QStringLiteral("/proc/self/mem")) });
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(QStringLiteral("/proc/self/mem")), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(_folder)); // failed before any folder or file was made
    }

private:
    // Turns the asynchronous export into a plain call. The wait blocks this thread without running
    // its event loop, so the export has to finish without help from it.
    TrackerExportResult exportNow(const QString &childName, const QList<BabyTrackerEntry> &entries)
    {
        QFuture<TrackerExportResult> future = _service.exportZip(childName, entries);
        future.waitForFinished();
        return future.result();
    }

    QTemporaryDir _dir;
    // Made anew by init() and deleted by cleanup(), so no test sees files of another.
    std::unique_ptr<QTemporaryDir> _work;
    QString _previous;
    QString _folder;
    BabyTrackerExportService _service;
};

QTEST_GUILESS_MAIN(TestBabyTrackerExportService)
#include "tst_baby_tracker_export_service.moc"
