// Media benchmark (not a test): what the camera costs at 720p24, each figure printed as a ratio to its baseline
// measured in the same run, on two test hosts joined by veth:
//   - camera CPU idle (no viewer), with 1 and with 4 viewers (once their connections are steady), against one plain
//     GStreamer encode of the same test sources (`media_probe plain`: the camera's test sources, x264enc and opusenc
//     with the camera's settings, nothing else); and, to tell our own idle work from the test sources' cost, the
//     bare test sources (`media_probe sources`) against the same encode;
//   - camera memory (RSS) idle and with 4 viewers, against the plain encode's;
//   - the first viewer of a freshly started, idle camera: join to its first decoded frame, against the next viewer's
//     join to first frame on the same camera, over 20 cameras.
// Needs root inside a network namespace of its own, e.g.:
//   unshare --net sh -c 'ip link set lo up; taskset -c 0,1 build/bench/media_bench'
// VELMORA_CAMERA_PROBE names another media_probe (say, one built from an earlier commit) to run the camera with; the
// viewers and the plain encode stay this build's.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/test_lan.h"
#include "support/test_paths.h"

using Json = nlohmann::json;

namespace {

constexpr int kCpuRuns = 6;
constexpr int kJoinRuns = 20;
constexpr int kSettleMs = 1000;
// The camera's ICE agent for a viewer goes on checking its other candidate pairs for a few seconds after the chosen
// one carries the stream (measured: 50 wake-ups a second per viewer, for about 5 s); the steady cost is measured
// after that.
constexpr int kSteadyAfterPlayingMs = 8000;
// A camera's start-up work (its own and the one-time WebRTC set-up it does ahead) is over before its CPU is measured.
constexpr int kStartUpMs = 3000;
constexpr int kMeasureMs = 6000;

QString probe()
{
    return testProgramPath(QStringLiteral("media_probe"));
}

QString cameraProbe(const QString &mode)
{
    return mode == QLatin1String("camera") && qEnvironmentVariableIsSet("VELMORA_CAMERA_PROBE")
        ? qEnvironmentVariable("VELMORA_CAMERA_PROBE")
        : probe();
}

// CPU time (user + system) of a process, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields after the command: state is [0], utime [11], stime [12].
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Resident memory of a process, in MB.
double rssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double ratio(double value, double baseline)
{
    return baseline > 0 ? value / baseline : 0;
}

// A camera probe and its viewer probes, with the signalling relayed between them. Times are the bench's own: a
// viewer's first frame counts from the moment its join was sent.
struct Session
{
    std::unique_ptr<QProcess> camera;
    std::vector<std::unique_ptr<QProcess>> viewers;
    std::vector<bool> ready;
    std::vector<qint64> joinedAt;
    std::vector<qint64> firstFrameMs;
    QElapsedTimer clock;

    Session() { clock.start(); }

    ~Session()
    {
        for (auto &viewer : viewers)
            viewer->closeWriteChannel();
        if (camera)
            camera->closeWriteChannel();
        for (auto &viewer : viewers)
            viewer->waitForFinished(5000);
        if (camera)
            camera->waitForFinished(5000);
    }

    static QList<Json> lines(QProcess *process)
    {
        QList<Json> out;
        while (process->canReadLine()) {
            Json message = Json::parse(process->readLine().toStdString(), nullptr, false);
            if (message.is_object())
                out << message;
        }
        return out;
    }

    void startCamera(const TestLan &lan, const QString &mode)
    {
        camera.reset(lan.start(0, cameraProbe(mode), {mode, QStringLiteral("balanced")}));
        camera->waitForStarted();
        QObject::connect(camera.get(), &QProcess::readyReadStandardOutput, [this] { pump(); });
    }

