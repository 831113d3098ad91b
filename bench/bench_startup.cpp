// Start-up time: from starting the app's process to the first frame of the brand intro, over a fresh profile
// each run. Prints the median and, as the baselines measured in the same run, the median first frame of a Qt Quick
// program with one Rectangle (bare_quick_start, built beside this one) and the median start of a bare Qt process
// (the same binary asked for an unknown platform plugin list, which exits after loading Qt), with the ratios.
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

// Milliseconds from start() until `line` appears in the output, or -1.
double timeUntil(const QString &program, const QStringList &args, const QProcessEnvironment &env, const char *line)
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

    std::vector<double> firstFrame, bareQuickFrame, bareQt;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir dir;
        const double ms = timeUntil(velmora, {}, freshProfile(dir), "first frame shown");
        if (ms < 0) {
            std::fprintf(stderr, "run %d: no first frame within 10 s\n", i);
            return 1;
        }
        firstFrame.push_back(ms);
        bareQuickFrame.push_back(timeUntil(bareQuick, {}, freshProfile(dir), "first frame shown"));
        QProcessEnvironment bare = freshProfile(dir);
        bare.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("list-platforms-and-exit"));
        bareQt.push_back(timeUntil(velmora, {}, bare, "Available platform plugins"));
    }
    const double frameMs = median(firstFrame);
    const double bareMs = median(bareQt);
    const double quickMs = median(bareQuickFrame);
    std::printf("runs:                          %d\n", runs);
    std::printf("process start to first frame:  %.1f ms median (min %.1f, max %.1f)\n", frameMs,
                *std::min_element(firstFrame.begin(), firstFrame.end()),
                *std::max_element(firstFrame.begin(), firstFrame.end()));
    std::printf("one-Rectangle Qt Quick program: %.1f ms median to its first frame\n", quickMs);
    std::printf("bare Qt process start:         %.1f ms median\n", bareMs);
    std::printf("first frame / one Rectangle:   %.2f (goal <= %.2f)\n", quickMs > 0 ? frameMs / quickMs : 0.0,
                kGoalRatio);
    std::printf("first frame / bare start:      %.2f\n", bareMs > 0 ? frameMs / bareMs : 0.0);
    return 0;
}
