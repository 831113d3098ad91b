#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <QtTest>

#include "probe_relay.h"
#include "sink_recording.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

using Json = nlohmann::json;

// A camera and a viewer process on two test hosts, each playing through the test's sound server into a null sink of
// its own; what the sinks played is recorded from their monitors and measured. A sink that keeps time of its own
// (unlike fakesink) shows whether the received sound keeps up with it for a long talk.
class TestTalkBackSound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void talkBackAndTheCameraKeepPlayingThroughTalksAndPauses();
};

namespace {

constexpr int kTalks = 5;
constexpr qint64 kTalkMs = 30000;
constexpr qint64 kPauseMs = 5000;
// How long after a press the voice may take to come out of the camera, and after a release to stop. The first press
// also starts the camera's talk-back chain (its decoder and its stream on the sound server), which a machine loaded
// by a second suite has been seen to take past 1.5 s for.
constexpr qint64 kPathDelayMs = 1500;
constexpr qint64 kFirstPathDelayMs = 4000;
constexpr double kToneDbfs = -40.0;
constexpr double kSilenceDbfs = -50.0;
// A second that carries the tone for less than a quarter of its length is a voice falling silent (the fault this
// guards against left every second silent after the first few), and so is a talk that carries it for less than
// three quarters of its length. A machine loaded by a second suite makes a real sink underrun now and then, which is
// no fault of the path: seconds at 86 and 88 % were seen, and 41-45 % on a machine running four builds beside the
// suite.
constexpr double kRequiredShare = 0.25;
constexpr double kRequiredTalkShare = 0.75;

QString probe()
{
    return testProgramPath(QStringLiteral("media_probe"));
}

// The probe with its sound played into `sink` of the test's sound server.
QStringList playingInto(const QString &sink, const QStringList &arguments)
{
    return QStringList{QStringLiteral("PULSE_SINK=") + sink, QStringLiteral("VELMORA_AUDIO_SINK=pulsesink"), probe()}
           + arguments;
}

void send(QProcess *process, const Json &message)
{
    process->write(QByteArray::fromStdString(message.dump() + "\n"));
}

// Every second from `fromMs` on, up to `toMs`, that is mostly silent, and the whole stretch if it is.
QStringList quietSeconds(const SinkRecording &recording, qint64 fromMs, qint64 toMs, const QString &what)
{
    QStringList faults;
    if (const double share = recording.loudShare(kToneDbfs, fromMs, toMs); share < kRequiredTalkShare)
        faults << QStringLiteral("%1: carries the tone for only %2 % of its %3 s")
                      .arg(what)
                      .arg(share * 100, 0, 'f', 0)
                      .arg(double(toMs - fromMs) / 1000, 0, 'f', 0);
    for (qint64 second = fromMs; second + 1000 <= toMs; second += 1000) {
        const double share = recording.loudShare(kToneDbfs, second, second + 1000);
        if (share < kRequiredShare)
            faults << QStringLiteral("%1: second %2 s carries the tone for only %3 %")
                          .arg(what)
                          .arg(double(second - fromMs) / 1000, 0, 'f', 0)
                          .arg(share * 100, 0, 'f', 0);
    }
    return faults;
}

} // namespace

