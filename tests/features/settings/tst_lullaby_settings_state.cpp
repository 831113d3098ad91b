// The lullabies tab without its view, over a real preference file, a documents folder of its own and the page's
// real player (VELMORA_AUDIO_SINK=fakesink): names and extensions of imported files, the copy and its track, a
// failed import said, removing an imported track, and the preview one track at a time.
#include <QMediaPlayer>
#include <QPointer>
#include <QAudioOutput>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "core/app_texts.h"
#include "features/settings/lullaby_importer.h"
#include "features/settings/settings_screen_state.h"
#include "models/uuid.h"
#include "settings_test_fixture.h"

namespace {

// Bounds the waits that depend on a real player loading, starting or refusing a file. The plain
// QTRY macros keep their default of five seconds for changes that follow quickly.
constexpr int kPlayTimeoutMs = kTestWaitBackstopMs;

// A second of a real MP3 tone, made by GStreamer as any audio program would make one.
bool writeMp3(const QString &path)
{
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
              { QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=40"),
                QStringLiteral("!"), QStringLiteral("audioconvert"), QStringLiteral("!"),
                QStringLiteral("lamemp3enc"), QStringLiteral("!"), QStringLiteral("filesink"),
                QStringLiteral("location=") + path });
    return gst.waitForFinished(30'000) && gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0
        && QFileInfo(path).size() > 0;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparing a copy
// with _mp3 still notices a missing copy, because writeMp3() accepts no file of size zero.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every test gets its own fixture and screen from init(), while the MP3 is made once and shared. A
// test must therefore leave _mp3 as it is, and may change anything under the fixture's folders.
class TestLullabySettingsState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The upper-case extension is deliberate input: each import of this file must come out as a
    // track named "Sleep" with a copy ending in ".mp3".
    void initTestCase()
    {
        QVERIFY(_picked.isValid());
        _mp3 = QDir(_picked.path()).filePath(QStringLiteral("Sleep.MP3"));
        QVERIFY(writeMp3(_mp3));
    }
    // The fixture has to be open before the screen is made, because openScreen() hands the screen
    // a raw pointer to the fixture's state.
    void init()
    {
        _f = std::make_unique<SettingsTestFixture>();
        _f->open();
        openScreen();
    }
    // The reverse order of init(): the screen goes while the state it was given still exists.
    void cleanup()
    {
        _screen.reset();
        _f.reset();
    }

    // The rows pin two rules. The extension is what follows the last dot, lower-cased, if it is
    // made of ASCII letters or digits and not too long: eight characters pass, the eleven of
    // "verylongext" do not, and a refused one becomes ".audio". The name is what stands before
    // that dot, even when the extension is refused; "night.time.ogg" gives "night.time". With
    // nothing after the dot the name keeps it, as in "song.", and an empty name becomes "Lullaby".
    void namesAndExtensions_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper-case extension") << "Sleep.MP3" << "Sleep" << ".mp3";
        QTest::newRow("blank at the end") << "track.flac " << "track" << ".flac";
        QTest::newRow("no extension") << "music" << "music" << ".audio";
        QTest::newRow("only an extension") << ".mp3" << "Lullaby" << ".mp3";
        QTest::newRow("extension too long") << "tune.verylongext" << "tune" << ".audio";
        QTest::newRow("eight characters") << "tune.abcdefgh" << "tune" << ".abcdefgh";
        QTest::newRow("two dots") << "night.time.ogg" << "night.time" << ".ogg";
        QTest::newRow("blanks around the name") << "  Hush little baby .m4a" << "Hush little baby" << ".m4a";
        QTest::newRow("a dot at the end") << "song." << "song." << ".audio";
        QTest::newRow("not a letter or digit") << "song.mp-3" << "song" << ".audio";
        QTest::newRow("not ASCII") << "Wiegenlied.mp\u00e4" << "Wiegenlied" << ".audio";
        QTest::newRow("only dots") << "..." << "..." << ".audio";
        QTest::newRow("blank") << "  " << "Lullaby" << ".audio";
    }
    // Both helpers are called on the bare name, so no file with these odd names has to exist on
    // the disk.
    void namesAndExtensions()
    {
        QFETCH(QString, picked);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(LullabyImporter::_cleanTrackName(picked), name);
        QCOMPARE(LullabyImporter::_audioExtension(picked), extension);
    }

