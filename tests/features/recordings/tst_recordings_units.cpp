// The recordings library's units alone: the listing of the capture folders, the tile texts, the child filter and
// the delayed delete, then the screen's state over a real app state and real folders.
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "core/app_state.h"
#include "features/recordings/capture_delete_step.h"
#include "features/recordings/capture_filter.h"
#include "features/recordings/capture_lister.h"
#include "features/recordings/capture_listing.h"
#include "features/recordings/capture_tile.h"
#include "features/recordings/recordings_screen_state.h"
#include "features/recordings/smiling_baby_recording_painter.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "recordings_fixture.h"
#include "support/temp_app_folders.h"

using namespace RecordingsFixture;

namespace {

// A fixed local time from which the tests count their file dates. Its hour and minute have one
// digit each, so the expected text 09:05 also shows that both are padded.
const QDateTime kBase(QDate(2026, 12, 14), QTime(9, 5));

QStringList namesOf(const QList<CaptureItem> &items)
{
    QStringList names;
    for (const CaptureItem &item : items)
        names << item.fileName();
    return names;
}

// No files stand behind these items, and they are marked as pictures even where the name ends in
// .mp4. That is enough for the filter tests, which compare names alone.
QList<CaptureItem> itemsNamed(const QStringList &names)
{
    QList<CaptureItem> items;
    for (const QString &name : names)
        items.append({ QStringLiteral("/captures/") + name, false, kBase, 1 });
    return items;
}

ChildProfile child(const char *id, const char *name)
{
    return ChildProfile(QString::fromLatin1(id), QString::fromUtf8(name));
}

// Reads the names through the model's role, in row order, so a comparison covers both which rows
// are there and how they are sorted.
QStringList modelNames(CapturesModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row), CapturesModel::NameRole).toString();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds a slot from the one with
// the same name and _data. The class has no fields: a test that needs folders or an app state
// makes its own and drops them at its end.
class TestRecordingsUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down two rules: capitals in the ending make no difference, and the last ending
    // decides, so clip.mp4.txt is no video. A bare "mp4" has no ending at all.
    void listingTakesCaptureFilesOfBothFoldersNewestFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind"); // -1 not listed, 0 picture, 1 video
        QTest::newRow("png") << "a.png" << 0;
        QTest::newRow("PNG in capitals") << "Ann_cam_snapshot.PNG" << 0;
        QTest::newRow("jpg") << "b.jpg" << 0;
        QTest::newRow("jpeg") << "c.JPEG" << 0;
        QTest::newRow("webp") << "d.webp" << 0;
        QTest::newRow("mp4") << "e.mp4" << 1;
        QTest::newRow("MOV") << "f.MOV" << 1;
        QTest::newRow("m4v") << "g.m4v" << 1;
        QTest::newRow("webm") << "h.webm" << 1;
        QTest::newRow("gif") << "x.gif" << -1;
        QTest::newRow("no ending") << "mp4" << -1;
        QTest::newRow("ending inside the name") << "clip.mp4.txt" << -1;
    }
    void listingTakesCaptureFilesOfBothFoldersNewestFirst()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        // The folder is itself called Dir.MP4, so a row passes only if the ending is taken from
        // the file's name and not from the path before it.
        const std::optional<bool> video = CaptureListing::kindOf(QStringLiteral("/some/Dir.MP4/") + name);
        // Folds the optional into the table's numbers: no value gives -1, false gives 0 for a
        // picture and true gives 1 for a video.
        QCOMPARE(video.has_value() ? int(*video) : -1, kind);
    }

    void listingSkipsFoldersNestedFilesAndSortsByModificationTime()
    {
        QTemporaryDir dir;
        const QString snapshots = dir.filePath(QStringLiteral("Snapshots"));
        const QString recordings = dir.filePath(QStringLiteral("Recordings"));
        QVERIFY(writeFile(snapshots + "/old_snapshot.png", "p1", kBase.addDays(-2)));
        QVERIFY(writeFile(snapshots + "/Ann_snapshot.PNG", QByteArray(1048575, 'x'), kBase.addSecs(60)));
        // Dated a day after the base time, this file would head the list if its ending did not
        // keep it out. The nested files below are dated later still for the same reason.
        QVERIFY(writeFile(snapshots + "/x.gif", "gif", kBase.addDays(1)));
        QVERIFY(writeFile(recordings + "/mid_recording.mp4", QByteArray(1023, 'v'), kBase));
        QVERIFY(QDir().mkpath(recordings + "/x.mp4")); // a folder with a video's name
        QVERIFY(writeFile(recordings + "/x.mp4/nested.mp4", "n", kBase.addDays(3)));
        QVERIFY(writeFile(recordings + "/sub/deep.png", "d", kBase.addDays(3)));

        // The third folder does not exist. It must add nothing and must not keep the other two
        // from being listed.
        const QList<CaptureItem> items = CaptureListing::listFolders({ snapshots, recordings, dir.filePath("Gone") });
        // The dates are base plus 60 seconds, base, and base minus two days, from Snapshots,
        // Recordings and Snapshots in turn. The order therefore holds only if the merged list is
        // sorted, not one folder after the other.
        QCOMPARE(namesOf(items),
            QStringList({ "Ann_snapshot.PNG", "mid_recording.mp4", "old_snapshot.png" }));
        QCOMPARE(items.at(0).size, 1048575);
        QVERIFY(!items.at(0).isVideo);
        QCOMPARE(items.at(0).modified, kBase.addSecs(60));
        QVERIFY(items.at(1).isVideo);
        QCOMPARE(items.at(1).path, recordings + "/mid_recording.mp4");
    }

    void listingUsesTheChosenFolderAndReportsOneThatCannotBeMade()
    {
        QTemporaryDir dir;
        const QString custom = dir.filePath(QStringLiteral("My captures"));
        // The captures lie in the Snapshots and Recordings folders below the chosen one, not
        // directly in it.
        QVERIFY(writeFile(custom + "/Snapshots/s.png", "s", kBase));
        QVERIFY(writeFile(custom + "/Recordings/r.mp4", "r", kBase.addSecs(1)));
        const BabyMonitorSettings settings = BabyMonitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = custom });
        const CaptureListing::Result result = CaptureListing::listCaptureFolders(settings);
        QVERIFY(result.error.isEmpty());
        // r.mp4 is one second newer than s.png and so comes first.
        QCOMPARE(namesOf(result.items), QStringList({ "r.mp4", "s.png" }));

        // A file where the base folder should be: nothing is listed, and why is said.
        QVERIFY(writeFile(dir.filePath("plain"), "file"));
        // This copy changes the directory alone; the custom mode comes along from the settings
        // above. Without that mode the chosen directory would not be what is tested.
        const CaptureListing::Result failed = CaptureListing::listCaptureFolders(
            settings.copyWith({ .captureStorageDirectory = dir.filePath("plain") }));
        QVERIFY(failed.items.isEmpty());
        // The wording of the error is left open, but it has to name the folder that could not be
        // used.
        QVERIFY(failed.error.contains(QStringLiteral("plain")));
    }

    // The result comes back through the event loop, so a test sees it only after waiting. A second
    // start makes the first listing's result void, however far that one has got.
    void listerWorksOffTheUiThreadAndKeepsOnlyTheLatestListing()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("Snapshots/one.png"), "1", kBase));
        const BabyMonitorSettings settings = BabyMonitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = dir.path() });
        CaptureLister lister;
        QSignalSpy listed(&lister, &CaptureLister::listed);
        lister.start(settings);
        QVERIFY(lister.running());
        QVERIFY(listed.isEmpty()); // never within the call
        // Written between the two starts, so the second listing must find it. The first may find
        // it too if its thread is slow to begin, which is why the number of signals is checked
        // below and not just the names.
        QVERIFY(writeFile(dir.filePath("Snapshots/two.png"), "2", kBase.addSecs(5)));
        lister.start(settings); // replaces the first
        QVERIFY(listed.wait(kTestWaitBackstopMs));
        QVERIFY(!lister.running());
        // Let a late first result arrive if it were ever delivered.
        QTRY_VERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        // A finished worker may still have its result queued for this thread. Running the queue
        // would bring such a result to the spy before the signals are counted.
        QCoreApplication::processEvents();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(namesOf(listed.at(0).at(0).value<QList<CaptureItem>>()), QStringList({ "two.png", "one.png" }));
    }

    // The sizes sit on both sides of each change of unit. The unit is chosen from the bytes before
    // rounding, KB are rounded to whole numbers, and MB and GB keep one decimal.
    void tileTexts_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1535") << qint64(1535) << "1 KB";
        // 1536 / 1024 is exactly 1.5 and goes up to 2, while 1535 / 1024 is about 1.499 and stays
        // at 1.
        QTest::newRow("1536") << qint64(1536) << "2 KB";
        // One byte short of a megabyte is still counted in KB: 1048575 / 1024 is about 1023.999,
        // which rounds to 1024 KB and not to 1.0 MB.
        QTest::newRow("1048575") << qint64(1048575) << "1024 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 MB";
        // The same at the next step: one byte below 1073741824 stays in MB and rounds to 1024.0.
        QTest::newRow("1073741823") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.0 GB";
        // The cast comes before the multiplication because 5368709120 does not fit a 32-bit int,
        // the type in which the plain product would be worked out.
        QTest::newRow("5 GB") << qint64(5) * 1073741824 << "5.0 GB";
    }
    void tileTexts()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(CaptureTile::_formatBytes(size), text);
    }

    void tileDateAndSubtitle()
    {
        QCOMPARE(CaptureTile::_formatDate(kBase), QStringLiteral("2026-12-14 09:05"));
        // The seconds are cut off, not rounded: 23:59:59 stays 23:59 on the same day. Month and
        // day are padded to two digits.
        QCOMPARE(CaptureTile::_formatDate(QDateTime(QDate(2027, 1, 2), QTime(23, 59, 59))),
            QStringLiteral("2027-01-02 23:59"));
        const CaptureItem video { "/c/a.mp4", true, kBase, 1048576 };
        const CaptureItem picture { "/c/a.png", false, kBase, 1023 };
        // The caller passes both kind words, already translated, and the item's isVideo picks one
        // of them. Kind, size and date are then joined with " - ".
        QCOMPARE(CaptureTile::subtitle(video, "Video", "Snapshot"), QStringLiteral("Video - 1.0 MB - 2026-12-14 09:05"));
        QCOMPARE(CaptureTile::subtitle(picture, "Video", "Snapshot"),
            QStringLiteral("Snapshot - 1023 B - 2026-12-14 09:05"));
    }

    // The choice becomes a key made from the child's name, and an item is shown when its file name
    // contains that key anywhere. This is why "Ann" also finds Anna_cam and Baby_Ann_s_room.
    void filterMatchesTheSanitisedChildNameAnywhere_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("shown");
        const QStringList all { "Ann_Nursery_t1_snapshot.png", "Anna_cam_t2_recording.mp4",
            "Baby_Ann_s_room_t3_snapshot.png", "Leo_cam_t4_snapshot.png", "Mia_Jo_cam_t5_recording.mp4" };
        QTest::newRow("all") << "all" << all;
        QTest::newRow("Ann also lists Anna's and a camera named after her")
            << "ann" << QStringList({ all[0], all[1], all[2] });
        QTest::newRow("Leo") << "leo" << QStringList({ all[3] });
        // The child is called "Mia  Jo!", with two blanks and a mark, yet the key must be found in
        // Mia_Jo_cam. The run of blanks therefore has to become a single underscore.
        QTest::newRow("a name with a blank, as the viewer wrote it") << "mia" << QStringList({ all[4] });
        // Nothing of "***" is left in the key, and an empty key lets all items through instead of
        // none.
        QTest::newRow("a name that sanitises to nothing lists all") << "stars" << all;
        // No child has the id "gone", so the key is made from the current child passed as the last
        // argument, here Leo.
        QTest::newRow("a removed child: the current child filters") << "gone" << QStringList({ all[3] });
    }
    void filterMatchesTheSanitisedChildNameAnywhere()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, shown);
        const QList<ChildProfile> children { child("ann", "Ann"), child("leo", "Leo"), child("mia", "Mia  Jo!"),
            child("stars", "***") };
        const QList<CaptureItem> items = itemsNamed({ "Ann_Nursery_t1_snapshot.png", "Anna_cam_t2_recording.mp4",
            "Baby_Ann_s_room_t3_snapshot.png", "Leo_cam_t4_snapshot.png", "Mia_Jo_cam_t5_recording.mp4" });
        const QString key = CaptureFilter::keyFor(choice, children, children.at(1));
        // The filter has to keep the order of the items as well, since the lists are compared
        // element by element.
        QCOMPARE(namesOf(CaptureFilter::apply(items, key)), shown);
    }

    // Three paths wait at the same time: a file, a path with nothing there, and a folder that
    // cannot be removed like a file. Each reports back with its own path and an error text, which
    // is empty on success.
    void deleteStepWaitsThenRemovesWhateverIsThere()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.png");
        const QString gone = dir.filePath("gone.png");
        const QString folder = dir.filePath("b.png");
        QVERIFY(writeFile(file, "x"));
        QVERIFY(writeFile(folder + "/inside.txt", "y")); // a non-empty folder where a file was

        CaptureDeleteStep step;
        QCOMPARE(step.delayMs(), 180);
        step.setDelayMs(150);
        QSignalSpy finished(&step, &CaptureDeleteStep::finished);
        QElapsedTimer clock;
        clock.start();
        step.start(file);
        step.start(gone);
        step.start(folder);
        // Right after start() the path counts as pending and the file is still on disk. Both
        // change only once the wait is over.
        QVERIFY(step.pending(file));
        QVERIFY(QFileInfo::exists(file));
        QTRY_COMPARE(finished.size(), 3);
        // The clock was started before the first start(), so the time measured includes the full
        // wait. A removal without the delay would end far sooner.
        QVERIFY(clock.elapsed() >= 150);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!step.pending(file));
        // Kept by path, so the test does not depend on the order in which the three deletes
        // finish.
        QHash<QString, QString> errors;
        for (const QList<QVariant> &args : finished)
            errors.insert(args.at(0).toString(), args.at(1).toString());
        QCOMPARE(errors.value(file), QString());
        QCOMPARE(errors.value(gone), QString()); // nothing there: nothing to fail
        QVERIFY(!errors.value(folder).isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Destroying the step must carry out what is still waiting, or a recording deleted just before
    // the screen closes would come back with the next listing.
    void aDeleteStepGoneBeforeItsTimeStillRemovesTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.mp4");
        QVERIFY(writeFile(file, "x"));
        {
            CaptureDeleteStep step;
            // A minute is far longer than the test runs, so the removal checked below can only
            // come from the step's destructor at the end of the scope.
            step.setDelayMs(60000);
            step.start(file);
            QVERIFY(QFileInfo::exists(file));
        }
        QVERIFY(!QFileInfo::exists(file));
    }

    void theSleepingBabySmilesMoreAndItsLettersRise()
    {
        QVERIFY(SmilingBabyRecordingPainter::smileDepth(1) > SmilingBabyRecordingPainter::smileDepth(0));
        const QColor primary(0xFF, 0x22, 0x88);
        // An opaque colour, so a pixel fully covered by it can be compared exactly after painting.
        auto render = [&primary](qreal progress) {
            SmilingBabyRecordingPainter painter;
            painter.setSize(QSizeF(160, 140));
            painter.setProgress(progress);
            painter.setPrimary(primary);
            // The background is transparent, so whatever differs between two renderings was drawn
            // by the painter.
            QImage image(160, 140, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            painter.paint(&p);
            return image;
        };
        const QImage rest = render(0);
        const QImage risen = render(1);
        QVERIFY(rest != risen);
        // The letters (in the primary colour) sit higher at full progress: the topmost primary pixel moves up.
        auto topOfLetters = [&primary](const QImage &image) {
            for (int y = 0; y < image.height(); ++y) {
                // Columns left of 114 are skipped, so primary-coloured pixels there cannot be
                // taken for the letters. Blended edge pixels do not equal the colour and are
                // passed over too.
                for (int x = 114; x < image.width(); ++x) {
                    if (image.pixelColor(x, y) == primary)
                        return y;
                }
            }
            return -1;
        };
        // At rest the letters must be found, as -1 means no such pixel, and must not touch the top
        // row, or they would have no room to rise.
        QVERIFY(topOfLetters(rest) > 0);
        QVERIFY(topOfLetters(risen) < topOfLetters(rest));
    }

    // The screen's state over a real app state and real capture folders.
    void stateListsFiltersAndOffersChoices()
    {
        Installation app;
        QVERIFY(writeFile(app.snapshots() + "/Ann_cam_t1_snapshot.png", pictureBytes(), kBase));
        QVERIFY(writeFile(app.recordings() + "/Anna_cam_t2_recording.mp4", QByteArray(2048, 'v'), kBase.addSecs(60)));
        QVERIFY(writeFile(app.recordings() + "/Leo_cam_t3_recording.mp4", "v", kBase.addSecs(120)));
        app.state->addChild(QStringLiteral("Ann"));
        app.state->addChild(QStringLiteral("Leo"));
        // Index 0 is the child already there after loading, so Ann and Leo follow at 1 and 2.
        // Their ids are taken now because one is still needed after its child has been removed.
        const QString annId = app.state->children().at(1).id();
        const QString leoId = app.state->children().at(2).id();

        RecordingsScreenState screen;
        QSignalSpy loading(&screen, &RecordingsScreenState::loadingChanged);
        screen.setTexts(&app.texts);
        // This starts the listing, as loading is true straight afterwards. The texts are set
        // before it so that they are at hand when rows are made.
        screen.setAppState(app.state.get());
        QVERIFY(screen.loading());
        QVERIFY(!screen.empty()); // while listing: the spinner, not the empty view
        QTRY_VERIFY(!screen.loading());
        CapturesModel &model = *screen.model();
        QCOMPARE(modelNames(model), QStringList({ "Leo_cam_t3_recording.mp4", "Anna_cam_t2_recording.mp4",
                                                    "Ann_cam_t1_snapshot.png" }));
        // 2048 bytes give 2 KB, and the base time plus 60 seconds gives 09:06.
        QCOMPARE(model.data(model.index(1), CapturesModel::SubtitleRole).toString(),
            QStringLiteral("%1 - 2 KB - 2026-12-14 09:06").arg(app.texts.t("video")));
        QCOMPARE(model.data(model.index(2), CapturesModel::SubtitleRole).toString().section(" - ", 0, 0),
            app.texts.t("snapshot"));

        const QVariantList choices = screen.childChoices();
        // "All children" comes first, then the three children in their own order, which puts Ann
        // at index 2.
        QCOMPARE(choices.size(), 4);
        QCOMPARE(choices.at(0).toMap().value("text").toString(), app.texts.t("allChildren"));
        QCOMPARE(choices.at(2).toMap().value("value").toString(), annId);
        QCOMPARE(screen.childChoiceIndex(), 0);

        screen.chooseChild(annId);
        QCOMPARE(screen.childChoiceIndex(), 2);
        // Anna's recording stays in the list because her name contains "Ann".
        QCOMPARE(modelNames(model), QStringList({ "Anna_cam_t2_recording.mp4", "Ann_cam_t1_snapshot.png" }));
        QVERIFY(!screen.loading()); // a choice filters, it does not list again

        // Ann removed: the current child (Leo) filters and the drop-down shows him.
        app.state->selectChild(leoId);
        app.state->removeChild(annId);
        // The stored choice keeps Ann's id although she no longer exists; the rows and the index
        // are what fall back to Leo. With one child fewer he has moved from index 3 to 2.
        QCOMPARE(screen.childFilter(), annId);
        QCOMPARE(screen.childChoices().size(), 3);
        QCOMPARE(screen.childChoiceIndex(), 2);
        QCOMPARE(modelNames(model), QStringList({ "Leo_cam_t3_recording.mp4" }));

        screen.chooseChild(QString()); // no value: all
        QCOMPARE(screen.childFilter(), QStringLiteral("all"));
        QCOMPARE(model.rowCount(), 3);
    }

    void stateShowsTheEmptyViewForNothingAndForAFailedListing()
    {
        Installation app;
        RecordingsScreenState screen;
        screen.setTexts(&app.texts);
        screen.setAppState(app.state.get());
        QTRY_VERIFY(!screen.loading());
        QVERIFY(screen.empty());

        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("plain"), "file"));
        // The base folder is now a plain file, so the next listing must fail. The screen shows
        // this like an empty library and leaves the reason to the log.
        app.state->saveMonitorSettings(app.state->monitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = dir.filePath("plain") }));
        // Has to be announced before refresh(). It also makes the warning a condition: Qt Test
        // fails the test if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Velmora recordings listing failed: .*plain"));
        screen.refresh();
        QTRY_VERIFY(!screen.loading());
        QVERIFY(screen.empty());
    }

    void deletingDropsTheRowAtOnceAndTheFileAfterTheWait()
    {
        Installation app;
        const QString keep = app.snapshots() + "/keep_snapshot.png";
        const QString doomed = app.recordings() + "/doomed_recording.mp4";
        const QString swapped = app.recordings() + "/swapped_recording.mp4";
        QVERIFY(writeFile(keep, "k", kBase));
        QVERIFY(writeFile(doomed, "d", kBase.addSecs(1)));
        QVERIFY(writeFile(swapped, "s", kBase.addSecs(2)));
        RecordingsScreenState screen;
        screen.setTexts(&app.texts);
        screen.setAppState(app.state.get());
        // Long enough to look at the row, the file and a whole refresh while the delete is still
        // waiting.
        screen.deleteStep().setDelayMs(300);
        QTRY_COMPARE(screen.model()->rowCount(), 3);
        QSignalSpy snacks(&screen, &RecordingsScreenState::snackBarRequested);

        screen.deleteItem(doomed);
        // Compared without waiting: the row must be gone when deleteItem() returns, while the file
        // is still there.
        QCOMPARE(modelNames(*screen.model()), QStringList({ "swapped_recording.mp4", "keep_snapshot.png" }));
        QVERIFY(QFileInfo::exists(doomed));
        // A refresh while the file waits does not bring its row back.
        screen.refresh();
        QTRY_VERIFY(!screen.loading());
        QCOMPARE(screen.model()->rowCount(), 2);
        // A file that comes meanwhile shows once the delete has listed the folders anew.
        QVERIFY(writeFile(app.snapshots() + "/late_snapshot.png", "l", kBase.addSecs(3)));
        QVERIFY(snacks.wait(kTestWaitBackstopMs));
        QCOMPARE(snacks.at(0).at(0).toString(), app.texts.t("recordingDeleted"));
        QVERIFY(!QFileInfo::exists(doomed));
        // The message can come before the new listing is done, so the rows are awaited. The late
        // file has the newest date and goes to the top.
        QTRY_COMPARE(modelNames(*screen.model()),
            QStringList({ "late_snapshot.png", "swapped_recording.mp4", "keep_snapshot.png" }));

        // The file replaced by a non-empty folder before its time: the failure with its error, the list anew.
        screen.deleteItem(swapped);
        QVERIFY(QFile::remove(swapped));
        QVERIFY(writeFile(swapped + "/inside.txt", "y"));
        // Removed behind the screen's back, with no refresh. Its row can only vanish if a failed
        // delete lists the folders anew as well.
        QVERIFY(QFile::remove(app.snapshots() + "/late_snapshot.png"));
        QVERIFY(snacks.wait(kTestWaitBackstopMs));
        const QString failure = snacks.at(1).at(0).toString();
        QVERIFY2(failure.startsWith(app.texts.t("recordingDeleteFailed") + QStringLiteral(": ")), qPrintable(failure));
        // The 2 stands for the ": " after the text. Something must follow it, namely the error
        // from the delete step.
        QVERIFY(failure.size() > app.texts.t("recordingDeleteFailed").size() + 2);
        QTRY_COMPARE(modelNames(*screen.model()), QStringList({ "keep_snapshot.png" }));
    }

    // Needs neither an app state nor a real file: the screen's state passes on the path and the
    // name and leaves the sharing to whoever receives the signal.
    void sharingOffersTheFileWithTheProductName()
    {
        RecordingsScreenState screen;
        QSignalSpy shared(&screen, &RecordingsScreenState::shareRequested);
        screen.shareItem(QStringLiteral("/c/a.mp4"));
        QCOMPARE(shared.size(), 1);
        QCOMPARE(shared.at(0), QList<QVariant>({ QStringLiteral("/c/a.mp4"), QStringLiteral("Velmora") }));
    }

private:
    // A loaded app state whose captures go to a temporary folder. The order of the fields matters:
    // the state is built from the two stores, so they stand before it and are destroyed after it.
    struct Installation
    {
        Installation()
            : prefs(PreferenceStore::open(folders.path(QStringLiteral("p.json"))))
            , state(std::make_unique<AppState>(prefs, secure))
        {
            // Loaded before saving, so that the copy below starts from the loaded settings and
            // changes nothing but the two storage values.
            state->load();
            state->saveMonitorSettings(state->monitorSettings().copyWith(
                { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = captures.path() }));
            // Set to English explicitly so that the texts do not depend on the machine's language.
            texts.setLanguage(QStringLiteral("en"));
        }
        QString snapshots() const { return captures.filePath(QStringLiteral("Snapshots")); }
        QString recordings() const { return captures.filePath(QStringLiteral("Recordings")); }

        TempAppFolders folders;
        QTemporaryDir captures;
        PreferenceStore prefs;
        MemorySecureStore secure;
        std::unique_ptr<AppState> state;
        AppTexts texts;
    };
};

// Makes the main function, with the application object whose event loop the waiting tests need.
// The moc file is included after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestRecordingsUnits)
#include "tst_recordings_units.moc"
