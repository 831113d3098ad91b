// Browser page benchmark (not a test): what the camera's browser viewer page costs the browser, and what the camera
// pays for browser viewers, each beside the plain way measured in the same run. The camera station (velmora-camera
// --test-source, LAN route only, no approval) and the baseline (`media_probe tee`: the camera's test sources encoded
// as the camera encodes them into a tee, with a queue, a payloader and a webrtcbin per viewer) run on one test LAN
// host; headless Chromium viewers run on another (this process's namespace, joined to the LAN). The camera's viewers
// open its page from its LAN server; the baseline's open a minimal page (one video element, an answer, nothing
// else). Printed, each as camera / baseline:
//   - Chromium's CPU (every process of each browser) with 1 and 4 pages, once their connections are steady;
//   - the frames Chromium drops at render (the video's droppedVideoFrames) per second and page, and the frames
//     it shows;
//   - the camera's (the probe's) CPU and memory (RSS) with no viewer and with 1 and 4;
//   - joins: page navigation to its first frame shown, in steps (page loaded, socket open to offer received, offer
//     to first frame), one page at a time on a sender that runs and has had a viewer before.
// Needs root inside a network namespace of its own, pinned off the lead's cores, e.g.:
//   unshare --net sh -c 'ip link set lo up; taskset -c 2-7 build/bench/browser_page_bench'
// VELMORA_BENCH_REPS (3) and VELMORA_BENCH_JOINS (6) change the numbers of repetitions; VELMORA_BENCH_CAMERA names
// another build's velmora-camera (say, of an earlier commit) to measure instead of this build's.
// VELMORA_BENCH_CPU_SLOWDOWN=N has Chromium run both pages' main threads N times slower, as on a phone or on this
// machine under heavy load, where a page's own work decides its join; meant for joins alone (VELMORA_BENCH_REPS=0).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerResponse>
#include <QProcess>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "features/viewer/camera_station.h"
#include "support/devtools_browser.h"
#include "support/loopback_http_server.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"
#include "support/test_paths.h"

using PageJson = nlohmann::json; // the pages' and the probe's messages (the app's Json keeps key order)

namespace {

constexpr quint16 kLanPort = 18824;
constexpr int kStartUpMs = 3000;
// The ICE agents go on checking their other candidate pairs for a few seconds after the chosen one carries the
// stream; the steady costs are measured after that.
constexpr int kSteadyMs = 8000;
constexpr int kMeasureMs = 10000;
constexpr int kLeaveMs = 3000;
constexpr int kLiveWaitMs = 30000;
const int kPageCounts[] = {1, 4};

// The baseline's page: a video element and the answer, nothing drawn or polled besides.
const char kMinimalPage[] = R"HTML(<!doctype html>
<html><head><meta charset="utf-8"><title>minimal viewer</title>
<style>html, body { margin: 0; height: 100%; background: #000; }
video { width: 100%; height: 100%; display: block; }</style>
</head><body><video id="video" autoplay muted playsinline></video>
<script>
const query = new URLSearchParams(location.search);
const ws = new WebSocket('ws://127.0.0.1:' + query.get('port') + '/?id=' + query.get('id'));
const send = (message) => ws.send(JSON.stringify(message));
let pc = null;
ws.onmessage = async (event) => {
  const message = JSON.parse(event.data);
  if (message.type === 'offer') {
    pc = new RTCPeerConnection({iceServers: []});
    pc.onicecandidate = (e) => { if (e.candidate && e.candidate.candidate)
      send({type: 'candidate', candidate: e.candidate.candidate, sdpMLineIndex: e.candidate.sdpMLineIndex}); };
    pc.ontrack = (e) => { const video = document.getElementById('video');
      if (!video.srcObject) video.srcObject = e.streams[0] || new MediaStream([e.track]); };
    await pc.setRemoteDescription({type: 'offer', sdp: message.sdp});
    await pc.setLocalDescription(await pc.createAnswer());
    send({type: 'answer', sdp: pc.localDescription.sdp});
  } else if (message.type === 'candidate' && pc) {
    await pc.addIceCandidate({candidate: message.candidate, sdpMLineIndex: message.sdpMLineIndex});
  }
};
</script></body></html>
)HTML";

// Times of a page's join, in ms since its navigation began: socket open, first offer received, first frame shown.
const char kJoinTimesScript[] = R"JS(
(() => {
  const times = window.__joinTimes = {};
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('open', () => { if (times.socket === undefined) times.socket = performance.now(); });
      this.addEventListener('message', (e) => {
        if (times.offer === undefined && e.data.length < 65536 && /"type":\s*"offer"/.test(e.data))
          times.offer = performance.now();
      });
    }
  };
  document.addEventListener('DOMContentLoaded', () => {
    const video = document.querySelector('video');
    if (video) video.requestVideoFrameCallback(() => { times.frame = performance.now(); });
  });
})();
)JS";

