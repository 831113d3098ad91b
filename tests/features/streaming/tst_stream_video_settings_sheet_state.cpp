/*
 * Drives the state object behind the video settings sheet without showing any QML. Store supplies
 * a real AppState on temporary files and the three hooks through which the sheet takes a picture,
 * reads the current settings and saves. A test edits the sheet's working copy with setters or an
 * editor, ends with apply() or dismiss(), and then compares result(), the number of saves and what
 * a fresh read of the file gives. Monitor settings are saved through the hook, while image
 * settings only come back in result() and imageChanges(). Hooks may answer at once or later, so
 * both ways are covered.
 */
#include <QtTest>

#include <QBuffer>
#include <QImage>
#include <QPromise>

#include "core/app_state.h"
#include "features/streaming/settings/stream_video_settings_sheet_state.h"
#include "features/streaming/status/stream_statistics_model.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "platform/store_error.h"
#include "support/temp_app_folders.h"

namespace {

// A one-coloured picture in encoded form, as the snapshot hook delivers it. Its size is what
// counts, since the editor derives its aspect ratio from it.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A real AppState on a throwaway store, whose saves can be made to fail; the sheet's hooks go to it the way the
/// camera screen's do.
struct Store
{
    Store()
        : prefs(PreferenceStore::open(folders.path("preferences.json")))
        , appState(prefs, secure)
    {
        appState.load();
    }
    // The lambdas hold a bare pointer to this Store, so it must outlive each sheet made from it.
    // The tests declare the store first, which destroys it last.
    StreamVideoSettingsSheetState::Hooks hooks()
    {
        StreamVideoSettingsSheetState::Hooks hooks;
        // The member is looked up at the time of the call, so a test can replace snapshot after
        // the sheet was made. With none set the answer is empty bytes, which stands for a camera
        // without a picture.
        hooks.captureMotionSnapshot = [this] { return snapshot ? snapshot() : QtFuture::makeReadyFuture(QByteArray()); };
        hooks.currentMonitorSettings = [this] { return appState.monitorSettings(); };
        hooks.saveMonitorSettings = [this](const BabyMonitorSettings &settings) {
            // Counted before the save is tried, so a failed attempt counts too.
            ++saves;
            // The future below always reports success, so a failed save can reach the sheet only
            // as an exception thrown from this call.
            appState.saveMonitorSettings(settings);
            return QtFuture::makeReadyFuture();
        };
        return hooks;
    }
    // Starts the sheet from what appState holds now. Passing false leaves the monitor settings
    // out, which gives the sheet with fewer tabs that stores nothing on Apply.
    std::unique_ptr<StreamVideoSettingsSheetState> sheet(bool withMonitor = true)
    {
        const BabyMonitorSettings &monitor = appState.monitorSettings();
        return std::make_unique<StreamVideoSettingsSheetState>(monitor.streamVideoSettings(),
            withMonitor ? std::optional(monitor) : std::nullopt, &statistics, hooks());
    }
    /// What the preference file holds now (not the memory copy).
    BabyMonitorSettings stored()
    {
        // A second store and a second AppState read the file anew, so a change that was made only
        // in memory would not be seen. The result is returned by value because fresh ends with
        // this method.
        PreferenceStore reread = PreferenceStore::open(folders.path("preferences.json"));
        MemorySecureStore secrets;
        AppState fresh(reread, secrets);
        fresh.load();
        return fresh.monitorSettings();
    }

    // The order of these members matters, as they are built from top to bottom: the folder must
    // exist before prefs opens a file in it, and appState is built on prefs and secure.
    TempAppFolders folders;
    PreferenceStore prefs;
    MemorySecureStore secure;
    AppState appState;
    StreamStatisticsModel statistics;
    std::function<QFuture<QByteArray>()> snapshot;
    int saves = 0;
};

} // namespace

