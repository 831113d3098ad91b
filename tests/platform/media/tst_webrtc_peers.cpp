/*
 * Runs camera peers and viewer peers against each other in one process and checks negotiation,
 * media flow, pausing, failure and teardown. Each test starts a CapturePipeline and then builds
 * its peers; connectViewer joins one camera peer to one viewer peer through a PeerLink, whose
 * hooks can alter what passes between them. Nothing advances unless the event loop turns, so tests
 * wait with QTRY macros, QSignalSpy::wait or QTest::qWait rather than sleeping. The pipeline is
 * declared ahead of the peers in every test, so it outlives the camera peers that were given its
 * address.
 */
#include <QImage>
#include <QSignalSpy>
#include <QThread>
#include <QVideoSink>
#include <QtTest>

#include <memory>
#include <optional>

#include "peer_link.h"
#include "peer_session.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"
#include "platform/media/viewer_peer.h"
#include "platform/media/video_frame_sink.h"

// Camera and viewers back to back in one process, over loopback (hence 127.0.0.1 on every ICE agent).
namespace {

// The third member keeps its default here. sendOnlyPublisherWithoutTrickle sets that one too, and
// its offer then has sendonly lines instead of sendrecv.
const WebRtcPeer::Config kLoopback{{}, true};

using Viewer = PeerSession;

} // namespace

class TestWebRtcPeers : public QObject
{
    Q_OBJECT

private:
    // Returns once the camera peer has started, not once the pair is connected, so callers still
    // wait for frames or states. Null means the camera did not start, and callers check for it
    // before use. The viewer has no start call of its own: it acts on the offer that reaches it.
    std::unique_ptr<Viewer> connectViewer(CapturePipeline &capture, PeerLink::AnswerHook hook = {},
                                          PeerLink::CandidateHook candidateHook = {})
    {
        auto v = std::make_unique<Viewer>();
        v->camera = std::make_unique<CameraPeer>(&capture, kLoopback);
        v->viewer = std::make_unique<ViewerPeer>(kLoopback);
        v->link = std::make_unique<PeerLink>(v->camera.get(), v->viewer.get());
        // Both hooks are in place before the camera starts, so the first answer and the first
        // candidate already pass through them.
        v->link->setAnswerHook(std::move(hook));
        v->link->setViewerCandidateHook(std::move(candidateHook));
        if (!v->camera->start())
            return nullptr;
        return v;
    }

    // The count is a total since the viewer was made, not a number of further frames. A second
    // call with the same count therefore returns at once; use framesWhileFirstGets to ask for
    // more.
    static bool waitForFrames(const Viewer &v, quint64 count, int timeoutMs = kTestWaitBackstopMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (v.frames() < count && !deadline.hasExpired())
            QTest::qWait(20);
        // Reads the counter again instead of reporting the timer, so a frame that came during the
        // last 20 ms wait still counts.
        return v.frames() >= count;
    }

    // Frames each viewer received while the first of them received `count` more (or the backstop ran out): a window
    // measured in frames, so a loaded machine compares the same thing as an idle one.
    static QList<quint64> framesWhileFirstGets(const std::vector<Viewer *> &viewers, quint64 count)
    {
        // The list must not be empty, since its first viewer sets the window. With 40 frames seen
        // and a count of 9, the wait runs until that viewer has 49.
        QList<quint64> before;
        for (Viewer *v : viewers)
            before << v->frames();
        // The result is dropped on purpose of the contract: after a timeout the first delta is
        // just smaller than count, so callers compare delta[0] themselves.
        waitForFrames(*viewers.front(), before.front() + count);
        QList<quint64> delta;
        for (int i = 0; i < int(viewers.size()); ++i)
            delta << viewers[i]->frames() - before[i];
        return delta;
    }

private Q_SLOTS:
    // Qt Test calls the slot ending in _data first and runs the slot of the same name once for
    // each row it adds.
    void viewerDecodesVideoOfProfileSizeAndHearsAudio_data();
    void viewerDecodesVideoOfProfileSizeAndHearsAudio();
    void hostileAnswerFailsOnlyThatPeer_data();
    void hostileAnswerFailsOnlyThatPeer();
    void candidateForUnknownMidIsRefused();
    void repeatedDescriptionsAreRefusedWithoutDisturbingThePeer();
    void threeViewersPauseResumeAndClose();
    void talkBackReachesCameraOnlyWhenEnabled();
    void statisticsReportBytesFramesAndLevels();
    void signalsComeOnTheUiThreadAndGonePeersAreNotTouched();
    void sendOnlyPublisherWithoutTrickle();
    void offerWithoutAudioGetsAnAnswerWithoutTalkBack();
    void cameraSwitchKeepsViewersAndTheirPause();
    void cameraOffersBeforeAnyPicture();
};

