// The desktop share sheet: a copy where the user chose, the text on the clipboard, and a message saying where.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app_texts.h"
#include "shared/widgets/share_sheet_state.h"

namespace {

// Gives empty bytes when the file cannot be opened, so a missing file fails a comparison with
// non-empty content just as a wrong one does.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Drives one sheet through its cycle: an offer of a file or of bytes, then a save or a dismissal
// that ends it. Results are read from three places, the file on disk, the clipboard and the
// signals, because a share is complete only when they agree.
class TestShareSheetState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The sheet is new every time, and the
    // clipboard is emptied so that text from an earlier test can neither satisfy nor upset a
    // check.
    void init()
    {
        QVERIFY(_dir.isValid());
        _sheet = std::make_unique<ShareSheetState>();
        _sheet->setTexts(&_texts);
        QGuiApplication::clipboard()->clear();
    }

    void savingCopiesTheFileAndPutsTheTextOnTheClipboard()
    {
        const QString source = QDir(_dir.path()).filePath(QStringLiteral("export.zip"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the content is binary: two letters, two control bytes, a
        // space and six letters make 11.
        file.write(QByteArray("PK\x03\x04 zipped", 11));
        // Closing flushes the buffered bytes, so the sheet finds the whole file when it copies it.
        file.close();

        QSignalSpy shared(_sheet.get(), &ShareSheetState::shared);
        _sheet->offerFile(source, QStringLiteral("Baby tracker export"));
        QVERIFY(_sheet->offering());
        QCOMPARE(_sheet->fileName(), QStringLiteral("export.zip"));
        QVERIFY(_sheet->suggestedFile().toLocalFile().endsWith(QStringLiteral("/export.zip")));

        const QString target = QDir(_dir.path()).filePath(QStringLiteral("chosen/copy.zip"));
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QFile old(target); // a file chosen to be replaced
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 24 bytes against the 11 of the export: a copy written over it without truncation would
        // leave a tail and fail the comparison.
        old.write("older and longer content");
        old.close();
        _sheet->saveTo(QUrl::fromLocalFile(target));
        QCOMPARE(readFile(target), QByteArray("PK\x03\x04 zipped", 11));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Baby tracker export"));
        QCOMPARE(shared.size(), 1);
        const QString message = shared.first().first().toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
        QVERIFY(message.startsWith(QStringLiteral("Saved to ")));
        QVERIFY(!_sheet->offering());
    }

    void bytesAreSavedUnderTheirName()
    {
        // No source file exists here, so the name has to come with the bytes.
        _sheet->offerBytes(QByteArray("\x89PNG", 4), QStringLiteral("chart.png"), QStringLiteral("Velmora"));
        QCOMPARE(_sheet->fileName(), QStringLiteral("chart.png"));
        const QString target = QDir(_dir.path()).filePath(QStringLiteral("chart.png"));
        _sheet->saveTo(QUrl::fromLocalFile(target));
        QCOMPARE(readFile(target), QByteArray("\x89PNG", 4));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Velmora"));
    }

    void dismissingOrAFailedWriteSharesNothing()
    {
        QSignalSpy shared(_sheet.get(), &ShareSheetState::shared);
        QSignalSpy failed(_sheet.get(), &ShareSheetState::failed);
        QSignalSpy dismissed(_sheet.get(), &ShareSheetState::dismissed);
        _sheet->offerBytes("x", QStringLiteral("x.txt"), QStringLiteral("text"));
        _sheet->dismiss();
        QCOMPARE(dismissed.size(), 1);
        _sheet->dismiss(); // nothing open any more
        // The dismissal ended the offer, so a late save must write no file and send no signal.
        _sheet->saveTo(QUrl::fromLocalFile(QDir(_dir.path()).filePath(QStringLiteral("late.txt"))));
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!QFileInfo::exists(QDir(_dir.path()).filePath(QStringLiteral("late.txt"))));

        // gone.zip was never created. The save has to end in one failure that names the source,
        // with no partial copy left at the target.
        _sheet->offerFile(QDir(_dir.path()).filePath(QStringLiteral("gone.zip")), QStringLiteral("text"));
        _sheet->saveTo(QUrl::fromLocalFile(QDir(_dir.path()).filePath(QStringLiteral("copy.zip"))));
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("gone.zip")));
        QVERIFY(!QFileInfo::exists(QDir(_dir.path()).filePath(QStringLiteral("copy.zip"))));
        QCOMPARE(shared.size(), 0);
        // init emptied the clipboard, so this shows that neither the dismissed nor the failed
        // offer put its text there.
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    }

    // The dialog opens on a folder that exists: the user's documents folder, made when a profile has none yet (a
    // dialog on a missing folder failed every save), or the home folder where it cannot be made.
    void theSuggestedFolderExists_data()
    {
        QTest::addColumn<QString>("inPlace"); ///< what is at ~/Documents before the offer
        QTest::addColumn<QString>("suggested"); ///< relative to the home folder
        QTest::newRow("no documents folder") << "nothing" << "Documents";
        QTest::newRow("a documents folder") << "folder" << "Documents";
        QTest::newRow("a file in its place") << "file" << "";
    }
    void theSuggestedFolderExists()
    {
        QFETCH(QString, inPlace);
        QFETCH(QString, suggested);
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        // qgetenv gives an empty value both for an unset variable and for one set to nothing, so
        // whether it was set is kept apart.
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME"); // no user-dirs file: the documents folder is ~/Documents
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard still runs
        // then, so later tests do not inherit the temporary home.
        auto restore = qScopeGuard([&] {
            qputenv("HOME", savedHome);
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", savedConfig);
        });
        const QString documents = home.filePath(QStringLiteral("Documents"));
        if (inPlace == "folder")
            QVERIFY(QDir().mkpath(documents));
        if (inPlace == "file") {
            QFile file(documents);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        QSignalSpy shared(_sheet.get(), &ShareSheetState::shared);
        _sheet->offerBytes(QByteArray("\x89PNG", 4), QStringLiteral("chart.png"), QStringLiteral("Velmora"));
        const QString folder = _sheet->suggestedFolder().toLocalFile();
        // Canonical paths resolve links, since the temporary folder may be reached through one.
        // They are empty for a missing folder, so two missing folders would compare equal; the
        // isDir check below rules that out.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(home.filePath(suggested)).canonicalPath());
        QVERIFY(QFileInfo(folder).isDir());
        // Saving where the dialog suggests, as a user who only presses Save does.
        _sheet->saveTo(_sheet->suggestedFile());
        QCOMPARE(shared.size(), 1);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("chart.png"))), QByteArray("\x89PNG", 4));
    }

private:
    // Shared by all test functions, and files stay in it between them. The checks that a file is
    // absent therefore use paths no other test writes: copy.zip at the top, apart from
    // chosen/copy.zip.
    QTemporaryDir _dir;
    // The sheet holds a pointer to these texts. Members are destroyed in reverse order, so
    // declaring them first lets them outlive the sheet.
    AppTexts _texts;
    std::unique_ptr<ShareSheetState> _sheet;
};

// The clipboard belongs to QGuiApplication, so the main without a GUI would not do here.
QTEST_MAIN(TestShareSheetState)
#include "tst_share_sheet_state.moc"
