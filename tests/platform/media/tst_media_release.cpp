#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "peer_link.h"
#include "peer_session.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/recorder_input.h"
#include "platform/media/stream_recorder.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

// A camera serves viewers for days: every peer and recorder that goes must take its pipeline, sockets and threads
// with it. Counted from /proc, since a leaked GStreamer pipeline shows there and nowhere else.
namespace {

constexpr int kCycles = 20;
// GStreamer and libnice end their threads after the objects go; they need a moment, more so on a loaded machine.
constexpr int kReleaseTimeoutMs = 30000;

const WebRtcPeer::Config kLoopback{{}, true};

int entriesOf(const char *folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int openDescriptors()
{
    return entriesOf("/proc/self/fd");
}

int threads()
{
    return entriesOf("/proc/self/task");
}

using Session = PeerSession;

} // namespace

class TestMediaRelease : public QObject
{
    Q_OBJECT

private:
    CapturePipeline _capture;

    std::unique_ptr<Session> connect()
    {
        auto s = std::make_unique<Session>();
        s->camera = std::make_unique<CameraPeer>(&_capture, kLoopback);
        s->viewer = std::make_unique<ViewerPeer>(kLoopback);
        s->link = std::make_unique<PeerLink>(s->camera.get(), s->viewer.get());
        if (!s->camera->start())
            return nullptr;
        return s;
    }

    // One viewer joins, gets pictures and leaves, in the order the camera screen uses: its camera peer is closed
    // and deleted later, and the viewer's peer goes when the viewer leaves.
    bool joinAndLeave(bool record)
    {
        auto s = connect();
        if (!s)
            return false;
        if (!QTest::qWaitFor([&] { return s->frames() > 2; }, kTestWaitBackstopMs))
            return false;
        QTemporaryDir dir;
        StreamRecorder recorder;
        if (record) {
            if (!recorder.start(dir.filePath(QStringLiteral("clip.mp4"))))
                return false;
            s->viewer->attachRecorder(&recorder);
            QSignalSpy finished(&recorder, &StreamRecorder::finished);
            // The file has begun at a key frame, so the muxer has something to finish.
            if (!QTest::qWaitFor([&] { return recorder.input()->started(); }, kTestWaitBackstopMs))
                return false;
            recorder.stop();
            if ((!finished.wait(kTestWaitBackstopMs) && finished.isEmpty()) || !finished.first().at(1).toBool())
                return false;
        }
        s->link.reset();
        s->camera->close();
        s->camera.release()->deleteLater();
        s->viewer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    static void expectReleased(int descriptors, int threadCount)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(openDescriptors() <= descriptors,
                                  qPrintable(QStringLiteral("%1 descriptors open, %2 before the viewers came")
                                                 .arg(openDescriptors())
                                                 .arg(descriptors)),
                                  kReleaseTimeoutMs);
        QTRY_VERIFY2_WITH_TIMEOUT(threads() <= threadCount,
                                  qPrintable(QStringLiteral("%1 threads, %2 before the viewers came").arg(threads()).arg(threadCount)),
                                  kReleaseTimeoutMs);
    }

private Q_SLOTS:
    void initTestCase();
    void viewersThatComeAndGoLeaveNothingBehind_data();
    void viewersThatComeAndGoLeaveNothingBehind();
};

void TestMediaRelease::initTestCase()
{
    QVERIFY2(_capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))),
             qPrintable(_capture.errorString()));
}

void TestMediaRelease::viewersThatComeAndGoLeaveNothingBehind_data()
{
    QTest::addColumn<bool>("record");
    QTest::newRow("watching") << false;
    QTest::newRow("watching and recording") << true;
}

void TestMediaRelease::viewersThatComeAndGoLeaveNothingBehind()
{
    QFETCH(bool, record);
    // A first viewer starts what GStreamer keeps for the whole process (its thread pools, the DTLS and nice
    // contexts); only what comes after it must be given back.
    QVERIFY(joinAndLeave(record));
    const int descriptors = openDescriptors();
    const int threadCount = threads();

    for (int cycle = 0; cycle < kCycles; ++cycle)
        QVERIFY2(joinAndLeave(record), qPrintable(QStringLiteral("viewer %1 got no pictures, or its recording did not finish").arg(cycle + 1)));

    QCOMPARE(_capture.feedCount(), 0);
    expectReleased(descriptors, threadCount);
}

QTEST_GUILESS_MAIN(TestMediaRelease)
#include "tst_media_release.moc"