// The rows hold only a quality name. The expected size and frame rate come from the profile made
// from it, so they follow the profile if it changes.
void TestWebRtcPeers::viewerDecodesVideoOfProfileSizeAndHearsAudio_data()
{
    QTest::addColumn<QString>("quality");
    QTest::newRow("dataSaver") << QStringLiteral("dataSaver");
    QTest::newRow("balanced") << QStringLiteral("balanced");
}

void TestWebRtcPeers::viewerDecodesVideoOfProfileSizeAndHearsAudio()
{
    QFETCH(QString, quality);
    const CaptureProfile profile = CaptureProfile::forStreamQuality(quality);
    CapturePipeline capture;
    QVERIFY2(capture.start(profile), qPrintable(capture.errorString()));
    auto v = connectViewer(capture);
    QVERIFY(v);
    // The spies are attached before the event loop turns again. Attached later, they could miss
    // the passing "connecting" and "checking" states that are looked up further down.
    QSignalSpy cameraStates(v->camera.get(), &WebRtcPeer::connectionStateChanged);
    QSignalSpy viewerIce(v->viewer.get(), &WebRtcPeer::iceConnectionStateChanged);
    QSignalSpy tracks(v->viewer.get(), &WebRtcPeer::remoteTrackAdded);
    QSignalSpy firstFrame(v->viewer->videoSink(), &VideoFrameSink::firstFrameReceived);
    QVideoSink qmlSink; // what a QML VideoOutput hands over
    v->viewer->videoSink()->setVideoSink(&qmlSink);
    QSignalSpy shown(&qmlSink, &QVideoSink::videoFrameChanged);

    // QSignalSpy::wait succeeds only for a signal that arrives during the wait, so this also shows
    // that no frame came before the loop turned.
    QVERIFY(firstFrame.wait(kTestWaitBackstopMs));
    QCOMPARE(firstFrame.first().first().toSize(), QSize(profile.width, profile.height));
    // Three changes show that the sink is fed continuously and was not just handed one picture.
    QTRY_VERIFY(shown.size() >= 3);
    QCOMPARE(qmlSink.videoFrame().size(), QSize(profile.width, profile.height));
    QCOMPARE(qmlSink.videoFrame().pixelFormat(), QVideoFrameFormat::Format_YUV420P);

    // A still frame of the received picture, as PNG of the profile's size.
    QByteArray png;
    v->viewer->videoSink()->captureStillFrame([&png](const QByteArray &bytes, QSize) { png = bytes; });
    QTRY_VERIFY(!png.isEmpty());
    QCOMPARE(QImage::fromData(png, "PNG").size(), QSize(profile.width, profile.height));

    // Several readings are awaited before the level is judged, so a first reading taken before the
    // tone arrived does not decide the test.
    QTRY_VERIFY(v->viewer->audioLevelReadings() >= 5);
    QVERIFY2(v->viewer->receivedAudioLevel() > 0.05, "the test tone is heard");
    QTRY_COMPARE(v->camera->connectionState(), QStringLiteral("connected"));
    QCOMPARE(v->viewer->connectionState(), QStringLiteral("connected"));
    // These states have been passed by now, so they are looked up in the recorded signals and not
    // in the current state.
    QVERIFY(cameraStates.contains(QVariantList{QStringLiteral("connecting")}));
    QVERIFY(viewerIce.contains(QVariantList{QStringLiteral("checking")}));
    // One track for video and one for audio.
    QCOMPARE(tracks.size(), 2);
    QVERIFY(v->link->errors.isEmpty());
    // Both media lines of the offer are sendrecv (talk-back rides on audio), and the answer sends audio back.
    QCOMPARE(v->camera->localDescription().count(QStringLiteral("a=sendrecv")), 2);
    QVERIFY(!v->camera->localDescription().contains(QStringLiteral("a=recvonly")));
    QVERIFY(v->viewer->sendsTalkBackAudio());

    // Frames keep coming: a second's worth of the profile's frames more.
    const QList<quint64> more = framesWhileFirstGets({v.get()}, quint64(profile.framesPerSecond));
    QVERIFY2(more[0] >= quint64(profile.framesPerSecond), qPrintable(QString::number(more[0])));
}

