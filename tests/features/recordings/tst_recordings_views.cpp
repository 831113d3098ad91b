// The recordings library's screen on a real X display (xvfb), driven by clicks: the empty view, a mixed list with
// a broken picture, the picture and playback pages, delete with its question, share and the pull-down refresh.
// The files are made here (QImage, GStreamer's test source). Screenshots go to <build>/screenshots/recordings.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <atomic>

#include <gst/gst.h>

#include "core/app_state.h"
#include "features/recordings/recordings_screen_state.h"
#include "features/recordings/video_playback_state.h"
#include "features/startup/app_shell.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "recordings_fixture.h"
#include "shared/widgets/share_sheet_state.h"
#include "support/quick_items.h"
#include "support/temp_app_folders.h"
#include "support/test_paths.h"

// Names the statically linked plugin so that the linker keeps it. Without this the import of
// Velmora.Features in the window's QML would not find its types.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

using namespace RecordingsFixture;

namespace {

// The smallest window that can hold the screen: the Material style's colours come from the app's
// theme, and the screen fills it. It is visible from the start, since the tests wait for its
// exposure and click in it.
constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features
ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    RecordingsScreen { anchors.fill: parent }
}
)";

// Walks the visual tree depth first, a parent before its children, and gathers all matches, as the
// delegates of a list share one object name.
void collect(QQuickItem *from, QLatin1String name, QList<QQuickItem *> &found)
{
    if (from->objectName() == name)
        found << from;
    for (QQuickItem *child : from->childItems())
        collect(child, name, found);
}

// An item's opacity says nothing about its ancestors', so the whole chain up to the root is
// checked. A null item counts as not shown, which lets callers pass a failed lookup. Being
// scrolled out of view or clipped is not noticed here.
bool shownOnScreen(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() == 0)
            return false;
    }
    return item != nullptr;
}

// Taken once at program start. The tests add up to four hours to it, so their files keep a known
// order and still lie in the past.
const QDateTime kYesterday = QDateTime::currentDateTime().addDays(-1);

// Notes when GStreamer's MP4 demuxer refuses a file. It tells the player through an error message, but the
// demuxer's parent (parsebin) drops errors raised while it is still bringing the demuxer up, and a file without its
// index fails at the demuxer's first read, often inside that window on a loaded machine: the player then stays
// loading for good and never hears of it. The page must keep its spinner either way.
class DemuxerRefusalWatch
{
public:
    // GStreamer has to be initialised before its debug functions are used, and a repeated call
    // does no harm. The threshold must be raised too, or the demuxer's warnings would not reach
    // the log function at all.
    DemuxerRefusalWatch()
    {
        gst_init(nullptr, nullptr);
        gst_debug_set_threshold_for_name("qtdemux", GST_LEVEL_WARNING);
        gst_debug_add_log_function(&DemuxerRefusalWatch::log, this, nullptr);
    }
    // GStreamer holds a bare pointer to this object, so the function has to be taken out before
    // the object is gone. The raised threshold is undone as well, for the tests that follow.
    ~DemuxerRefusalWatch()
    {
        gst_debug_remove_log_function_by_data(this);
        gst_debug_unset_threshold_for_name("qtdemux");
    }
    // The log function is registered with this object's address; a copy would not be registered
    // and its destructor would still undo the threshold.
    DemuxerRefusalWatch(const DemuxerRefusalWatch &) = delete;
    DemuxerRefusalWatch &operator=(const DemuxerRefusalWatch &) = delete;

    bool refused() const { return _refused; }

private:
    // Called for messages of other categories as well, and from GStreamer's own threads. It
    // therefore filters by level and category first and does no more than set a flag.
    static void log(GstDebugCategory *category, GstDebugLevel level, const gchar *, const gchar *, gint, GObject *,
        GstDebugMessage *message, gpointer watch)
    {
        if (level != GST_LEVEL_WARNING || qstrcmp(gst_debug_category_get_name(category), "qtdemux") != 0)
            return;
        // Recognised by the wording of the demuxer's warning, so a GStreamer that words it
        // differently would leave the flag unset.
        if (QByteArray(gst_debug_message_get(message)).contains("no playable streams"))
            static_cast<DemuxerRefusalWatch *>(watch)->_refused = true;
    }