void TestTalkBackSound::talkBackAndTheCameraKeepPlayingThroughTalksAndPauses()
{
    if (geteuid() != 0)
        QSKIP("test hosts need root (run through scripts/test.sh)");
    if (!SinkRecording::serverIsUp()) {
        if (qEnvironmentVariableIsSet("VELMORA_TEST_SOUND_SERVER"))
            QFAIL("the suite's sound server does not answer");
        QSKIP("needs a sound server (run through scripts/test.sh)");
    }
    QElapsedTimer clock;
    clock.start();
    SinkRecording cameraOut(QStringLiteral("velmora_camera_out"), clock);
    SinkRecording viewerOut(QStringLiteral("velmora_viewer_out"), clock);
    QVERIFY2(cameraOut.isRecording(), qPrintable(cameraOut.error()));
    QVERIFY2(viewerOut.isRecording(), qPrintable(viewerOut.error()));
    QTimer collecting;
    QObject::connect(&collecting, &QTimer::timeout, [&] {
        cameraOut.collect();
        viewerOut.collect();
    });
    collecting.start(20);

    TestLan lan(2);
    QVERIFY2(lan.isUp(), qPrintable(lan.error()));
    const QString env = QStringLiteral("/usr/bin/env");
    std::unique_ptr<QProcess> camera(
        lan.start(0, env, playingInto(cameraOut.name(), {QStringLiteral("camera"), QStringLiteral("balanced")})));
    std::unique_ptr<QProcess> viewer(lan.start(1, env, playingInto(viewerOut.name(), {QStringLiteral("viewer")})));
    QVERIFY(camera->waitForStarted() && viewer->waitForStarted());
    ProbeRelay relay{camera.get(), viewer.get(), {}, {}};
    QObject relaying;
    QObject::connect(camera.get(), &QProcess::readyReadStandardOutput, &relaying, [&] { relay.pump(); });
    QObject::connect(viewer.get(), &QProcess::readyReadStandardOutput, &relaying, [&] { relay.pump(); });
    send(camera.get(), {{"type", "join"}, {"id", 1}});
    send(camera.get(), {{"type", "talk"}, {"id", 1}, {"on", true}}); // the camera plays what the viewer says

    // The camera's tone comes out of the viewer (the wait includes both processes loading their media plugins).
    QTRY_VERIFY_WITH_TIMEOUT(viewerOut.firstLouderThan(kToneDbfs, 0) >= 0, 45000);
    const qint64 viewerHears = viewerOut.windowTime(viewerOut.firstLouderThan(kToneDbfs, 0));

    QList<std::pair<qint64, qint64>> talks; // press and release times
    for (int talk = 0; talk < kTalks; ++talk) {
        const qint64 press = clock.elapsed();
        send(viewer.get(), {{"type", "talk"}, {"on", true}});
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= press + kTalkMs, kTalkMs + 5000);
        const qint64 release = clock.elapsed();
        send(viewer.get(), {{"type", "talk"}, {"on", false}});
        talks.append({press, release});
        QTRY_VERIFY_WITH_TIMEOUT(clock.elapsed() >= release + kPauseMs, kPauseMs + 5000);
    }
    const qint64 end = clock.elapsed();
    // Everything played until now has been recorded.
    QTRY_VERIFY(cameraOut.windowTime(cameraOut.levels().size()) >= end
        && viewerOut.windowTime(viewerOut.levels().size()) >= end);

    QStringList faults;
    qint64 quietFrom = 0;
    for (int talk = 0; talk < kTalks; ++talk) {
        const auto [press, release] = talks.at(talk);
        if (const double loudest = cameraOut.loudest(quietFrom, press); loudest > kSilenceDbfs)
            faults << QStringLiteral("the camera plays %1 dBFS before talk %2").arg(loudest, 0, 'f', 1).arg(talk + 1);
        const qsizetype onsetWindow = cameraOut.firstLouderThan(kToneDbfs, press);
        const qint64 onset = onsetWindow < 0 ? -1 : cameraOut.windowTime(onsetWindow);
        quietFrom = release + kPathDelayMs;
        const qint64 allowedDelay = talk == 0 ? kFirstPathDelayMs : kPathDelayMs;
        if (onset < 0 || onset > press + allowedDelay) {
            faults << QStringLiteral("talk %1 is not heard within %2 ms (%3)")
                          .arg(talk + 1)
                          .arg(allowedDelay)
                          .arg(onset < 0 ? QStringLiteral("never heard")
                                         : QStringLiteral("heard %1 ms after the press").arg(onset - press));
            continue;
        }
        // Every second from the voice's onset to the release carries it, after a first second in which the camera's
        // sink starts playing (on a loaded machine the first talk's first second once carried the tone for 86 %).
        // The onset's delay is not the path's steady delay (the first talk also waits for the camera's talk-back
        // chain to start), so the voice can end sooner after the release than it began after the press; the check
        // ends at the release.
        faults << quietSeconds(cameraOut, onset + 1000, release,
                               QStringLiteral("talk %1 (heard %2 ms after the press; seconds counted from 1 s after that)")
                                   .arg(talk + 1)
                                   .arg(onset - press));
    }
    if (const double loudest = cameraOut.loudest(quietFrom, end); loudest > kSilenceDbfs)
        faults << QStringLiteral("the camera plays %1 dBFS after the last talk").arg(loudest, 0, 'f', 1);
    faults << quietSeconds(viewerOut, viewerHears, end, QStringLiteral("the camera's sound in the viewer"));
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults of the sound (above)").arg(faults.size())));

    camera->closeWriteChannel();
    viewer->closeWriteChannel();
    QVERIFY(camera->waitForFinished(5000));
    QVERIFY(viewer->waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestTalkBackSound)
#include "tst_talk_back_sound.moc"
