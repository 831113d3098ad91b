// Start-up time: from starting the app's process to the first frame of the brand intro. Prints the medians and, as
// the baselines measured in the same run, the median first frame of a Qt Quick program with one Rectangle
// (bare_quick_start, built beside this one) and the median start of a bare Qt process (the same binary asked for an
// unknown platform plugin list, which exits after loading Qt), with the ratios.
//
// Each program starts twice on a fresh profile of its own: the first start finds empty caches, among them the
// graphics driver's and Qt's shader caches (on a software renderer, compiling the shaders of the first frame is a
// large part of a first start); the second start is any later one, with the caches the first one filled. The first
// start runs on for a while after its first frame, as a first start does, so that the driver's cache, written in
// the background, is complete. Neither program ever sees the other's caches.
//
// Run it where the app may start (a network namespace of its own, a display):
//   unshare --net -- xvfb-run -a build/bench/bench_startup [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

constexpr double kGoalRatio = 1.25; // of the one-Rectangle program's first frame
constexpr int kFirstStartLingerMs = 2000;

QProcessEnvironment freshProfile(const QTemporaryDir &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.features.info=true"));
    return env;
}

// Milliseconds from start() until `line` appears in the output, or -1. The program is ended then, or `lingerMs`
// later.
double timeUntil(const QString &program, const QStringList &args, const QProcessEnvironment &env, const char *line,
                 int lingerMs = 0)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    const auto start = std::chrono::steady_clock::now();
    process.start(program, args);
    double ms = -1;
    while (process.waitForReadyRead(10000)) {
        output += process.readAll();
        if (output.contains(line)) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    if (lingerMs > 0)
        process.waitForFinished(lingerMs);
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished();
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString velmora = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/velmora");
    const QString bareQuick = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_quick_start");

    std::vector<double> firstStart, laterStart, bareFirstStart, bareLaterStart, bareQt;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir appProfile;
        for (std::vector<double> *times : {&firstStart, &laterStart}) {
            const int lingerMs = times == &firstStart ? kFirstStartLingerMs : 0;
            const double ms = timeUntil(velmora, {}, freshProfile(appProfile), "first frame shown", lingerMs);
            if (ms < 0) {
                std::fprintf(stderr, "run %d: no first frame within 10 s\n", i);
                return 1;
            }
            times->push_back(ms);
        }
        QTemporaryDir bareProfile;
        for (std::vector<double> *times : {&bareFirstStart, &bareLaterStart}) {
            const int lingerMs = times == &bareFirstStart ? kFirstStartLingerMs : 0;
            times->push_back(timeUntil(bareQuick, {}, freshProfile(bareProfile), "first frame shown", lingerMs));
        }
        QTemporaryDir qtProfile;
        QProcessEnvironment bare = freshProfile(qtProfile);
        bare.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("list-platforms-and-exit"));
        bareQt.push_back(timeUntil(velmora, {}, bare, "Available platform plugins"));
    }
    const auto ratio = [](double value, double baseline) { return baseline > 0 ? value / baseline : 0.0; };
    const double firstMs = median(firstStart);
    const double laterMs = median(laterStart);
    const double bareFirstMs = median(bareFirstStart);
    const double bareLaterMs = median(bareLaterStart);
    std::printf("runs:                                      %d\n", runs);
    std::printf("app, first start, to first frame:          %.1f ms median (min %.1f, max %.1f)\n", firstMs,
                *std::min_element(firstStart.begin(), firstStart.end()),
                *std::max_element(firstStart.begin(), firstStart.end()));
    std::printf("app, later start:                          %.1f ms median\n", laterMs);
    std::printf("one-Rectangle program, first / later start: %.1f / %.1f ms median\n", bareFirstMs, bareLaterMs);
    std::printf("bare Qt process start:                     %.1f ms median\n", median(bareQt));
    std::printf("first start / one Rectangle's first start: %.2f (goal <= %.2f)\n", ratio(firstMs, bareFirstMs),
                kGoalRatio);
    std::printf("later start / one Rectangle's later start: %.2f (goal <= %.2f)\n", ratio(laterMs, bareLaterMs),
                kGoalRatio);
    std::printf("first start / bare Qt start:               %.2f\n", ratio(firstMs, median(bareQt)));
    return 0;
}