    // Starts viewer processes and waits until each reports (its engine is up), so that a join measures the
    // camera's side and the connection, not a process start.
    void startViewers(const TestLan &lan, int count)
    {
        for (int i = 0; i < count; ++i) {
            viewers.emplace_back(lan.start(1, probe(), {QStringLiteral("viewer")}));
            viewers.back()->waitForStarted();
            QObject::connect(viewers.back().get(), &QProcess::readyReadStandardOutput, [this] { pump(); });
        }
        ready.assign(viewers.size(), false);
        joinedAt.assign(viewers.size(), -1);
        firstFrameMs.assign(viewers.size(), -1);
        waitFor([this] { return std::all_of(ready.begin(), ready.end(), [](bool r) { return r; }); });
    }

    void join(int index)
    {
        joinedAt[index] = clock.elapsed();
        camera->write(QByteArray::fromStdString(Json{{"type", "join"}, {"id", index + 1}}.dump() + "\n"));
    }

    bool allPlaying() const
    {
        return std::all_of(firstFrameMs.begin(), firstFrameMs.end(), [](qint64 ms) { return ms >= 0; });
    }

    template<typename Condition>
    static bool waitFor(Condition condition, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition() && !deadline.hasExpired())
            QTest::qWait(5);
        return condition();
    }

    void pump()
    {
        for (const Json &message : lines(camera.get())) {
            const int id = message.value("id", 0);
            const std::string type = message.value("type", "");
            if ((type == "offer" || type == "candidate") && id >= 1 && id <= int(viewers.size()))
                viewers[id - 1]->write(QByteArray::fromStdString(message.dump() + "\n"));
        }
        for (size_t i = 0; i < viewers.size(); ++i) {
            for (Json message : lines(viewers[i].get())) {
                const std::string type = message.value("type", "");
                if (type == "answer" || type == "candidate") {
                    message["id"] = int(i + 1);
                    camera->write(QByteArray::fromStdString(message.dump() + "\n"));
                } else if (type == "first-frame" && firstFrameMs[i] < 0 && joinedAt[i] >= 0) {
                    firstFrameMs[i] = clock.elapsed() - joinedAt[i];
                } else if (type == "report") {
                    ready[i] = true;
                }
            }
        }
    }
};

struct Usage
{
    double cpu = 0; ///< share of one core
    double rss = 0; ///< MB
};

// The CPU share and memory of the camera process over the measuring window.
Usage measure(qint64 pid)
{
    const double before = cpuSeconds(pid);
    QElapsedTimer window;
    window.start();
    QTest::qWait(kMeasureMs);
    return {(cpuSeconds(pid) - before) / (double(window.elapsed()) / 1000.0), rssMb(pid)};
}

// One run: a camera (or the plain encode) with `viewerCount` viewers, measured once every viewer plays.
Usage run(const TestLan &lan, const QString &mode, int viewerCount)
{
    Session session;
    session.startCamera(lan, mode);
    QTest::qWait(kStartUpMs);
    session.startViewers(lan, viewerCount);
    for (int i = 0; i < viewerCount; ++i)
        session.join(i);
    if (!Session::waitFor([&] { return session.allPlaying(); }))
        fprintf(stderr, "a viewer did not play\n");
    QTest::qWait(viewerCount > 0 ? kSteadyAfterPlayingMs : kSettleMs);
    return measure(session.camera->processId());
}

struct Joins
{
    std::vector<double> first;
    std::vector<double> next;
};