// The numbers select the case in the answer hook of the test below; 4 has no case of its own and
// ends in the default branch. A new row needs a matching case there.
void TestWebRtcPeers::hostileAnswerFailsOnlyThatPeer_data()
{
    QTest::addColumn<int>("mutation");
    QTest::newRow("truncated") << 0;
    QTest::newRow("audio line rejected") << 1;
    QTest::newRow("media line missing") << 2;
    QTest::newRow("not an sdp") << 3;
    QTest::newRow("empty") << 4;
}

// A working viewer is set up first and must already be receiving, so that any harm done by the
// second, broken negotiation would show up on it.
void TestWebRtcPeers::hostileAnswerFailsOnlyThatPeer()
{
    QFETCH(int, mutation);
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    auto good = connectViewer(capture);
    QVERIFY(good);
    QVERIFY(waitForFrames(*good, 5));

    // Changes the answer between the viewer and the camera. The viewer believes its answer was
    // sent as written, and only the camera sees the altered text.
    auto hostile = connectViewer(capture, [mutation](const QString &answer) -> QString {
        switch (mutation) {
        case 0:
            return answer.left(answer.size() / 2);
        // In SDP a port of 0 rejects a media line. "m=audio " is 8 characters long, so at + 8 is
        // where the port starts and the next space is where it ends: "m=audio 9 UDP" becomes
        // "m=audio 0 UDP" while the rest of the line stays.
        case 1: {
            QString rejected = answer;
            const qsizetype at = rejected.indexOf(QStringLiteral("m=audio "));
            const qsizetype portEnd = rejected.indexOf(QLatin1Char(' '), at + 8);
            return rejected.replace(at + 8, portEnd - at - 8, QStringLiteral("0"));
        }
        // Cuts everything from the audio line on, which leaves fewer media lines than the offer
        // had. This relies on audio coming after video in the answer.
        case 2:
            return answer.left(answer.indexOf(QStringLiteral("m=audio ")));
        case 3:
            return QStringLiteral("hello camera");
        default:
            return QStringLiteral("");
        }
    });
    QVERIFY(hostile);
    QSignalSpy errors(hostile->camera.get(), &WebRtcPeer::errorRaised);
    QVERIFY(errors.wait(kTestWaitBackstopMs));
    QCOMPARE(hostile->camera->connectionState(), QStringLiteral("failed"));
    // The hostile pair still exists here, so the feed count can only fall from 2 to 1 because the
    // failed camera peer gave up its own feed.
    QTRY_COMPARE(capture.feedCount(), 1);
    QVERIFY(good->link->errors.isEmpty());

    // The camera keeps serving the good viewer at its frame rate, and a new viewer can still join.
    const QList<quint64> delta = framesWhileFirstGets({good.get()}, 9);
    QVERIFY2(delta[0] >= 9, qPrintable(QString::number(delta[0])));
    // A fresh negotiation on the same pipeline shows that the failure left nothing behind that
    // would keep others out.
    auto later = connectViewer(capture);
    QVERIFY(later);
    QVERIFY(waitForFrames(*later, 3));
}

void TestWebRtcPeers::candidateForUnknownMidIsRefused()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    // Every candidate of the viewer names a mid the offer never had; the rest (by index) would be usable.
    auto v = connectViewer(capture, {}, [](IceCandidate &candidate) { candidate.sdpMid = QStringLiteral("bogus"); });
    QVERIFY(v);
    QSignalSpy errors(v->camera.get(), &WebRtcPeer::errorRaised);
    QVERIFY(errors.wait(kTestWaitBackstopMs));
    // The text is checked so that an error of another kind, such as a failed connection, does not
    // pass for the refusal.
    QVERIFY(errors.first().first().toString().contains(QStringLiteral("unknown media line")));
    // A bad candidate is reported but is not fatal, unlike a bad answer: the peer stays open and
    // keeps its feed.
    QVERIFY(!v->camera->isClosed());
    QCOMPARE(capture.feedCount(), 1);

    // Garbage candidate texts are refused too, without touching the peer.
    QVERIFY(!v->camera->addRemoteCandidate({QStringLiteral("candidate:1 1 udp 1 1.2.3.4"), QStringLiteral("0"), 0}));
    // The text before this one stops after the address, without port or type. This one is complete
    // but carries a line break, after which "a=x" would stand as an SDP line of its own.
    QVERIFY(!v->camera->addRemoteCandidate({QStringLiteral("candidate:1 1 udp 1 1.2.3.4 9 typ host\r\na=x"),
                                            QStringLiteral("0"), 0}));
    // An empty text with neither mid nor index is how WebRTC marks the end of the candidates, so
    // it is accepted where the malformed ones are not.
    QVERIFY(v->camera->addRemoteCandidate({QString(), std::nullopt, std::nullopt}));
    QVERIFY(!v->camera->isClosed());
}

