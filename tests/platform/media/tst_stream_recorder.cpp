#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

#include <glib.h>

#include "peer_link.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/stream_recorder.h"
#include "platform/media/video_frame_sink.h"
#include "platform/media/viewer_peer.h"

// Counts GStreamer's criticals (a broken assumption inside an element: its state may be corrupt from then on) while
// it lives, from any thread, and still prints them.
class GStreamerCriticals
{
public:
    GStreamerCriticals()
        : _handler(g_log_set_handler("GStreamer", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL), &count, &_count))
    {
    }
    ~GStreamerCriticals() { g_log_remove_handler("GStreamer", _handler); }
    int count() const { return _count.load(); }

private:
    static void count(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer counter)
    {
        ++*static_cast<std::atomic<int> *>(counter);
        g_log_default_handler(domain, level, message, nullptr);
    }

    std::atomic<int> _count{0};
    guint _handler;
};

// Recording what a viewer receives, checked with GStreamer's own discoverer.
class TestStreamRecorder : public QObject
{
    Q_OBJECT

private:
    struct Session
    {
        CapturePipeline capture;
        std::unique_ptr<CameraPeer> camera;
        std::unique_ptr<ViewerPeer> viewer;
        std::unique_ptr<PeerLink> link;
    };

    static std::unique_ptr<Session> connect()
    {
        auto s = std::make_unique<Session>();
        if (!s->capture.start(CaptureProfile::forStreamQuality(QStringLiteral("dataSaver"))))
            return nullptr;
        const WebRtcPeer::Config loopback{{}, true};
        s->camera = std::make_unique<CameraPeer>(&s->capture, loopback);
        s->viewer = std::make_unique<ViewerPeer>(loopback);
        s->link = std::make_unique<PeerLink>(s->camera.get(), s->viewer.get());
        if (!s->camera->start())
            return nullptr;
        return s;
    }

    // gst-discoverer's description of a file: its duration in seconds and its stream lines.
    static QString discover(const QString &path)
    {
        QProcess discoverer;
        discoverer.start(QStringLiteral("gst-discoverer-1.0"), {path});
        if (!discoverer.waitForFinished(20000))
            return QStringLiteral("discoverer timed out");
        return QString::fromUtf8(discoverer.readAllStandardOutput() + discoverer.readAllStandardError());
    }

    static double durationSeconds(const QString &report)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Duration: (\\d+):(\\d+):(\\d+\\.\\d+)")).match(report);
        if (!match.hasMatch())
            return -1;
        return match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60 + match.captured(3).toDouble();
    }

private Q_SLOTS:
    void recordingIsAValidMp4WithVideoAndSound_data();
    void recordingIsAValidMp4WithVideoAndSound();
    void stopBeforeAnyKeyFrameReportsAnIncompleteRecording();
};

void TestStreamRecorder::recordingIsAValidMp4WithVideoAndSound_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("closeViewer");
    QTest::newRow("10 s, stopped") << 10 << false;
    QTest::newRow("3 s, ended by closing the viewer") << 3 << true;
}

void TestStreamRecorder::recordingIsAValidMp4WithVideoAndSound()
{
    QFETCH(int, seconds);
    QFETCH(bool, closeViewer);
    QTemporaryDir dir;
    auto s = connect();
    QVERIFY(s);
    QTRY_VERIFY(s->viewer->videoSink()->framesReceived() > 3);

    StreamRecorder recorder;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY2(recorder.start(path), qPrintable(recorder.errorString()));
    QSignalSpy began(&recorder, &StreamRecorder::writingStarted);
    s->viewer->attachRecorder(&recorder);
    QSignalSpy finished(&recorder, &StreamRecorder::finished);
    // The file's time is counted from its first key frame, which the viewer asked the camera for.
    QVERIFY(began.wait(kTestWaitBackstopMs));
    QTest::qWait(seconds * 1000);
    const quint64 framesBefore = s->viewer->videoSink()->framesReceived();
    if (closeViewer)
        s->viewer->close();
    else
        recorder.stop();
    QVERIFY(finished.wait(kTestWaitBackstopMs));
    QCOMPARE(finished.first().at(0).toString(), path);
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(!recorder.isRecording());

    const QString report = discover(path);
    QVERIFY2(report.contains(QRegularExpression(QStringLiteral("video #\\d+: H\\.264"))), qPrintable(report));
    QVERIFY2(report.contains(QRegularExpression(QStringLiteral("audio #\\d+: Opus"))), qPrintable(report));
    // As long as the time from the file's start to the stop (the start's report may reach this thread late, which
    // only lengthens the file against it).
    const double duration = durationSeconds(report);
    QVERIFY2(duration >= seconds - 0.5 && duration <= seconds + 1.5, qPrintable(report));
    QCOMPARE(began.size(), 1); // once, though a key frame came every 2 s

    if (!closeViewer) {
        // The live picture went on while the file was written and closed.
        QTRY_VERIFY(s->viewer->videoSink()->framesReceived() > framesBefore + 5);
    }
}

void TestStreamRecorder::stopBeforeAnyKeyFrameReportsAnIncompleteRecording()
{
    // Record pressed twice in quick succession. The muxer never had a stream: an end-of-stream sent into it broke its
    // state (criticals in about one stop of fifty), so the pipeline only stops.
    QTemporaryDir dir;
    const GStreamerCriticals criticals;
    for (int attempt = 0; attempt < 200; ++attempt) {
        StreamRecorder recorder;
        QVERIFY(recorder.start(dir.filePath(QStringLiteral("empty.mp4"))));
        QSignalSpy finished(&recorder, &StreamRecorder::finished);
        recorder.stop();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished.first().at(1).toBool());
        QVERIFY(!recorder.isRecording());
    }
    QCOMPARE(criticals.count(), 0);
    StreamRecorder recorder;
    QVERIFY(!recorder.start(QStringLiteral("/nonexistent-folder/clip.mp4")));
}

QTEST_GUILESS_MAIN(TestStreamRecorder)
#include "tst_stream_recorder.moc"