    // Atomic because a streaming thread sets it while the test's thread polls it.
    std::atomic<bool> _refused = false;
};

} // namespace

// A test calls prepare() for fresh folders and an app state, puts its files in place, then calls
// launch() to load the window, which lists the folders as it opens. cleanup() takes everything
// down again, so no window, player or capture passes from one test to the next.
class TestRecordingsViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any Qt Quick Controls are loaded; a later call would
        // have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QDir().mkpath(screenshotDir());
        QVERIFY(_media.isValid());
        // One short clip of the test source for every test; each copies it as it needs.
        QVERIFY(makeVideo(_media.filePath(QStringLiteral("clip.mp4")), 180, 320, 240));
    }
    // Runs after each test, failed ones too. The order is the reverse of the making: the QML
    // engine uses the shell, the shell the app state and the state the preferences, so each user
    // goes before what it uses. The folders go last, when nothing reads them any more.
    void cleanup()
    {
        _engine.reset();
        _shell.reset();
        _state.reset();
        _prefs.reset();
        _captures.reset();
        _folders.reset();
    }

    void anEmptyLibraryShowsTheSleepingBaby()
    {
        start();
        QTRY_VERIFY(shownOnScreen(item("recordingsEmptyView")));
        QVERIFY(!shownOnScreen(item("recordingsProgress")));
        QCOMPARE(item("recordingsEmptyTitle")->property("text").toString(), text("recordingsEmpty"));
        QCOMPARE(item("recordingsEmptyHint")->property("text").toString(), text("recordingsEmptyHint"));
        // The baby breathes: its progress moves while shown.
        QQuickItem *baby = item("smilingBaby");
        // The animation may stand at 0 at this moment. qFuzzyCompare works with relative
        // differences and is of no use near zero, so the comparison adds 1 to both sides.
        const qreal first = baby->property("progress").toReal();
        QTRY_VERIFY(!qFuzzyCompare(baby->property("progress").toReal() + 1, first + 1));
        QCOMPARE(item("recordingsChild")->property("currentText").toString(), text("allChildren"));
        shoot("recordings-empty-1280x800");
        resize(420, 800);
        shoot("recordings-empty-420x800");
    }

    void aMixedListShowsTilesOfBothKindsAndABrokenPicture()
    {
        prepare();
        QVERIFY(writeFile(snapshots("Baby_Nursery_2026-12-14T09-05-00-000_snapshot.png"), pictureBytes(), kYesterday));
        QVERIFY(writeFile(snapshots("Baby_Nursery_2026-12-14T10-15-00-000_snapshot.jpg"),
            pictureBytes(640, 360, "JPEG"), kYesterday.addSecs(3600)));
        // Its date makes it the third newest of the five, which is why the checks below look for
        // it at index 2. Its content is 13 bytes long, the "13 B" expected in the subtitle.
        QVERIFY(writeFile(snapshots("Baby_Nursery_broken_snapshot.png"), "not a picture", kYesterday.addSecs(7200)));
        QVERIFY(copyClip(recordings("Baby_Nursery_2026-12-14T11-00-00-000_recording.mp4"), kYesterday.addSecs(10800)));
        QVERIFY(copyClip(recordings("Baby_Nursery_cam_with_a_rather_long_name_for_two_lines_2026-12-14T12-00-00-000_recording.mp4"),
            kYesterday.addSecs(14400)));
        launch();
        QTRY_COMPARE(tiles().size(), 5);
        QVERIFY(!shownOnScreen(item("recordingsEmptyView")));
        // The newest file comes first, and that is the one with the long name. It must stay whole
        // in the text while taking no more than two lines.
        QQuickItem *longName = itemIn(tiles().first(), "captureName");
        QVERIFY(longName->property("text").toString().contains(QStringLiteral("rather_long_name")));
        QVERIFY(longName->property("lineCount").toInt() <= 2);
        const QString subtitle = itemIn(tiles().at(2), "captureSubtitle")->property("text").toString();
        QVERIFY2(subtitle.startsWith(text("snapshot") + QStringLiteral(" - 13 B - ")), qPrintable(subtitle));
        // The name's ending decides the kind of thumbnail, so the broken file counts among the
        // three pictures.
        QCOMPARE(countShown(all("videoThumbnail")), 2);
        QCOMPARE(countShown(all("pictureThumbnail")), 3);
        // The broken file gets the broken-image icon; the good ones their picture, cropped to fill.
        QList<QQuickItem *> broken = all("thumbnailBroken");
        // Pictures load in the background, and the broken one shows its icon only after its
        // loading has failed. Hence the wait, and the check that it is just one.
        QTRY_COMPARE(countShown(broken), 1);
        QVERIFY(shownOnScreen(itemIn(tiles().at(2), "thumbnailBroken")));
        QTRY_VERIFY(itemIn(tiles().at(3), "thumbnailPicture")->property("status").toInt() == 1 /* Ready */);
        // No tile opened a player.
        QCOMPARE(VideoPlaybackState::livePlayers(), 0);
        shoot("recordings-mixed-1280x800");
        resize(420, 800);
        // In the narrow window the tile takes the width less 32, which makes 388. Waiting for it
        // ensures that the new layout is there before the screenshot.
        QTRY_COMPARE(int(tiles().first()->width()), 420 - 32);
        shoot("recordings-mixed-420x800");
    }

    void fiftyVideosOpenNoPlayerUntilOneIsOpened()
    {
        prepare();
        // The number is padded to two digits, 00 to 49, and the dates are a second apart, so the
        // names and the order are unambiguous.
        for (int i = 0; i < 50; ++i)
            QVERIFY(copyClip(recordings(QStringLiteral("Baby_cam_%1_recording.mp4").arg(i, 2, 10, QLatin1Char('0'))),
                kYesterday.addSecs(i)));
        launch();
        QTRY_VERIFY(tiles().size() > 3);
        // The list makes delegates just for the part near the viewport, so the tiles cannot be
        // counted up to 50; the model's rows can.
        QTRY_COMPARE(recordingsState()->model()->rowCount(), 50);
        // Scroll through the whole list: every delegate made on the way opens nothing.
        QQuickItem *list = item("recordingsList");
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QCOMPARE(VideoPlaybackState::livePlayers(), 0);
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        // The tiles of the list's start are made on its next polish: until then the end's are the only ones there.
        QTRY_VERIFY(tileInView(list));
        clickItem(tileInView(list));
        QTRY_VERIFY(popupShown("videoPlaybackScreen"));
        // Exactly one, and at once: the player exists as soon as the page is open, and none is
        // left over from the scrolling.
        QCOMPARE(VideoPlaybackState::livePlayers(), 1);
        click("videoPlaybackBack");
        QTRY_VERIFY(!popupShown("videoPlaybackScreen"));
        // The player may go a little after the page has closed, so its end is awaited.
        QTRY_COMPARE(VideoPlaybackState::livePlayers(), 0);
    }

    void thePlaybackPagePlaysAndPauses()
    {
        prepare();
        QVERIFY(copyClip(recordings("Baby_cam_t1_recording.mp4"), kYesterday));
        launch();
        QTRY_COMPARE(tiles().size(), 1);
        clickItem(tiles().first());
        QTRY_VERIFY(popupShown("videoPlaybackScreen"));
        QQuickItem *output = item("videoPlaybackOutput");
        QVERIFY(output);
        auto *sink = output->property("videoSink").value<QVideoSink *>();
        QVERIFY(sink);
        QSize frameSize;
        int frames = 0;
        // Frames are counted at the output's own sink, which shows that the video is really
        // decoded and not just reported as playing. Invalid frames, such as those that clear the
        // output, are left out.
        connect(sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &frame) {
            if (frame.isValid()) {
                frameSize = frame.size();
                ++frames;
            }
        });
        QObject *playback = _window->findChild<VideoPlaybackState *>();
        QVERIFY(playback);
        QTRY_VERIFY(playback->property("opened").toBool());
        // Nothing has been clicked on the page yet, so playback must start by itself once the file
        // is opened.
        QTRY_VERIFY(playback->property("playing").toBool());
        QVERIFY(!shownOnScreen(item("videoPlaybackProgress")));
        // More than five frames show a running video; a single one could be a still first picture.
        QTRY_VERIFY(frames > 5);
        // The size the clip was made with in initTestCase().
        QCOMPARE(frameSize, QSize(320, 240));
        click("videoPlaybackToggle");
        QTRY_VERIFY(!playback->property("playing").toBool());
        shoot("recordings-playback-paused-1280x800");
        click("videoPlaybackToggle");
        QTRY_VERIFY(playback->property("playing").toBool());
        // The position is in milliseconds. Passing one second shows that playback really went on
        // after the pause.
        QTRY_VERIFY(qobject_cast<VideoPlaybackState *>(playback)->player()->position() > 1000);
        resize(420, 800);
        shoot("recordings-playback-420x800");
        click("videoPlaybackBack");
        QTRY_COMPARE(VideoPlaybackState::livePlayers(), 0);
    }

    void aTruncatedRecordingKeepsTheSpinner()
    {
        prepare();
        QVERIFY(truncatedCopy(_media.filePath(QStringLiteral("clip.mp4")), recordings("Baby_cam_cut_recording.mp4"), 4000));
        // Made before the window, so that it is already listening when the player first meets the
        // file.
        const DemuxerRefusalWatch demuxer;
        launch();
        QTRY_COMPARE(tiles().size(), 1);
        clickItem(tiles().first());
        QTRY_VERIFY(popupShown("videoPlaybackScreen"));
        auto *playback = _window->findChild<VideoPlaybackState *>();
        QVERIFY(playback);
        // Three signs of the same refusal, since the player does not hear of it in every run.
        // Whichever comes first ends the wait, and the checks after it hold for all three.
        QTRY_VERIFY(playback->player()->mediaStatus() == QMediaPlayer::InvalidMedia
            || playback->player()->error() != QMediaPlayer::NoError || demuxer.refused());
        QVERIFY(!playback->opened());
        QVERIFY(shownOnScreen(item("videoPlaybackProgress")));
        // The output must stay hidden, so that the spinner does not stand over an empty video
        // area.
        QVERIFY(!shownOnScreen(item("videoPlaybackOutput")));
        shoot("recordings-playback-broken-420x800");
        click("videoPlaybackBack");
        QTRY_VERIFY(!popupShown("videoPlaybackScreen"));
    }

    void thePicturePageZoomsAndPans()
    {
        prepare();
        QVERIFY(writeFile(snapshots("Baby_cam_t1_snapshot.png"), pictureBytes(640, 480), kYesterday));
        launch();
        QTRY_COMPARE(tiles().size(), 1);
        clickItem(tiles().first());
        QTRY_VERIFY(popupShown("imagePreviewScreen"));
        QQuickItem *picture = item("imagePreviewPicture");
        QTRY_COMPARE(picture->property("status").toInt(), 1 /* Ready */);
        shoot("recordings-picture-1280x800");

        // Worked out before zooming, in window coordinates, and used for both the wheel and the
        // drag, so that both meet the picture.
        const QPoint centre = picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint();
        // 120 is one notch of an ordinary mouse wheel in Qt's units, so this is three notches of
        // zooming in.
        for (int i = 0; i < 3; ++i)
            wheel(centre, 120);
        QTRY_VERIFY(picture->scale() > 1.5);
        const qreal x = picture->x();
        QTest::mousePress(_window, Qt::LeftButton, {}, centre);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(_window, centre + QPoint(step * 12, step * 6), 10);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, centre + QPoint(120, 60), 10);
        // The picture need not follow the full 120, as part of the way can be used up before the
        // drag is recognised; more than 50 is enough to show panning.
        QTRY_VERIFY(picture->x() > x + 50);
        shoot("recordings-picture-zoomed-1280x800");
        resize(420, 800);
        click("imagePreviewBack");
        QTRY_VERIFY(!popupShown("imagePreviewScreen"));
        clickItem(tiles().first());
        QTRY_VERIFY(popupShown("imagePreviewScreen"));
        // The lookup from before still holds, as the page is reused between openings. The zoom
        // would therefore persist if opening did not reset it.
        QCOMPARE(picture->scale(), 1.0); // each opening starts unzoomed
        QTRY_COMPARE(picture->property("status").toInt(), 1);
        shoot("recordings-picture-420x800");
    }

    void deletingAsksThenDropsTheRowAndLaterTheFile()
    {
        prepare();
        const QString keep = snapshots("Baby_cam_keep_snapshot.png");
        const QString doomed = snapshots("Baby_cam_doomed_snapshot.png");
        QVERIFY(writeFile(keep, pictureBytes(), kYesterday));
        QVERIFY(writeFile(doomed, pictureBytes(), kYesterday.addSecs(60)));
        launch();
        // The screen's state is made along with the window, so the wait can be set only after
        // launch(). 400 ms leave time to see the file still there after its row has gone.
        recordingsState()->deleteStep().setDelayMs(400);
        QTRY_COMPARE(tiles().size(), 2);

        // The first tile is the doomed picture, which is a minute newer than the one to keep.
        clickItem(itemIn(tiles().first(), "captureDelete"));
        QTRY_VERIFY(popupShown("deleteRecordingDialog"));
        shoot("recordings-delete-question-420x800");
        click("deleteRecordingCancel");
        // Gone once its closing transition has run, not only no longer open.
        QTRY_VERIFY(!_window->findChild<QObject *>(QStringLiteral("deleteRecordingDialog"))->property("visible").toBool());
        // Cancelling leaves both the row and the file as they were.
        QCOMPARE(tiles().size(), 2);
        QVERIFY(QFileInfo::exists(doomed));

        clickItem(itemIn(tiles().first(), "captureDelete"));
        QTRY_VERIFY(popupShown("deleteRecordingDialog"));
        click("deleteRecordingConfirm");
        // Asks the model and not the tiles, because the view can take a moment to follow, and that
        // moment must not hide a late removal.
        QCOMPARE(recordingsState()->model()->rowCount(), 1); // the row is gone at once
        QVERIFY(QFileInfo::exists(doomed));
        QTRY_VERIFY(!QFileInfo::exists(doomed));
        QTRY_COMPARE(item("recordingsSnackBar")->property("message").toString(), text("recordingDeleted"));
        QVERIFY(shownOnScreen(item("recordingsSnackBar")));
        QTRY_COMPARE(tiles().size(), 1);
        QVERIFY(QFileInfo::exists(keep));
    }

    void sharingSavesACopyAndPutsTheNameOnTheClipboard()
    {
        prepare();
        const QString source = recordings("Baby_cam_t1_recording.mp4");
        QVERIFY(copyClip(source, kYesterday));
        // Looked up after prepare(), so it is the home folder in force while the test runs.
        const QString documents = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        // Gives the save dialog a file to list; without a row there would be no size and date to
        // measure.
        QVERIFY(copyClip(QDir(documents).filePath(QStringLiteral("Baby_cam_t0_recording.mp4")), kYesterday));
        launch();
        QTRY_COMPARE(tiles().size(), 1);
        clickItem(itemIn(tiles().first(), "captureShare"));
        ShareSheetState *sheet = _window->findChild<ShareSheetState *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->offering());
        QCOMPARE(sheet->fileName(), QFileInfo(source).fileName());
        // The save dialog, over the folder it suggests with a file in it: a row's name, size and date stay apart
        // however narrow the app's window.
        const QString folder = sheet->suggestedFolder().toLocalFile();
        QVERIFY(QFileInfo(folder).isDir());
        // The dialog is a window of its own, so its items are searched from its own content item.
        // The item() helper would look through the main window alone.
        auto *dialogWindow = _window->findChild<QQuickWindow *>(QStringLiteral("shareSaveWindow"));
        QVERIFY(dialogWindow);
        QVERIFY(QTest::qWaitForWindowExposed(dialogWindow));
        const QLatin1String firstRow("fileDialogDelegate0");
        QTRY_VERIFY(findVisibleItem(dialogWindow->contentItem(), firstRow));
        const QList<QRectF> details = fileDetails(
            findVisibleItem(dialogWindow->contentItem(), firstRow), QStringLiteral("Baby_cam_t0_recording.mp4"));
        // The size and the date. Any other number would mean that a text is missing or that
        // something else was taken for one.
        QCOMPARE(details.size(), 2);
        QVERIFY2(!details.first().intersects(details.last()), "the size and the date overlap");
        const QImage dialogImage = dialogWindow->grabWindow();
        QVERIFY(dialogImage.save(QDir(screenshotDir()).filePath(QStringLiteral("share_save_dialog.png"))));

        QTemporaryDir chosen;
        const QString target = QDir(chosen.path()).filePath(sheet->fileName());
        // Emptied first, so that the text checked later can only come from this share.
        QGuiApplication::clipboard()->clear();
        // Hands the chosen file straight to the sheet's state in place of typing into the dialog.
        // The dialog knows nothing of this and is closed by hand below.
        QVERIFY(QMetaObject::invokeMethod(sheet, "saveTo", Q_ARG(QUrl, QUrl::fromLocalFile(target))));
        QObject *dialog = _window->findChild<QObject *>(QStringLiteral("shareSaveDialog"));
        QVERIFY(dialog);
        QMetaObject::invokeMethod(dialog, "close");
        QFile copy(target);
        QFile original(source);
        QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());
        // The clipboard gets the product name that was passed along with the share, not the file's
        // path.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Velmora"));
        // The message has to tell the user where the copy went, so it must contain the chosen
        // folder.
        QTRY_VERIFY(item("recordingsSnackBar")->property("message").toString().contains(chosen.path()));
    }

    void pullingTheListDownListsTheFoldersAgain()
    {
        prepare();
        QVERIFY(writeFile(snapshots("Baby_cam_t1_snapshot.png"), pictureBytes(), kYesterday));
        launch();
        QTRY_COMPARE(tiles().size(), 1);
        QVERIFY(writeFile(snapshots("Baby_cam_t2_snapshot.png"), pictureBytes(), kYesterday.addSecs(60)));
        QCOMPARE(tiles().size(), 1); // nothing lists by itself

        // A point inside the first tile, where a press starts the pull with the list at its top.
        const QPoint from = tiles().first()->mapToScene(QPointF(40, 20)).toPoint();
        QTest::mousePress(_window, Qt::LeftButton, {}, from);
        // Pulls down 300 pixels in twenty steps of 15. The cue is looked for while the button is
        // still held, and the listing follows the release.
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(_window, from + QPoint(0, step * 15), 10);
        QTRY_VERIFY(shownOnScreen(item("pullRefreshCue")));
        QTest::mouseRelease(_window, Qt::LeftButton, {}, from + QPoint(0, 300), 10);
        QTRY_COMPARE(tiles().size(), 2);

        // The refresh button does the same.
        QVERIFY(writeFile(snapshots("Baby_cam_t3_snapshot.png"), pictureBytes(), kYesterday.addSecs(120)));
        click("recordingsRefresh");
        QTRY_COMPARE(tiles().size(), 3);
    }

    void theChildChoiceFiltersTheTiles()
    {
        prepare();
        QVERIFY(writeFile(snapshots("Ann_cam_t1_snapshot.png"), pictureBytes(), kYesterday));
        QVERIFY(writeFile(snapshots("Leo_cam_t2_snapshot.png"), pictureBytes(), kYesterday.addSecs(60)));
        // Added between prepare() and launch(), so the drop-down has its full list when the window
        // opens.
        _state->addChild(QStringLiteral("Ann"));
        _state->addChild(QStringLiteral("Leo"));
        launch();
        QTRY_COMPARE(tiles().size(), 2);
        QQuickItem *combo = item("recordingsChild");
        // All children, the child already there after loading, Ann and Leo.
        QCOMPARE(combo->property("count").toInt(), 4);
        clickItem(combo);
        QTRY_VERIFY(combo->property("popup").value<QObject *>()->property("opened").toBool());
        shoot("recordings-child-choice-1280x800");
        // The third entry is Ann.
        QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 2)));
        // The choice was made by sending the signal and not by clicking an entry, so the popup has
        // not closed by itself.
        QMetaObject::invokeMethod(combo->property("popup").value<QObject *>(), "close");
        QTRY_COMPARE(tiles().size(), 1);
        QCOMPARE(itemIn(tiles().first(), "captureName")->property("text").toString(),
            QStringLiteral("Ann_cam_t1_snapshot.png"));
        // Sending the signal does not move the combo box's own index. The text can only say Ann
        // because the box follows the index the screen's state gives it.
        QCOMPARE(combo->property("currentText").toString(), QStringLiteral("Ann"));
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // Makes the folders and the app state but no window, so that a test can still add files and
    // children. Each object is built from those made before it, and the captures are directed to a
    // temporary folder.
    void prepare()
    {
        _folders = std::make_unique<TempAppFolders>();
        _captures = std::make_unique<QTemporaryDir>();
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders->path(QStringLiteral("p.json"))));
        _state = std::make_unique<AppState>(*_prefs, _secure);
        _state->load();
        _state->saveMonitorSettings(_state->monitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = _captures->path() }));
    }
    void launch()
    {
        _shell = std::make_unique<AppShell>(*_state, QStringList { QStringLiteral("en-US") });
        // Set before the QML is loaded, because the screen looks up the shell while it is being
        // created.
        AppShell::setInstance(_shell.get());
        _engine = std::make_unique<QQmlApplicationEngine>();
        // The app's QML modules are built into the resources, so the engine has to search there as
        // well.
        _engine->addImportPath(QStringLiteral("qrc:/"));
        _engine->loadData(kWindow);
        QVERIFY(!_engine->rootObjects().isEmpty());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().first());
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }
    void start()
    {
        prepare();
        launch();
    }
    QString snapshots(const QString &name) const { return _captures->filePath(QStringLiteral("Snapshots/") + name); }
    QString recordings(const QString &name) const { return _captures->filePath(QStringLiteral("Recordings/") + name); }
    /// Where a file row of the save dialog draws its texts other than the file's name (its size and its date).
    static QList<QRectF> fileDetails(QQuickItem *row, const QString &fileName)
    {
        // Goes through the row's whole subtree and returns rectangles in scene coordinates, so
        // that texts with different parents can be compared. Items count only if their class name
        // contains "Label" and they show a text other than the file's name.
        QList<QRectF> found;
        if (!row)
            return found;
        const QList<QQuickItem *> children = row->childItems();
        for (QQuickItem *child : children) {
            const QVariant text = child->property("text");
            if (child->isVisible() && text.isValid() && !text.toString().isEmpty() && text.toString() != fileName
                && QByteArray(child->metaObject()->className()).contains("Label"))
                found.append(child->mapRectToScene(QRectF(0, 0, child->width(), child->height())));
            found.append(fileDetails(child, fileName));
        }
        return found;
    }
    // Copies the bytes through writeFile() and not with QFile::copy(), so that the copy gets the
    // date its place in the list depends on.
    bool copyClip(const QString &path, const QDateTime &modified)
    {
        QFile clip(_media.filePath(QStringLiteral("clip.mp4")));
        return clip.open(QIODevice::ReadOnly) && writeFile(path, clip.readAll(), modified);
    }

    // Takes the text from the running shell, so the expected wording is in the same language as
    // the screen. It can be used only after launch().
    QString text(const char *key) const { return _shell->texts()->t(QString::fromLatin1(key)); }
    RecordingsScreenState *recordingsState() const { return _window->findChild<RecordingsScreenState *>(); }
    QList<QQuickItem *> all(const char *name) const
    {
        QList<QQuickItem *> found;
        collect(_window->contentItem(), QLatin1String(name), found);
        return found;
    }
    // The first match in tree order, or null if there is none, which shownOnScreen() and
    // clickItem() both check for.
    QQuickItem *item(const char *name) const
    {
        const QList<QQuickItem *> found = all(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QQuickItem *itemIn(QQuickItem *from, const char *name)
    {
        QList<QQuickItem *> found;
        collect(from, QLatin1String(name), found);
        return found.isEmpty() ? nullptr : found.first();
    }
    /// The tiles on screen, top to bottom.
    QList<QQuickItem *> tiles() const
    {
        QList<QQuickItem *> shown;
        for (QQuickItem *tile : all("captureTile")) {
            if (shownOnScreen(tile))
                shown << tile;
        }
        // The order of the child items is not that of their places on screen, so the tiles are
        // sorted by y. They share one parent, which makes their y values comparable.
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return shown;
    }
    static int countShown(const QList<QQuickItem *> &items)
    {
        return int(std::count_if(items.begin(), items.end(), shownOnScreen));
    }
    // The topmost tile that lies inside the list's viewport, if any.
    QQuickItem *tileInView(QQuickItem *list) const
    {
        // The list also keeps tiles outside its visible part. A tile is taken if its centre is in
        // the viewport, because that is the point clickItem() hits.
        const QRectF viewport = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        // A tile the list has just made can be there before it is laid out: no size, at the list's left edge,
        // where a click meets nothing.
        for (QQuickItem *tile : tiles()) {
            if (!tile->size().isEmpty()
                && viewport.contains(tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2))))
                return tile;
        }
        return nullptr;
    }
    // Popups are no visual items and are missing from the item tree, hence the search among the
    // window's objects. "opened" turns true only when the opening transition has ended, so a click
    // afterwards meets a page that stands still.
    bool popupShown(const char *name) const
    {
        QObject *popup = _window->findChild<QObject *>(QLatin1String(name));
        return popup && popup->property("opened").toBool();
    }
    // Clicks the centre, in scene coordinates, which are those of the window. The event passes
    // through the window like a real click, so an item lying on top would receive it instead.
    void clickItem(QQuickItem *target)
    {
        QVERIFY(target);
        QTest::mouseClick(_window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    void click(const char *name) { clickItem(item(name)); }
    void wheel(const QPoint &at, int delta)
    {
        // The distance is given as wheel angle and the pixel distance is left empty, as with an
        // ordinary mouse wheel.
        QWheelEvent event(at, _window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(_window, &event);
    }
    void resize(int width, int height)
    {
        _window->resize(width, height);
        // The window system carries out a resize later, so the content's width is awaited before
        // anything is clicked or grabbed.
        QTRY_COMPARE(_window->contentItem()->width(), qreal(width));
    }
    void shoot(const char *name)
    {
        // Lets pending changes take effect before the window is grabbed, so that the picture shows
        // the state just tested.
        QCoreApplication::processEvents();
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }

    // Kept for the whole run, unlike the folders below, because the clip in it is costly to make
    // and is copied by several tests.
    QTemporaryDir _media;
    // Declared in the order they are made, so that even without cleanup() they would be destroyed
    // in reverse, the users before what they use.
    std::unique_ptr<TempAppFolders> _folders;
    std::unique_ptr<QTemporaryDir> _captures;
    std::unique_ptr<PreferenceStore> _prefs;
    // A plain member that cleanup() does not renew, so the app states of all the tests share it.
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _state;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    // Belongs to the engine. It is set by launch() and must not be used after cleanup() has
    // dropped the engine, until the next launch() sets it again.
    QQuickWindow *_window = nullptr;
};

// Gives the program its main function and the application object that the window, the clipboard
// and the event loop depend on.
QTEST_MAIN(TestRecordingsViews)
#include "tst_recordings_views.moc"