void TestWebRtcPeers::repeatedDescriptionsAreRefusedWithoutDisturbingThePeer()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    auto v = connectViewer(capture);
    QVERIFY(v);
    // Frames prove that the first offer and answer are fully applied, so the descriptions below
    // arrive at peers that are already settled.
    QVERIFY(waitForFrames(*v, 5));
    QSignalSpy cameraErrors(v->camera.get(), &WebRtcPeer::errorRaised);
    QSignalSpy viewerErrors(v->viewer.get(), &WebRtcPeer::errorRaised);
    // The same answer again, then an offer aimed at the camera, then a second offer at the viewer.
    QVERIFY(!v->camera->setRemoteDescription(QStringLiteral("answer"), v->viewer->localDescription()));
    QVERIFY(!v->camera->setRemoteDescription(QStringLiteral("offer"), v->camera->localDescription()));
    QVERIFY(!v->viewer->setRemoteDescription(QStringLiteral("offer"), v->camera->localDescription()));
    // Two refusals at the camera and one at the viewer, each raising exactly one error by the time
    // the call has returned; the counts are compared without waiting.
    QCOMPARE(cameraErrors.size(), 2);
    QCOMPARE(viewerErrors.size(), 1);
    // Counted after the refusals, so the frames that follow come from a stream that survived them.
    // Both peers must also still say "connected".
    const quint64 before = v->frames();
    QTRY_VERIFY(v->frames() > before + 5);
    QCOMPARE(v->camera->connectionState(), QStringLiteral("connected"));
    QCOMPARE(v->viewer->connectionState(), QStringLiteral("connected"));
}

void TestWebRtcPeers::threeViewersPauseResumeAndClose()
{
    const CaptureProfile profile = CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"));
    CapturePipeline capture;
    QVERIFY(capture.start(profile));
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < 3; ++i) {
        viewers.push_back(connectViewer(capture));
        QVERIFY(viewers.back());
    }
    for (auto &v : viewers)
        QVERIFY(waitForFrames(*v, 5));
    // Borrowed pointers in a fixed order; the vector above keeps ownership and lives to the end of
    // the test.
    std::vector<Viewer *> all{viewers[0].get(), viewers[1].get(), viewers[2].get()};

    // Pauses one camera peer only. The other two share the same pipeline and must not notice.
    viewers[0]->camera->setVideoEnabled(false);
    QTest::qWait(300); // frames already on the way drain
    QList<quint64> audioBefore;
    for (Viewer *v : all)
        audioBefore << v->viewer->audioLevelReadings();
    // Multiplied before dividing, because 6 / 10 alone would be 0 in integers. A profile of 15
    // frames per second gives 90 / 10 = 9.
    const quint64 minimum = quint64(profile.framesPerSecond * 6 / 10);
    // The paused viewer goes last, because the first entry sets the length of the window and would
    // run into the timeout if it received nothing. delta[2] is therefore viewer 0.
    QList<quint64> delta = framesWhileFirstGets({all[1], all[2], all[0]}, minimum);
    QCOMPARE(delta[2], quint64(0));
    QVERIFY2(delta[0] >= minimum, qPrintable(QString::number(delta[0])));
    // Viewer 2 is measured in a window of its own. In the shared one it may lag a few frames
    // behind viewer 1, which would say nothing about the pause.
    const QList<quint64> third = framesWhileFirstGets({all[2]}, minimum);
    QVERIFY2(third[0] >= minimum, qPrintable(QString::number(third[0])));
    // Includes the paused viewer: disabling video must leave its audio running.
    for (int i = 0; i < 3; ++i)
        QTRY_VERIFY2(all[i]->viewer->audioLevelReadings() >= audioBefore[i] + 5, "audio keeps flowing");

    // Read before video is enabled again, so the first frame after the resume is enough to pass.
    const quint64 pausedAt = viewers[0]->frames();
    viewers[0]->camera->setVideoEnabled(true);
    QTRY_VERIFY(viewers[0]->frames() > pausedAt);

    // Only the camera end is closed, and its feed is gone when close returns, hence a plain
    // comparison with no waiting.
    viewers[1]->camera->close();
    QCOMPARE(capture.feedCount(), 2);
    // Both remaining viewers are measured separately, the resumed one at its full share of the
    // frame rate too.
    delta = framesWhileFirstGets({viewers[0].get()}, minimum);
    QVERIFY2(delta[0] >= minimum, qPrintable(QString::number(delta[0])));
    delta = framesWhileFirstGets({viewers[2].get()}, minimum);
    QVERIFY2(delta[0] >= minimum, qPrintable(QString::number(delta[0])));
    QCOMPARE(viewers[1]->camera->connectionState(), QStringLiteral("closed"));
}

