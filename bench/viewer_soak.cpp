// Soak of the camera (not a test): 200 viewers join and leave one after another — LAN viewers of the media engine,
// relay viewers through the cloud stand-in and now and then a headless Chromium on the LAN link — and after every
// 20 the camera process's descriptors, threads, sockets and resident memory are printed, then the ratio end/start.
// Goal: descriptors and threads back where they started, RSS within 1.2x.
//
// Starts a LAN server, the discovery beacon and the cloud stand-in: run it only inside a network namespace of its
// own, e.g.  unshare --net sh -c 'ip link set lo up; VELMORA_AUDIO_SINK=fakesink build/bench/viewer_soak'
// (VELMORA_SOAK_CYCLES changes the count).
#include <cstdio>

#include <QGuiApplication>
#include <QTest>

#include "features/streaming/lan_test_camera.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_runtime.h"
#include "support/cloud_stand_in.h"
#include "support/devtools_browser.h"
#include "support/process_counts.h"

namespace {

constexpr int kDefaultCycles = 200;
constexpr int kReportEvery = 20;
constexpr int kJoinTimeoutMs = 20'000;
constexpr int kLeaveTimeoutMs = 15'000;

void print(const char *label, const ProcessCounts &c)
{
    std::printf("%-12s descriptors %5d  threads %4d  TCP listening %3d  TCP other %3d  UDP %4d  RSS %7.1f MB\n", label,
                c.descriptors, c.threads, c.tcpListening, c.tcpOther, c.udp, c.rssMegabytes);
    std::fflush(stdout);
}

enum class Kind { Lan, Relay, Browser };

const char *nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Lan: return "LAN engine";
    case Kind::Relay: return "relay engine";
    case Kind::Browser: return "Chromium";
    }
    return "";
}

// One Chromium in every report interval, a third of the others on the relay.
Kind kindOf(int cycle)
{
    if (cycle % kReportEvery == kReportEvery / 2)
        return Kind::Browser;
    return cycle % 3 == 0 ? Kind::Relay : Kind::Lan;
}

class Soak
{
public:
    Soak(CloudStandIn &cloud, DevToolsBrowser &browser)
        : _cloud(cloud)
        , _browser(browser)
        , _installation(cloud.httpBase(), cloud.relayUrl())
    {
    }

