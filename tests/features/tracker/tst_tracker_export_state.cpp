// The tracker screen's export flow: what it says, when it offers the file, and that the button comes back.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/app_texts.h"
#include "features/tracker/tracker_export_state.h"

namespace {

// The smallest input that counts as something to export: one entry with an id, a date and a note,
// the rest left at its defaults.
QList<BabyTrackerEntry> oneNote()
{
    BabyTrackerEntry::Fields fields;
    fields.id = QStringLiteral("n1");
    fields.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 7), QTime(8, 30), Qt::LocalTime));
    fields.note = QStringLiteral("hello");
    return { BabyTrackerEntry(fields) };
}

} // namespace

class TestTrackerExportState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and gives it a new export state and a folder of its own (run1, run2
    // and so on), so a file written by an earlier test can't satisfy a later check. The folder is
    // only named here, not created, which lets a test check that nothing was written.
    void init()
    {
        QVERIFY(_dir.isValid());
        _folder = QDir(_dir.path()).filePath(QStringLiteral("run%1/VelmoraTrackerExports").arg(++_run));
        _export = std::make_unique<TrackerExportState>();
        _export->setTexts(&_texts);
        _export->service().setExportDirectory(_folder);
        // The fixed clock supplies the 2025-03-07 in the expected file names.
        _export->service().setClock([] { return QDateTime(QDate(2025, 3, 7), QTime(10, 0), Qt::LocalTime); });
    }

    void noEntriesSaySoAndWriteNothing()
    {
        QSignalSpy snacks(_export.get(), &TrackerExportState::snackRequested);
        QSignalSpy exporting(_export.get(), &TrackerExportState::exportingChanged);
        // With no entries the export ends before it starts: exporting never changes, so the button
        // doesn't flicker, and the folder isn't even created.
        _export->_exportTracker(QStringLiteral("Mia"), {});
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), _texts.t(QStringLiteral("exportTrackerEmpty")));
        QCOMPARE(exporting.size(), 0);
        QVERIFY(!QFileInfo::exists(_folder));
    }

    void aFinishedExportIsOfferedAndTheButtonWaitsForTheShareSheet()
    {
        QSignalSpy snacks(_export.get(), &TrackerExportState::snackRequested);
        QSignalSpy shares(_export.get(), &TrackerExportState::shareRequested);
        _export->_exportTracker(QStringLiteral("Mia"), oneNote());
        // The flag must be set by the time the call returns. It is what makes the second call
        // below a no-op, so that just one offer and one message arrive.
        QVERIFY(_export->exporting());
        _export->_exportTracker(QStringLiteral("Mia"), oneNote()); // one at a time
        // QSignalSpy::wait() runs the event loop and sees only signals sent after it starts, so
        // the offer must arrive from the loop and not from within the call above.
        QVERIFY(shares.wait(kTestWaitBackstopMs));
        QCOMPARE(shares.size(), 1);
        const QString path = shares.first().at(0).toString();
        QCOMPARE(path, QDir(_folder).filePath(QStringLiteral("Velmora_Mia_2025-03-07_tracker_export.zip")));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(shares.first().at(1).toString(), _texts.t(QStringLiteral("exportTrackerShareText")));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), _texts.t(QStringLiteral("exportTrackerReady")));

        QVERIFY(_export->exporting()); // until the sheet closes
        _export->shareClosed();
        QVERIFY(!_export->exporting());
        _export->shareClosed(); // a second close changes nothing
        QCOMPARE(snacks.size(), 1);
    }

    void aFailedShareOrExportSaysWhyAndFreesTheButton()
    {
        QSignalSpy snacks(_export.get(), &TrackerExportState::snackRequested);
        QSignalSpy shares(_export.get(), &TrackerExportState::shareRequested);
        _export->_exportTracker(QStringLiteral("Mia"), oneNote());
        QVERIFY(shares.wait(kTestWaitBackstopMs));
        // A close with a reason counts as a failed share: the button is freed as usual, and the
        // reason is added to the message after a colon.
        _export->shareClosed(QStringLiteral("disk full"));
        QVERIFY(!_export->exporting());
        QCOMPARE(snacks.last().first().toString(), _texts.t(QStringLiteral("exportTrackerFailed")) + QStringLiteral(": disk full"));

        // A folder that cannot be made: the failure, no offer.
        QVERIFY(QDir().mkpath(QFileInfo(_folder).path()));
        // A regular file stands where a parent folder is needed, so creating the export folder
        // beneath it fails whatever rights the user running the test has.
        QFile blocker(QFileInfo(_folder).path() + QStringLiteral("/blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        _export->service().setExportDirectory(blocker.fileName() + QStringLiteral("/VelmoraTrackerExports"));
        QSignalSpy exporting(_export.get(), &TrackerExportState::exportingChanged);
        _export->_exportTracker(QStringLiteral("Mia"), oneNote());
        QTRY_VERIFY(!_export->exporting());
        // Once to true and once back to false. The spy was made after the first export had ended,
        // so it sees just this one.
        QCOMPARE(exporting.size(), 2);
        // Still the offer from the first export; the failed one added none.
        QCOMPARE(shares.size(), 1);
        QVERIFY(snacks.last().first().toString().startsWith(_texts.t(QStringLiteral("exportTrackerFailed")) + QStringLiteral(": cannot create")));
    }

    void leavingTheScreenMidExportStillWritesTheFileAndSaysNothing()
    {
        bool said = false;
        connect(_export.get(), &TrackerExportState::snackRequested, this, [&] { said = true; });
        connect(_export.get(), &TrackerExportState::shareRequested, this, [&] { said = true; });
        _export->_exportTracker(QStringLiteral("Mia"), oneNote());
        // Destroys the state while the export is under way. The work must go on without it, and
        // from here on its signals can't report the end.
        _export.reset();
        const QString file = QDir(_folder).filePath(QStringLiteral("Velmora_Mia_2025-03-07_tracker_export.zip"));
        // The file on disk is the only sign of completion left, so it is polled. The events still
        // queued are then delivered before the flag is checked.
        QTRY_VERIFY(QFileInfo(file).isFile());
        QCoreApplication::processEvents();
        QVERIFY(!said);
    }

    // The screen is still there but no longer shown when the file is done (its tab let go, not yet deleted):
    // the file is written, nothing is said or offered, and a screen shown again could export anew.
    void aScreenNoLongerShownWhenTheFileIsDoneSaysNothing()
    {
        QSignalSpy snacks(_export.get(), &TrackerExportState::snackRequested);
        QSignalSpy shares(_export.get(), &TrackerExportState::shareRequested);
        _export->_exportTracker(QStringLiteral("Mia"), oneNote());
        _export->setScreenShown(false);
        // Without a share sheet there is no shareClosed() to wait for, so the state must free
        // itself when the file is done.
        QTRY_VERIFY(!_export->exporting());
        QVERIFY(QFileInfo(QDir(_folder).filePath(QStringLiteral("Velmora_Mia_2025-03-07_tracker_export.zip"))).isFile());
        QVERIFY(snacks.isEmpty());
        QVERIFY(shares.isEmpty());

        // A failure then is not said either.
        _export->service().setExportDirectory(QStringLiteral("/proc/velmora-no-such-folder"));
        // On Linux /proc takes no new folders, so this export fails. The screen is still marked as
        // not shown, so the failure message is held back too.
        _export->_exportTracker(QStringLiteral("Mia"), oneNote());
        QTRY_VERIFY(!_export->exporting());
        QVERIFY(snacks.isEmpty());
    }

private:
    // Shared by all tests and deleted with its contents when the test object goes.
    QTemporaryDir _dir;
    int _run = 0;
    QString _folder;
    AppTexts _texts;
    // Holds a pointer to _texts, so it is declared after it: members are destroyed in reverse
    // order, and the texts outlive the export state.
    std::unique_ptr<TrackerExportState> _export;
};

QTEST_MAIN(TestTrackerExportState)
#include "tst_tracker_export_state.moc"