// Packets of the viewer's talk-back line the camera has received so far.
// The answer is shared with the callback: on a loaded machine it can come after the wait has given up.
static quint64 talkPacketsReceived(CameraPeer &camera)
{
    // The optional keeps "no answer yet" apart from an answer of zero packets, which a plain
    // counter could not do.
    auto packets = std::make_shared<std::optional<quint64>>();
    camera.getStats([packets](const QList<QVariantMap> &reports) {
        // Stays 0 if no report matches. Seen from the camera, inbound audio is the talk-back line,
        // since it receives nothing else.
        quint64 received = 0;
        for (const QVariantMap &report : reports) {
            if (report.value(QStringLiteral("type")) == QLatin1String("inbound-rtp")
                && report.value(QStringLiteral("kind")) == QLatin1String("audio"))
                received = report.value(QStringLiteral("packetsReceived")).toULongLong();
        }
        *packets = received;
    });
    // A timeout also yields 0, so callers only use differences between two readings or compare
    // against an earlier one.
    if (!QTest::qWaitFor([&] { return packets->has_value(); }, kTestWaitBackstopMs))
        return 0;
    return **packets;
}

void TestWebRtcPeers::talkBackReachesCameraOnlyWhenEnabled()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    auto v = connectViewer(capture);
    QVERIFY(v);
    QVERIFY(waitForFrames(*v, 3));
    QSignalSpy cameraTrack(v->camera.get(), &WebRtcPeer::remoteTrackAdded);

    // Viewer talks, camera still muted: nothing is heard.
    v->viewer->setTalkBackEnabled(true);
    QTRY_VERIFY(v->camera->hasTalkAudio());
    // Half a second of talk passes before the level is read. Without it, 0 could just mean that no
    // sound had arrived yet.
    QTest::qWait(500);
    // The line exists and carries sound, yet the level is exactly 0 because the camera end has not
    // enabled it. Both ends must be switched on before anything is heard.
    QCOMPARE(v->camera->talkAudioLevel(), 0.0);

    v->camera->setTalkAudioEnabled(true);
    QTRY_VERIFY(v->camera->talkAudioLevel() > 0.05);

    // The viewer stops talking: its microphone goes silent on the line.
    v->viewer->setTalkBackEnabled(false);
    QTRY_VERIFY(v->camera->talkAudioLevel() < 0.001);

    // A silent line carries a comfort-noise packet every 400 ms, not a packet every 20 ms: over two seconds a
    // silent line that kept sending would bring about 100.
    const quint64 silentFrom = talkPacketsReceived(*v->camera);
    QTest::qWait(2000);
    // At one packet every 400 ms, two seconds bring about 5. The limit of 30 leaves room for
    // stragglers and stays well below the 100 of a line that never went quiet.
    const quint64 silentPackets = talkPacketsReceived(*v->camera) - silentFrom;
    QVERIFY2(silentPackets < 30, qPrintable(QString::number(silentPackets)));
    // Talking again fills the line at once.
    v->viewer->setTalkBackEnabled(true);
    const quint64 talkFrom = talkPacketsReceived(*v->camera);
    // The macro evaluates its expression again on each try, so every try asks for new statistics.
    // Fifty packets of 20 ms are one second of talk.
    QTRY_VERIFY(talkPacketsReceived(*v->camera) >= talkFrom + 50);
    QTRY_VERIFY(v->camera->talkAudioLevel() > 0.05);
}

