// The viewer screen, drawn on a real X display (xvfb), under a flood of statuses from a camera of the test's own:
// the window keeps drawing and its timers keep firing while the flood lasts, it ends on the camera's last status,
// and the memory the flood took goes back.
#include <atomic>
#include <ctime>

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/startup/app_shell.h"
#include "support/process_memory.h"
#include "support/window_frames.h"
#include "viewer_test_fixture.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

/// A status as a camera with two viewers, two cameras and the lullabies sends it, about 2 KB.
Json fullStatus(int number)
{
    Json viewers = Json::array();
    for (int i = 0; i < 2; ++i)
        viewers.push_back(Json { { "clientId", "viewer-" + std::to_string(i) }, { "name", "Kitchen tablet" },
            { "startedAt", "2026-12-16T10:00:00.000" }, { "ipAddress", "192.168.1.20" }, { "platform", "linux" },
            { "deviceType", "Laptop" } });
    Json lullabies = Json::array();
    for (const char *id : { "twinkle", "brahms", "rain", "moon", "hush", "waves", "wind", "ocean", "birds", "heart" })
        lullabies.push_back(Json { { "id", id }, { "name", std::string(id) + " lullaby" } });
    return Json { { "type", "status" }, { "quality", number % 2 ? "Good" : "Weak" },
        { "streamQualityLabel", "720p " + std::to_string(number) }, { "showTimeOverlay", true },
        { "streamTimeMillis", 1'700'000'000'000LL + number }, { "batteryPercent", number % 100 },
        { "viewers", number }, { "viewerDetails", viewers }, { "soundLevel", (number % 100) / 100.0 },
        { "soundThreshold", 0.99 }, { "motionScore", (number % 50) / 100.0 }, { "motionThreshold", 0.99 },
        { "whiteNoisePlaying", number % 3 == 0 }, { "lullabyPlaying", false }, { "lightOn", false },
        { "screenLightOn", false }, { "selfieMode", false },
        { "cameras",
            Json::array({ Json { { "deviceId", "rear" }, { "label", "Back camera" }, { "current", true } },
                Json { { "deviceId", "front" }, { "label", "Front camera" }, { "selfie", true } } }) },
        { "streamVideoSettings", Json::object() }, { "selectedLullabyId", "twinkle" }, { "lullabies", lullabies } };
}

/// CPU time this thread has used, in ms: what the UI thread spent between two of its timer's ticks, whatever the
/// rest of a loaded machine took from it.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

} // namespace

class TestViewerFloodView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    // A status that changes every line of the screen shows what a view's bindings get wrong (a binding loop in the
    // status pill was one).
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("\\.qml:\\d+"))); }
    void cleanup()
    {
        _root.reset();
        _engine.reset();
        if (_state)
            _state->dispose();
        _state.reset();
        AppShell::setInstance(nullptr);
        _shell.reset();
        _viewer.reset();
        _carrier.reset();
    }

    void statusFloodKeepsTheScreenLive()
    {
        _carrier = std::make_unique<TestCarrier>();
        TestCarrier &carrier = *_carrier;
        QVERIFY(showScreen(carrier));
        QTRY_VERIFY_WITH_TIMEOUT(carrier.connected(), kUiWaitMs);

        // The camera sends about 2000 a second, as the one that froze the screen did.
        int sent = 0;
        const auto flood = [&](int count) {
            const int last = sent + count;
            QTimer sender;
            connect(&sender, &QTimer::timeout, [&] {
                for (int i = 0; i < 100 && sent < last; ++i)
                    carrier.say(fullStatus(++sent));
                if (sent == last)
                    sender.stop();
            });
            sender.start(50);
            (void)QTest::qWaitFor([&] { return _state->cameraStatus().viewerCount == std::optional(last); }, 3 * kUiWaitMs);
            return _state->cameraStatus().viewerCount == std::optional(last);
        };
        // A first burst warms what any run of statuses makes once (texts, caches, the allocator's pools).
        QVERIFY(flood(2000));
        QVERIFY(renderFrameNow(_window));
        const qint64 before = processMemoryKib();

        QElapsedTimer sinceTick;
        qint64 longestGapMs = 0;
        qint64 cpuAtTick = threadCpuMs();
        qint64 longestBusyMs = 0; // the UI thread's own time between ticks
        QTimer uiTimer;
        connect(&uiTimer, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
            const qint64 cpu = threadCpuMs();
            longestBusyMs = std::max(longestBusyMs, cpu - std::exchange(cpuAtTick, cpu));
        });
        std::atomic<int> framesDrawn = 0; // counted on the render thread
        QObject counting; // the count ends with this function
        connect(
            _window, &QQuickWindow::frameSwapped, &counting, [&] { framesDrawn.fetch_add(1); }, Qt::DirectConnection);
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        cpuAtTick = threadCpuMs();
        uiTimer.start(20);
        QVERIFY(flood(10000));
        const qint64 floodMs = clock.elapsed();
        uiTimer.stop();
        QVERIFY(renderFrameNow(_window));
        const qint64 after = processMemoryKib();
        qInfo() << "10000 statuses in" << floodMs << "ms; longest UI gap" << longestGapMs << "ms, of it"
                << longestBusyMs << "ms the UI thread's own;" << framesDrawn.load() << "frames; memory"
                << before / 1024 << "->" << after / 1024 << "MiB";
        // Before the gate one flood froze the UI for half a minute, the UI thread busy with statuses all along. The
        // bound is on the thread's own time: on a loaded machine the wall-clock gap also holds the time the thread
        // waited for a core, which is not what this measures.
        QVERIFY2(longestBusyMs < 1000, qPrintable(QString::number(longestBusyMs)));
        QVERIFY(framesDrawn > 0);
        QVERIFY2(after - before < 32 * 1024, qPrintable(QString::number(after - before)));
    }

private:
    bool showScreen(const TestCarrier &carrier)
    {
        _viewer = std::make_unique<ViewerInstallation>();
        _shell = std::make_unique<AppShell>(_viewer->appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        _state = _viewer->open(_viewer->save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(), .connectionMethod = "cloud" }));
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  property ViewerScreenState screenState\n"
                          "  ViewerScreen { anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        if (component.isError()) {
            qWarning() << component.errorString();
            return false;
        }
        _state->setAlertSound([] {});
        _state->initState();
        QObject *made = component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "width", 1280 }, { "height", 800 } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        if (!_window || !QTest::qWaitForWindowExposed(_window))
            return false;
        _state->handleFirstFrame();
        return true;
    }

    std::unique_ptr<TestCarrier> _carrier;
    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<ViewerScreenState> _state;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestViewerFloodView)
#include "tst_viewer_flood_view.moc"
