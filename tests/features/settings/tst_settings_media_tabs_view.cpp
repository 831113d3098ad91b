// The smartwatch, storage and lullabies tabs in the whole root view on a real X display (xvfb), driven by clicks
// as a user drives them: a segment or a switch saves at once, the choose-folder button only in custom mode with its
// picker chosen and cancelled, the preview's play button turning into stop, and leaving the page ending the
// preview. Screenshots go to <build>/screenshots/settings-media for a person to look at.
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "settings_view_harness.h"
#include "support/test_paths.h"

// Static QML plugins have to be named like this, or the linker may drop them and the imports in
// the QML files fail at run time.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)
Q_IMPORT_QML_PLUGIN(Velmora_AppPlugin)

namespace {

// For waits on a preview button that changes once a real player has started; the other waits use
// the default of QTRY.
constexpr int kPlayTimeoutMs = kTestWaitBackstopMs;

// The preference holds one JSON text for each child. A missing list, an unknown id or a child
// without settings all give an empty object, so callers see their own fallback values and a
// comparison fails plainly instead of crashing.
Json storedSettings(const PreferenceStore &file, const QString &childId)
{
    for (const QString &text : file.getStringList(QStringLiteral("children")).value_or(QStringList())) {
        const Json child = Json::parse(text.toStdString());
        if (QString::fromStdString(child.value("id", std::string())) == childId && child.contains("settings"))
            return child["settings"];
    }
    return Json::object();
}

// A missing key reads as an empty text, which differs from each value the tests expect.
QString textIn(const Json &settings, const char *key)
{
    return QString::fromStdString(settings.value(key, std::string()));
}

} // namespace