void TestWebRtcPeers::statisticsReportBytesFramesAndLevels()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    auto v = connectViewer(capture);
    QVERIFY(v);
    // Ten frames at the viewer guarantee that the sent and decoded counts checked below can reach
    // 10.
    QVERIFY(waitForFrames(*v, 10));

    QList<QVariantMap> cameraReports;
    bool cameraDone = false;
    v->camera->getStats([&](const QList<QVariantMap> &reports) {
        cameraReports = reports;
        cameraDone = true;
    });
    QList<QVariantMap> viewerReports;
    bool viewerDone = false;
    v->viewer->getStats([&](const QList<QVariantMap> &reports) {
        viewerReports = reports;
        viewerDone = true;
    });
    // The two answers come separately and in no fixed order, so both flags are awaited before
    // either list is read.
    QTRY_VERIFY(cameraDone && viewerDone);
    // Setting this variable prints the raw reports of both ends, which helps when a key is missing
    // or named differently.
    if (qEnvironmentVariableIsSet("VELMORA_DUMP_STATS")) {
        for (const QVariantMap &r : cameraReports)
            qDebug() << "camera" << r;
        for (const QVariantMap &r : viewerReports)
            qDebug() << "viewer" << r;
    }

    // Returns the first report of that type and kind, or an empty map. Reading a key from an empty
    // map gives 0, so the "greater than 0" checks fail cleanly when a report is absent.
    auto find = [](const QList<QVariantMap> &reports, const QString &type, const QString &kind) {
        for (const QVariantMap &report : reports) {
            if (report.value(QStringLiteral("type")) == type && report.value(QStringLiteral("kind")) == kind)
                return report;
        }
        return QVariantMap();
    };
    const QVariantMap sentVideo = find(cameraReports, QStringLiteral("outbound-rtp"), QStringLiteral("video"));
    QVERIFY2(sentVideo.value(QStringLiteral("bytesSent")).toULongLong() > 0, qPrintable(QVariant(sentVideo).toString()));
    QVERIFY(sentVideo.value(QStringLiteral("packetsSent")).toULongLong() > 0);
    QVERIFY(sentVideo.value(QStringLiteral("framesSent")).toULongLong() >= 10);
    const QVariantMap sentAudio = find(cameraReports, QStringLiteral("outbound-rtp"), QStringLiteral("audio"));
    QVERIFY(sentAudio.value(QStringLiteral("bytesSent")).toULongLong() > 0);
    // The viewer's talk-back line arrives at the camera (muted, so its level reads 0).
    const QVariantMap talk = find(cameraReports, QStringLiteral("inbound-rtp"), QStringLiteral("audio"));
    QVERIFY(talk.value(QStringLiteral("bytesReceived")).toULongLong() > 0);
    // A missing key would read as 0 as well; the byte count checked just before shows that the
    // report is really there.
    QCOMPARE(talk.value(QStringLiteral("audioLevel")).toDouble(), 0.0);
    // The media source describes the sound before it is encoded and sent, so its level shows the
    // test tone whatever the network does.
    const QVariantMap source = find(cameraReports, QStringLiteral("media-source"), QStringLiteral("audio"));
    QVERIFY(source.value(QStringLiteral("audioLevel")).toDouble() > 0.05);
    QVERIFY(source.value(QStringLiteral("totalAudioEnergy")).toDouble() > 0);
    QVERIFY(source.value(QStringLiteral("totalSamplesDuration")).toDouble() > 0.1);

    const QVariantMap gotVideo = find(viewerReports, QStringLiteral("inbound-rtp"), QStringLiteral("video"));
    QVERIFY2(gotVideo.value(QStringLiteral("bytesReceived")).toULongLong() > 0, qPrintable(QVariant(gotVideo).toString()));
    QVERIFY(gotVideo.value(QStringLiteral("framesDecoded")).toULongLong() >= 10);
    QCOMPARE(gotVideo.value(QStringLiteral("frameWidth")).toInt(), 640);
    const QVariantMap gotAudio = find(viewerReports, QStringLiteral("inbound-rtp"), QStringLiteral("audio"));
    QVERIFY(gotAudio.value(QStringLiteral("bytesReceived")).toULongLong() > 0);
}

