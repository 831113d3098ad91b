// The whole road of a capture: the camera station on the test source and a viewer of it over the cloud stand-in
// record four seconds and take a snapshot; the library lists exactly those two files, and its player plays the
// recording into a video sink.
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTime>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

#include "features/recordings/recordings_screen_state.h"
#include "features/recordings/video_playback_state.h"
#include "features/viewer/viewer_media_fixture.h"
#include "platform/media/capture_profile.h"

class TestRecordingsWithViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theViewersCapturesAreListedAndTheRecordingPlays()
    {
        QTemporaryDir captures;
        CloudStandIn cloud;
        cloud.start();
        ViewerInstallation viewer(cloud.httpBase(), cloud.relayUrl());
        CloudCamera camera(cloud);
        camera.installation.setSettings({ .streamQuality = QStringLiteral("dataSaver") });
        QVERIFY(captures.isValid() && camera.start());
        viewer.appState().saveMonitorSettings(viewer.appState().monitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = captures.path() }));
        const AppState &station = camera.appState();
        std::unique_ptr<ViewerScreenState> state = viewer.open(viewer.save({ .name = "Nursery",
            .streamId = station.sourceStreamId(), .code = station.sourcePairingCode(), .serverWs = cloud.relayUrl(),
            .serverHttp = cloud.httpBase(), .connectionMethod = "cloud" }));
        PeerCensus census;
        openViewer(*state, census);
        QTRY_VERIFY(framesOf(*state) > 10);

        // Four seconds of recording or a little more (a loaded machine may look when the time shown is past 00:04),
        // then a snapshot.
        ViewerMediaActions &media = *state->media();
        QSignalSpy snacks(&media, &ViewerMediaActions::snackBarRequested);
        QSignalSpy snapshots(&media.snapshots(), &ViewerSnapshot::snapshotWritten);
        state->activateControl(QStringLiteral("record"));
        const QString recording = media.recorder()._recordingPath();
        const auto recordedSeconds = [&media] {
            const QString prefix = english("recording") + QStringLiteral(" ");
            const QString label = media.recordingLabel();
            const QTime shown = QTime::fromString(label.mid(prefix.size()), QStringLiteral("mm:ss"));
            return label.startsWith(prefix) && shown.isValid() ? QTime(0, 0).secsTo(shown) : -1;
        };
        QTRY_VERIFY(recordedSeconds() >= 4);
        state->activateControl(QStringLiteral("record"));
        QTRY_VERIFY(!snacks.isEmpty());
        QCOMPARE(snacks.at(0).at(1).toString(), recording);
        state->activateControl(QStringLiteral("snapshot"));
        QTRY_COMPARE(snapshots.size(), 1);
        const QString snapshot = snapshots.at(0).at(0).toString();
        state->dispose();
        state.reset();
        camera.stop();

        // Newest first: the snapshot, then the recording, with the viewer's names and the files' own sizes.
        AppTexts texts;
        RecordingsScreenState library;
        library.setTexts(&texts);
        library.setAppState(&viewer.appState());
        QTRY_VERIFY(!library.loading());
        const QList<CaptureItem> &items = library.model()->items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).path, snapshot);
        QVERIFY(!items.at(0).isVideo);
        QCOMPARE(items.at(1).path, recording);
        QVERIFY(items.at(1).isVideo);
        for (const CaptureItem &item : items) {
            QCOMPARE(item.size, QFileInfo(item.path).size());
            QVERIFY(item.size > 0);
        }
        QVERIFY(items.at(0).fileName().endsWith(QStringLiteral("_snapshot.png")));
        QVERIFY(items.at(1).fileName().endsWith(QStringLiteral("_recording.mp4")));
        QCOMPARE(VideoPlaybackState::livePlayers(), 0);

        // The recording plays into the sink at the camera's picture size, and pauses and plays on request.
        const CaptureProfile profile = CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"));
        QVideoSink sink;
        QSize frameSize;
        int frames = 0;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &frame) {
            if (frame.isValid()) {
                frameSize = frame.size();
                ++frames;
            }
        });
        {
            VideoPlaybackState playback;
            playback.setVideoOutput(&sink);
            playback.setPath(recording);
            QCOMPARE(VideoPlaybackState::livePlayers(), 1);
            QTRY_VERIFY(playback.opened());
            QTRY_VERIFY(playback.playing());
            // Paused and played again first: the clip is short and may end while a loaded machine catches up.
            playback.togglePlay();
            QTRY_VERIFY(!playback.playing());
            QCOMPARE(playback.player()->playbackState(), QMediaPlayer::PausedState);
            playback.togglePlay();
            QTRY_VERIFY(playback.playing());
            QTRY_VERIFY(playback.player()->position() > 1000);
            QTRY_VERIFY(frames > 5);
            QCOMPARE(frameSize, QSize(profile.width, profile.height));
        }
        QCOMPARE(VideoPlaybackState::livePlayers(), 0);
    }
};

QTEST_MAIN(TestRecordingsWithViewer)
#include "tst_recordings_with_viewer.moc"
