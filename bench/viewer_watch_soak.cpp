// Soak of the viewer (not a test): the viewer screen's state watches the headless camera station
// (velmora-camera --test-source) on another test LAN host over the camera's LAN route for 20 minutes, as a parent's
// screen stays open through the night, with the app's own timings (receive watchdog, stale marks, clock, receive
// statistics, still frames). Every minute it prints this process's descriptors, threads and resident memory and
// whether the picture is live (frames arrived that minute, and for how many seconds it was marked not live), then
// the ratios end/first minute. Goal: descriptors and threads back to the first minute's count, RSS within 1.2x.
//
// Makes test LAN hosts (network namespaces; needs root): run it only inside a network namespace of its own, e.g.
//   unshare --net sh -c 'ip link set lo up; build/bench/viewer_watch_soak'
// (VELMORA_WATCH_MINUTES changes the length).
//
// With VELMORA_WATCH_RESTARTS=<n> it watches through n camera restarts instead (the station killed hard and started
// again, the picture awaited each time) and prints the resident memory after each one once the picture is back.
// Goal: after the tenth restart within 5 MB of after the first (a restart leaves nothing of the old peer behind).
#include <algorithm>
#include <cstdio>
#include <utility>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include "features/viewer/camera_station.h"
#include "features/viewer/viewer_media_fixture.h"
#include "platform/media/media_runtime.h"
#include "support/process_counts.h"
#include "support/temp_app_folders.h"
#include "support/test_lan.h"