class TestStreamVideoSettingsSheetState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabsFollowTheMonitorSettings()
    {
        Store store;
        auto full = store.sheet(true);
        QCOMPARE(full->tabCount(), 6);
        QCOMPARE(full->tabKeys(),
            QStringList({ "orientation", "monitor", "streaming", "advanced", "motion", "statistics" }));
        auto imageOnly = store.sheet(false);
        QCOMPARE(imageOnly->tabCount(), 4);
        QCOMPARE(imageOnly->tabKeys(), QStringList({ "orientation", "advanced", "motion", "statistics" }));

        // Without monitor settings Apply stores nothing and still returns the image settings.
        imageOnly->setRotationQuarterTurns(2);
        // The spy must be connected before apply(), because here the signal is expected by the
        // time apply() returns.
        QSignalSpy applied(imageOnly.get(), &StreamVideoSettingsSheetState::applied);
        imageOnly->apply();
        QCOMPARE(applied.count(), 1);
        QCOMPARE(store.saves, 0);
        QCOMPARE(imageOnly->result()->rotationQuarterTurns(), 2);
    }

    void controlRules()
    {
        Store store;
        // Written straight to appState and not through the hook, so saves stays 0 and the check at
        // the end of this test still holds.
        store.appState.saveMonitorSettings(store.appState.monitorSettings().copyWith(
            { .streamVideoSettings = StreamVideoSettings().copyWith({ .rotationQuarterTurns = 7, .cameraZoom = 2.5 }) }));
        auto sheet = store.sheet();

        // Exactly one rotation segment is selected, whatever the stored number.
        QCOMPARE(sheet->rotationQuarterTurns(), sheet->settings().rotationQuarterTurns() & 3);
        sheet->setRotationQuarterTurns(1);
        QCOMPARE(sheet->rotationQuarterTurns(), 1);

        // Pinch zoom off sets the zoom to 1 and locks it; on again keeps 1.
        QCOMPARE(sheet->cameraZoom(), 2.5);
        sheet->setEnablePinchZoom(false);
        QCOMPARE(sheet->cameraZoom(), 1.0);
        sheet->setCameraZoom(3.0);
        QCOMPARE(sheet->cameraZoom(), 1.0);
        sheet->setEnablePinchZoom(true);
        QCOMPARE(sheet->cameraZoom(), 1.0);
        sheet->setCameraZoom(9.0);
        QCOMPARE(sheet->cameraZoom(), 5.0); // the record's limit

        // Danger zones on with none gives one centred zone; off keeps it; clearing turns them off.
        QCOMPARE(sheet->dangerZoneCount(), 0);
        sheet->setDangerZoneEnabled(true);
        QCOMPARE(sheet->dangerZoneCount(), 1);
        // Centred because 0.35 + 0.3 / 2 = 0.5 in both directions.
        QVERIFY(sheet->settings().dangerZones().first() == StreamVideoZone(0.35, 0.35, 0.3, 0.3));
        sheet->setDangerZoneEnabled(false);
        QCOMPARE(sheet->dangerZoneCount(), 1);
        sheet->setDangerZoneEnabled(true);
        QCOMPARE(sheet->dangerZoneCount(), 1); // on again with a zone adds none
        sheet->clearDangerZones();
        QCOMPARE(sheet->dangerZoneCount(), 0);
        QVERIFY(!sheet->dangerZoneEnabled());

        // Stream quality: only the three known values, each with its description.
        sheet->setStreamQuality(QStringLiteral("high"));
        QCOMPARE(sheet->streamQualityDescriptionKey(), QStringLiteral("qualityHighHelp"));
        // An unknown value is ignored, not replaced by a default: "high" stays from the step
        // before.
        sheet->setStreamQuality(QStringLiteral("ultra"));
        QCOMPARE(sheet->streamQuality(), QStringLiteral("high"));
        sheet->setStreamQuality(QStringLiteral("dataSaver"));
        QCOMPARE(sheet->streamQualityDescriptionKey(), QStringLiteral("qualityDataSaverHelp"));

        // Reset gives default image settings and keeps the monitor edits; nothing is stored.
        sheet->setNightMode(true);
        sheet->setSaturation(0.0);
        sheet->reset();
        QVERIFY(sheet->settings() == StreamVideoSettings());
        QVERIFY(sheet->nightMode());
        QCOMPARE(sheet->streamQuality(), QStringLiteral("dataSaver"));
        QCOMPARE(store.saves, 0);
        // The file still has the default quality although the working copy says "dataSaver".
        QCOMPARE(store.stored().streamQuality(), QStringLiteral("balanced"));
    }

    void applyLaysTheEditsOverTheSettingsOfThatMoment()
    {
        Store store;
        auto sheet = store.sheet();
        sheet->setRotationQuarterTurns(1);
        sheet->setNightMode(true);
        sheet->setSoundSensitivity(0.99); // beyond the slider: its end
        // A viewer's command changes the lullaby while the sheet is open.
        store.appState.saveMonitorSettings(
            store.appState.monitorSettings().copyWith({ .selectedLullabyId = QStringLiteral("lullaby_3"), .lullabyVolume = 0.3 }));

        QSignalSpy applied(sheet.get(), &StreamVideoSettingsSheetState::applied);
        sheet->apply();
        QCOMPARE(applied.count(), 1);
        QVERIFY(!sheet->isShown());
        const BabyMonitorSettings stored = store.stored();
        QCOMPARE(stored.lullabyVolume(), 0.3);
        QCOMPARE(stored.selectedLullabyId(), QStringLiteral("lullaby_3"));
        QCOMPARE(stored.nightMode(), true);
        QCOMPARE(stored.soundSensitivity(), 0.95);
        // This field was never edited in the sheet, so it keeps its stored value.
        QCOMPARE(stored.motionSensitivity(), BabyMonitorSettings().motionSensitivity());
        // The sheet stores no image settings: the camera applies and stores its result.
        QCOMPARE(stored.streamVideoSettings().rotationQuarterTurns(), 0);
        QCOMPARE(sheet->result()->rotationQuarterTurns(), 1);

        // Applied once: a second Apply or a late dismiss changes nothing.
        sheet->apply();
        sheet->dismiss();
        QCOMPARE(applied.count(), 1);
        // The lullaby change bypassed the hook, so the one save counted here is that of the first
        // Apply.
        QCOMPARE(store.saves, 1);
    }

    void imageChangesCarryOnlyWhatWasEdited_data()
    {
        QTest::addColumn<std::function<void(StreamVideoSettingsSheetState &)>>("edit");
        QTest::addColumn<QStringList>("keys");
        using Edit = std::function<void(StreamVideoSettingsSheetState &)>;
        // The lambda is wrapped in Edit because a table cell must have exactly the type of its
        // column; a bare lambda has a type of its own.
        QTest::newRow("nothing") << Edit([](StreamVideoSettingsSheetState &) {}) << QStringList {};
        QTest::newRow("rotation") << Edit([](StreamVideoSettingsSheetState &s) { s.setRotationQuarterTurns(3); })
                                  << QStringList { "rotationQuarterTurns" };
        // Changes are found by comparing values with the starting settings, not by noting which
        // setters ran. Back at the starting 1.0, saturation is no change.
        QTest::newRow("changed and changed back") << Edit([](StreamVideoSettingsSheetState &s) {
            s.setSaturation(0.2);
            s.setSaturation(1.0);
        }) << QStringList {};
        // The stored zoom is 2.0 and switching pinch zoom off forces it to 1, so two keys differ.
        QTest::newRow("pinch zoom off takes the zoom along")
            << Edit([](StreamVideoSettingsSheetState &s) { s.setEnablePinchZoom(false); })
            << QStringList { "enablePinchZoom", "cameraZoom" };
        QTest::newRow("the motion area travels whole")
            << Edit([](StreamVideoSettingsSheetState &s) {
                   s.resetMotionToFullImage(); // from the stored 0.1, 0.1, 0.5, 1: left and top change
               })
            << QStringList { "motionRegionLeft", "motionRegionTop", "motionRegionWidth", "motionRegionHeight" };
        // The stored settings have no zone, so switching on also creates one and the list changes
        // with the switch.
        QTest::newRow("zones with their switch") << Edit([](StreamVideoSettingsSheetState &s) { s.setDangerZoneEnabled(true); })
                                                 << QStringList { "dangerZoneEnabled", "dangerZones" };
        // Fields that already had their default value, such as rotation, are not listed.
        QTest::newRow("reset sends what differs from the defaults")
            << Edit([](StreamVideoSettingsSheetState &s) { s.reset(); })
            << QStringList { "motionRegionLeft", "motionRegionTop", "motionRegionWidth", "motionRegionHeight",
                   "enablePinchZoom", "cameraZoom" };
    }

    void imageChangesCarryOnlyWhatWasEdited()
    {
        QFETCH(std::function<void(StreamVideoSettingsSheetState &)>, edit);
        QFETCH(QStringList, keys);
        Store store;
        // These values differ from the defaults on purpose; otherwise the reset row would have
        // nothing to send.
        store.appState.saveMonitorSettings(store.appState.monitorSettings().copyWith(
            { .streamVideoSettings = StreamVideoSettings().copyWith({ .motionRegionLeft = 0.1,
                  .motionRegionTop = 0.1,
                  .motionRegionWidth = 0.5,
                  .enablePinchZoom = true,
                  .cameraZoom = 2.0 }) }));
        // Without monitor settings apply() saves nothing, so appState still holds the starting
        // settings when they are merged with the changes below.
        auto sheet = store.sheet(false);
        edit(*sheet);
        sheet->apply();
        const Json changes = sheet->imageChanges();
        QStringList got;
        for (const auto &[key, value] : changes.items())
            got.append(QString::fromStdString(key));
        // The lists are compared in order, and "enablePinchZoom" before "cameraZoom" is not
        // alphabetical, so the order in which the sheet writes its keys is checked as well.
        QCOMPARE(got, keys);
        // Laid over the settings the sheet started from, the changes give exactly the result.
        Json merged = store.appState.monitorSettings().streamVideoSettings().toJson();
        for (const auto &[key, value] : changes.items())
            merged[key] = value;
        // Compared as settings objects, so the merged JSON must also survive being read back.
        QVERIFY(StreamVideoSettings::fromJson(merged) == *sheet->result());
    }

    void failedSaveKeepsTheSheetOpen()
    {
        Store store;
        auto sheet = store.sheet();
        sheet->setRequireViewerApproval(false);
        sheet->setRotationQuarterTurns(1);
        // The switch is thrown after the sheet was made and edited, so only the save inside
        // apply() meets it.
        store.secure.setFailing(true);
        QSignalSpy applied(sheet.get(), &StreamVideoSettingsSheetState::applied);
        sheet->apply();
        QCOMPARE(applied.count(), 0);
        QVERIFY(sheet->isShown());
        QVERIFY(!sheet->applying());
        QVERIFY(!sheet->errorText().isEmpty());
        QVERIFY(!sheet->result());
        QCOMPARE(sheet->rotationQuarterTurns(), 1); // the edits stay
        QVERIFY(!sheet->requireViewerApproval());
        QVERIFY(store.stored().requireViewerApproval());

        // Once the store works again, Apply goes through and the error goes away.
        store.secure.setFailing(false);
        // The same sheet is used again without repeating the edits: what is stored now comes from
        // the working copy that survived the failure.
        sheet->apply();
        QCOMPARE(applied.count(), 1);
        QVERIFY(sheet->errorText().isEmpty());
        QVERIFY(!store.stored().requireViewerApproval());
    }

    void asynchronousSaveThatFails()
    {
        Store store;
        StreamVideoSettingsSheetState::Hooks hooks = store.hooks();
        // QPromise can be moved but not copied, while a std::function needs a copyable callable;
        // the shared pointer gives both the hook and the test access to one promise.
        auto promise = std::make_shared<QPromise<void>>();
        hooks.saveMonitorSettings = [promise](const BabyMonitorSettings &) {
            promise->start();
            // The future is handed out unfinished, which keeps the sheet in its applying state
            // until the test ends the promise.
            return promise->future();
        };
        StreamVideoSettingsSheetState sheet(StreamVideoSettings(), store.appState.monitorSettings(), nullptr, hooks);
        QSignalSpy applied(&sheet, &StreamVideoSettingsSheetState::applied);
        sheet.apply();
        QVERIFY(sheet.applying());
        sheet.apply(); // ignored while the save runs
        // The exception has to be set before finish(), since a finished promise takes no further
        // outcome. finish() is then what lets the waiting sheet go on.
        promise->setException(std::make_exception_ptr(StoreError("disk full")));
        promise->finish();
        // The outcome may arrive through the event loop, so the check is repeated while events
        // run.
        QTRY_VERIFY(!sheet.applying());
        QCOMPARE(applied.count(), 0);
        QVERIFY(sheet.errorText().contains("disk full"));
        QVERIFY(sheet.isShown());
    }

    void dismissDropsEverything()
    {
        Store store;
        // A copy and not a reference, or the last check would compare the settings with
        // themselves.
        const BabyMonitorSettings before = store.appState.monitorSettings();
        auto sheet = store.sheet();
        sheet->setRotationQuarterTurns(1);
        sheet->setNightMode(true);
        sheet->reset();
        sheet->dismiss();
        // Created after dismiss(), so it watches just the late apply(), which must do nothing on a
        // closed sheet.
        QSignalSpy applied(sheet.get(), &StreamVideoSettingsSheetState::applied);
        sheet->apply();
        QCOMPARE(applied.count(), 0);
        QCOMPARE(store.saves, 0);
        QVERIFY(!sheet->result());
        QVERIFY(store.appState.monitorSettings() == before);
    }

    void editorsEditTheWorkingCopy()
    {
        Store store;
        // 320 by 180 gives the aspect ratio 16:9 that is checked below.
        store.snapshot = [] { return QtFuture::makeReadyFuture(png(320, 180)); };
        auto sheet = store.sheet();
        QSignalSpy requested(sheet.get(), &StreamVideoSettingsSheetState::editorRequested);

        sheet->openMotionAreaEditor();
        QTRY_COMPARE(requested.count(), 1);
        // takeFirst() also empties the spy, so the next editor request is counted as 1 again. That
        // later one is not taken out, which is why the third request is counted as 2.
        QCOMPARE(requested.takeFirst().at(0).toString(), QStringLiteral("motionArea"));
        MotionAreaEditorState *motion = sheet->motionAreaEditor();
        QVERIFY(motion);
        QVERIFY(std::abs(motion->aspect() - 16.0 / 9.0) < 1e-9);
        const QSizeF box(320, 180);
        // Dragged from bottom right to top left. The press is at 256/320 = 0.8 and 144/180 = 0.8,
        // the release at 64/320 = 0.2 and 54/180 = 0.3. The corners must be put in order, giving
        // left 0.2 and height 0.8 - 0.3 = 0.5. The release point decides, not the last move.
        motion->pointerPressed(QPointF(256, 144), box);
        motion->pointerMoved(QPointF(100, 90), box);
        motion->pointerReleased(QPointF(64, 54), box);
        // Accepting copies the area into the working copy and ends the editor, so the pointer
        // motion must not be used after this.
        sheet->acceptEditor();
        QVERIFY(!sheet->motionAreaEditor());
        QVERIFY(std::abs(sheet->settings().motionRegionLeft() - 0.2) < 1e-9);
        QVERIFY(std::abs(sheet->settings().motionRegionHeight() - 0.5) < 1e-9);

        // Zones drawn and all removed again: an empty list turns danger zones off.
        sheet->setDangerZoneEnabled(true);
        sheet->openDangerZoneEditor();
        QTRY_COMPARE(requested.count(), 1);
        QCOMPARE(sheet->dangerZoneEditor()->zoneCount(), 1);
        sheet->dangerZoneEditor()->clearZones();
        sheet->acceptEditor();
        QCOMPARE(sheet->dangerZoneCount(), 0);
        QVERIFY(!sheet->dangerZoneEnabled());

        // An editor left any other way changes nothing.
        sheet->openMotionAreaEditor();
        QTRY_COMPARE(requested.count(), 2);
        sheet->motionAreaEditor()->resetToFullImage();
        sheet->closeEditor();
        // Still 0.2 from the first, accepted edit; the full image chosen in the closed editor was
        // dropped.
        QVERIFY(std::abs(sheet->settings().motionRegionLeft() - 0.2) < 1e-9);
        QCOMPARE(store.saves, 0);
    }

    void noPictureNoEditor()
    {
        Store store;
        auto sheet = store.sheet();
        QSignalSpy requested(sheet.get(), &StreamVideoSettingsSheetState::editorRequested);
        QSignalSpy busy(sheet.get(), &StreamVideoSettingsSheetState::busyChanged);
        sheet->openMotionAreaEditor(); // the camera has no picture
        QTRY_VERIFY(!sheet->busy());
        // One change to busy and one back, even though the picture was missing.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(requested.count(), 0);

        // A picture that arrives after the sheet was closed opens nothing.
        auto promise = std::make_shared<QPromise<QByteArray>>();
        // Replaces the source of the already open sheet; the promise stays pending until the test
        // fills it, which leaves time to dismiss first.
        store.snapshot = [promise] {
            promise->start();
            return promise->future();
        };
        sheet->openDangerZoneEditor();
        QVERIFY(sheet->busy());
        sheet->openMotionAreaEditor(); // one still at a time
        sheet->dismiss();
        // The picture is valid, so nothing but the dismissal can keep the editor from opening.
        promise->addResult(png(64, 48));
        promise->finish();
        // The busy mark must also clear when the late picture is dropped.
        QTRY_VERIFY(!sheet->busy());
        QCOMPARE(requested.count(), 0);
        QVERIFY(!sheet->dangerZoneEditor());
    }
};

QTEST_MAIN(TestStreamVideoSettingsSheetState)
#include "tst_stream_video_settings_sheet_state.moc"