// A fresh camera left idle for a moment, then its first viewer, then (once that one plays) a second one.
void joinRun(const TestLan &lan, Joins &joins)
{
    Session session;
    session.startCamera(lan, QStringLiteral("camera"));
    session.startViewers(lan, 2);
    QTest::qWait(kSettleMs);
    for (int i = 0; i < 2; ++i) {
        session.join(i);
        if (!Session::waitFor([&] { return session.firstFrameMs[i] >= 0; }, 10000)) {
            fprintf(stderr, "viewer %d did not play within 10 s\n", i + 1);
            return;
        }
    }
    joins.first.push_back(double(session.firstFrameMs[0]));
    joins.next.push_back(double(session.firstFrameMs[1]));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (geteuid() != 0) {
        fprintf(stderr, "media_bench needs root in a network namespace of its own (see the comment at the top)\n");
        return 2;
    }
    qputenv("VELMORA_TEST_MEDIA", "1");
    if (!qEnvironmentVariableIsSet("VELMORA_AUDIO_SINK"))
        qputenv("VELMORA_AUDIO_SINK", "fakesink");
    TestLan lan(2);
    if (!lan.isUp()) {
        fprintf(stderr, "test hosts: %s\n", qPrintable(lan.error()));
        return 1;
    }

    std::vector<double> plainCpu, plainRss, sourcesCpu, idleCpu, idleRss, oneCpu, fourCpu, fourRss;
    for (int i = 0; i < kCpuRuns; ++i) {
        const Usage plain = run(lan, QStringLiteral("plain"), 0);
        const Usage sources = run(lan, QStringLiteral("sources"), 0);
        const Usage idle = run(lan, QStringLiteral("camera"), 0);
        const Usage one = run(lan, QStringLiteral("camera"), 1);
        const Usage four = run(lan, QStringLiteral("camera"), 4);
        plainCpu.push_back(plain.cpu);
        plainRss.push_back(plain.rss);
        sourcesCpu.push_back(sources.cpu);
        idleCpu.push_back(idle.cpu);
        idleRss.push_back(idle.rss);
        oneCpu.push_back(one.cpu);
        fourCpu.push_back(four.cpu);
        fourRss.push_back(four.rss);
        printf("run %d: CPU %% of a core: plain encode %.1f, bare sources %.1f, camera idle %.1f, 1 viewer %.1f, "
               "4 viewers %.1f; RSS MB: plain %.0f, idle %.0f, 4 viewers %.0f\n",
               i + 1, plain.cpu * 100, sources.cpu * 100, idle.cpu * 100, one.cpu * 100, four.cpu * 100, plain.rss,
               idle.rss, four.rss);
        fflush(stdout);
    }
    Joins joins;
    for (int i = 0; i < kJoinRuns; ++i)
        joinRun(lan, joins);

    const double plain = median(plainCpu);
    printf("\nmedians of %d runs at 720p24; baseline: one plain x264enc + opusenc encode of the test sources, "
           "%.1f %% of a core, %.0f MB\n", kCpuRuns, plain * 100, median(plainRss));
    printf("camera CPU idle / plain encode:        %.2f  (goal <= 0.35)\n", ratio(median(idleCpu), plain));
    printf("  of which the bare test sources:      %.2f  (camera idle beyond them: %.2f)\n",
           ratio(median(sourcesCpu), plain), ratio(median(idleCpu) - median(sourcesCpu), plain));
    printf("camera CPU 1 viewer / plain encode:    %.2f  (goal <= 1.15)\n", ratio(median(oneCpu), plain));
    printf("camera CPU 4 viewers / 1 viewer:       %.2f  (no goal: a tee -> webrtcbin baseline pays as much per "
           "viewer)\n", ratio(median(fourCpu), median(oneCpu)));
    printf("camera RSS idle / plain encode:        %.2f  (%.0f MB; goal <= 80 MB)\n",
           ratio(median(idleRss), median(plainRss)), median(idleRss));
    printf("camera RSS 4 viewers / plain encode:   %.2f  (%.0f MB; goal <= 130 MB)\n",
           ratio(median(fourRss), median(plainRss)), median(fourRss));
    const double first = median(joins.first);
    const double next = median(joins.next);
    const double worst = joins.first.empty() ? 0 : *std::max_element(joins.first.begin(), joins.first.end());
    printf("first viewer of an idle camera, join to first frame, %zu of %d cameras: median %.0f ms, worst %.0f ms; "
           "next viewer median %.0f ms\n", joins.first.size(), kJoinRuns, first, worst, next);
    printf("first viewer / next viewer:            %.2f  (worst / next %.2f; goal: worst <= 600 ms)\n",
           ratio(first, next), ratio(worst, next));
    return 0;
}
