/*
 * Drives a running test camera with monitor commands from a viewer on the local network and checks
 * what comes back. A command goes through the viewer's socket to the screen state, which acts on
 * it and answers with an applied event and then a status; the tests find both by position in the
 * viewer's message list. Most tests share one camera, so settings, selfie mode and sounds carry
 * over from test to test in the order of declaration. Periodic statuses are set far apart, so a
 * report that arrives can be put down to what the test just did.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "camera_test_fixture.h"
#include "core/app_localizations.h"
#include "lan_test_camera.h"
#include "platform/media/camera_peer.h"
#include "platform/media/capture_pipeline.h"
#include "platform/media/media_devices.h"
#include "platform/media/media_runtime.h"
#include "services/audio/monitor_audio_service.h"
#include "support/cloud_stand_in.h"

namespace {

// The keys of a successful event's data. Lists are compared element by element, so the order
// counts too. A failed command has "error" in place of the state keys.
const QStringList kAppliedKeys { "command", "options", "nightMode", "lightOn", "screenLightOn", "screenBlackout",
    "selfieMode", "whiteNoisePlaying", "lullabyPlaying", "streamVideoSettings" };

// Parsing an empty text would throw; a table row without options or expectations stands for an
// empty object instead.
Json parsed(const QByteArray &text)
{
    return text.isEmpty() ? Json::object() : Json::parse(text.toStdString());
}

/// Every key of `expected` has that value in `actual` (objects compared key by key, numbers as numbers).
bool matches(const Json &actual, const Json &expected, QString *mismatch)
{
    // Keys that only `actual` has are ignored, so a row can name just the values it is about.
    for (const auto &[key, value] : expected.items()) {
        if (!actual.contains(key)) {
            *mismatch = QString::fromStdString(key) + QStringLiteral(" missing");
            return false;
        }
        // The type is checked before the number is read, because reading a number out of a text
        // would throw. An expected 5.0 also accepts an integer 5.
        const Json &got = actual.at(key);
        const bool same = value.is_object() ? matches(got, value, mismatch)
            : value.is_number()              ? got.is_number() && qFuzzyCompare(got.get<double>(), value.get<double>())
                                             : got == value;
        if (!same) {
            // For an object the inner call has already written which key differs; writing here
            // would replace that with a whole dump.
            if (!value.is_object())
                *mismatch = QStringLiteral("%1 is %2, not %3")
                                .arg(QString::fromStdString(key), QString::fromStdString(got.dump()),
                                    QString::fromStdString(value.dump()));
            return false;
        }
    }
    return true;
}

/// A camera on the test source with the cloud route (so its events reach the LAN viewer as baby-events) and the
/// LAN route, one admitted LAN viewer, statuses only when something happens, and a URL opener that records.
class CommandCamera
{
public:
    // Brings everything up in order of dependence: cloud, installation, screen state, viewer. It
    // returns true only once the viewer has a peer, so a test can send its first command at once.
    bool start()
    {
        if (!_cloud.start())
            return false;
        // The installation is given the addresses of the cloud, which therefore has to be running
        // first.
        installation = std::make_unique<CameraInstallation>(_cloud.httpBase(), _cloud.relayUrl());
        // No approval is asked for, so the viewer below is admitted without anybody answering a
        // prompt.
        installation->setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = false,
            .cloudStreaming = true,
            .localNetworkStreaming = true,
            .localNetworkPort = closedPort() });
        state = std::make_unique<StreamScreenState>(*installation->appState);
        // Ten minutes between periodic statuses and alerts is longer than the tests take. Waiting
        // for "no status" would mean nothing if one could arrive by itself.
        StreamScreenState::Timing timing = fastTiming();
        timing.statusIntervalMs = 600'000;
        timing.alertIntervalMs = 600'000;
        state->setTiming(timing);
        // A timer second lasts 100 ms, so a sleep timer of 2 runs out after 200 ms. The 80 ms for
        // zoom are what the gesture test counts with.
        state->setCommandTiming({ .sleepTimerSecondMs = 100, .cameraSwitchPauseMs = 50, .zoomThrottleMs = 80 });
        // Returning true reports the link as opened, while nothing leaves the test.
        state->setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        // The callbacks hold `this`, so the object must stay where it is; the test class keeps it
        // behind a pointer.
        QObject::connect(state.get(), &StreamScreenState::snackBarRequested,
            [this](const QString &text) { snacks.append(text); });
        // The spy has to exist before initState(), which may emit the signal before it returns.
        QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
        state->initState();
        // wait() waits for a new emission and gives false if the signal came earlier; the spy's
        // own list covers that case. Without a LAN server there is no port for the viewer to join.
        if (!(finished.wait(kTestWaitBackstopMs) || !finished.isEmpty()) || !state->lanServerInfo())
            return false;
        viewer = std::make_unique<SignallingViewer>(
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(state->lanServerInfo()->port()), QStringLiteral("lan-viewer"));
        viewer->join(state->session()->code(), state->session()->streamId());
        // Joining is answered over the socket, so the peer appears some time later; qWait() keeps
        // the event loop running meanwhile.
        QDeadlineTimer admitted(kTestWaitBackstopMs);
        while (!state->peerOf(QStringLiteral("lan-viewer")) && !admitted.hasExpired())
            QTest::qWait(20);
        return state->peerOf(QStringLiteral("lan-viewer")) != nullptr;
    }

    // Sends without waiting for an answer. Null options leave the key out altogether, while an
    // empty object is sent as one, so both forms can be tested.
    void send(const QString &command, const Json &options)
    {
        Json message { { "type", "monitor-command" }, { "command", command.toStdString() } };
        if (!options.is_null())
            message["options"] = options;
        viewer->client.send(message);
    }

    /// The position in the viewer's messages of the first "monitor_command_applied" event after `from` for this
    /// command, or -1.
    qsizetype eventAfter(qsizetype from, const QString &command) const
    {
        // The search includes `from` itself, unlike statusAfter(), which begins one behind it. A
        // mark can be passed here as it is.
        for (qsizetype i = from; i < qsizetype(viewer->events.size()); ++i) {
            const Json &message = viewer->events.at(i);
            if (message.value("type", "") == "baby-event" && message.value("eventType", "") == "monitor_command_applied"
                && textOf(message.at("data"), "command") == command)
                return i;
        }
        return -1;
    }
    // The message at `from` is skipped, which suits a call with an event's position. To include a
    // mark, pass mark - 1: with a mark of 7 the search for statusAfter(6) begins at 7.
    qsizetype statusAfter(qsizetype from) const
    {
        for (qsizetype i = from + 1; i < qsizetype(viewer->events.size()); ++i) {
            if (viewer->events.at(i).value("type", "") == "status")
                return i;
        }
        return -1;
    }
    // The number of messages so far is also the position the next one will get, so a mark taken
    // before sending separates old answers from new ones.
    qsizetype mark() const { return qsizetype(viewer->events.size()); }
    /// Statuses and events received since `from` (still frames and the rest do not count).
    int reportsSince(qsizetype from) const
    {
        // The message at `from` counts, so a mark is passed unchanged.
        int reports = 0;
        for (qsizetype i = from; i < qsizetype(viewer->events.size()); ++i) {
            const std::string type = viewer->events.at(i).value("type", "");
            reports += type == "status" || type == "baby-event" ? 1 : 0;
        }
        return reports;
    }

    /// Sends the command and waits for its event and the status after it.
    std::optional<std::pair<Json, Json>> apply(const QString &command, const Json &options)
    {
        // Marked before sending: the same command may have been applied earlier in the run, and
        // its old event must not be taken for the new one.
        const qsizetype from = mark();
        send(command, options);
        QDeadlineTimer deadline(kTestWaitBackstopMs);
        qsizetype event = -1;
        qsizetype status = -1;
        while (!deadline.hasExpired()) {
            QTest::qWait(10);
            // Both positions are looked up again in each round, since messages arrive during
            // qWait(). A status that came before the event is not accepted, as it may show the
            // state before the command.
            event = eventAfter(from, command);
            status = event >= 0 ? statusAfter(event) : -1;
            // The pair holds copies, so it stays valid while further messages are added to the
            // viewer's list.
            if (status >= 0)
                return std::make_pair(viewer->events.at(event).at("data"), viewer->events.at(status));
        }
        // Reached when the event, or a status behind it, did not come in time; failed commands end
        // here too, as they send no status.
        return std::nullopt;
    }

    // The order of declaration matters: the state refers to the installation's app state, and
    // members are destroyed from last to first, so the viewer goes before the state and the state
    // before the installation.
    std::unique_ptr<CameraInstallation> installation;
    std::unique_ptr<StreamScreenState> state;
    std::unique_ptr<SignallingViewer> viewer;
    // Links handed to the opener and messages shown on the camera, collected since start. A test
    // that compares them clears them first.
    QList<QUrl> opened;
    QStringList snacks;

private:
    CloudStandIn _cloud;
};

/// The mean grey level (0..255) of the newest frame a viewer decoded.
int meanGrey(LanViewer &viewer)
{
    // Stays -1 as long as no picture has been decoded.
    int grey = -1;
    bool done = false;
    viewer.peer->videoSink()->captureStillFrame([&](const QByteArray &png, QSize) {
        QImage image;
        if (image.loadFromData(png)) {
            // 32 x 18 = 576 pixels are enough for a mean and quick to add up. In a grey picture
            // red, green and blue are equal, so value(), the largest of the three, is the grey
            // level.
            const QImage small = image.scaled(32, 18).convertToFormat(QImage::Format_Grayscale8);
            qint64 sum = 0;
            for (int y = 0; y < small.height(); ++y) {
                for (int x = 0; x < small.width(); ++x)
                    sum += small.pixelColor(x, y).value();
            }
            grey = int(sum / (small.width() * small.height()));
        }
        done = true;
    });
    // The picture is delivered through a callback, so the event loop runs until it has set `done`.
    QDeadlineTimer deadline(kTestWaitBackstopMs);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return grey;
}

} // namespace

// Runs the command tests against one shared camera. Test functions run in the order in which they
// are declared, and several of them start from what an earlier one left behind.
class TestMonitorCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The test source is asked for before the camera is built, so the camera starts on it.
        MediaRuntime::requestTestSource(true);
        _camera = std::make_unique<CommandCamera>();
        QVERIFY(_camera->start());
    }
    void cleanupTestCase() { _camera.reset(); }

    /// Every command on one camera, in this order: the status after its event shows its effect.
    void commandTable_data();
    // The rows build on each other, so a row picked out on its own starts from another state than
    // it was written for.
    void commandTable();
    void nightLightColoursAndBrightness();
    void streamSettingsAreClampedAndStored();
    void wrongTypedOptionsEndTheCommand_data();
    void wrongTypedOptionsEndTheCommand();
    void sleepTimers();
    void aSoundThatLoadsLateDoesNotOvertakeALaterCommand();
    void failedAudioCommandGivesAnErrorEventAndNoStatus();
    void onlineVideoOpensOnlyTheBuiltWatchLink();
    void hexColours_data();
    void hexColours();
    void cameraLabels_data();
    void cameraLabels();
    void gesturesZoomAndFocus();
    /// Two test cameras: the viewer's picture changes without a new offer; unknown ids change nothing.
    void switchingCamerasKeepsViewers();

private:
    std::unique_ptr<CommandCamera> _camera;
};

// Each row starts from the state the row before left. The screen light switched on in the second
// row is what "light" then puts out, and the selfie mode from "switch_camera" is what lets
// "play_video" play. A new row can therefore change the outcome of those below it. `expected`
// lists just the keys of interest; commandTable() adds the command's own name.
void TestMonitorCommands::commandTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QByteArray>("expected");
    // The test camera has no torch: every torch request ends with the light off.
    QTest::newRow("night_mode on") << "night_mode" << QByteArray()
                                   << QByteArray(R"({"nightMode":true,"lightOn":false})");
    QTest::newRow("night_light screen")
        << "night_light" << QByteArray(R"({"mode":"screen","brightness":0.01,"color":"FF8800"})")
        << QByteArray(R"({"screenLightOn":true,"lightOn":false,"screenBlackout":false})");
    // With the screen light on, "light" ends there and does not go on to the torch.
    QTest::newRow("light turns only the screen light off")
        << "light" << QByteArray() << QByteArray(R"({"screenLightOn":false,"lightOn":false})");
    QTest::newRow("night_light torch") << "night_light" << QByteArray(R"({"mode":"torch"})")
                                       << QByteArray(R"({"screenLightOn":false,"lightOn":false})");
    QTest::newRow("night_light_off") << "night_light_off" << QByteArray()
                                     << QByteArray(R"({"screenLightOn":false,"lightOn":false})");
    // Without "enabled" the command flips the blackout; with it, as two rows below, the given
    // value is set.
    QTest::newRow("screen_blackout flips") << "screen_blackout" << QByteArray()
                                           << QByteArray(R"({"screenBlackout":true})");
    QTest::newRow("screen_blackout flips back") << "screen_blackout" << QByteArray()
                                                << QByteArray(R"({"screenBlackout":false})");
    // Leaves the blackout on, so that "play_video" further down has something to switch off.
    QTest::newRow("screen_blackout enabled") << "screen_blackout" << QByteArray(R"({"enabled":true})")
                                             << QByteArray(R"({"screenBlackout":true})");
    // With a single camera the next one is the same device again: the id stays "test-video" while
    // selfie mode flips from false to true.
    QTest::newRow("switch_camera next, one camera")
        << "switch_camera" << QByteArray()
        << QByteArray(R"({"selfieMode":true,"lightOn":false,"selectedCameraDeviceId":"test-video"})");
    QTest::newRow("play_video in selfie mode")
        << "play_video" << QByteArray(R"({"videoId":"abcdefghijk","repeat":true})")
        << QByteArray(R"({"activeYoutubeVideoId":"abcdefghijk","activeYoutubeUrl":"https://www.youtube.com/watch?v=abcdefghijk",
            "activeYoutubeRepeat":true,"screenBlackout":false,"lastCommand":"play_video"})");
    // A null in the expectation demands that the key is present and null; a missing key fails.
    QTest::newRow("stop_video") << "stop_video" << QByteArray()
                                << QByteArray(R"({"activeYoutubeVideoId":null,"activeYoutubeUrl":null,
                                    "activeYoutubeRepeat":false})");
    // Zoom 9 is cut to the limit of 5, brightness 1.2 is within range, and contrast, which was not
    // sent, keeps 1. The unknown key does not fail the command and still appears in the event's
    // options.
    QTest::newRow("stream_settings")
        << "stream_settings" << QByteArray(R"({"cameraZoom":9,"brightness":1.2,"unknownKey":1})")
        << QByteArray(R"({"streamVideoSettings":{"cameraZoom":5.0,"brightness":1.2,"contrast":1.0}})");
    QTest::newRow("white_noise starts") << "white_noise" << QByteArray() << QByteArray(R"({"whiteNoisePlaying":true})");
    // The noise is already on from the row before, and forcePlay must leave it on.
    QTest::newRow("white_noise forcePlay keeps playing")
        << "white_noise" << QByteArray(R"({"forcePlay":true,"volume":0.2})")
        << QByteArray(R"({"whiteNoisePlaying":true})");
    QTest::newRow("white_noise stop") << "white_noise" << QByteArray(R"({"stop":true})")
                                      << QByteArray(R"({"whiteNoisePlaying":false})");
    // The part behind the colon is the lullaby to store. Volume 1.4 is cut to 1.0, and the last
    // command keeps its full name with the id.
    QTest::newRow("lullaby:<id> stores id and volume")
        << "lullaby:twinkle_twinkle" << QByteArray(R"({"volume":1.4})")
        << QByteArray(R"({"lullabyPlaying":true,"selectedLullabyId":"twinkle_twinkle","lullabyVolume":1.0,
            "lastCommand":"lullaby:twinkle_twinkle"})");
    QTest::newRow("lullaby_volume") << "lullaby_volume" << QByteArray(R"({"volume":0.3})")
                                    << QByteArray(R"({"lullabyPlaying":true,"lullabyVolume":0.3})");
    // Stopping keeps the chosen lullaby, which the next row needs: it names none and plays the
    // stored one.
    QTest::newRow("lullaby stop") << "lullaby" << QByteArray(R"({"stop":true})")
                                  << QByteArray(R"({"lullabyPlaying":false,"selectedLullabyId":"twinkle_twinkle"})");
    QTest::newRow("lullaby plays the stored one") << "lullaby" << QByteArray()
                                                  << QByteArray(R"({"lullabyPlaying":true})");
    QTest::newRow("stop_audio") << "stop_audio" << QByteArray()
                                << QByteArray(R"({"lullabyPlaying":false,"whiteNoisePlaying":false})");
    // The same message as in the first row, now with night mode on, switches it off.
    QTest::newRow("night_mode off") << "night_mode" << QByteArray() << QByteArray(R"({"nightMode":false})");
    // A name that is not known still gives an event and a status and counts as the last command.
    QTest::newRow("unknown name") << "wave_hello" << QByteArray(R"({"x":1})")
                                  << QByteArray(R"({"lastCommand":"wave_hello"})");
}

void TestMonitorCommands::commandTable()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, options);
    QFETCH(QByteArray, expected);
    const Json sent = parsed(options);
    // A row without options sends no "options" key at all; the event must then show an empty
    // object.
    const auto applied = _camera->apply(command, options.isEmpty() ? Json() : sent);
    QVERIFY2(applied, "no event and status");
    const auto &[event, status] = *applied;

    Json wanted = parsed(expected);
    // Rows whose last command deserves a closer look give it themselves; for the others it is the
    // name that was sent.
    if (!wanted.contains("lastCommand"))
        wanted["lastCommand"] = command.toStdString();
    QString mismatch;
    QVERIFY2(matches(status, wanted, &mismatch), qPrintable(mismatch));
    // The event carries the command as received and the state after it, as the status shows it.
    QCOMPARE(keysOf(event), kAppliedKeys);
    // The options come back as sent, not as clamped: a zoom of 9 is still 9 here while the status
    // says 5.
    QCOMPARE(event.at("options"), options.isEmpty() ? Json::object() : sent);
    // The event and the status behind it must tell the same story, since a viewer may act on
    // either.
    for (const char *key : { "nightMode", "lightOn", "screenLightOn", "screenBlackout", "selfieMode",
             "whiteNoisePlaying", "lullabyPlaying", "streamVideoSettings" })
        QVERIFY2(event.at(key) == status.at(key), key);
    const Json &cameras = status.at("cameras");
    QCOMPARE(cameras.size(), size_t(1));
    // The label comes from the device's name, not from selfie mode: it says "Rear camera" in the
    // rows after "switch_camera" as well, where selfie mode is on.
    QCOMPARE(textOf(cameras.at(0), "label"), "Rear camera (Camera 1)");
    QCOMPARE(cameras.at(0).at("current"), Json(true));
}

void TestMonitorCommands::nightLightColoursAndBrightness()
{
    // Looks at the screen state directly for colour and brightness, which the table does not
    // cover.
    StreamScreenState &state = *_camera->state;
    // Brightness 0.01 is raised to the lower limit 0.05, and FF8800 gets full opacity in front:
    // 0xFFFF8800. The extra parentheses keep the commas within the braces from splitting the
    // macro's argument.
    QVERIFY((_camera->apply("night_light", Json { { "mode", "screen" }, { "brightness", 0.01 }, { "color", "FF8800" } })));
    QCOMPARE(state.nightLightColor(), qint64(0xFFFF8800));
    QCOMPARE(state.nightLightBrightness(), 0.05);
    QVERIFY(state.screenLightOn());
    // A colour that is not six hexadecimal digits keeps the colour; an absent brightness keeps the brightness.
    QVERIFY((_camera->apply("night_light", Json { { "mode", "screen" }, { "color", "orange" } })));
    QCOMPARE(state.nightLightColor(), qint64(0xFFFF8800));
    QCOMPARE(state.nightLightBrightness(), 0.05);
    // Brightness 3 is cut to 1.0. A leading hash and small letters are accepted in a colour.
    QVERIFY((_camera->apply("night_light", Json { { "mode", "screen" }, { "brightness", 3 }, { "color", "#00ff00" } })));
    QCOMPARE(state.nightLightQColor(), QColor(0, 255, 0));
    QCOMPARE(state.nightLightBrightness(), 1.0);
    // The torch: none on the test camera; the command path says so.
    _camera->snacks.clear();
    // The first "light" puts out the screen light and does not try the torch; the second finds it
    // off and does. That is why one message is expected at the end, not two.
    QVERIFY((_camera->apply("light", Json())));
    QVERIFY(!state.screenLightOn());
    QVERIFY((_camera->apply("light", Json())));
    QVERIFY(!state.lightOn());
    QCOMPARE(_camera->snacks, QStringList { "This device has no light that can be used." });
}

void TestMonitorCommands::streamSettingsAreClampedAndStored()
{
    // Serves as the base of the comparison: everything except the zoom must come back exactly as
    // it was.
    const Json before = _camera->state->streamVideoSettings().toJson();
    _camera->snacks.clear();
    const auto applied = _camera->apply("stream_settings", Json { { "cameraZoom", 9 } });
    QVERIFY(applied);
    Json expected = before;
    expected["cameraZoom"] = 5.0;
    QCOMPARE(applied->second.at("streamVideoSettings"), expected);
    // The clamped value is also what gets stored, not the 9 that was asked for.
    QCOMPARE(_camera->installation->appState->monitorSettings().streamVideoSettings().cameraZoom(), 5.0);
    // The test camera cannot zoom: the command path says so, and the settings are kept all the same.
    QCOMPARE(_camera->snacks, QStringList { "This camera cannot zoom." });
    // Back at zoom 1 there is nothing the camera cannot do: no message.
    QVERIFY((_camera->apply("stream_settings", Json { { "cameraZoom", 1 }, { "cameraFocusX", 0.2 } })));
    // Still the one message from before; the list was not cleared in between.
    QCOMPARE(_camera->snacks.size(), 1);
    QCOMPARE(_camera->installation->appState->monitorSettings().streamVideoSettings().cameraFocusX(), 0.2);
}

// Each row has one option of the wrong type and is otherwise in order, so the type alone must stop
// the command. "9" as a text is not read as a number either.
void TestMonitorCommands::wrongTypedOptionsEndTheCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("options");
    QTest::newRow("enabled") << "screen_blackout" << QByteArray(R"({"enabled":"yes"})");
    QTest::newRow("volume of white noise") << "white_noise" << QByteArray(R"({"volume":"loud"})");
    QTest::newRow("volume of a lullaby") << "lullaby:cute_lullaby" << QByteArray(R"({"volume":[1]})");
    QTest::newRow("brightness") << "night_light" << QByteArray(R"({"mode":"screen","brightness":"high"})");
    QTest::newRow("repeat") << "play_video" << QByteArray(R"({"videoId":"abcdefghijk","repeat":"yes"})");
    QTest::newRow("an image setting") << "stream_settings" << QByteArray(R"({"cameraZoom":"9"})");
}

// A wrong type must be noticed before anything is changed: the state is noted first and compared
// afterwards, and the viewer hears nothing at all. A bad timer is different, see sleepTimers().
void TestMonitorCommands::wrongTypedOptionsEndTheCommand()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, options);
    StreamScreenState &state = *_camera->state;
    const QString lullabyBefore = _camera->installation->appState->monitorSettings().selectedLullabyId();
    const bool blackout = state.screenBlackout();
    const bool screenLight = state.screenLightOn();
    const Json image = state.streamVideoSettings().toJson();
    const QString last = state.lastCommand();
    const qsizetype from = _camera->mark();
    _camera->send(command, parsed(options));
    // There is no answer to wait for, so a fixed time has to pass before silence can be claimed.
    QTest::qWait(500);
    QCOMPARE(_camera->reportsSince(from), 0); // no event, no status
    QCOMPARE(state.lastCommand(), last);
    QCOMPARE(state.screenBlackout(), blackout);
    QCOMPARE(state.screenLightOn(), screenLight);
    QCOMPARE(state.streamVideoSettings().toJson(), image);
    QVERIFY(!state.monitorAudio()->whiteNoisePlaying());
    QCOMPARE(_camera->installation->appState->monitorSettings().selectedLullabyId(), lullabyBefore);
}

void TestMonitorCommands::sleepTimers()
{
    CommandCamera &camera = *_camera;
    StreamScreenState &state = *camera.state;
    // A second of the timer is 100 ms here: two seconds stop white noise after 200 ms, with a status of their own.
    auto applied = camera.apply("white_noise", Json { { "timerSeconds", 2 } });
    QVERIFY(applied);
    QCOMPARE(applied->second.at("whiteNoisePlaying"), Json(true));
    // Taken after the command's own status has arrived, so the next status found is the one the
    // timer causes.
    const qsizetype from = camera.mark();
    QTRY_VERIFY(!state.monitorAudio()->whiteNoisePlaying());
    // The sound stops first and the status follows over the socket, so it needs a wait of its own.
    // Subtracting 1 includes the message at the mark.
    QTRY_VERIFY(camera.statusAfter(from - 1) >= 0);
    QCOMPARE(camera.viewer->events.at(camera.statusAfter(from - 1)).at("whiteNoisePlaying"), Json(false));
    QVERIFY(!state.whiteNoiseTimerActive());

    // A lullaby's timer is left alone by white-noise commands and volume changes; "stop" cancels its own.
    QVERIFY((camera.apply("lullaby", Json { { "forcePlay", true }, { "timerSeconds", 900 } })));
    QVERIFY(state.lullabyTimerActive());
    // Both timers now run at once, which is what shows that stopping one leaves the other alone.
    QVERIFY((camera.apply("white_noise", Json { { "timerSeconds", 900 } })));
    QVERIFY(state.whiteNoiseTimerActive());
    QVERIFY((camera.apply("lullaby_volume", Json { { "volume", 0.5 } })));
    QVERIFY((camera.apply("white_noise", Json { { "stop", true } })));
    QVERIFY(!state.whiteNoiseTimerActive());
    QVERIFY(state.lullabyTimerActive());
    // A huge timer is cut to what a timer can hold, not turned into a failure or an instant stop.
    QVERIFY((camera.apply("lullaby", Json { { "forcePlay", true }, { "timerSeconds", 1e300 } })));
    QVERIFY(state.lullabyTimerActive());
    QVERIFY(state.monitorAudio()->lullabyPlaying());
    // "stop" wins over the timer sent with it: the running timer is cancelled and the 5 seconds
    // start no new one.
    QVERIFY((camera.apply("lullaby", Json { { "stop", true }, { "timerSeconds", 5 } })));
    QVERIFY(!state.lullabyTimerActive());

    // A timer that is not a number fails the command after the sound has started: error event, no status.
    const qsizetype before = camera.mark();
    // The event has the same type as for a successful command, so eventAfter() finds it; it is
    // told apart by its keys.
    camera.send("white_noise", Json { { "timerSeconds", "ten" } });
    QTRY_VERIFY(camera.eventAfter(before, "white_noise") >= 0);
    const Json failed = camera.viewer->events.at(camera.eventAfter(before, "white_noise")).at("data");
    QCOMPARE(keysOf(failed), QStringList({ "command", "options", "error" }));
    // The sound that had started is not taken back when the timer fails.
    QVERIFY(state.monitorAudio()->whiteNoisePlaying());
    // Gives a wrongly sent status time to arrive before the next line says there is none.
    QTest::qWait(400);
    QCOMPARE(camera.statusAfter(before - 1), qsizetype(-1));
    // Ends the noise, which has no timer to stop it, so that the next test starts in silence.
    QVERIFY((camera.apply("stop_audio", Json())));
}

void TestMonitorCommands::aSoundThatLoadsLateDoesNotOvertakeALaterCommand()
{
    CommandCamera &camera = *_camera;
    StreamScreenState &state = *camera.state;
    // The lullaby must be silent first, so that playing it has to load and start it anew.
    QVERIFY((camera.apply("lullaby", Json { { "stop", true } })));
    // Sent together: the light goes out at once, the lullaby finishes only once it has loaded.
    const qsizetype from = camera.mark();
    // send() instead of apply(): waiting for the first answer would keep the two commands from
    // overlapping.
    camera.send("lullaby:default_lullaby", Json { { "forcePlay", true } });
    camera.send("night_light_off", Json::object());
    QTRY_VERIFY(camera.eventAfter(from, "lullaby:default_lullaby") >= 0
        && camera.statusAfter(camera.eventAfter(from, "lullaby:default_lullaby")) >= 0);
    const qsizetype played = camera.eventAfter(from, "lullaby:default_lullaby");
    const qsizetype lightOff = camera.eventAfter(from, "night_light_off");
    // Positions in the message list show the order of arrival, so a smaller one was reported
    // earlier.
    QVERIFY(lightOff >= 0 && lightOff < played); // the light went out before the lullaby had loaded
    const Json &status = camera.viewer->events.at(camera.statusAfter(played));
    // The lullaby finished last but was received first, so the light command stays the last one,
    // the rule that TestLastMonitorCommand checks by itself.
    QCOMPARE(status.at("lastCommand"), Json("night_light_off"));
    QCOMPARE(state.lastCommand(), QStringLiteral("night_light_off"));
    QVERIFY(state.monitorAudio()->lullabyPlaying());
    QVERIFY((camera.apply("lullaby", Json { { "stop", true } })));
    // A command received later takes over again as usual.
    QCOMPARE(state.lastCommand(), QStringLiteral("lullaby"));
}

void TestMonitorCommands::failedAudioCommandGivesAnErrorEventAndNoStatus()
{
    CommandCamera &camera = *_camera;
    AppState &appState = *camera.installation->appState;
    QTemporaryDir dir;
    // The track points to a file that does not exist in a fresh temporary directory, so its id is
    // known but loading it fails.
    appState.addLullaby(LullabyTrack(QStringLiteral("gone"), QStringLiteral("Gone"), dir.filePath("gone.mp3"), false));
    const QString last = camera.state->lastCommand();
    camera.snacks.clear();
    const qsizetype from = camera.mark();
    camera.send("lullaby:gone", Json { { "volume", 0.4 } });
    // apply() would wait for a status that a failed command does not send, so the event is awaited
    // by hand.
    QTRY_VERIFY(camera.eventAfter(from, "lullaby:gone") >= 0);
    const Json data = camera.viewer->events.at(camera.eventAfter(from, "lullaby:gone")).at("data");
    QCOMPARE(keysOf(data), QStringList({ "command", "options", "error" }));
    QCOMPARE(data.at("options"), (Json { { "volume", 0.4 } }));
    QVERIFY(!textOf(data, "error").isEmpty());
    QCOMPARE(camera.snacks.size(), 1);
    QVERIFY(camera.snacks.front().startsWith(QStringLiteral("Audio failed: ")));
    // Time for a status that must not come; the check after it then covers everything since the
    // command was sent.
    QTest::qWait(500);
    QCOMPARE(camera.statusAfter(from - 1), qsizetype(-1));
    // A command that failed does not count as the last one, although its event names it.
    QCOMPARE(camera.state->lastCommand(), last);
    // What was stored before playing stays stored.
    QCOMPARE(appState.monitorSettings().selectedLullabyId(), "gone");
    QCOMPARE(appState.monitorSettings().lullabyVolume(), 0.4);

    // In a right-to-left language the error is set apart from the label, so a Latin message keeps its order.
    const QString previousLocale = appState.localeCode();
    appState.setLocale(QStringLiteral("ar"));
    camera.snacks.clear();
    camera.send("lullaby:gone", Json { { "volume", 0.4 } });
    // The second failure shows a message of its own; the list was emptied after the language
    // change, so one entry is the new one.
    QTRY_COMPARE(camera.snacks.size(), 1);
    const QString label = AppLocalizations::textFor(QStringLiteral("ar"), QStringLiteral("audioFailed"));
    // The message is built as label, colon, blank, U+2068, error text, U+2069. These two
    // characters open and close an isolated stretch whose direction follows its own first strong
    // letter.
    QVERIFY2(camera.snacks.front().startsWith(label + QStringLiteral(": ") + QChar(0x2068)), qPrintable(camera.snacks.front()));
    QVERIFY(camera.snacks.front().endsWith(QChar(0x2069)));
    // An empty code is handed back as no locale. Language and track live in the app state that
    // later tests share, so both are put back.
    appState.setLocale(previousLocale.isEmpty() ? std::nullopt : std::optional<QString>(previousLocale));
    appState.removeLullaby(QStringLiteral("gone"));
}

void TestMonitorCommands::onlineVideoOpensOnlyTheBuiltWatchLink()
{
    CommandCamera &camera = *_camera;
    StreamScreenState &state = *camera.state;
    // Earlier tests may have left selfie mode on or off. On a single camera one switch flips it,
    // so the test gets a known start either way.
    if (state.selfieMode())
        QVERIFY((camera.apply("switch_camera", Json())));
    QVERIFY(!state.selfieMode());
    camera.opened.clear();
    auto applied = camera.apply("play_video", Json { { "videoId", "abcdefghijk" } });
    QVERIFY(applied);
    // The refused command is still answered with an event and a status; the reason shows in the
    // last command, and no video is set.
    QCOMPARE(textOf(applied->second, "lastCommand"), "play_video_blocked_not_selfie");
    QVERIFY(applied->second.at("activeYoutubeVideoId").is_null());
    QVERIFY(camera.opened.isEmpty());

    // The next-camera switch on a single camera flips the facing guess: selfie mode.
    QVERIFY((camera.apply("switch_camera", Json())));
    QVERIFY(state.selfieMode());
    // A url is never followed: another host, another scheme, or a watch link for a bad id.
    QVERIFY((camera.apply("play_video", Json { { "videoId", "abcdefghij" }, { "url", "https://evil.example/x" } })));
    // The line break makes twelve characters of eleven; a check that overlooks a final line break
    // would let it pass.
    QVERIFY((camera.apply("play_video", Json { { "videoId", "abcdefghijk\n" } })));
    // Even a proper watch link does nothing without an id of its own.
    QVERIFY((camera.apply("play_video", Json { { "url", "https://www.youtube.com/watch?v=abcdefghijk" } })));
    QVERIFY(camera.opened.isEmpty());
    QVERIFY(!state.onlineVideoActive());
    // The id has eleven characters, with an underscore and a hyphen among them. The link opened is
    // made from it, and the url sent along has no influence.
    applied = camera.apply(
        "play_video", Json { { "videoId", "A1_b-C2d3E4" }, { "url", "file:///etc/passwd" }, { "repeat", false } });
    QVERIFY(applied);
    QCOMPARE(camera.opened, QList<QUrl> { QUrl(QStringLiteral("https://www.youtube.com/watch?v=A1_b-C2d3E4")) });
    QCOMPARE(textOf(applied->second, "activeYoutubeUrl"), "https://www.youtube.com/watch?v=A1_b-C2d3E4");
    QVERIFY(state.onlineVideoActive());
    // The overlay's stop button ends it, with a status.
    const qsizetype from = camera.mark();
    // Called directly, not sent as a command, so there is no event to look for, just a status.
    state.stopOnlineVideo();
    // (A status built just before the stop may arrive first; one after it says no video.)
    const auto statusWithoutVideo = [&camera, from] {
        // Goes from one status to the next, beginning with the message at the mark, until one has
        // no video. Looking at the first alone could catch one that was built too early.
        for (qsizetype at = camera.statusAfter(from - 1); at >= 0; at = camera.statusAfter(at)) {
            if (camera.viewer->events.at(at).at("activeYoutubeVideoId").is_null())
                return true;
        }
        return false;
    };
    QTRY_VERIFY(statusWithoutVideo());
    QVERIFY(!state.onlineVideoActive());
    // Leaves selfie mode off again for the tests that follow.
    QVERIFY((camera.apply("switch_camera", Json())));
}

// A colour is six hexadecimal digits with at most one hash in front and blanks around it; it is
// returned with FF as opacity. Anything else gives the fallback unchanged.
void TestMonitorCommands::hexColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("colour");
    const qint64 fallback = 0xFF102030;
    QTest::newRow("six digits") << "FF8800" << qint64(0xFFFF8800);
    QTest::newRow("hash, lower case") << "#00ff7f" << qint64(0xFF00FF7F);
    QTest::newRow("blanks around") << "  #123456 " << qint64(0xFF123456);
    QTest::newRow("five digits") << "12345" << fallback;
    QTest::newRow("seven digits") << "#1234567" << fallback;
    QTest::newRow("eight digits with alpha") << "80FF8800" << fallback;
    QTest::newRow("not hexadecimal") << "GG0000" << fallback;
    // "+12345" and the "0x1234" below are six characters long and pass as numbers in common
    // conversions, so neither the length nor the conversion alone would turn them away.
    QTest::newRow("signed") << "+12345" << fallback;
    QTest::newRow("two hashes") << "##123456" << fallback;
    QTest::newRow("0x prefix") << "0x1234" << fallback;
    QTest::newRow("empty") << "" << fallback;
}

void TestMonitorCommands::hexColours()
{
    QFETCH(QString, text);
    QFETCH(qint64, colour);
    QCOMPARE(StreamScreenState::_parseHexColor(text, 0xFF102030), colour);
    // No colour at all is treated like one that cannot be read.
    QCOMPARE(StreamScreenState::_parseHexColor(std::nullopt, 0xFF102030), qint64(0xFF102030));
}

// Labels are read as whole words regardless of case. Positions count from 0 and are shown from 1,
// so position 2 becomes "Camera 3".
void TestMonitorCommands::cameraLabels_data()
{
    QTest::addColumn<QString>("rawLabel");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("selfie");
    QTest::newRow("plain webcam") << "Integrated Webcam: Integrated C" << 0 << "Rear camera (Camera 1)" << false;
    QTest::newRow("front word") << "USB Front-Camera" << 1 << "Front camera (Camera 2)" << true;
    // A lens word makes it a rear camera even with "front" beside it, so the selfie answer is
    // false.
    QTest::newRow("wide wins over front") << "Front Wide Camera" << 0 << "Rear camera Wide (Camera 1)" << false;
    QTest::newRow("ultra wide mark") << "Back Camera 0.5x" << 2 << "Rear camera Ultra wide (Camera 3)" << false;
    // "10.5x" contains "0.5x", but a digit stands before it, so it is not the ultra wide mark.
    QTest::newRow("not a mark inside a number") << "Camera 10.5x" << 0 << "Rear camera (Camera 1)" << false;
    QTest::newRow("ultrawide word") << "UltraWide cam" << 0 << "Rear camera Ultra wide (Camera 1)" << false;
    QTest::newRow("telephoto") << "Telephoto camera" << 0 << "Rear camera Telephoto (Camera 1)" << false;
    QTest::newRow("macro") << "Macro" << 0 << "Rear camera Macro (Camera 1)" << false;
    QTest::newRow("whole words only") << "Frontier Selfiestick" << 0 << "Rear camera (Camera 1)" << false;
    // An underscore separates words, just as the hyphen in "Front-Camera" does.
    QTest::newRow("user facing") << "user_facing cam" << 0 << "Front camera (Camera 1)" << true;
    QTest::newRow("empty label") << "" << 0 << "Rear camera (Camera 1)" << false;
}

void TestMonitorCommands::cameraLabels()
{
    QFETCH(QString, rawLabel);
    QFETCH(int, position);
    QFETCH(QString, label);
    QFETCH(bool, selfie);
    const StreamScreenState &state = *_camera->state;
    const MediaDeviceInfo device { QStringLiteral("abc123"), rawLabel, MediaDevices::kVideoInput };
    // Empty metadata: in the first checks the label has to decide alone.
    const StreamScreenState::CameraMetadataMap none;
    QCOMPARE(state._cameraLabel(&device, position, none), label);
    QCOMPARE(StreamScreenState::_cameraLooksSelfie(&device, position, none), std::optional<bool>(selfie));
    const QString details = StreamScreenState::_cameraDetailsLine(&device, position, none);
    // Without a label the line is the id by itself, with no separator in front.
    QCOMPARE(details, rawLabel.isEmpty() ? QStringLiteral("ID abc123") : rawLabel + QStringLiteral(" | ID abc123"));
    // Without a device there is no answer, which is not the same as "not a selfie camera".
    QVERIFY(!StreamScreenState::_cameraLooksSelfie(nullptr, std::nullopt, none));
    // Metadata, where a platform has it, decides over the label.
    const StreamScreenState::CameraMetadataMap facing { { QStringLiteral("abc123"),
        CameraMetadata { QStringLiteral("abc123"), QStringLiteral("front"), 270, { 4.2, 2.1 }, true } } };
    // This holds for each row, also those whose label says rear, because the metadata says
    // "front".
    QCOMPARE(StreamScreenState::_cameraLooksSelfie(&device, position, facing), std::optional<bool>(true));
    // Of the focal lengths 4.2 and 2.1 the line shows 2.1.
    QVERIFY(StreamScreenState::_cameraDetailsLine(&device, position, facing).endsWith(" | 270 deg | 2.1mm | multi-lens"));
}

// Calls the gesture handlers directly with a preview of 400 x 200, so every result can be worked
// out by hand.
void TestMonitorCommands::gesturesZoomAndFocus()
{
    StreamScreenState &state = *_camera->state;
    QVERIFY((_camera->apply("stream_settings", Json { { "cameraZoom", 2 }, { "enablePinchZoom", true } })));
    const QSizeF preview(400, 200);
    // A scale counts from the zoom at the start of the gesture: 2 x 3.0 = 6, cut to 5.
    state.cameraScaleStarted(QPointF(200, 100), preview);
    state.cameraScaleUpdated(2, 3.0, QPointF(200, 100), preview);
    QCOMPARE(state.cameraZoom(), 5.0);
    // A new gesture starts from the zoom now in force, 5.
    state.cameraScaleStarted(QPointF(200, 100), preview);
    // 5 x 4.98 / 5 = 4.98 is too close to 5 to be taken over.
    state.cameraScaleUpdated(2, 4.98 / 5.0, QPointF(200, 100), preview); // a change of 0.02
    QCOMPARE(state.cameraZoom(), 5.0);
    // 5 x 0.5 = 2.5. The scale is still measured from the start of the gesture, not from the step
    // before.
    state.cameraScaleUpdated(2, 0.5, QPointF(200, 100), preview);
    QCOMPARE(state.cameraZoom(), 2.5);
    // One finger drags the focus point while zoomed in; tiny moves are ignored.
    state.cameraScaleUpdated(1, 1.0, QPointF(100, 50), preview);
    // 100 / 400 and 50 / 200 both give 0.25.
    QCOMPARE(state.streamVideoSettings().cameraFocusX(), 0.25);
    QCOMPARE(state.streamVideoSettings().cameraFocusY(), 0.25);
    // 102 / 400 = 0.255 is a move of 0.005, too small to count.
    state.cameraScaleUpdated(1, 1.0, QPointF(102, 51), preview);
    QCOMPARE(state.streamVideoSettings().cameraFocusX(), 0.25);
    // 900 / 400 = 2.25 and -10 / 200 = -0.05 lie outside the picture and are cut to 1 and 0.
    state.cameraScaleUpdated(1, 1.0, QPointF(900, -10), preview);
    QCOMPARE(state.streamVideoSettings().cameraFocusX(), 1.0);
    QCOMPARE(state.streamVideoSettings().cameraFocusY(), 0.0);
    // A preview without width would mean dividing by zero; the centre is given instead.
    QCOMPARE(StreamScreenState::_normalizedPreviewPoint(QPointF(10, 10), QSizeF(0, 100)), QPointF(0.5, 0.5));
    // At most one zoom per 80 ms reaches the camera; the settings follow every step.
    QDateTime now = QDateTime::currentDateTimeUtc().addSecs(60);
    // The clock starts a minute ahead, so the zooms made above in real time are long past and the
    // first one here is let through.
    state.setClock([&now] { return now; });
    state._updateCameraZoom(3.0);
    QCOMPARE(state.lastZoomAppliedAt(), now);
    const QDateTime applied = now;
    // 50 ms after the last applied zoom is too early for the camera, so the time of application
    // stays while the setting moves on to 3.5.
    now = now.addMSecs(50);
    state._updateCameraZoom(3.5);
    QCOMPARE(state.cameraZoom(), 3.5);
    QCOMPARE(state.lastZoomAppliedAt(), applied);
    // 50 + 30 = 80 ms: exactly the interval is already enough.
    now = now.addMSecs(30);
    state._updateCameraZoom(3.6);
    QCOMPARE(state.lastZoomAppliedAt(), now);
    // The clock refers to the local `now`, so it is taken out before the function ends.
    state.setClock({});
    // Gesture values live in the settings in force only; the stored ones are the command's.
    QCOMPARE(_camera->installation->appState->monitorSettings().streamVideoSettings().cameraZoom(), 2.0);
    QVERIFY((_camera->apply("stream_settings", Json { { "cameraZoom", 1 } })));
}

// Follows two viewers through several camera switches. The pictures tell the cameras apart: the
// first test camera is dark, the second shows bright bars. Every step must leave the peers in
// place, so the number of offers is compared again near the end.
void TestMonitorCommands::switchingCamerasKeepsViewers()
{
    // The second camera has to exist before this camera starts. A camera of its own is used here,
    // apart from the shared one.
    MediaDevices::setTestCameraCount(2);
    LanCamera camera;
    QVERIFY(camera.start(false));
    QStringList snacks;
    connect(camera.state.get(), &StreamScreenState::snackBarRequested, [&](const QString &text) { snacks.append(text); });
    std::unique_ptr<LanViewer> watching = camera.viewer("lan-1", "tablet-1");
    std::unique_ptr<LanViewer> paused = camera.viewer("lan-2", "tablet-2");
    QTRY_VERIFY(watching->frames() > 5 && paused->frames() > 5);
    // This viewer asks for no video; each switch must respect that and not turn its picture on
    // again.
    paused->say(Json { { "type", "viewer-media-preference" }, { "videoEnabled", false } });
    QTRY_VERIFY(!camera.state->peerOf("lan-2")->videoEnabled());

    // The ball on black: a dark picture.
    QVERIFY(meanGrey(*watching) < 40);
    QCOMPARE(camera.state->selectedCameraDeviceId(), std::optional<QString>(MediaDevices::kTestVideoId));
    const Json cameras = camera.state->_cameraSummariesForStatus();
    QCOMPARE(cameras.size(), size_t(2));
    QCOMPARE(textOf(cameras.at(0), "label"), "Rear camera (Camera 1)");
    QCOMPARE(textOf(cameras.at(1), "label"), "Front camera (Camera 2)");
    QCOMPARE(textOf(cameras.at(1), "rawLabel"), "Front test camera");
    QCOMPARE(cameras.at(0).at("current"), Json(true));
    QCOMPARE(cameras.at(1).at("current"), Json(false));
    QCOMPARE(cameras.at(1).at("selfie"), Json(true));
    // The test cameras have no metadata, so the facing is null and selfie is guessed from the
    // label.
    QVERIFY(cameras.at(1).at("facing").is_null());

    // An id that is not a listed camera changes nothing: the same camera keeps streaming.
    watching->say(Json { { "type", "monitor-command" }, { "command", "switch_camera" },
        { "options", Json { { "deviceId", "/dev/video0" } } } });
    QTRY_COMPARE(snacks, QStringList { "Could not switch the camera." });
    // Frames are counted from here, so the picture measured next was made after the failed switch.
    quint64 from = watching->frames();
    QTRY_VERIFY(watching->frames() > from + 5);
    QVERIFY(meanGrey(*watching) < 40);
    QCOMPARE(camera.state->selectedCameraDeviceId(), std::optional<QString>(MediaDevices::kTestVideoId));

    // To the second camera: the colour bars reach the viewer on the same peer, without a new offer.
    const size_t offers = watching->ofType("offer").size();
    const size_t statuses = watching->ofType("status").size();
    watching->say(Json { { "type", "monitor-command" }, { "command", "switch_camera" },
        { "options", Json { { "deviceId", MediaDevices::kSecondTestVideoId.toStdString() } } } });
    QTRY_VERIFY(watching->ofType("status").size() > statuses);
    // Bars above 60 and the ball below 40 leave a gap between them, so noise in the encoded
    // picture cannot confuse the two.
    QTRY_VERIFY(meanGrey(*watching) > 60);
    QCOMPARE(watching->ofType("offer").size(), offers);
    QCOMPARE(camera.state->selectedCameraDeviceId(), std::optional<QString>(MediaDevices::kSecondTestVideoId));
    QVERIFY(camera.state->selfieMode()); // from its label
    const Json status = watching->ofType("status").back();
    QCOMPARE(textOf(status, "selectedCameraDeviceId"), MediaDevices::kSecondTestVideoId);
    QCOMPARE(status.at("cameras").at(1).at("current"), Json(true));
    from = watching->frames();
    QTRY_VERIFY(watching->frames() > from + 10);
    // The viewer that asked for no video still gets none.
    QVERIFY(!camera.state->peerOf("lan-2")->videoEnabled());
    // Up to two more frames are allowed, since some may have been on their way; a running stream
    // would bring far more in 700 ms.
    const quint64 pausedAt = paused->frames();
    QTest::qWait(700);
    QVERIFY(paused->frames() <= pausedAt + 2);
    QCOMPARE(camera.state->viewers(), 2);

    // The next camera wraps around to the first; the facing guess flips.
    watching->say(Json { { "type", "monitor-command" }, { "command", "switch_camera" } });
    // Without a device id the next camera in the list is taken; behind the second of two comes the
    // first again.
    QTRY_COMPARE(camera.state->selectedCameraDeviceId(), std::optional<QString>(MediaDevices::kTestVideoId));
    QTRY_VERIFY(meanGrey(*watching) < 40);
    QVERIFY(!camera.state->selfieMode());

    // The chosen camera goes away during the pause: the previous one is reopened and the viewers go on with it.
    snacks.clear();
    // The future is not awaited yet: the camera count has to drop while the switch is still in its
    // pause, before settle() runs it to the end.
    QFuture<void> switching = camera.state->_switchCamera(MediaDevices::kSecondTestVideoId);
    MediaDevices::setTestCameraCount(1);
    QVERIFY(settle(switching));
    QCOMPARE(snacks, QStringList { "Could not switch the camera." });
    QCOMPARE(camera.state->selectedCameraDeviceId(), std::optional<QString>(MediaDevices::kTestVideoId));
    QVERIFY(camera.state->capture()->hasCamera());
    from = watching->frames();
    QTRY_VERIFY(watching->frames() > from + 10);
    QVERIFY(meanGrey(*watching) < 40);
    QVERIFY(!camera.state->peerOf("lan-2")->videoEnabled());
    // The count from before the first successful switch still holds, so none of the switches made
    // since, the failed one included, sent this viewer a new offer.
    QCOMPARE(watching->ofType("offer").size(), offers);

    // Left without any camera (none could be reopened), the next switch brings one back.
    QVERIFY(camera.state->capture()->releaseCamera());
    // With no camera in use there is none to go back to, so the switch has to open one from
    // nothing.
    QVERIFY(settle(camera.state->_switchCamera(std::nullopt)));
    QVERIFY(camera.state->capture()->hasCamera());
    // Having a camera is not enough: new frames must reach the viewer on the peer it already had.
    from = watching->frames();
    QTRY_VERIFY(watching->frames() > from + 10);
}

QTEST_MAIN(TestMonitorCommands)
#include "tst_monitor_commands.moc"