const QString kPlaybackQuality = QStringLiteral(
    "(() => { const v = document.querySelector('video'); if (!v || !v.srcObject) return null;"
    " const q = v.getVideoPlaybackQuality(); return [q.totalVideoFrames, q.droppedVideoFrames]; })()");

QString probe()
{
    return testProgramPath(QStringLiteral("media_probe"));
}

// CPU seconds (user + system) of a process and, with `withChildren`, of all its descendants.
double cpuSeconds(qint64 pid, bool withChildren = false)
{
    std::map<qint64, qint64> parents;
    std::map<qint64, double> seconds;
    const QStringList entries = withChildren ? QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)
                                             : QStringList{QString::number(pid)};
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // After the command: state [0], parent [1], utime [11], stime [12].
        parents[id] = fields.value(1).toLongLong();
        seconds[id] = (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    double total = 0;
    for (const auto &[id, used] : seconds) {
        for (qint64 at = id; at > 1; at = parents.count(at) ? parents[at] : 0) {
            if (at == pid) {
                total += used;
                break;
            }
        }
    }
    return total;
}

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

/// The tee baseline as a process on the camera's host, and the minimal pages' signalling relayed to it.
class TeeBaseline
{
public:
    explicit TeeBaseline(const TestLan &lan) : _lan(lan)
    {
        _page.setHandler([](const QHttpServerRequest &) {
            return QHttpServerResponse(QByteArrayLiteral("text/html"), QByteArray(kMinimalPage));
        });
        _page.start();
        _signalling.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_signalling, &QWebSocketServer::newConnection, [this] { accept(); });
    }
    ~TeeBaseline() { stop(); }

    QString pageUrl(int id) const
    {
        return _page.httpUrl(QStringLiteral("/")).toString()
            + QStringLiteral("?port=%1&id=%2").arg(_signalling.serverPort()).arg(id);
    }

    void start()
    {
        _probe.reset(_lan.start(0, probe(), {QStringLiteral("tee"), QStringLiteral("balanced")}));
        _probe->waitForStarted();
        QObject::connect(_probe.get(), &QProcess::readyReadStandardOutput, [this] { fromProbe(); });
    }
    void stop()
    {
        if (!_probe)
            return;
        _probe->closeWriteChannel();
        if (!_probe->waitForFinished(5000))
            _probe->kill();
        _probe.reset();
    }
    qint64 pid() const { return _probe ? _probe->processId() : 0; }

private:
    void accept()
    {
        QWebSocket *socket = _signalling.nextPendingConnection();
        socket->setParent(&_signalling);
        const int id = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("id")).toInt();
        _pages[id] = socket;
        QObject::connect(socket, &QWebSocket::textMessageReceived, [this, id](const QString &text) {
            PageJson message = PageJson::parse(text.toStdString(), nullptr, false);
            if (!message.is_object())
                return;
            message["id"] = id;
            toProbe(message);
        });
        QObject::connect(socket, &QWebSocket::disconnected, [this, id, socket] {
            if (_pages[id] == socket) {
                _pages.erase(id);
                toProbe({{"type", "leave"}, {"id", id}});
            }
            socket->deleteLater();
        });
        toProbe({{"type", "join"}, {"id", id}});
    }
    void toProbe(const PageJson &message)
    {
        if (_probe)
            _probe->write(QByteArray::fromStdString(message.dump() + "\n"));
    }
    void fromProbe()
    {
        while (_probe->canReadLine()) {
            const PageJson message = PageJson::parse(_probe->readLine().toStdString(), nullptr, false);
            if (!message.is_object())
                continue;
            const auto page = _pages.find(message.value("id", 0));
            if (page != _pages.end())
                page->second->sendTextMessage(QString::fromStdString(message.dump()));
            else if (message.value("type", "") == "error")
                fprintf(stderr, "baseline: %s\n", message.dump().c_str());
        }
    }

    const TestLan &_lan;
    LoopbackHttpServer _page;
    QWebSocketServer _signalling{QStringLiteral("minimal pages"), QWebSocketServer::NonSecureMode};
    std::map<int, QWebSocket *> _pages;
    std::unique_ptr<QProcess> _probe;
};

struct Browsers
{
    std::vector<std::unique_ptr<DevToolsBrowser>> all;

