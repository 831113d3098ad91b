#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <mutex>
#include <thread>

#include <gst/app/gstappsrc.h>

#include "platform/media/camera_peer.h"
#include "platform/media/capture_profile.h"
#include "viewer_media_fixture.h"

namespace {

StreamHistoryItem::Fields cloudCamera(const CloudStandIn &cloud, const AppState &camera)
{
    return { .name = " Nursery cam #2 ", .streamId = camera.sourceStreamId(), .code = camera.sourcePairingCode(),
        .serverWs = cloud.relayUrl(), .serverHttp = cloud.httpBase(), .connectionMethod = "cloud" };
}

bool live(const ViewerScreenState &state)
{
    return state.statusMessage() == QLatin1String("Live") && state.peerConnection()
        && state.rendererPeer() == state.peerConnection() && framesOf(state) > 5;
}

// gst-discoverer's description of a file. Its own 10 s analysis limit is lifted: on a loaded machine it gave up
// on complete files.
QString discover(const QString &path)
{
    QProcess discoverer;
    discoverer.start(QStringLiteral("gst-discoverer-1.0"), { QStringLiteral("--timeout=60"), path });
    if (!discoverer.waitForFinished(90000))
        return QStringLiteral("discoverer timed out");
    return QString::fromUtf8(discoverer.readAllStandardOutput() + discoverer.readAllStandardError());
}

double durationSeconds(const QString &report)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("Duration: (\\d+):(\\d+):(\\d+\\.\\d+)")).match(report);
    if (!match.hasMatch())
        return -1;
    return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
}

/// The seconds that the screen's recording label shows ("Recording 00:10" is 10), -1 without a recording. A wait
/// for "at least" and not for one label: on a loaded machine a poll can miss a second.
int shownSeconds(const QString &label)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(" (\\d\\d):(\\d\\d)$")).match(label);
    return match.hasMatch() ? match.captured(1).toInt() * 60 + match.captured(2).toInt() : -1;
}

/**
 * Holds back the viewer's sound measurements while it lives: every "received-level" element added to a pipeline
 * posts no level until release(). A test that must start before the first measurement cannot leave that to a race
 * (the sound usually arrives before the first picture and is measured twice by then).
 */
class HeldSoundMeasurements
{
public:
    HeldSoundMeasurements()
    {
        _signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        _hook = g_signal_add_emission_hook(_signal, 0, &HeldSoundMeasurements::onElementAdded, this, nullptr);
    }
    ~HeldSoundMeasurements()
    {
        g_signal_remove_emission_hook(_signal, _hook);
        release();
    }
    void release()
    {
        std::lock_guard lock(_mutex);
        _holding = false;
        for (GstElement *level : _levels) {
            g_object_set(level, "post-messages", TRUE, nullptr);
            gst_object_unref(level);
        }
        _levels.clear();
    }

private:
    // On the thread that builds the receive chain.
    static gboolean onElementAdded(GSignalInvocationHint *, guint count, const GValue *values, gpointer self)
    {
        auto *held = static_cast<HeldSoundMeasurements *>(self);
        GstElement *element = count > 1 ? GST_ELEMENT(g_value_get_object(&values[1])) : nullptr;
        gchar *name = element ? gst_element_get_name(element) : nullptr;
        if (name && g_str_equal(name, "received-level")) {
            std::lock_guard lock(held->_mutex);
            if (held->_holding) {
                g_object_set(element, "post-messages", FALSE, nullptr);
                held->_levels.append(GST_ELEMENT(gst_object_ref(element)));
            }
        }
        g_free(name);
        return TRUE;
    }

    guint _signal = 0;
    gulong _hook = 0;
    std::mutex _mutex;
    bool _holding = true;
    QList<GstElement *> _levels;
};