void TestWebRtcPeers::signalsComeOnTheUiThreadAndGonePeersAreNotTouched()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    QThread *ui = QThread::currentThread();
    // Atomic because the check runs on whichever thread emits, which is exactly what is being
    // tested.
    QAtomicInt offThread = 0;
    QAtomicInt emitted = 0;
    auto check = [&] {
        ++emitted;
        if (QThread::currentThread() != ui)
            ++offThread;
    };
    // Direct connections: a queued one would re-post to this thread and hide an emission from a streaming thread.
    auto watch = [&](WebRtcPeer *peer) {
        connect(peer, &WebRtcPeer::localDescriptionCreated, peer, check, Qt::DirectConnection);
        connect(peer, &WebRtcPeer::localCandidateGathered, peer, check, Qt::DirectConnection);
        connect(peer, &WebRtcPeer::connectionStateChanged, peer, check, Qt::DirectConnection);
        connect(peer, &WebRtcPeer::iceConnectionStateChanged, peer, check, Qt::DirectConnection);
        connect(peer, &WebRtcPeer::remoteTrackAdded, peer, check, Qt::DirectConnection);
    };
    // Declared after the counters, so the peers are destroyed first and a signal emitted while
    // they close still finds the counters alive.
    auto v = connectViewer(capture);
    QVERIFY(v);
    watch(v->camera.get());
    watch(v->viewer.get());
    QVERIFY(waitForFrames(*v, 5));
    // Guards against an empty success: with no signals seen, the count of wrong threads would be 0
    // as well.
    QVERIFY(emitted.loadRelaxed() >= 8);
    QCOMPARE(offThread.loadRelaxed(), 0);

    // Peers deleted in the middle of negotiation, with callbacks still on their way, must not be touched afterwards.
    for (int i = 0; i < 3; ++i) {
        auto doomed = connectViewer(capture);
        QVERIFY(doomed);
        // Waits of 0, 30 and 60 ms let each peer get a little further into negotiation before it
        // is deleted.
        QTest::qWait(30 * i);
        doomed.reset();
    }
    // Gives late callbacks time to run after their peers are gone. The feed count then shows that
    // all three left the pipeline.
    QTest::qWait(500);
    QCOMPARE(capture.feedCount(), 1);
    const quint64 before = v->frames();
    QTRY_VERIFY(v->frames() > before + 5);
}

// Publishing to a media server: one offer with every candidate in it, one answer with the server's, no trickle.
void TestWebRtcPeers::sendOnlyPublisherWithoutTrickle()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    CameraPeer publisher(&capture, WebRtcPeer::Config{{}, true, true});
    QSignalSpy publisherErrors(&publisher, &WebRtcPeer::errorRaised);
    QVERIFY(publisher.start());
    // Without trickle the offer is sent once, so it may only be read when gathering is complete;
    // an earlier text could lack candidates.
    QTRY_COMPARE(publisher.iceGatheringState(), QStringLiteral("complete"));
    const QString offer = publisher.currentLocalDescription();
    QVERIFY(offer.contains(QStringLiteral("a=candidate:")));
    QCOMPARE(offer.count(QStringLiteral("a=sendonly")), 2);
    QVERIFY(!offer.contains(QStringLiteral("a=sendrecv")));

    // Plays the media server. No PeerLink is used: the test passes one description each way by
    // hand, and the candidates travel inside them.
    ViewerPeer server(kLoopback);
    QVERIFY(server.setRemoteDescription(QStringLiteral("offer"), offer));
    QTRY_COMPARE(server.iceGatheringState(), QStringLiteral("complete"));
    // The server's answer is likewise read only after its own gathering is complete, for its
    // candidates have no other way to the publisher.
    QVERIFY(publisher.setRemoteDescription(QStringLiteral("answer"), server.currentLocalDescription()));
    QTRY_VERIFY(server.videoSink()->framesReceived() >= 5);
    QTRY_VERIFY(server.audioLevelReadings() >= 3);
    QVERIFY(!publisher.hasTalkAudio());
    QVERIFY(!server.sendsTalkBackAudio()); // the publisher listens to nothing, so nothing is sent to it
    // Leaves time for an error that comes late, after media has already started to flow.
    QTest::qWait(300);
    QCOMPARE(publisherErrors.size(), 0);
    QCOMPARE(publisher.connectionState(), QStringLiteral("connected"));
}

