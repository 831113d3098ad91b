// Start-up time: from starting the app's process to the first frame of the brand intro. Prints the medians and, as
// the baselines measured in the same run, the median first frame of a Qt Quick program with one Rectangle
// (bare_quick_start, built beside this one) and the median start of a bare Qt process (the same binary asked for an
// unknown platform plugin list, which exits after loading Qt), with the ratios. A third baseline is the floor under
// the app's own work: the same program in the app's style (an ApplicationWindow of three Material labels, the
// intro's texts) with every library the app links and the program does not preloaded, so that it pays the app's
// loading and linking too.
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
#include <QSet>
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

// The shared libraries `program` loads at its start (ldd's resolved paths), in ldd's order.
QStringList linkedLibraries(const QString &program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), { program });
    ldd.waitForFinished();
    QStringList paths;
    for (const QByteArray &line : ldd.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 3 && fields.at(1) == "=>" && fields.at(2).startsWith('/'))
            paths << QString::fromLocal8Bit(fields.at(2));
    }
    return paths;
}

// The app's libraries that `baseline` does not link, as an LD_PRELOAD list.
QString librariesBeyond(const QString &app, const QString &baseline)
{
    const QStringList own = linkedLibraries(baseline);
    const QSet<QString> theirs(own.begin(), own.end());
    QStringList extra;
    for (const QString &path : linkedLibraries(app)) {
        if (!theirs.contains(path))
            extra << path;
    }
    return extra.join(u':');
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

    const QString appLibraries = librariesBeyond(velmora, bareQuick);
    std::vector<double> firstStart, laterStart, bareFirstStart, bareLaterStart, styledLaterStart, bareQt;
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
        QTemporaryDir styledProfile;
        QProcessEnvironment styled = freshProfile(styledProfile);
        styled.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Material"));
        styled.insert(QStringLiteral("LD_PRELOAD"), appLibraries);
        const QStringList styledArgs { QStringLiteral("--styled") };
        timeUntil(bareQuick, styledArgs, styled, "first frame shown", kFirstStartLingerMs); // fills its caches
        styledLaterStart.push_back(timeUntil(bareQuick, styledArgs, styled, "first frame shown"));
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
    std::printf("the app's style and libraries, later start: %.1f ms median (%lld libraries preloaded)\n",
                median(styledLaterStart), static_cast<long long>(appLibraries.count(u':') + 1));
    std::printf("bare Qt process start:                     %.1f ms median\n", median(bareQt));
    std::printf("first start / one Rectangle's first start: %.2f (goal <= %.2f)\n", ratio(firstMs, bareFirstMs),
                kGoalRatio);
    std::printf("later start / one Rectangle's later start: %.2f (goal <= %.2f)\n", ratio(laterMs, bareLaterMs),
                kGoalRatio);
    std::printf("the app's style and libraries / one Rectangle, later start: %.2f (the floor under the app's own work)\n",
                ratio(median(styledLaterStart), bareLaterMs));
    std::printf("later start / the app's style and libraries: %.2f\n", ratio(laterMs, median(styledLaterStart)));
    std::printf("first start / bare Qt start:               %.2f\n", ratio(firstMs, median(bareQt)));
    return 0;
}
