// Media benchmark (not a test): camera-process CPU with 1 and with 4 viewers at 720p24, and the time from a viewer's
// start to its first decoded frame, on two test hosts joined by veth. Needs root inside a network namespace of its
// own, e.g.:  unshare --net sh -c 'ip link set lo up; VELMORA_TEST_MEDIA=1 VELMORA_AUDIO_SINK=fakesink build/bench/media_bench'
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

using Json = nlohmann::json;

namespace {

constexpr int kRuns = 3;
constexpr int kMeasureMs = 6000;

QString probe()
{
    return QStringLiteral(VELMORA_TEST_BIN_DIR "/media_probe");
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Session
{
    std::unique_ptr<QProcess> camera;
    std::vector<std::unique_ptr<QProcess>> viewers;
    std::vector<double> firstFrameMs;
    std::vector<qint64> frames;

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
                } else if (type == "first-frame") {
                    firstFrameMs[i] = message.value("ms", 0.0);
                } else if (type == "report") {
                    frames[i] = message.value("frames", 0);
                }
            }
        }
    }
};

// One run: a camera and `viewerCount` viewers; returns the camera's CPU share (1.0 = one core) while all play.
double run(const TestLan &lan, int viewerCount, std::vector<double> &firstFrames)
{
    Session session;
    session.camera.reset(lan.start(0, probe(), {QStringLiteral("camera"), QStringLiteral("balanced")}));
    session.camera->waitForStarted();
    QObject::connect(session.camera.get(), &QProcess::readyReadStandardOutput, [&] { session.pump(); });
    QTest::qWait(1000); // the capture settles before viewers come
    session.firstFrameMs.assign(viewerCount, -1);
    session.frames.assign(viewerCount, 0);
    for (int i = 0; i < viewerCount; ++i) {
        session.viewers.emplace_back(lan.start(1, probe(), {QStringLiteral("viewer")}));
        QProcess *viewer = session.viewers.back().get();
        viewer->waitForStarted();
        QObject::connect(viewer, &QProcess::readyReadStandardOutput, [&] { session.pump(); });
        session.camera->write(QByteArray::fromStdString(Json{{"type", "join"}, {"id", i + 1}}.dump() + "\n"));
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()
           && std::any_of(session.firstFrameMs.begin(), session.firstFrameMs.end(), [](double ms) { return ms < 0; }))
        QTest::qWait(50);
    for (double ms : session.firstFrameMs) {
        if (ms >= 0)
            firstFrames.push_back(ms);
    }
    QTest::qWait(1000);
    const double before = cpuSeconds(session.camera->processId());
    QElapsedTimer window;
    window.start();
    QTest::qWait(kMeasureMs);
    const double share = (cpuSeconds(session.camera->processId()) - before) / (double(window.elapsed()) / 1000.0);
    for (auto &viewer : session.viewers)
        viewer->closeWriteChannel();
    session.camera->closeWriteChannel();
    for (auto &viewer : session.viewers)
        viewer->waitForFinished(5000);
    session.camera->waitForFinished(5000);
    return share;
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
    std::vector<double> one;
    std::vector<double> four;
    std::vector<double> firstFrames;
    for (int i = 0; i < kRuns; ++i) {
        one.push_back(run(lan, 1, firstFrames));
        four.push_back(run(lan, 4, firstFrames));
        printf("run %d: camera CPU 1 viewer %.1f %%, 4 viewers %.1f %%\n", i + 1, one.back() * 100, four.back() * 100);
        fflush(stdout);
    }
    const double oneMedian = median(one);
    const double fourMedian = median(four);
    printf("camera CPU at 720p24, median of %d runs: 1 viewer %.1f %% of a core, 4 viewers %.1f %%\n", kRuns,
           oneMedian * 100, fourMedian * 100);
    printf("ratio 4 viewers / 1 viewer: %.2f (goal: under 1.4)\n", oneMedian > 0 ? fourMedian / oneMedian : 0.0);
    printf("viewer start to first decoded frame, median of %zu viewers: %.0f ms (goal: under 1000 ms)\n",
           firstFrames.size(), median(firstFrames));
    return 0;
}