    bool start(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto browser = std::make_unique<DevToolsBrowser>();
            if (!browser->start()) {
                fprintf(stderr, "chromium: %s\n", qPrintable(browser->error()));
                return false;
            }
            browser->addInitScript(QString::fromLatin1(kJoinTimesScript));
            if (qEnvironmentVariableIntValue("VELMORA_BENCH_CPU_SLOWDOWN") > 1)
                browser->command(QStringLiteral("Emulation.setCPUThrottlingRate"),
                                 {{"rate", qEnvironmentVariableIntValue("VELMORA_BENCH_CPU_SLOWDOWN")}});
            all.push_back(std::move(browser));
        }
        return true;
    }
    /// Opens `url(i)` in the first `count` browsers and waits until each shows frames.
    template<typename Url>
    bool open(int count, Url url)
    {
        for (int i = 0; i < count; ++i)
            all[i]->navigate(url(i));
        for (int i = 0; i < count; ++i) {
            if (!all[i]->waitUntil(QStringLiteral("(%1 || [0])[0] > 0").arg(kPlaybackQuality), kLiveWaitMs))
                return false;
        }
        return true;
    }
    void blank(int count)
    {
        for (int i = 0; i < count; ++i)
            all[i]->navigate(QStringLiteral("about:blank"));
    }
    double cpuSeconds(int count) const
    {
        double total = 0;
        for (int i = 0; i < count; ++i)
            total += ::cpuSeconds(all[i]->processId(), true);
        return total;
    }
    /// Frames shown and dropped so far, summed over the first `count` pages.
    std::pair<double, double> frames(int count)
    {
        double shown = 0, dropped = 0;
        for (int i = 0; i < count; ++i) {
            const PageJson quality = all[i]->evaluate(kPlaybackQuality);
            if (quality.is_array() && quality.size() == 2) {
                shown += quality[0].get<double>();
                dropped += quality[1].get<double>();
            }
        }
        return {shown, dropped};
    }
};

struct Figures
{
    double browserCpu = 0; ///< share of a core, all pages together
    double droppedPerSecond = 0; ///< per page
    double shownPerSecond = 0; ///< per page
    double serverCpu = 0; ///< camera or probe, share of a core
    double serverRss = 0; ///< MB
};

Figures measure(Browsers &browsers, int pages, qint64 server)
{
    const double browserBefore = browsers.cpuSeconds(pages);
    const double serverBefore = cpuSeconds(server);
    const auto [shownBefore, droppedBefore] = browsers.frames(pages);
    QElapsedTimer window;
    window.start();
    QTest::qWait(kMeasureMs);
    const auto [shownAfter, droppedAfter] = browsers.frames(pages);
    const double seconds = double(window.elapsed()) / 1000.0;
    Figures figures;
    figures.browserCpu = (browsers.cpuSeconds(pages) - browserBefore) / seconds;
    figures.serverCpu = (cpuSeconds(server) - serverBefore) / seconds;
    figures.serverRss = rssMb(server);
    figures.droppedPerSecond = pages > 0 ? (droppedAfter - droppedBefore) / seconds / pages : 0;
    figures.shownPerSecond = pages > 0 ? (shownAfter - shownBefore) / seconds / pages : 0;
    return figures;
}

struct Join
{
    double loaded = 0, socketToOffer = 0, offerToFrame = 0, total = 0;
};

std::optional<Join> join(DevToolsBrowser &browser, const QString &url)
{
    browser.navigate(url);
    if (!browser.waitUntil(QStringLiteral("window.__joinTimes && window.__joinTimes.frame !== undefined"), 10000))
        return std::nullopt;
    const PageJson times = browser.evaluate(QStringLiteral(
        "[performance.getEntriesByType('navigation')[0].loadEventEnd, __joinTimes.socket, __joinTimes.offer,"
        " __joinTimes.frame]"));
    browser.navigate(QStringLiteral("about:blank"));
    if (!times.is_array() || times.size() != 4 || !times[2].is_number())
        return std::nullopt;
    return Join{times[0].get<double>(), times[2].get<double>() - times[1].get<double>(),
                times[3].get<double>() - times[2].get<double>(), times[3].get<double>()};
}