namespace {

constexpr int kDefaultMinutes = 20;
constexpr int kMinuteMs = 60'000;
constexpr int kFirstPictureMs = 60'000;
constexpr quint16 kLanPort = 18823;

/// Seconds in which the screen marked the picture as not live, sampled once a second.
class NotLiveSeconds
{
public:
    explicit NotLiveSeconds(const ViewerScreenState &state)
    {
        _sampler.setInterval(1000);
        QObject::connect(&_sampler, &QTimer::timeout, [this, &state] {
            if (!state.notLiveText().isEmpty() || state.receiveWatchdog().flow() != ReceiveWatchdog::Flow::Flowing)
                ++_seconds;
        });
        _sampler.start();
    }
    /// The seconds since the last call.
    int take() { return std::exchange(_seconds, 0); }

private:
    QTimer _sampler;
    int _seconds = 0;
};

void print(int minute, const ProcessCounts &c, bool live, quint64 frames, int notLiveSeconds, int peersMade)
{
    std::printf("minute %3d  descriptors %4d  threads %3d  TCP %2d  UDP %2d  RSS %6.1f MB  picture %s (%llu frames, "
                "%d s marked not live)  peers made %d\n",
                minute, c.descriptors, c.threads, c.tcpListening + c.tcpOther, c.udp, c.rssMegabytes,
                live ? "live" : "NOT live", static_cast<unsigned long long>(frames), notLiveSeconds, peersMade);
    std::fflush(stdout);
}

/// The camera killed and started `restarts` times under the open viewer; memory after each return.
int watchThroughRestarts(CameraStation &camera, ViewerScreenState &state, PeerCensus &census, int restarts)
{
    constexpr int kPictureBackMs = 60'000;
    constexpr double kGoalMegabytes = 5.0;
    std::printf("viewer restart soak: the camera station is killed and started again %d times\n", restarts);
    const ProcessCounts opened = ProcessCounts::settled();
    std::printf("opened      RSS %6.1f MB  threads %3d  descriptors %4d\n", opened.rssMegabytes, opened.threads,
                opened.descriptors);
    ProcessCounts first;
    ProcessCounts last;
    for (int restart = 1; restart <= restarts; ++restart) {
        camera.killHard();
        if (!QTest::qWaitFor([&] { return !state.notLiveText().isEmpty(); }, kPictureBackMs) || !camera.start()) {
            std::fprintf(stderr, "restart %d: the loss was not shown or the camera did not start\n", restart);
            return 1;
        }
        const FrameMark dead(state);
        QElapsedTimer back;
        back.start();
        if (!QTest::qWaitFor([&] { return showsLivePicture(state, dead); }, kPictureBackMs)) {
            std::fprintf(stderr, "restart %d: no live picture: %s\n", restart, camera.output().constData());
            return 1;
        }
        const qint64 backMs = back.elapsed();
        camera.forgetOutput();
        last = ProcessCounts::settled();
        if (restart == 1)
            first = last;
        std::printf("restart %2d  RSS %6.1f MB  threads %3d  descriptors %4d  picture back in %lld ms  peers made %d, "
                    "alive %d\n",
                    restart, last.rssMegabytes, last.threads, last.descriptors, static_cast<long long>(backMs),
                    census.madeCount, census.alive);
    }
    const double growth = last.rssMegabytes - first.rssMegabytes;
    std::printf("RSS after restart %d minus after restart 1: %+.1f MB (%.2f MB a restart); threads %+d, descriptors "
                "%+d\n",
                restarts, growth, restarts > 1 ? growth / (restarts - 1) : 0.0, last.threads - first.threads,
                last.descriptors - first.descriptors);
    const bool met = growth <= kGoalMegabytes;
    std::printf("goal (within %.0f MB of after the first restart): %s\n", kGoalMegabytes, met ? "met" : "NOT met");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing here may reach a STUN server or a sound card.
    if (qEnvironmentVariableIsEmpty("VELMORA_STUN_HOST"))
        qputenv("VELMORA_STUN_HOST", "127.0.0.1");
    if (qEnvironmentVariableIsEmpty("VELMORA_AUDIO_SINK"))
        qputenv("VELMORA_AUDIO_SINK", "fakesink");
    QGuiApplication app(argc, argv);
    MediaRuntime::requestTestSource(true);
    const int minutes = qEnvironmentVariableIntValue("VELMORA_WATCH_MINUTES") > 0
                            ? qEnvironmentVariableIntValue("VELMORA_WATCH_MINUTES")
                            : kDefaultMinutes;

    TestLan lan(1);
    if (!lan.isUp() || lan.joinTestNamespace().isEmpty()) {
        std::fprintf(stderr, "No test LAN: %s\n", qPrintable(lan.error()));
        return 1;
    }
    TempAppFolders cameraFolders;
    CameraStation camera(lan, { .showTimeOverlay = true, .requireViewerApproval = false, .cloudStreaming = false,
                                  .localNetworkStreaming = true, .localNetworkPort = kLanPort });
    if (!camera.openKeychain() || !camera.start()) {
        std::fprintf(stderr, "The camera station did not start: %s\n", camera.output().constData());
        return 1;
    }

    ViewerInstallation viewer;
    const QString address = lan.address(kCameraStationHost);
    const StreamHistoryItem item = viewer.save({ .name = "Nursery", .streamId = camera.streamId, .code = camera.code,
        .serverWs = QStringLiteral("ws://%1:%2/ws").arg(address).arg(kLanPort),
        .serverHttp = QStringLiteral("http://%1:%2").arg(address).arg(kLanPort), .connectionMethod = "local" });
    auto state = viewer.open(item);
    state->setTiming(ViewerScreenState::Timing{}); // the app's own, not the tests' short ones
    PeerCensus census;
    state->setPeerFactory(census.factory());
    state->initState();
    state->handleFirstFrame();
    const FrameMark opened(*state);
    if (!QTest::qWaitFor([&] { return showsLivePicture(*state, opened); }, kFirstPictureMs)) {
        std::fprintf(stderr, "No live picture from the camera: %s\n", camera.output().constData());
        return 1;
    }
    if (const int restarts = qEnvironmentVariableIntValue("VELMORA_WATCH_RESTARTS"); restarts > 0) {
        const int result = watchThroughRestarts(camera, *state, census, restarts);
        state->dispose();
        camera.stop();
        return result;
    }
    std::printf("viewer watch soak: the viewer screen watches the camera station over the LAN route for %d minutes\n",
                minutes);

    NotLiveSeconds notLive(*state);
    QElapsedTimer watch;
    watch.start();
    ProcessCounts first;
    ProcessCounts end;
    int minutesNotLive = 0;
    for (int minute = 1; minute <= minutes; ++minute) {
        const FrameMark mark(*state);
        QTest::qWait(int(std::max<qint64>(0, qint64(minute) * kMinuteMs - watch.elapsed())));
        const bool live = showsLivePicture(*state, mark);
        const quint64 frames = framesOf(*state) - (state->rendererPeer() == mark.peer ? mark.frames : 0);
        minutesNotLive += live ? 0 : 1;
        camera.forgetOutput(); // it would pile up in this process
        end = ProcessCounts::settled();
        if (minute == 1)
            first = end;
        print(minute, end, live, frames, notLive.take(), census.madeCount);
    }

    std::printf("ratio end/first minute: descriptors %.2f, threads %.2f, RSS %.2f (%d minutes without a live picture)\n",
                ratio(end.descriptors, first.descriptors), ratio(end.threads, first.threads),
                ratio(end.rssMegabytes, first.rssMegabytes), minutesNotLive);
    std::printf("left over: threads [%s], descriptors [%s]\n",
                qPrintable(leftOver(end.threadNames, first.threadNames).join(u", ")),
                qPrintable(leftOver(end.descriptorKinds, first.descriptorKinds).join(u", ")));
    const bool met = end.descriptors <= first.descriptors && end.threads <= first.threads
                     && end.rssMegabytes <= 1.2 * first.rssMegabytes;
    std::printf("goal (descriptors and threads back to the first minute's, RSS within 1.2x): %s\n", met ? "met" : "NOT met");
    state->dispose();
    camera.stop();
    return minutesNotLive == 0 ? 0 : 1;
}