void TestWebRtcPeers::offerWithoutAudioGetsAnAnswerWithoutTalkBack()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    CameraPeer camera(&capture, kLoopback);
    QSignalSpy offered(&camera, &WebRtcPeer::localDescriptionCreated);
    QVERIFY(camera.start());
    QVERIFY(offered.wait(kTestWaitBackstopMs));
    // The camera's offer as one without sound would be: the audio line and its bundle entry gone.
    QString offer = offered.first().at(1).toString();
    // Drops the text from the audio line to the end, which works because audio is the last media
    // line. The bundle entry must go too, or the group would name a line that no longer exists.
    offer = offer.left(offer.indexOf(QStringLiteral("m=audio"))).replace(QStringLiteral(" audio1"), QString());

    ViewerPeer viewer(kLoopback);
    QSignalSpy answered(&viewer, &WebRtcPeer::localDescriptionCreated);
    // The answer is only inspected and never returned to the camera, so no connection is made and
    // no link is needed.
    QVERIFY(viewer.setRemoteDescription(QStringLiteral("offer"), offer));
    QVERIFY(answered.wait(kTestWaitBackstopMs));
    const QString answer = answered.first().at(1).toString();
    QCOMPARE(answer.count(QStringLiteral("m=")), 1);
    QVERIFY(answer.contains(QStringLiteral("m=video")));
    // With nothing to send back, the one remaining line only receives.
    QVERIFY(answer.contains(QStringLiteral("a=recvonly")));
    QVERIFY(!answer.contains(QStringLiteral("a=sendrecv")));
    QVERIFY(!viewer.sendsTalkBackAudio());
}

void TestWebRtcPeers::cameraSwitchKeepsViewersAndTheirPause()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    auto watching = connectViewer(capture);
    auto paused = connectViewer(capture);
    QVERIFY(watching && paused);
    // Both must be receiving before one is paused, otherwise its later zero could simply mean it
    // had never connected.
    QVERIFY(waitForFrames(*watching, 5) && waitForFrames(*paused, 5));
    paused->camera->setVideoEnabled(false);
    QTest::qWait(300);

    QVERIFY(capture.switchCamera(MediaDevices::kTestVideoId));
    // The watching viewer sets the window. A zero for the paused one shows that the new camera
    // source did not switch its video back on.
    const QList<quint64> delta = framesWhileFirstGets({watching.get(), paused.get()}, 9);
    QVERIFY2(delta[0] >= 9, qPrintable(QString::number(delta[0])));
    QCOMPARE(delta[1], quint64(0));
    QCOMPARE(watching->camera->connectionState(), QStringLiteral("connected"));
    paused->camera->setVideoEnabled(true);
    const quint64 resumedFrom = paused->frames();
    QTRY_VERIFY(paused->frames() > resumedFrom);
}

/// A joining viewer's offer does not wait for the camera's first encoded picture (nor for any picture at all: a
/// released camera sends none); once pictures come the viewer decodes them on the connection made without them.
void TestWebRtcPeers::cameraOffersBeforeAnyPicture()
{
    CapturePipeline capture;
    QVERIFY(capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))));
    // The pipeline keeps running with its camera released, so the peers below negotiate while no
    // picture exists.
    QVERIFY(capture.releaseCamera());
    CameraPeer camera(&capture, kLoopback);
    ViewerPeer viewer(kLoopback);
    // Declared after both peers it points to, so it is destroyed before them.
    PeerLink link(&camera, &viewer);
    QSignalSpy offered(&camera, &WebRtcPeer::localDescriptionCreated);
    QVERIFY(camera.start());
    QVERIFY(offered.wait(kTestWaitBackstopMs));
    QCOMPARE(camera.videoFramesSent(), quint64(0));
    const QString offer = offered.first().at(1).toString();
    // Payload numbers and codec names are already fixed in the offer, although no encoded frame
    // has passed from which they could be learned.
    QVERIFY2(offer.contains(QStringLiteral("a=rtpmap:96 H264/90000")), qPrintable(offer));
    QVERIFY2(offer.contains(QStringLiteral("a=rtpmap:111 OPUS/48000/2")), qPrintable(offer));

    QTRY_COMPARE(camera.connectionState(), QStringLiteral("connected"));
    // The camera is opened only once the peers are connected, so any frame received was decoded on
    // a connection made without video.
    QVERIFY(capture.openCamera({}));
    // Which end stalled, if one does: the encoder, the camera's sending, or the viewer's decoding.
    QTRY_VERIFY2(viewer.videoSink()->framesReceived() > 3,
        qPrintable(QStringLiteral("encoded %1, sent %2, decoded %3")
                       .arg(capture.encodedVideoFrames())
                       .arg(camera.videoFramesSent())
                       .arg(viewer.videoSink()->framesReceived())));
    QVERIFY2(link.errors.isEmpty(), qPrintable(link.errors.join(u"; ")));
}

// Starts a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWebRtcPeers)
#include "tst_webrtc_peers.moc"