    void anImportCopiesTheFileIntoTheLibrary()
    {
        LullabySettingsState *lullabies = _screen->lullabies();
        // Messages are watched on the screen, not on the lullabies state: that is the signal
        // through which the page gets its snack bar text.
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        const int before = _f->state->lullabies().size();
        const QString selected = _f->state->monitorSettings().selectedLullabyId();
        lullabies->importLullaby(QUrl::fromLocalFile(_mp3));

        // No wait is needed here: copy, track and message are all expected by the time
        // importLullaby() returns.
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), _texts.t(QStringLiteral("lullabyAdded")));
        QCOMPARE(_f->state->lullabies().size(), before + 1);
        const LullabyTrack track = _f->state->lullabies().last();
        // The id also names the copy, so the picked name lives on only as the track's name.
        // "Sleep.MP3" becomes the track "Sleep" stored in a file called id plus ".mp3".
        QVERIFY(isUuidText(track.id()));
        QCOMPARE(track.name(), QStringLiteral("Sleep"));
        QVERIFY(!track.builtIn());
        const QString folder = documents(QStringLiteral("lullabies"));
        QCOMPARE(track.source(), QDir(folder).filePath(track.id() + QStringLiteral(".mp3")));
        QCOMPARE(bytesOf(track.source()), bytesOf(_mp3));
        QVERIFY(QFileInfo::exists(_mp3)); // the picked file is only read
        // Nothing named with a backslash anywhere in the documents folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { track.id() + QStringLiteral(".mp3") });
        QCOMPARE(QDir(documents(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("lullabies") });

        // Listed after the built-in tracks, not selected, and there in another run.
        const QVariantList rows = lullabies->tracks();
        QCOMPARE(rows.last().toMap().value("id").toString(), track.id());
        QCOMPARE(rows.last().toMap().value("subtitle").toString(), _texts.t(QStringLiteral("localFile")));
        QVERIFY(!rows.last().toMap().value("builtIn").toBool());
        QCOMPARE(rows.first().toMap().value("subtitle").toString(), _texts.t(QStringLiteral("builtIn")));
        QCOMPARE(lullabies->options().last().toMap().value("label").toString(), QStringLiteral("Sleep"));
        QCOMPARE(lullabies->selectedLullabyId(), selected);
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), selected);
        // The screen is dropped before the fixture opens again, since it was handed a pointer to
        // the present state. The track is a value taken earlier, so it can be compared with what
        // the second run has read.
        _screen.reset();
        _f->open();
        QCOMPARE(_f->state->lullabies().last(), track);
    }

    // Importing does not look for duplicates. Equal names are allowed, and the id keeps the two
    // tracks and their files apart, so that removing one can leave the other playable.
    void theSameFileTwiceGivesTwoTracks()
    {
        _screen->lullabies()->importLullaby(QUrl::fromLocalFile(_mp3));
        _screen->lullabies()->importLullaby(QUrl::fromLocalFile(_mp3));
        const QList<LullabyTrack> all = _f->state->lullabies();
        // New tracks go to the end of the list, so after two imports the first is last but one.
        const LullabyTrack first = all.at(all.size() - 2);
        const LullabyTrack second = all.last();
        QVERIFY(!first.builtIn() && !second.builtIn());
        QCOMPARE(first.name(), second.name());
        QVERIFY(first.id() != second.id());
        QVERIFY(first.source() != second.source());
        QCOMPARE(QDir(documents(QStringLiteral("lullabies"))).entryList(QDir::Files).size(), 2);
        QCOMPARE(bytesOf(second.source()), bytesOf(first.source()));
    }

    // Mended: a failed step ends the import with a message; nothing is added and no copy is left behind.
    void aFailedImportSaysSo_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("lullabies is a plain file") << "plain file";
        QTest::newRow("documents is a plain file") << "documents file";
        QTest::newRow("the picked file is gone") << "gone";
        QTest::newRow("not a local file") << "remote";
    }
    void aFailedImportSaysSo()
    {
        QFETCH(QString, failure);
        QUrl picked = QUrl::fromLocalFile(_mp3);
        // An empty plain file under the folder's name is enough: no folder can be created at a
        // path that a file occupies, so the import has nowhere to put its copy.
        if (failure == QLatin1String("plain file")) {
            QFile blocker(documents(QStringLiteral("lullabies")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (failure == QLatin1String("documents file")) {
            // The whole folder must go first, because a file cannot be opened for writing where a
            // folder stands. Here it is already the parent of the lullabies folder that cannot be
            // made.
            QVERIFY(QDir(documents(QString())).removeRecursively());
            QFile blocker(documents(QString()));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (failure == QLatin1String("gone")) {
            // Nothing writes this name into the shared folder, so the URL is local and well formed
            // but has no file behind it.
            picked = QUrl::fromLocalFile(QDir(_picked.path()).filePath(QStringLiteral("Gone.mp3")));
        } else {
            // The reserved ending ".invalid" belongs to no real host, so this row does not depend
            // on a network.
            picked = QUrl(QStringLiteral("https://example.invalid/Sleep.mp3"));
        }
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        const QList<LullabyTrack> before = _f->state->lullabies();
        _screen->lullabies()->importLullaby(picked);
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), _texts.t(QStringLiteral("lullabyImportFailed")));
        QCOMPARE(_f->state->lullabies(), before);
        const QDir folder(documents(QStringLiteral("lullabies")));
        // QDir::exists() is false for a plain file, so the two blocked rows pass by the first
        // half. In the other two the folder may have been created before the failure, but it must
        // hold no partial copy.
        QVERIFY(!folder.exists() || folder.entryList(QDir::Files).isEmpty());
    }

    // An empty URL means that the user picked nothing, which is not an error. Unlike the failures
    // above it must stay silent.
    void nothingPickedDoesNothing()
    {
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        const QList<LullabyTrack> before = _f->state->lullabies();
        _screen->lullabies()->importLullaby(QUrl());
        QVERIFY(snack.isEmpty());
        QCOMPARE(_f->state->lullabies(), before);
    }

    void theDropdownSavesTheChoiceForTheCurrentChild()
    {
        LullabySettingsState *lullabies = _screen->lullabies();
        const QVariantList options = lullabies->options();
        QCOMPARE(options.size(), _f->state->lullabies().size());
        // Option values are track ids and the order is that of the state's list, with the default
        // track at the front. The indexes used in the other tests rely on this.
        QCOMPARE(options.first().toMap().value("value").toString(), QStringLiteral("default_lullaby"));
        QCOMPARE(lullabies->selectedLullabyId(), QStringLiteral("default_lullaby"));
        const QString third = options.at(2).toMap().value("value").toString();
        QSignalSpy changed(lullabies, &LullabySettingsState::changed);
        lullabies->chooseLullaby(third);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(lullabies->selectedLullabyId(), third);
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), third);
        // The choice is kept in two places, the active monitor settings and the settings of the
        // current child, and one call must update both.
        QCOMPARE(_f->state->currentChild().settings()->selectedLullabyId(), third);
        _screen.reset();
        _f->open();
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), third);
    }

    void aPreviewPlaysOneTrackAtATimeAndSelectsIt()
    {
        // A volume set on purpose, and saved before the preview starts, shows that the player
        // takes it from the settings. Only the field set in Changes differs from the current
        // settings.
        BabyMonitorSettings::Changes quiet;
        quiet.lullabyVolume = 0.3;
        _f->state->saveMonitorSettings(_f->state->monitorSettings().copyWith(quiet));
        LullabySettingsState *lullabies = _screen->lullabies();
        const QList<LullabyTrack> all = _f->state->lullabies();
        // Index 0 is the default track and already selected, so the tracks after it are used; with
        // the first one a preview that selected nothing would go unnoticed.
        const LullabyTrack first = all.at(1);
        const LullabyTrack second = all.at(2);

        lullabies->togglePreview(first.id());
        QCOMPARE(lullabies->selectedLullabyId(), first.id()); // selected at once
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), first.id());
        // Selection changes within the call, but previewingId() follows later, when the player has
        // really started. Code that reads it straight after togglePreview() would still see the
        // earlier value.
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), first.id(), kPlayTimeoutMs);
        QVERIFY(player()->playbackState() == QMediaPlayer::PlayingState);
        QVERIFY(playsAsset(first));
        QTRY_COMPARE(player()->audioOutput()->volume(), 0.3f);
        QCOMPARE(previewingRows(), QStringList { first.id() });

        // No stop comes in between: starting a second preview has to end the first by itself, and
        // previewingRows() proves that a single row shows it.
        lullabies->togglePreview(second.id());
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), second.id(), kPlayTimeoutMs);
        QVERIFY(playsAsset(second));
        QVERIFY(player()->playbackState() == QMediaPlayer::PlayingState);
        QCOMPARE(previewingRows(), QStringList { second.id() });
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), second.id());

        // The same call on the track that is playing stops it, and an empty previewingId() stands
        // for no preview.
        lullabies->togglePreview(second.id());
        QTRY_COMPARE(lullabies->previewingId(), QString());
        QVERIFY(player()->playbackState() != QMediaPlayer::PlayingState);
        QVERIFY(previewingRows().isEmpty());
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), second.id()); // stopping selects it too
    }

    void anImportedTrackPreviews()
    {
        _screen->lullabies()->importLullaby(QUrl::fromLocalFile(_mp3));
        const LullabyTrack track = _f->state->lullabies().last();
        _screen->lullabies()->togglePreview(track.id());
        QTRY_COMPARE_WITH_TIMEOUT(_screen->lullabies()->previewingId(), track.id(), kPlayTimeoutMs);
        // An imported track is played straight from its copy, so the URLs can be compared.
        // Built-in tracks need playsAsset() instead.
        QCOMPARE(player()->source(), QUrl::fromLocalFile(track.source()));
        QVERIFY(player()->playbackState() == QMediaPlayer::PlayingState);
    }

    // A stop that overtakes a start still under way: the start, when it ends, shows no preview.
    void aStopOvertakingAStartLeavesNoPreview()
    {
        LullabySettingsState *lullabies = _screen->lullabies();
        const QList<LullabyTrack> all = _f->state->lullabies();
        // A first preview must be running, because its row goes on showing stop while the second
        // track loads. That gives the test a way to stop during a start.
        lullabies->togglePreview(all.at(1).id());
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), all.at(1).id(), kPlayTimeoutMs);
        lullabies->togglePreview(all.at(2).id()); // starting
        // A guarded pointer, because this player may be deleted once its load ends. It turns null
        // then, and the wait below accepts that as settled.
        const QPointer<QMediaPlayer> starting = player();
        lullabies->togglePreview(all.at(1).id()); // its row still shows stop: stops everything
        QTRY_COMPARE(lullabies->previewingId(), QString());
        // Once the overtaken start has settled, still nothing. (A player stopped while it loads is set aside, and
        // goes once it has loaded.)
        QTRY_VERIFY_WITH_TIMEOUT(!starting || starting->mediaStatus() != QMediaPlayer::LoadingMedia, kPlayTimeoutMs);
        // Two rounds, so that a call queued by something handled in the first round also runs
        // before the final check.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(lullabies->previewingId(), QString());
        QVERIFY(!player() || player()->playbackState() != QMediaPlayer::PlayingState);
    }

    // An empty content means that no file is written at all, so the track's source names a missing
    // file. The other row has a file which the player can open but not decode.
    void aPreviewThatCannotPlaySaysSo_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("file gone") << QByteArray();
        QTest::newRow("not audio") << QByteArray("this is not an audio file, only text");
    }
    void aPreviewThatCannotPlaySaysSo()
    {
        QFETCH(QByteArray, content);
        const QString path = documents(QStringLiteral("broken.mp3"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The track is added to the state directly, not through importLullaby(), which refuses a
        // missing file. It stands for a copy that was lost or damaged after its import.
        _f->state->addLullaby(LullabyTrack(newUuidV4(), QStringLiteral("Broken"), path, false));
        const LullabyTrack broken = _f->state->lullabies().last();
        LullabySettingsState *lullabies = _screen->lullabies();
        const LullabyTrack builtIn = _f->state->lullabies().at(1);
        // A working preview runs first, so the failure has something to replace: afterwards
        // neither the broken row nor this one may show stop.
        lullabies->togglePreview(builtIn.id());
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), builtIn.id(), kPlayTimeoutMs);

        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        lullabies->togglePreview(broken.id());
        // The message has to be waited for, unlike that of an import, because the player reports a
        // bad file some time after it was told to play.
        QTRY_COMPARE_WITH_TIMEOUT(snack.size(), 1, kPlayTimeoutMs);
        QCOMPARE(snack.first().first().toString(), _texts.t(QStringLiteral("lullabyPlayFailed")));
        QCOMPARE(lullabies->previewingId(), QString());
        QVERIFY(previewingRows().isEmpty()); // every row shows its play button
        QVERIFY(player()->playbackState() != QMediaPlayer::PlayingState);
        // The player is still usable.
        lullabies->togglePreview(builtIn.id());
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), builtIn.id(), kPlayTimeoutMs);
    }

    void removingTheSelectedImportedTrack()
    {
        LullabySettingsState *lullabies = _screen->lullabies();
        lullabies->importLullaby(QUrl::fromLocalFile(_mp3));
        lullabies->importLullaby(QUrl::fromLocalFile(_mp3));
        // Both tracks are copies of the list's entries, so their ids and paths can still be used
        // once the entry is gone.
        const LullabyTrack kept = _f->state->lullabies().last();
        const LullabyTrack track = _f->state->lullabies().at(_f->state->lullabies().size() - 2);
        // One call brings the track into the hardest state for removal: it is both the selected
        // one and the one being played.
        lullabies->togglePreview(track.id());
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), track.id(), kPlayTimeoutMs);
        QCOMPARE(lullabies->selectedLullabyId(), track.id());

        lullabies->removeLullaby(track.id());
        // The preview must have ended by the time removeLullaby() returns, so there is no wait.
        // The selection falls back to the default track, because an id without a track would leave
        // nothing to play.
        QCOMPARE(lullabies->previewingId(), QString());
        QVERIFY(player()->playbackState() != QMediaPlayer::PlayingState);
        QVERIFY(!_f->state->lullabies().contains(track));
        QVERIFY(_f->state->lullabies().contains(kept));
        QCOMPARE(lullabies->selectedLullabyId(), QStringLiteral("default_lullaby"));
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), QStringLiteral("default_lullaby"));
        QVERIFY(!QFileInfo::exists(track.source()));
        QVERIFY(QFileInfo::exists(kept.source()));
        // A later edit in another tab keeps the default track.
        _screen->smartwatch()->setSwitch(QStringLiteral("watchShowQuality"), true);
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), QStringLiteral("default_lullaby"));
        _screen.reset();
        _f->open();
        QCOMPARE(_f->state->monitorSettings().selectedLullabyId(), QStringLiteral("default_lullaby"));
        QVERIFY(!_f->state->lullabies().contains(track));
    }

    void removingOtherTracks()
    {
        LullabySettingsState *lullabies = _screen->lullabies();
        lullabies->importLullaby(QUrl::fromLocalFile(_mp3));
        const LullabyTrack track = _f->state->lullabies().last();
        // Any track other than the default and the imported one will do, so that neither removal
        // below touches the selection.
        const QString chosen = _f->state->lullabies().at(3).id();
        lullabies->chooseLullaby(chosen);

        // A built-in track stays.
        const int count = _f->state->lullabies().size();
        lullabies->removeLullaby(QStringLiteral("default_lullaby"));
        QCOMPARE(_f->state->lullabies().size(), count);
        // An imported track whose file is already gone, while another one is selected and previewing.
        lullabies->togglePreview(chosen);
        QTRY_COMPARE_WITH_TIMEOUT(lullabies->previewingId(), chosen, kPlayTimeoutMs);
        // With the file deleted beforehand, the removal finds nothing to delete. That counts as
        // done: the entry goes and no message appears.
        QVERIFY(QFile::remove(track.source()));
        QSignalSpy snack(_screen.get(), &SettingsScreenState::snackRequested);
        lullabies->removeLullaby(track.id());
        QVERIFY(snack.isEmpty());
        QCOMPARE(_f->state->lullabies().size(), count - 1);
        QCOMPARE(lullabies->selectedLullabyId(), chosen);
        QCOMPARE(lullabies->previewingId(), chosen);
        QVERIFY(player()->playbackState() == QMediaPlayer::PlayingState);
    }