    bool start()
    {
        _lanPort = closedPort();
        _installation.setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = false,
            .cloudStreaming = true,
            .localNetworkStreaming = true,
            .localNetworkPort = _lanPort });
        _camera = std::make_unique<StreamScreenState>(*_installation.appState);
        // The viewers run on this host: their peers meet on loopback.
        _camera->setLoopbackIce(true);
        QSignalSpy finished(_camera.get(), &StreamScreenState::startFinished);
        _camera->initState();
        return (finished.wait(20'000) || !finished.isEmpty()) && _camera->hasLocalStream() && _camera->signalingClient();
    }

    /// One viewer joins, gets pictures and leaves; false when it got none or the camera kept its peer.
    bool cycle(int index, Kind kind)
    {
        const bool watched = kind == Kind::Browser ? watchInBrowser() : watchWithEngine(index, kind);
        const bool left = QTest::qWaitFor([this] { return _camera->viewers() == 0 && _camera->capture()->feedCount() == 0; },
                                          kLeaveTimeoutMs);
        if (!watched)
            std::fprintf(stderr, "cycle %d (%s): no pictures\n", index, nameOf(kind));
        if (!left)
            std::fprintf(stderr, "cycle %d (%s): the camera kept the viewer\n", index, nameOf(kind));
        return watched && left;
    }

    void dispose() { _camera->dispose(); }

private:
    bool watchWithEngine(int index, Kind kind)
    {
        const QString clientId = QStringLiteral("soak-%1").arg(index);
        const QString server = kind == Kind::Relay ? _cloud.relayUrl() : QStringLiteral("ws://127.0.0.1:%1/ws").arg(_lanPort);
        auto viewer = std::make_unique<LanViewer>(server, clientId, QStringLiteral("device-%1").arg(index));
        viewer->join(*_installation.appState);
        const bool watched = QTest::qWaitFor([&] { return viewer->frames() > 2; }, kJoinTimeoutMs);
        QFuture<void> closed = viewer->client.close();
        settle(closed);
        viewer.reset();
        return watched;
    }

    bool watchInBrowser()
    {
        const AppState &app = *_installation.appState;
        const QString link = QStringLiteral("http://127.0.0.1:%1/watch/%2?code=%3")
                                 .arg(_lanPort)
                                 .arg(app.sourceStreamId(), app.sourcePairingCode());
        const bool watched = _browser.navigate(link)
                             && _browser.waitUntil(QStringLiteral("document.getElementById('video').videoWidth > 0"),
                                                   kJoinTimeoutMs);
        _browser.navigate(QStringLiteral("about:blank"));
        return watched;
    }

    CloudStandIn &_cloud;
    DevToolsBrowser &_browser;
    CameraInstallation _installation;
    quint16 _lanPort = 0;
    std::unique_ptr<StreamScreenState> _camera;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    MediaRuntime::requestTestSource(true);
    const int cycles = qEnvironmentVariableIntValue("VELMORA_SOAK_CYCLES") > 0
                           ? qEnvironmentVariableIntValue("VELMORA_SOAK_CYCLES")
                           : kDefaultCycles;

    CloudStandIn cloud;
    if (!cloud.start()) {
        std::fprintf(stderr, "The cloud stand-in did not start\n");
        return 1;
    }
    DevToolsBrowser browser;
    if (!browser.start()) {
        std::fprintf(stderr, "Chromium did not start: %s\n", qPrintable(browser.error()));
        return 1;
    }
    Soak soak(cloud, browser);
    if (!soak.start()) {
        std::fprintf(stderr, "The camera did not start\n");
        return 1;
    }

    // One viewer of each kind first, so that what GStreamer, Qt and the page start once per process is in the
    // baseline.
    int failures = 0;
    for (Kind kind : { Kind::Lan, Kind::Relay, Kind::Browser })
        failures += soak.cycle(-1, kind) ? 0 : 1;
    const ProcessCounts start = ProcessCounts::settled();
    std::printf("viewer soak: %d viewers join and leave the camera one after another (LAN engine, relay engine, Chromium)\n",
                cycles);
    print("start", start);

    int kinds[3] = {};
    ProcessCounts end = start;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const Kind kind = kindOf(cycle);
        ++kinds[int(kind)];
        failures += soak.cycle(cycle, kind) ? 0 : 1;
        if ((cycle + 1) % kReportEvery == 0 || cycle + 1 == cycles) {
            end = ProcessCounts::settled();
            print(qPrintable(QStringLiteral("after %1").arg(cycle + 1)), end);
        }
    }
    std::printf("viewers: %d LAN engine, %d relay engine, %d Chromium; %d without pictures or not released\n", kinds[0],
                kinds[1], kinds[2], failures);
    std::printf("ratio end/start: descriptors %.2f, threads %.2f, TCP listening %.2f, UDP %.2f, RSS %.2f\n",
                ratio(end.descriptors, start.descriptors), ratio(end.threads, start.threads),
                ratio(end.tcpListening, start.tcpListening), ratio(end.udp, start.udp),
                ratio(end.rssMegabytes, start.rssMegabytes));
    std::printf("left over: threads [%s], descriptors [%s]\n", qPrintable(leftOver(end.threadNames, start.threadNames).join(u", ")),
                qPrintable(leftOver(end.descriptorKinds, start.descriptorKinds).join(u", ")));
    const bool met = end.descriptors <= start.descriptors && end.threads <= start.threads
                     && end.rssMegabytes <= 1.2 * start.rssMegabytes;
    std::printf("goal (descriptors and threads back to the start, RSS within 1.2x): %s\n", met ? "met" : "NOT met");
    soak.dispose();
    return failures == 0 ? 0 : 1;
}