struct Series
{
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    double mid() const { return median(values); }
    double low() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double high() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void printRow(const char *what, const Series &camera, const Series &baseline, const char *unit, const char *goal)
{
    printf("%-44s %7.1f %-3s (%.1f-%.1f)  %7.1f %-3s (%.1f-%.1f)  %5.2f  %s\n", what, camera.mid(), unit, camera.low(),
           camera.high(), baseline.mid(), unit, baseline.low(), baseline.high(), ratio(camera.mid(), baseline.mid()),
           goal);
}

int envOr(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (geteuid() != 0) {
        fprintf(stderr, "browser_page_bench needs root in a network namespace of its own (see the comment at the "
                        "top)\n");
        return 2;
    }
    if (!DevToolsBrowser::isInstalled()) {
        fprintf(stderr, "chromium is not installed\n");
        return 2;
    }
    // The camera station is a GUI program without a window: it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VELMORA_TEST_MEDIA", "1");
    qputenv("VELMORA_AUDIO_SINK", "fakesink");
    qputenv("VELMORA_STUN_HOST", "127.0.0.1");
    const int reps = envOr("VELMORA_BENCH_REPS", 3);
    const int joins = envOr("VELMORA_BENCH_JOINS", 6);

    TestLan lan(1);
    if (!lan.isUp() || lan.joinTestNamespace().isEmpty()) {
        fprintf(stderr, "test hosts: %s\n", qPrintable(lan.error()));
        return 1;
    }
    TempAppFolders folders;
    CameraStation camera(lan, {.requireViewerApproval = false, .cloudStreaming = false,
                               .localNetworkStreaming = true, .localNetworkPort = kLanPort});
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_CAMERA"))
        camera.program = qEnvironmentVariable("VELMORA_BENCH_CAMERA");
    if (!camera.openKeychain() || !camera.start()) {
        fprintf(stderr, "the camera station did not start: %s\n", camera.output().constData());
        return 1;
    }
    const qint64 cameraPid = camera.processId();
    const QString watchUrl = QStringLiteral("http://%1:%2/watch/%3?code=%4")
                                 .arg(lan.address(kCameraStationHost))
                                 .arg(kLanPort)
                                 .arg(camera.streamId, camera.code);
    TeeBaseline baseline(lan);
    const int maxPages = *std::max_element(std::begin(kPageCounts), std::end(kPageCounts));
    Browsers browsers;
    if (!browsers.start(maxPages))
        return 1;
    // A browser's first picture comes after it has loaded its media parts: each plays once before anything counts.
    baseline.start();
    QTest::qWait(kStartUpMs);
    if (!browsers.open(maxPages, [&](int i) { return baseline.pageUrl(i + 1); })) {
        fprintf(stderr, "the warm-up pages did not play\n");
        return 1;
    }
    browsers.blank(maxPages);
    baseline.stop();

    std::map<int, Series> cameraCpu, baselineCpu, cameraDrops, baselineDrops, cameraShown, baselineShown,
        cameraServerCpu, baselineServerCpu, cameraRss, baselineRss;
    Series cameraIdleRss, baselineIdleRss, cameraIdleCpu, baselineIdleCpu;
    for (int rep = 0; rep < reps; ++rep) {
        for (int pages : kPageCounts) {
            baseline.start();
            QTest::qWait(kStartUpMs);
            const Figures baselineIdle = measure(browsers, 0, baseline.pid());
            if (!browsers.open(pages, [&](int i) { return baseline.pageUrl(i + 1); }))
                fprintf(stderr, "a minimal page did not play\n");
            QTest::qWait(kSteadyMs);
            const Figures plain = measure(browsers, pages, baseline.pid());
            browsers.blank(pages);
            baseline.stop();

            const Figures cameraIdle = measure(browsers, 0, cameraPid);
            if (!browsers.open(pages, [&](int) { return watchUrl; }))
                fprintf(stderr, "a camera page did not play\n");
            QTest::qWait(kSteadyMs);
            const Figures ours = measure(browsers, pages, cameraPid);
            browsers.blank(pages);
            QTest::qWait(kLeaveMs);

            cameraCpu[pages].add(ours.browserCpu * 100);
            baselineCpu[pages].add(plain.browserCpu * 100);
            cameraDrops[pages].add(ours.droppedPerSecond);
            baselineDrops[pages].add(plain.droppedPerSecond);
            cameraShown[pages].add(ours.shownPerSecond);
            baselineShown[pages].add(plain.shownPerSecond);
            cameraServerCpu[pages].add(ours.serverCpu * 100);
            baselineServerCpu[pages].add(plain.serverCpu * 100);
            cameraRss[pages].add(ours.serverRss);
            baselineRss[pages].add(plain.serverRss);
            cameraIdleRss.add(cameraIdle.serverRss);
            baselineIdleRss.add(baselineIdle.serverRss);
            cameraIdleCpu.add(cameraIdle.serverCpu * 100);
            baselineIdleCpu.add(baselineIdle.serverCpu * 100);
            printf("run %d, %d page(s): Chromium %% of a core: camera page %.1f, minimal page %.1f; drops/s/page %.1f, "
                   "%.1f; shown/s/page %.1f, %.1f; server %% of a core %.1f, %.1f; RSS MB idle %.0f, %.0f, with "
                   "pages %.0f, %.0f\n",
                   rep + 1, pages, ours.browserCpu * 100, plain.browserCpu * 100, ours.droppedPerSecond,
                   plain.droppedPerSecond, ours.shownPerSecond, plain.shownPerSecond, ours.serverCpu * 100,
                   plain.serverCpu * 100, cameraIdle.serverRss, baselineIdle.serverRss, ours.serverRss,
                   plain.serverRss);
            fflush(stdout);
        }
    }

    Series cameraLoaded, baselineLoaded, cameraOffer, baselineOffer, cameraFrame, baselineFrame, cameraJoin,
        baselineJoin;
    DevToolsBrowser &joiner = *browsers.all.front();
    // Both join a sender that runs already and has had a viewer before.
    baseline.start();
    QTest::qWait(kStartUpMs);
    join(joiner, baseline.pageUrl(1));
    join(joiner, watchUrl);
    for (int i = 0; i < joins; ++i) {
        QTest::qWait(kLeaveMs);
        const std::optional<Join> plain = join(joiner, baseline.pageUrl(1));
        const std::optional<Join> ours = join(joiner, watchUrl);
        QTest::qWait(kLeaveMs);
        if (!plain || !ours) {
            fprintf(stderr, "join %d: a page did not show a frame within 10 s\n", i + 1);
            continue;
        }
        cameraLoaded.add(ours->loaded);
        baselineLoaded.add(plain->loaded);
        cameraOffer.add(ours->socketToOffer);
        baselineOffer.add(plain->socketToOffer);
        cameraFrame.add(ours->offerToFrame);
        baselineFrame.add(plain->offerToFrame);
        cameraJoin.add(ours->total);
        baselineJoin.add(plain->total);
        printf("join %d: camera page %.0f ms (loaded %.0f, socket to offer %.0f, offer to frame %.0f); minimal page on "
               "the baseline %.0f ms (%.0f, %.0f, %.0f)\n",
               i + 1, ours->total, ours->loaded, ours->socketToOffer, ours->offerToFrame, plain->total, plain->loaded,
               plain->socketToOffer, plain->offerToFrame);
        fflush(stdout);
    }

    baseline.stop();
    printf("\nmedians (range) of %d runs at 720p24 over the LAN route; camera page on the camera station against the "
           "minimal page on the tee baseline\n",
           reps);
    printf("%-44s %-24s %-24s %s\n", "", "camera", "baseline", "ratio");
    for (int pages : kPageCounts) {
        const QByteArray label = QByteArrayLiteral("Chromium CPU, ") + QByteArray::number(pages) + " page(s)";
        printRow(label.constData(), cameraCpu[pages], baselineCpu[pages], "%", "(goal <= 1.25)");
    }
    for (int pages : kPageCounts) {
        const QByteArray label = QByteArrayLiteral("frames dropped at render /s/page, ") + QByteArray::number(pages);
        printRow(label.constData(), cameraDrops[pages], baselineDrops[pages], "", pages == 4 ? "(goal <= 0.5 /s)" : "");
        const QByteArray shown = QByteArrayLiteral("frames shown /s/page, ") + QByteArray::number(pages);
        printRow(shown.constData(), cameraShown[pages], baselineShown[pages], "", "");
    }
    printRow("server CPU, no viewer", cameraIdleCpu, baselineIdleCpu, "%", "");
    for (int pages : kPageCounts) {
        const QByteArray label = QByteArrayLiteral("server CPU, ") + QByteArray::number(pages) + " page(s)";
        printRow(label.constData(), cameraServerCpu[pages], baselineServerCpu[pages], "%", "");
    }
    printRow("server RSS, no viewer", cameraIdleRss, baselineIdleRss, "MB", "");
    for (int pages : kPageCounts) {
        const QByteArray label = QByteArrayLiteral("server RSS, ") + QByteArray::number(pages) + " page(s)";
        printRow(label.constData(), cameraRss[pages], baselineRss[pages], "MB", pages == 4 ? "(goal <= 1.1)" : "");
    }
    printRow("join: page loaded", cameraLoaded, baselineLoaded, "ms", "");
    printRow("join: socket open to offer", cameraOffer, baselineOffer, "ms", "");
    printRow("join: offer to first frame", cameraFrame, baselineFrame, "ms", "");
    printRow("join: navigation to first frame", cameraJoin, baselineJoin, "ms", "(goal <= 1.1)");
    return 0;
}