// The checks look at up to three places for one click: the item on the screen, the state in memory
// and the stored file. A control that changed its look without saving would pass the first alone.
class TestSettingsMediaTabsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The style must be chosen before any QML that imports the controls is loaded, so it is set
    // once here and not in init().
    void initTestCase()
    {
        // As main() styles the app.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }
    // This only builds the harness; each test calls start() itself so that a failing step is
    // reported in that test.
    void init() { _ui = std::make_unique<SettingsViewHarness>(testScreenshotDir()); }
    void cleanup() { _ui.reset(); }

    // Qt Test pairs a test with the function of the same name ending in _data, so each test run in
    // both sizes needs its own small forwarder.
    void theSmartwatchTabSavesEachChoice_data() { sizes(); }
    void theSmartwatchTabSavesEachChoice()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SETTINGS_STEP(_ui->start());
        _ui->resize(width, height);
        SETTINGS_STEP(_ui->openSettings());
        _ui->showTab(QStringLiteral("smartwatch"));
        QTRY_VERIFY(_ui->item("settingsPage_smartwatch")->isVisible());
        // The default mode is checked first; otherwise a click on the other segment could prove
        // nothing.
        QQuickItem *videoAndMeters = _ui->item("segment_videoAndMeters");
        QVERIFY(videoAndMeters && videoAndMeters->property("checked").toBool());
        SETTINGS_STEP(_ui->click(_ui->item("segment_metersOnly")));
        QTRY_COMPARE(_ui->state().monitorSettings().watchDisplayMode(), QStringLiteral("metersOnly"));
        QVERIFY(_ui->item("segment_metersOnly")->property("checked").toBool());
        QVERIFY(!videoAndMeters->property("checked").toBool());
        // Reading the stored file straight after the click shows that no save button or page
        // change is needed.
        QCOMPARE(textIn(storedSettings(_ui->storedFile(), _ui->state().currentChildId()), "watchDisplayMode"),
                 QStringLiteral("metersOnly"));

        // The switch may lie below the visible part in the small window, and a click needs it in
        // view.
        QQuickItem *quality = _ui->scrolledTo("watchSwitch_watchShowQuality");
        QVERIFY(quality && !quality->property("checked").toBool());
        SETTINGS_STEP(_ui->click(quality));
        QTRY_VERIFY(_ui->state().monitorSettings().watchShowQuality());
        QTRY_VERIFY(_ui->item("watchSwitch_watchShowQuality")->property("checked").toBool());
        // The fallback is false, so a key that was not written fails here.
        QCOMPARE(storedSettings(_ui->storedFile(), _ui->state().currentChildId()).value("watchShowQuality", false),
                 true);
        // The size is part of the name, so the two runs don't overwrite each other's picture.
        _ui->shoot(QStringLiteral("smartwatch-%1x%2").arg(width).arg(height));
    }

    void theStorageTabWithItsFolderPicker_data() { sizes(); }
    void theStorageTabWithItsFolderPicker()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SETTINGS_STEP(_ui->start());
        _ui->resize(width, height);
        SETTINGS_STEP(_ui->openSettings());
        // The folder used in automatic mode, below the test's own folders and not the user's.
        const QString automatic = _ui->folders().path(QStringLiteral("Documents/Velmora"));
        // The item exists before its tab is shown, so it can be found now and the same pointer
        // read throughout the test.
        QQuickItem *location = _ui->item("storageLocationText");
        // Looked up only once the tab is shown.
        QCOMPARE(location->property("text").toString(), _ui->text("loading"));
        _ui->showTab(QStringLiteral("storage"));
        QTRY_COMPARE(location->property("text").toString(), automatic);
        QQuickItem *chooseFolder = _ui->item("chooseFolderButton");
        QVERIFY(!chooseFolder->isVisible());

        SETTINGS_STEP(_ui->click(_ui->item("segment_custom")));
        QTRY_VERIFY(chooseFolder->isVisible());
        QCOMPARE(_ui->state().monitorSettings().captureStorageMode(), QStringLiteral("custom"));
        QCOMPARE(location->property("text").toString(), automatic); // until a folder is chosen

        // Cancelled: mode and folder as they were.
        QObject *picker = _ui->popup("captureFolderDialog");
        QVERIFY(picker);
        // The dialog is opened by a real click, but closed by calling its own reject or accept,
        // which avoids depending on how the picker draws its buttons.
        SETTINGS_STEP(_ui->click(chooseFolder));
        QTRY_VERIFY(picker->property("visible").toBool());
        QCOMPARE(picker->property("title").toString(), _ui->text("chooseFolder"));
        QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(_ui->state().monitorSettings().captureStorageMode(), QStringLiteral("custom"));
        QCOMPARE(_ui->state().monitorSettings().captureStorageDirectory(), QString());
        // Cancelling the picker must close the picker alone, not the settings page behind it.
        QVERIFY(_ui->item("settingsScreen"));

        // Chosen: the folder is stored and shown, and recordings go below it.
        const QString chosen = _ui->folders().path(QStringLiteral("Captures"));
        QVERIFY(QDir().mkpath(chosen));
        SETTINGS_STEP(_ui->click(chooseFolder));
        QTRY_VERIFY(picker->property("visible").toBool());
        // The folder is set before accept, because the page reads it when the dialog reports that
        // it was accepted.
        picker->setProperty("selectedFolder", QUrl::fromLocalFile(chosen));
        QVERIFY(QMetaObject::invokeMethod(picker, "accept"));
        QTRY_COMPARE(_ui->state().monitorSettings().captureStorageDirectory(), chosen);
        QTRY_COMPARE(location->property("text").toString(), chosen);
        QVERIFY(CaptureStorageService().recordingsDirectory(_ui->state().monitorSettings()).startsWith(chosen));
        QCOMPARE(textIn(storedSettings(_ui->storedFile(), _ui->state().currentChildId()), "captureStorageDirectory"),
                 chosen);
        _ui->shoot(QStringLiteral("storage-custom-%1x%2").arg(width).arg(height));

        QQuickItem *length = _ui->scrolledTo("recordLengthDropdown");
        QCOMPARE(length->property("currentText").toString(), QStringLiteral("10 min"));
        // The entry is chosen by its value, 60 minutes, while the dropdown shows its label, "1
        // hour". The state is compared as a number and the view as text.
        SETTINGS_STEP(_ui->choose(length, QStringLiteral("60")));
        QTRY_COMPARE(_ui->state().monitorSettings().maxRecordLengthMinutes(), 60);
        QTRY_COMPARE(length->property("currentText").toString(), QStringLiteral("1 hour"));

        // Going back to automatic must show the automatic folder again, although a custom one was
        // stored a moment ago.
        SETTINGS_STEP(_ui->click(_ui->scrolledTo("segment_automatic")));
        QTRY_VERIFY(!chooseFolder->isVisible());
        QTRY_COMPARE(location->property("text").toString(), automatic);
    }

    void theLullabiesTabPreviewsImportsAndRemoves_data() { sizes(); }
    void theLullabiesTabPreviewsImportsAndRemoves()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SETTINGS_STEP(_ui->start());
        _ui->resize(width, height);
        SETTINGS_STEP(_ui->openSettings());
        _ui->showTab(QStringLiteral("lullabies"));
        // Rows count from 0, so row 9 without a row 10 means ten built-in tracks. The imported
        // track further down is therefore row 10; adding a built-in track shifts these numbers.
        QTRY_VERIFY(_ui->item("lullabyRow_9"));
        QVERIFY(!_ui->item("lullabyRow_10"));
        QVERIFY(!_ui->item("lullabyRemove_0")->isVisible()); // built in
        QQuickItem *dropdown = _ui->item("selectedLullabyDropdown");
        QCOMPARE(dropdown->property("currentText").toString(), _ui->state().lullabies().first().name());

        // Play one, then another: one stop button, and the playing track is the selected one.
        SETTINGS_STEP(_ui->click(_ui->item("lullabyPlay_1")));
        QTRY_VERIFY_WITH_TIMEOUT(_ui->item("lullabyStop_1"), kPlayTimeoutMs);
        QCOMPARE(dropdown->property("currentText").toString(), _ui->state().lullabies().at(1).name());
        SETTINGS_STEP(_ui->click(_ui->item("lullabyPlay_2")));
        QTRY_VERIFY_WITH_TIMEOUT(_ui->item("lullabyStop_2"), kPlayTimeoutMs);
        // The first row must be back at play: its play button exists again and its stop button is
        // gone.
        QVERIFY(_ui->item("lullabyPlay_1"));
        QVERIFY(!_ui->item("lullabyStop_1"));
        QCOMPARE(_ui->state().monitorSettings().selectedLullabyId(), _ui->state().lullabies().at(2).id());
        _ui->shoot(QStringLiteral("lullabies-previewing-%1x%2").arg(width).arg(height));
        SETTINGS_STEP(_ui->click(_ui->item("lullabyStop_2")));
        QTRY_VERIFY(_ui->item("lullabyPlay_2"));

        // The picker opens; cancelled, it adds nothing.
        QObject *picker = _ui->popup("lullabyFileDialog");
        QVERIFY(picker);
        // Counted before the picker opens, to compare after it is cancelled.
        const int tracks = _ui->state().lullabies().size();
        SETTINGS_STEP(_ui->click(_ui->item("addLullabyButton")));
        QTRY_VERIFY(picker->property("visible").toBool());
        QCOMPARE(picker->property("title").toString(), _ui->text("addLullaby"));
        // Any audio file can be picked: the system's audio types in both cases first, then every file, so that
        // one whose name tells nothing of its kind (stored as ".audio") can be picked too.
        const QStringList filters = picker->property("nameFilters").toStringList();
        QCOMPARE(filters.size(), 2);
        // Takes the patterns out of a filter text. For "All files (*)" the part after the last
        // bracket is "*)", and without its final character "*" remains. Searching for the last
        // opening bracket lets the label contain brackets of its own.
        const auto patternsOf = [](const QString &filter) {
            const QString inside = filter.mid(filter.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
            return inside.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        for (const char *name : { "Sleep.MP3", "song.ogg", "tune.m4a", "rain.flac", "voice.amr", "bells.mka" })
            QVERIFY2(QDir::match(patternsOf(filters.first()), QLatin1String(name)), name);
        QVERIFY(!QDir::match(patternsOf(filters.first()), QStringLiteral("photo.png")));
        QCOMPARE(filters.last(), QStringLiteral("%1 (*)").arg(_ui->text("allFiles")));
        // Two names the importer stores as ".audio": one has no extension, the other one that is
        // too long. The catch-all filter has to let both through.
        for (const char *name : { "music", "tune.verylongext" })
            QVERIFY2(QDir::match(patternsOf(filters.last()), QLatin1String(name)), name);
        QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
        QTRY_VERIFY(!picker->property("visible").toBool());
        QCOMPARE(_ui->state().lullabies().size(), tracks);

        // A file the picker gave: a new row with a remove button, which takes it away with its file.
        const QString picked = _ui->folders().path(QStringLiteral("Music/Sleep.MP3"));
        // The Music folder does not exist yet, and filesink creates no folders.
        QVERIFY(QDir().mkpath(QFileInfo(picked).absolutePath()));
        QVERIFY(writeMp3(picked));
        // The import is called with a URL as the picker would supply it, so this part does not
        // depend on selecting a file inside the dialog.
        _ui->screenState()->lullabies()->importLullaby(QUrl::fromLocalFile(picked));
        QTRY_VERIFY(_ui->item("lullabyRow_10"));
        QTRY_VERIFY(_ui->item("settingsSnackBar")->isVisible());
        QCOMPARE(_ui->item("settingsSnackBar")->property("message").toString(), _ui->text("lullabyAdded"));
        QCOMPARE(_ui->item("lullabyRow_10")->property("title").toString(), QStringLiteral("Sleep"));
        // The path is kept now, because the track that holds it is gone after the removal.
        const QString copy = _ui->state().lullabies().last().source();
        QVERIFY(QFileInfo::exists(copy));
        // The new row needs a drawn frame to get its place in the list before it is scrolled to
        // and clicked.
        SETTINGS_STEP(_ui->waitForFrame());
        QQuickItem *remove = _ui->scrolledTo("lullabyRemove_10");
        QVERIFY(remove && remove->isVisible());
        _ui->shoot(QStringLiteral("lullabies-imported-%1x%2").arg(width).arg(height));
        SETTINGS_STEP(_ui->click(remove));
        QTRY_VERIFY(!_ui->item("lullabyRow_10"));
        QVERIFY(!QFileInfo::exists(copy));
    }

    // There is no _data function for this one, so it runs once, in the small window.
    void leavingThePageEndsThePreview()
    {
        SETTINGS_STEP(_ui->start());
        _ui->resize(420, 760);
        SETTINGS_STEP(_ui->openSettings());
        _ui->showTab(QStringLiteral("lullabies"));
        QTRY_VERIFY(_ui->item("lullabyPlay_3"));
        SETTINGS_STEP(_ui->click(_ui->item("lullabyPlay_3")));
        QTRY_VERIFY_WITH_TIMEOUT(_ui->item("lullabyStop_3"), kPlayTimeoutMs);
        // The pointer is taken while the page is open, since the player is looked up through the
        // page's state. It clears itself when the player is deleted, so the last check asks for
        // more than silence: the player must be gone.
        QPointer<QMediaPlayer> player =
            _ui->screenState()->previewAudio().findChild<QMediaPlayer *>(MonitorAudioService::kLullabyPlayerId);
        QVERIFY(player && player->playbackState() == QMediaPlayer::PlayingState);
        SETTINGS_STEP(_ui->closeSettings());
        QTRY_VERIFY(!player);
    }

private:
    // One narrow and one wide window. A row added here makes each test that forwards to it run
    // once more.
    static void sizes()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("420x760") << 420 << 760;
        QTest::newRow("1280x800") << 1280 << 800;
    }
    // False if the tool is missing, takes longer than 30 seconds, ends with an error code or
    // leaves an empty file. The folder of the path must exist beforehand.
    static bool writeMp3(const QString &path)
    {
        QProcess gst;
        gst.start(QStringLiteral("gst-launch-1.0"),
                  { QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=40"),
                    QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
                    QStringLiteral("lamemp3enc"), QStringLiteral("!"), QStringLiteral("filesink"),
                    QStringLiteral("location=") + path });
        return gst.waitForFinished(30'000) && gst.exitCode() == 0 && QFileInfo(path).size() > 0;
    }

    // One harness for each test, so settings, imported files and a playing preview don't carry
    // over to the next.
    std::unique_ptr<SettingsViewHarness> _ui;
};

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestSettingsMediaTabsView)
#include "tst_settings_media_tabs_view.moc"