/// The camera station on the cloud stand-in and a viewer screen of it, test sources at the camera and at the
/// viewer's microphone, captures in a folder of the test.
struct TalkRecordSession
{
    explicit TalkRecordSession(std::function<void(ViewerPeer *)> made = {})
        : viewer(startedCloud(cloud).httpBase(), cloud.relayUrl())
        , camera(cloud)
        , made(std::move(made))
    {
    }
    static CloudStandIn &startedCloud(CloudStandIn &cloud)
    {
        cloud.start();
        return cloud;
    }
    bool open()
    {
        camera.installation.setSettings({ .streamQuality = QStringLiteral("dataSaver") });
        if (!captures.isValid() || !camera.start())
            return false;
        viewer.appState().saveMonitorSettings(viewer.appState().monitorSettings().copyWith(
            { .captureStorageMode = QStringLiteral("custom"), .captureStorageDirectory = captures.path() + "/" }));
        state = viewer.open(viewer.save(cloudCamera(cloud, camera.appState())));
        QSignalSpy answered(state.get(), &ViewerScreenState::offerAnswered);
        state->setLoopbackIce(true);
        state->setPeerFactory(census.factory(made));
        state->initState();
        state->handleFirstFrame();
        return (answered.wait(kTestWaitBackstopMs) || !answered.isEmpty())
            && QTest::qWaitFor([this] { return live(*state); }, kTestWaitBackstopMs);
    }
    CameraPeer *cameraPeer() const { return camera.state->peerOf(state->viewerClientId()); }
    ViewerMediaActions &media() const { return *state->media(); }
    QSize profileSize() const
    {
        const CaptureProfile profile = CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"));
        return { profile.width, profile.height };
    }
    /// The path that a saved recording's snack bar names; empty when none came within the time.
    QString waitForSavedRecording(QSignalSpy &snacks, int ms = kTestWaitBackstopMs)
    {
        if (!QTest::qWaitFor([&snacks] { return !snacks.isEmpty(); }, ms))
            return {};
        return snacks.takeFirst().at(1).toString();
    }

    CloudStandIn cloud;
    ViewerInstallation viewer;
    CloudCamera camera;
    std::function<void(ViewerPeer *)> made;
    QTemporaryDir captures;
    PeerCensus census;
    std::unique_ptr<ViewerScreenState> state;
};

/// A picture stream into a frame sink of its own, fed one frame at a time; no Qt event is handled in between, so
/// the sink's announcements wait in the queue as they do behind a busy UI thread.
struct FrameFeed
{
    static constexpr int kSide = 16;
    static constexpr gsize kFrameBytes = kSide * kSide * 3 / 2;

    FrameFeed()
    {
        GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420,width=16,height=16,framerate=30/1");
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);
        gst_bin_add_many(GST_BIN(pipeline), source, sink.element(), nullptr);
        linked = gst_element_link(source, sink.element())
            && gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    ~FrameFeed()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    /// True once the sink has taken the frame in; its handler has then returned for every frame before this one.
    bool push()
    {
        GstBuffer *buffer = gst_buffer_new_allocate(nullptr, kFrameBytes, nullptr);
        gst_buffer_memset(buffer, 0, 0x80, kFrameBytes);
        GST_BUFFER_PTS(buffer) = pushed * GST_SECOND / 30;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
        ++pushed;
        if (gst_app_src_push_buffer(GST_APP_SRC(source), buffer) != GST_FLOW_OK)
            return false;
        const QDeadlineTimer deadline(kTestWaitBackstopMs);
        while (sink.framesReceived() < pushed) {
            if (deadline.hasExpired())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    VideoFrameSink sink;
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *source = gst_element_factory_make("appsrc", nullptr);
    quint64 pushed = 0;
    bool linked = false;
};

const QRegularExpression kStem(QStringLiteral("Baby_Nursery_cam_2_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-\\d{3}(\\d{3})?"));

bool namedLike(const QString &path, const QString &folder, const QString &suffix)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    return !path.contains(QLatin1Char('\\')) && info.dir().dirName() == folder && name.endsWith(suffix)
        && kStem.match(name.chopped(suffix.size())).hasMatch() && kStem.match(name).capturedStart() == 0;
}

} // namespace

class TestViewerTalkRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void talkBackIsHeardOnlyWhileOnAndSurvivesANewOffer()
    {
        TalkRecordSession s;
        QVERIFY(s.open());
        ViewerPeer *peer = s.state->peerConnection();
        QVERIFY(!peer->microphoneOpen()); // nothing captures before talk-back starts

        s.state->activateControl(QStringLiteral("talk"));
        QVERIFY(s.state->_talking);
        QVERIFY(peer->microphoneOpen());
        QTRY_VERIFY(s.cameraPeer()->talkAudioLevel() > 0.05);

        s.state->activateControl(QStringLiteral("talk"));
        QVERIFY(!s.state->_talking);
        QVERIFY(!peer->microphoneOpen());
        QTRY_VERIFY(s.cameraPeer()->talkAudioLevel() < 0.001);

        // Talking and not listening, the camera's route goes off and on: the new peer carries both on its own.
        s.state->activateControl(QStringLiteral("talk"));
        s.state->activateControl(QStringLiteral("listen"));
        QVERIFY(peer->isMuted());
        QSignalSpy answered(s.state.get(), &ViewerScreenState::offerAnswered);
        QVERIFY(settle(s.camera.state->_setConnectionModes(false, false, false, false)));
        QTRY_VERIFY(!s.state->rendererHasStream());
        QVERIFY(settle(s.camera.state->_setConnectionModes(true, false, false, false)));
        QVERIFY(answered.wait(kTestWaitBackstopMs));
        QTRY_VERIFY(live(*s.state));
        QTRY_COMPARE(s.census.alive, 1); // the old peer, and its microphone, are gone
        ViewerPeer *next = s.state->peerConnection();
        QVERIFY(next != peer);
        QVERIFY(s.state->_talking);
        QVERIFY(next->microphoneOpen());
        QVERIFY(next->isMuted());
        QTRY_VERIFY(s.cameraPeer()->talkAudioLevel() > 0.05);
        // Still heard as it arrives, only not played.
        const quint64 readings = next->audioLevelReadings();
        QTRY_VERIFY(next->audioLevelReadings() > readings + 5);
    }

    void aFailingMicrophoneSaysSoAndTellsTheCameraNothing()
    {
        TalkRecordSession s([](ViewerPeer *peer) { peer->setMicrophoneDeviceId(QStringLiteral("no-such-microphone")); });
        QVERIFY(s.open());
        QSignalSpy snacks(&s.media(), &ViewerMediaActions::snackBarRequested);
        s.state->activateControl(QStringLiteral("talk"));
        QCOMPARE(snacks.size(), 1);
        QVERIFY2(snacks.at(0).at(0).toString().startsWith(english("microphoneFailed") + QStringLiteral(": ")),
            qPrintable(snacks.at(0).at(0).toString()));
        QVERIFY(!s.state->_talking);
        QVERIFY(!s.state->peerConnection()->microphoneOpen());
        // The camera was never told to play this viewer: a later message on the same way has been applied, and the
        // camera's talk audio for this viewer is still muted.
        s.state->activateControl(QStringLiteral("video"));
        QTRY_VERIFY(!s.cameraPeer()->videoEnabled());
        QVERIFY(!s.cameraPeer()->talkAudioEnabled());
    }

    void videoOffStopsThisViewersPictureOnly()
    {
        TalkRecordSession s;
        QVERIFY(s.open());
        auto other = s.viewer.open(s.viewer.appState().history().first());
        PeerCensus otherCensus;
        openViewer(*other, otherCensus);
        QTRY_VERIFY(live(*other));

        s.state->activateControl(QStringLiteral("video"));
        QVERIFY(!s.state->videoEnabled());
        // Once the camera has acted, this viewer gets nothing while the other one keeps its rate.
        QTRY_VERIFY(!s.cameraPeer()->videoEnabled());
        const quint64 sent = s.cameraPeer()->videoFramesSent();
        const quint64 otherStart = framesOf(*other);
        QTRY_VERIFY(framesOf(*other) >= otherStart + 30);
        const quint64 stopped = framesOf(*s.state);
        const quint64 otherNext = framesOf(*other);
        QTRY_VERIFY(framesOf(*other) >= otherNext + 30);
        QCOMPARE(s.cameraPeer()->videoFramesSent(), sent);
        QVERIFY2(framesOf(*s.state) <= stopped + 1, qPrintable(QString::number(framesOf(*s.state) - stopped)));

        s.state->activateControl(QStringLiteral("video"));
        QVERIFY(s.state->videoEnabled());
        const quint64 resumed = framesOf(*s.state);
        QTRY_VERIFY(framesOf(*s.state) > resumed);
        other->dispose();
    }

    void aRecordingIsAPlayableMp4InTheRecordingsFolder()
    {
        TalkRecordSession s;
        QVERIFY(s.open());
        QSignalSpy snacks(&s.media(), &ViewerMediaActions::snackBarRequested);
        s.state->activateControl(QStringLiteral("record"));
        QVERIFY(s.state->_recording);
        const QString path = s.media().recorder()._recordingPath();
        QVERIFY2(namedLike(path, QStringLiteral("Recordings"), QStringLiteral("_recording.mp4")), qPrintable(path));
        QVERIFY(path.startsWith(s.captures.path() + QStringLiteral("/Recordings/"))); // the folder's "/" not doubled
        QVERIFY(s.media().recordingLabel().startsWith(english("recording") + QStringLiteral(" 00:0")));
        QTRY_VERIFY(shownSeconds(s.media().recordingLabel()) >= 10);

        const int shown = shownSeconds(s.media().recordingLabel());
        s.state->activateControl(QStringLiteral("record"));
        QVERIFY(!s.state->_recording); // idle at once; the report follows the file
        QVERIFY(s.media().recordingLabel().isEmpty());
        QCOMPARE(s.waitForSavedRecording(snacks), path);
        QCOMPARE(snacks.size(), 0);
        const QString report = discover(path);
        const double seconds = durationSeconds(report);
        QVERIFY2(seconds >= shown - 1 && seconds <= shown + 1, qPrintable(report)); // as long as the label said
        QVERIFY2(report.contains(QStringLiteral("H.264")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("audio")) && report.contains(QStringLiteral("Opus")), qPrintable(report));
        const QSize size = s.profileSize();
        QVERIFY2(report.contains(QStringLiteral("Width: %1").arg(size.width()))
                && report.contains(QStringLiteral("Height: %1").arg(size.height())),
            qPrintable(report));
    }

    // Started at the first picture, before the first measurement of the camera's sound (one each 100 ms): the file
    // has the sound all the same. The measurements are held back until the recording has started.
    void aRecordingStartedAtTheFirstPictureHasTheSound()
    {
        HeldSoundMeasurements measurements;
        TalkRecordSession *session = nullptr;
        std::optional<quint64> readingsAtStart;
        TalkRecordSession s([&](ViewerPeer *peer) {
            // Once the screen has taken the picture in (its own handlers of the signal run first).
            QObject::connect(peer->videoSink(), &VideoFrameSink::firstFrameReceived, peer, [&, peer] {
                QTimer::singleShot(0, peer, [&, peer] {
                    readingsAtStart = peer->audioLevelReadings();
                    session->state->activateControl(QStringLiteral("record"));
                    measurements.release();
                });
            });
        });
        session = &s;
        s.open(); // its first picture starts the recording
        QTRY_VERIFY(s.state && s.state->_recording);
        QCOMPARE(readingsAtStart, std::optional<quint64>(0));
        QSignalSpy snacks(&s.media(), &ViewerMediaActions::snackBarRequested);
        QTRY_VERIFY(s.media().recorder().fileStarted());
        QTRY_VERIFY(shownSeconds(s.media().recordingLabel()) >= 3);
        const QString path = s.media().recorder()._recordingPath();
        s.state->activateControl(QStringLiteral("record"));
        QCOMPARE(s.waitForSavedRecording(snacks), path);
        const QString report = discover(path);
        QVERIFY2(report.contains(QStringLiteral("audio")) && report.contains(QStringLiteral("Opus")), qPrintable(report));
        // The sound is measured again once the recording runs: only its start was held back.
        QTRY_VERIFY(s.state->rendererPeer()->audioLevelReadings() > 0);
    }

    // Record pressed before the camera's picture track has come says why nothing records; pressed the moment the
    // track is there (its first frame may not be decoded yet), it records, and the file holds the picture.
    void recordStartsWithThePictureTrackOrSaysWhyNot()
    {
        TalkRecordSession *session = nullptr;
        QStringList beforeTrack;
        qint64 framesAtPress = -1;
        TalkRecordSession s([&](ViewerPeer *peer) {
            if (!beforeTrack.isEmpty())
                return; // the first peer only
            QSignalSpy snacks(&session->media(), &ViewerMediaActions::snackBarRequested);
            session->state->activateControl(QStringLiteral("record"));
            for (const QList<QVariant> &snack : snacks)
                beforeTrack.append(snack.first().toString());
            beforeTrack.append(session->state->_recording ? "recording" : "idle");
            QObject::connect(peer, &WebRtcPeer::remoteTrackAdded, peer, [&, peer](const QString &kind) {
                if (kind != QLatin1String("video") || framesAtPress >= 0)
                    return;
                // Once the screen has taken the track in (its own handler of the signal runs after this one).
                QTimer::singleShot(0, peer, [&, peer] {
                    framesAtPress = qint64(peer->videoSink()->framesReceived());
                    session->state->activateControl(QStringLiteral("record"));
                });
            });
        });
        session = &s;
        s.open();
        QCOMPARE(beforeTrack, (QStringList { english("recordingFailed") + ": Video stream is not ready", "idle" }));
        QTRY_VERIFY(framesAtPress >= 0);
        qInfo() << "frames decoded when record was pressed:" << framesAtPress;
        QVERIFY(s.state->_recording);
        QSignalSpy snacks(&s.media(), &ViewerMediaActions::snackBarRequested);
        QTRY_VERIFY(shownSeconds(s.media().recordingLabel()) >= 2);
        const QString path = s.media().recorder()._recordingPath();
        s.state->activateControl(QStringLiteral("record"));
        QCOMPARE(s.waitForSavedRecording(snacks), path);
        const QString report = discover(path);
        QVERIFY2(report.contains(QStringLiteral("H.264")), qPrintable(report));
    }

    // Behind a busy UI thread the picture's track is reported after its first frame has been decoded, and the track
    // re-arms the sink: that first picture must still be announced once, or a recording started at it is stopped at
    // once by the second announcement (and fails, no key frame having reached it).
    void aFirstPictureReportedBeforeItsTrackIsAnnouncedOnce()
    {
        FrameFeed feed;
        QVERIFY(feed.linked);
        QSignalSpy first(&feed.sink, &VideoFrameSink::firstFrameReceived);
        QVERIFY(feed.push());
        QVERIFY(feed.push()); // the first frame's announcement is posted, not delivered
        feed.sink.resetFirstFrame(); // the track, handled before it
        QVERIFY(feed.push());
        QVERIFY(feed.push());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(first.size(), 1);

        // A reset once the announcement has been delivered waits for a first picture again.
        feed.sink.resetFirstFrame();
        QVERIFY(feed.push());
        QVERIFY(feed.push());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(first.size(), 2);
    }

    void aRecordingEndsByItselfOrWithTheSessionAndStillPlays()
    {
        TalkRecordSession s;
        QVERIFY(s.open());
        QSignalSpy snacks(&s.media(), &ViewerMediaActions::snackBarRequested);

        // One minute of the settings, made three seconds.
        s.viewer.appState().saveMonitorSettings(
            s.viewer.appState().monitorSettings().copyWith({ .maxRecordLengthMinutes = 1 }));
        s.media().recorder().setMinuteMs(3000);
        s.state->activateControl(QStringLiteral("record"));
        const QString autoPath = s.media().recorder()._recordingPath();
        QTRY_VERIFY(!snacks.isEmpty());
        QVERIFY(!s.state->_recording);
        QCOMPARE(snacks.at(0).at(0).toString(), english("recordingAutoStopped"));
        QCOMPARE(snacks.takeFirst().at(1).toString(), autoPath); // still offered for sharing
        const double autoSeconds = durationSeconds(discover(autoPath));
        QVERIFY2(autoSeconds >= 2 && autoSeconds <= 4, qPrintable(QString::number(autoSeconds)));

        // The camera closes mid-recording: the file is finished and reported saved.
        s.media().recorder().setMinuteMs(60000);
        s.state->activateControl(QStringLiteral("record"));
        const QString stoppedPath = s.media().recorder()._recordingPath();
        QTRY_VERIFY(shownSeconds(s.media().recordingLabel()) >= 3);
        s.camera.stop();
        QCOMPARE(s.waitForSavedRecording(snacks), stoppedPath);
        QVERIFY(!s.state->_recording);
        QVERIFY(durationSeconds(discover(stoppedPath)) >= 2);
    }

    void closingTheViewerMidRecordingLeavesAPlayableFile()
    {
        TalkRecordSession s;
        QVERIFY(s.open());
        s.state->activateControl(QStringLiteral("record"));
        const QString path = s.media().recorder()._recordingPath();
        QTRY_VERIFY(shownSeconds(s.media().recordingLabel()) >= 3);
        s.state->dispose();
        s.state.reset();
        // The file completes after the screen is gone.
        QVERIFY(QTest::qWaitFor([&path] { return durationSeconds(discover(path)) >= 2; }, 60000));
    }

    void snapshotsAreNamedPngsAndBecomeTheThumbnail()
    {
        TalkRecordSession s;
        QVERIFY(s.open());
        QSignalSpy written(&s.media().snapshots(), &ViewerSnapshot::snapshotWritten);
        QSignalSpy snacks(&s.media(), &ViewerMediaActions::snackBarRequested);
        s.state->activateControl(QStringLiteral("snapshot"));
        s.state->activateControl(QStringLiteral("snapshot"));
        QTRY_COMPARE(written.size(), 2);
        const QString first = written.at(0).at(0).toString();
        const QString second = written.at(1).at(0).toString();
        QVERIFY(first != second); // two within a second get two names
        for (const QString &path : { first, second }) {
            QVERIFY2(namedLike(path, QStringLiteral("Snapshots"), QStringLiteral("_snapshot.png")), qPrintable(path));
            QCOMPARE(QImage(path, "PNG").size(), s.profileSize());
        }
        QCOMPARE(s.media().snapshotPreviewPath(), second);
        QVERIFY(snacks.isEmpty());

        // The saved camera's thumbnail is the snapshot, 360 pixels wide, and the automatic one is done.
        const StreamHistoryItem saved = s.viewer.appState().history().first();
        QVERIFY(saved.thumbnailBase64().has_value());
        QCOMPARE(QImage::fromData(QByteArray::fromBase64(saved.thumbnailBase64()->toLatin1())).width(), 360);
        QVERIFY(s.state->thumbnail()._historyThumbnailSaved());

        // Without the camera's stream (only a still frame could show) nothing is taken.
        s.camera.stop();
        QTRY_VERIFY(!s.state->rendererHasStream());
        s.state->activateControl(QStringLiteral("snapshot"));
        QCoreApplication::processEvents();
        QCOMPARE(written.size(), 2);
        QVERIFY(snacks.isEmpty());
    }
};

QTEST_MAIN(TestViewerTalkRecord)
#include "tst_viewer_talk_record.moc"