private:
    // The screen gets plain pointers to the texts and to the state, so both must outlive it.
    // Whoever replaces the state has to reset the screen first.
    void openScreen()
    {
        _screen = std::make_unique<SettingsScreenState>();
        _screen->setTexts(&_texts);
        _screen->setAppState(_f->state.get());
    }
    // An empty name gives the Documents folder itself. Nothing is created here; the path may not
    // exist yet.
    QString documents(const QString &relative) const
    {
        const QString folder = _f->folders->path(QStringLiteral("Documents"));
        return relative.isEmpty() ? folder : QDir(folder).filePath(relative);
    }
    // Found by object name at each call and not kept, because a player stopped while loading is
    // set aside for another. The result is null while there is none.
    QMediaPlayer *player() const
    {
        return _screen->previewAudio().findChild<QMediaPlayer *>(MonitorAudioService::kLullabyPlayerId);
    }
    // True when the preview player plays a file with exactly the bytes of the built-in track.
    bool playsAsset(const LullabyTrack &track) const
    {
        QFile resource(QStringLiteral(":/assets/") + track.source());
        return resource.open(QIODevice::ReadOnly) && bytesOf(player()->source().toLocalFile()) == resource.readAll();
    }
    // Collects every row that shows a preview, not just the first, so that two at once would fail
    // the comparisons.
    QStringList previewingRows() const
    {
        QStringList ids;
        for (const QVariant &row : _screen->lullabies()->tracks()) {
            if (row.toMap().value("previewing").toBool())
                ids.append(row.toMap().value("id").toString());
        }
        return ids;
    }

    QTemporaryDir _picked;
    QString _mp3;
    std::unique_ptr<SettingsTestFixture> _f;
    AppTexts _texts;
    // Declared last and so destroyed first, before the texts and the fixture it was given pointers
    // to.
    std::unique_ptr<SettingsScreenState> _screen;
};

// Provides main() with an application object, which the player needs for its events. The moc file
// is included below because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestLullabySettingsState)
#include "tst_lullaby_settings_state.moc"
