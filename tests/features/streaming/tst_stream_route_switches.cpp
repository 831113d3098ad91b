/*
 * Checks how a camera's stream routes (cloud, LAN, direct hotspot, custom server) are switched,
 * first in the sheet that collects the choice and asks its questions, then on a running camera.
 * The sheet tests drive `StreamRouteSwitches` alone and compare its switches, questions and
 * result. The camera tests start a `RouteCamera`, call `_setConnectionModes(cloud, custom, direct,
 * local)` and wait for its future, then look at the servers, the viewers' messages, the quality
 * label and the route icons. Ports on which nothing listens play the unreachable cloud, and a
 * separate process plays the custom server.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include "camera_test_fixture.h"
#include "core/app_localizations.h"
#include "features/settings/settings_screen_state.h"
#include "features/streaming/routes/route_question.h"
#include "features/streaming/routes/stream_route_switches.h"
#include "lan_test_camera.h"
#include "platform/media/media_runtime.h"
#include "services/connectivity/direct_connection_service.h"
#include "services/local_network/local_lan_stream_server.h"
#include "support/cloud_stand_in.h"
#include "support/test_paths.h"

namespace {

// Serves both as the sheet's translator and as the source of expected texts, so the tests don't
// depend on the exact wording of most strings.
QString english(const QString &key)
{
    return AppLocalizations(QStringLiteral("en")).t(key);
}

/// Route switches named in a comma-separated list: "cloud", "local", "direct", "custom", and "customEnabled".
BabyMonitorSettings routes(const QString &names)
{
    // Names are compared as whole list entries, so "customEnabled" does not switch on "custom".
    // Every route that is not named is set to false explicitly, which keeps the default settings
    // from adding one; an empty string therefore means no route at all.
    const QStringList on = names.split(u',', Qt::SkipEmptyParts);
    return BabyMonitorSettings().copyWith({ .cloudStreaming = on.contains("cloud"),
        .localNetworkStreaming = on.contains("local"),
        .directConnectionStreaming = on.contains("direct"),
        .customStreamingServerEnabled = on.contains("customEnabled"),
        .customStreamingServerStreaming = on.contains("custom") });
}

// Writes the routes in a fixed order, cloud, local, direct, custom, so expected strings must use
// it too. Whether the custom server is enabled is not part of the text: a sheet made from
// "customEnabled" alone reads as "".
QString describe(const StreamRouteSwitches &sheet)
{
    QStringList on;
    if (sheet.cloud())
        on.append("cloud");
    if (sheet.local())
        on.append("local");
    if (sheet.direct())
        on.append("direct");
    if (sheet.custom())
        on.append("custom");
    return on.join(u',');
}

// Blocks for up to a second without running the event loop. That is enough even for a server in
// this same thread, because the operating system completes the connection for a listening socket
// before the server accepts it.
bool portOpen(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

/// A camera screen on the test source over its own installation, with peers that gather on loopback.
struct RouteCamera
{
    // The camera's own texts must be English, as they are compared with `english()`.
    RouteCamera(const QString &apiBase, const QString &relayUrl)
        : installation(apiBase, relayUrl)
    {
        installation.appState->setLocale(QStringLiteral("en"));
    }
    // Stores the settings first, then creates the screen, sets it up and starts it. The test
    // timing and loopback candidates have to be in place before `initState`, which begins the
    // start. True means that the start ended and left a local stream.
    bool start(const BabyMonitorSettings::Changes &changes)
    {
        installation.setSettings(changes);
        // Comes after the caller's changes and so wins over them: viewers get in without anyone
        // approving them.
        installation.setSettings({ .showTimeOverlay = false, .requireViewerApproval = false });
        state = std::make_unique<StreamScreenState>(*installation.appState);
        state->setTiming(fastTiming());
        state->setLoopbackIce(true);
        // Attached before `initState`, so that messages shown during the start are recorded too.
        snackBars = std::make_unique<QSignalSpy>(state.get(), &StreamScreenState::snackBarRequested);
        QSignalSpy finished(state.get(), &StreamScreenState::startFinished);
        state->initState();
        // `wait` only sees signals emitted after it is called. If the start already ended inside
        // `initState`, it would time out, and the recorded signal tells the two cases apart.
        return (finished.wait(kTestWaitBackstopMs) || !finished.isEmpty()) && state->hasLocalStream();
    }
    // The port from the settings, not from the running server, so tests can compare the server's
    // real port with it.
    quint16 port() const { return quint16(installation.appState->monitorSettings().localNetworkPort()); }
    // Joins over the LAN with signalling only. Tests that need to see pictures arrive use a
    // `LanViewer` instead.
    std::unique_ptr<SignallingViewer> joinLan(const QString &clientId)
    {
        auto viewer = std::make_unique<SignallingViewer>(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port()), clientId);
        viewer->join(installation.appState->sourcePairingCode(), installation.appState->sourceStreamId());
        return viewer;
    }
    // The text is the first argument of each recorded signal; the order is that in which the
    // messages were shown.
    QStringList snackBarTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &call : *snackBars)
            texts.append(call.at(0).toString());
        return texts;
    }

    // The declaration order matters for teardown: the spy goes first, then the screen, and the
    // installation last, because the screen works on the installation's `appState`.
    CameraInstallation installation;
    std::unique_ptr<StreamScreenState> state;
    std::unique_ptr<QSignalSpy> snackBars;
};

/// The stand-in WHIP server (a real webrtcbin answerer) on 127.0.0.1, read line by line.
class WhipStandIn
{
public:
    // Ends the child process and waits for it, so that no server outlives its test.
    ~WhipStandIn()
    {
        _process.kill();
        _process.waitForFinished(2000);
    }
    bool start()
    {
        // The program reports its address in a "ready" line; tests put that `url` into the
        // camera's settings, so this has to run before the camera is configured.
        _process.start(testProgramPath(QStringLiteral("whip_answerer")), { QStringLiteral("127.0.0.1") });
        const Json ready = waitFor("ready", kTestWaitBackstopMs);
        url = QString::fromStdString(ready.value("url", ""));
        return !url.isEmpty();
    }
    /// The next line of this event, read while the event loop runs (the camera publishes meanwhile).
    Json waitFor(const char *event, int timeoutMs)
    {
        // Lines of other events are read and thrown away on the way, so calls must follow the
        // order in which the events occur: waiting for "delete" first would lose an earlier
        // "offer". Lines that do not parse are skipped. After the timeout the result is a null
        // `Json`, which a test can also use to show that nothing arrived.
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (_process.canReadLine()) {
                const std::optional<Json> line = tryParseJson(_process.readLine().trimmed());
                if (line && line->value("event", "") == event)
                    return *line;
            }
            // Without this the camera, which runs in the same thread, could not go on publishing
            // while the test waits for the server to report it. Each pass spends at most about 20
            // ms here and 20 ms on the process.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            _process.waitForReadyRead(20);
        }
        return Json();
    }

    // Where the camera has to publish; empty until `start` has read the "ready" line.
    QString url;

private:
    QProcess _process;
};

} // namespace

class TestStreamRouteSwitches : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Has to happen before the first camera starts, so that none of them opens real devices.
    void initTestCase() { MediaRuntime::requestTestSource(true); }

    // `start` and `after` list routes, `change` is a route name followed by + or -, and `answers`
    // and `titles` pair up one per question in the order asked. `after` must be written in the
    // order `describe` uses.
    void tileChangesAndTheirQuestions_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("after");
        const QString exclusive = english("exclusiveConnectionTitle");
        const QString direct = english("connectionDirect");
        const QString cloudOff = english("disableCloudTitle");
        const QString custom = english("customStreamingServer");
        // Two questions in a row: accepting that cloud goes off opens the information about the
        // direct connection. Only cloud is given up, so "cloud,local" becomes "local,direct".
        QTest::newRow("direct over cloud, continued") << "cloud,local" << false << "direct+"
                                                      << QStringList { "continue", "ok" }
                                                      << QStringList { exclusive, direct } << "local,direct";
        QTest::newRow("direct over cloud, cancelled") << "cloud,local" << false << "direct+"
                                                      << QStringList { "cancel" } << QStringList { exclusive }
                                                      << "cloud,local";
        // Dismissing a confirmation counts as refusing it.
        QTest::newRow("direct over cloud, dismissed") << "cloud" << false << "direct+" << QStringList { "dismiss" }
                                                      << QStringList { exclusive } << "cloud";
        // With cloud off there is nothing to confirm, only information to show. Dismissing that
        // does not refuse anything, so direct stays on, unlike in the row above.
        QTest::newRow("direct alone, information dismissed")
            << "local" << false << "direct+" << QStringList { "dismiss" } << QStringList { direct } << "local,direct";
        // Switching off asks nothing for direct and custom; cloud is the route that asks in both
        // directions.
        QTest::newRow("direct unticked") << "direct" << false << "direct-" << QStringList() << QStringList() << "";
        QTest::newRow("cloud unticked, cancelled") << "cloud" << false << "cloud-" << QStringList { "cancel" }
                                                   << QStringList { cloudOff } << "cloud";
        QTest::newRow("cloud unticked, dismissed") << "cloud" << false << "cloud-" << QStringList { "dismiss" }
                                                   << QStringList { cloudOff } << "cloud";
        QTest::newRow("cloud unticked, continued") << "cloud,local" << false << "cloud-"
                                                   << QStringList { "continue" } << QStringList { cloudOff } << "local";
        // The exclusion works both ways: cloud replaces direct just as direct replaces cloud, but
        // without a second, informational question.
        QTest::newRow("cloud over direct, continued") << "direct" << false << "cloud+" << QStringList { "continue" }
                                                      << QStringList { exclusive } << "cloud";
        QTest::newRow("cloud alone") << "" << false << "cloud+" << QStringList() << QStringList() << "cloud";
        QTest::newRow("local never asks") << "cloud" << false << "local+" << QStringList() << QStringList()
                                          << "cloud,local";
        // The result reads "custom" because `describe` leaves the enabled flag out.
        QTest::newRow("custom, warning accepted") << "customEnabled" << true << "custom+"
                                                  << QStringList { "continue" } << QStringList { custom } << "custom";
        QTest::newRow("custom, warning refused") << "customEnabled" << true << "custom+" << QStringList { "cancel" }
                                                 << QStringList { custom } << "";
        QTest::newRow("custom unticked") << "customEnabled,custom" << true << "custom-" << QStringList()
                                         << QStringList() << "";
        // The custom route needs both a configured and an enabled server. If either is absent, the
        // tick is ignored and no question appears; this row and the next take away one each.
        QTest::newRow("custom server not configured")
            << "customEnabled" << false << "custom+" << QStringList() << QStringList() << "";
        QTest::newRow("custom server not enabled") << "" << true << "custom+" << QStringList() << QStringList() << "";
    }
    void tileChangesAndTheirQuestions()
    {
        QFETCH(QString, start);
        QFETCH(bool, configured);
        QFETCH(QString, change);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, titles);
        QFETCH(QString, after);
        StreamRouteSwitches sheet(routes(start), configured, english);
        // Whether the custom tile is shown depends on the enabled flag alone. The row "custom
        // server not configured" still shows it, although it can't be ticked.
        QCOMPARE(sheet.customShown(), start.contains("customEnabled"));

        const bool on = change.endsWith(u'+');
        // Cuts off the sign: "direct+" gives "direct".
        const QString route = change.chopped(1);
        if (route == "cloud")
            sheet.setCloud(on);
        else if (route == "local")
            sheet.setLocal(on);
        else if (route == "direct")
            sheet.setDirect(on);
        else
            sheet.setCustom(on);

        QStringList asked;
        for (const QString &answer : answers) {
            // Fetched anew for each answer, because answering one question can open the next.
            RouteQuestion *question = sheet.question();
            QVERIFY2(question, qPrintable("no question for the answer " + answer));
            asked.append(question->title());
            // Nothing changes while a question is open.
            QCOMPARE(describe(sheet), start.split(u',').filter(QRegularExpression("^(cloud|local|direct|custom)$")).join(u','));
            if (answer == "dismiss")
                question->dismiss();
            else
                question->answer(answer != "cancel");
        }
        QCOMPARE(asked, titles);
        // A question the row did not expect is still open here and fails the test, even if the
        // switches already look right.
        QVERIFY(!sheet.question());
        QCOMPARE(describe(sheet), after);
        QVERIFY(!sheet.result()); // nothing is decided before apply
    }

    void exclusiveTextNamesBothRoutes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filled");
        QTest::newRow("each once") << "Turning on {enable} turns off {disable}." << "Turning on A turns off B.";
        QTest::newRow("every occurrence") << "{enable}/{enable} not {disable}{disable}" << "A/A not BB";
        QTest::newRow("none") << "Only one." << "Only one.";
    }
    // The names are put in with a single pass over the text. Replacing {enable} first and
    // {disable} afterwards would turn the second check's text into "x x", because the inserted
    // name would itself be replaced.
    void exclusiveTextNamesBothRoutes()
    {
        QFETCH(QString, text);
        QFETCH(QString, filled);
        QCOMPARE(StreamRouteSwitches::fillExclusiveText(text, "A", "B"), filled);
        // A route name that reads like a placeholder is not filled in again.
        QCOMPARE(StreamRouteSwitches::fillExclusiveText("{enable} {disable}", "{disable}", "x"), "{disable} x");

        StreamRouteSwitches sheet(routes("cloud"), false, english);
        sheet.setDirect(true);
        // The one place where the full sentence is spelled out, to show that the route switched on
        // and the route switched off are not swapped.
        QCOMPARE(sheet.question()->text(), "Turning on Direct hotspot turns off Cloud. Continue?");
        QCOMPARE(sheet.question()->kind(), RouteQuestion::Kind::Confirmation);
        sheet.question()->answer(true);
        // Accepting the confirmation leads straight to the informational question, which is of
        // another kind, so a view can present the two differently.
        QCOMPARE(sheet.question()->kind(), RouteQuestion::Kind::DirectConnection);
        QCOMPARE(sheet.question()->text(), english("connectionDirectUnsupportedHelp"));
    }

    // A sheet ends once, by `apply` with a result or by `dismiss` without one, and reacts to
    // nothing afterwards.
    void applyAndDismiss()
    {
        StreamRouteSwitches sheet(routes("cloud,customEnabled"), true, english);
        QSignalSpy finished(&sheet, &StreamRouteSwitches::finished);
        sheet.setCustom(true);
        // A guarded pointer, since the question belongs to the sheet and need not outlive its
        // closing.
        QPointer<RouteQuestion> open = sheet.question();
        QVERIFY(open);
        sheet.setLocal(true); // asked while the warning is open: ignored
        QVERIFY(!sheet.local());
        // Applying closes the warning unanswered: the custom route stays off.
        QSignalSpy answered(open.data(), &RouteQuestion::answered);
        sheet.apply();
        // Closing a question unanswered emits `answered` as well, so whoever waits for it is
        // released.
        QCOMPARE(answered.size(), 1);
        QCOMPARE(finished.size(), 1);
        // Fields that are not named are false, so this also checks that custom, direct and local
        // are off.
        QCOMPARE(sheet.result(), std::optional(StreamRouteSwitches::Result { .cloud = true }));
        // Both calls come after the end: the switch stays off and `finished` is not emitted a
        // second time.
        sheet.setLocal(true);
        sheet.dismiss();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!sheet.local());

        StreamRouteSwitches dismissed(routes("local"), false, english);
        dismissed.setLocal(false);
        dismissed.dismiss();
        // Finished but without a result is how a caller tells a dismissed sheet from an applied
        // one, even though local had been unticked before.
        QVERIFY(dismissed.isFinished());
        QVERIFY(!dismissed.result());
    }

    // Each active route adds one icon, in the order cloud, LAN, direct, custom. The hotspot flag
    // only chooses between the two icons of the direct route: in "no route" it is true and yet has
    // no effect.
    void badgeIcons_data()
    {
        QTest::addColumn<QString>("routes");
        QTest::addColumn<bool>("hotspot");
        QTest::addColumn<QStringList>("icons");
        QTest::newRow("every route") << "cloud,local,direct,customEnabled,custom" << true
                                     << QStringList { "cloud", "lan", "wifi_tethering", "dns" };
        QTest::newRow("hotspot not running") << "direct" << false << QStringList { "wifi_tethering_error" };
        // The custom route counts only if it is both enabled and on. This row has it on but not
        // enabled, the next one enabled but off, and neither shows "dns".
        QTest::newRow("custom on but not enabled") << "local,custom" << false << QStringList { "lan" };
        QTest::newRow("custom enabled but off") << "customEnabled" << false << QStringList { "link_off" };
        QTest::newRow("no route") << "" << true << QStringList { "link_off" };
    }
    void badgeIcons()
    {
        QFETCH(QString, routes);
        QFETCH(bool, hotspot);
        QFETCH(QStringList, icons);
        // The fetched column `routes` hides the helper of the same name, hence the leading `::`.
        QCOMPARE(StreamRouteSwitches::badgeIcons(::routes(routes), hotspot), icons);
    }

    // An address counts as configured if it has a scheme and a host once surrounding blanks are
    // removed. The fields in braces may still be unfilled, as in the first row.
    void customServerConfigured_data()
    {
        QTest::addColumn<QString>("publishUrl");
        QTest::addColumn<bool>("configured");
        QTest::newRow("template with both fields") << "https://media.example/whip/{streamId}?code={code}" << true;
        QTest::newRow("padded") << "  http://10.0.0.5:8889/live/whip  " << true;
        // Three slashes leave the host empty: the scheme and the path alone are not enough.
        QTest::newRow("no host") << "https:///whip/{streamId}" << false;
        QTest::newRow("no scheme") << "media.example/whip" << false;
        QTest::newRow("empty") << "" << false;
    }
    void customServerConfigured()
    {
        QFETCH(QString, publishUrl);
        QFETCH(bool, configured);
        CameraInstallation installation(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ws://127.0.0.1:1/ws"));
        // `initState` is not called, so no camera starts; the check works on the settings passed
        // to it.
        StreamScreenState state(*installation.appState);
        const BabyMonitorSettings settings
            = BabyMonitorSettings().copyWith({ .customStreamingServerEnabled = true, .customStreamingPublishUrl = publishUrl });
        QCOMPARE(state._customStreamingConfigured(settings), configured);
    }

    // Switching the LAN route off must end its server and its viewers, and switching it on again
    // must bring the server back on the same port.
    void localRouteOffAndOnAgain()
    {
        RouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        // The port is free when chosen, which lets the test claim later that a connection to it
        // fails because the camera closed it.
        QVERIFY(camera.start({ .cloudStreaming = false, .localNetworkStreaming = true, .localNetworkPort = closedPort() }));
        const quint16 port = camera.port();
        QCOMPARE(camera.state->lanServerInfo()->port(), port);
        LanViewer viewer(port, QStringLiteral("lan-viewer"), QStringLiteral("tablet"));
        viewer.join(*camera.installation.appState);
        // Pictures must really flow before the route is cut, so that there is a live peer to
        // remove.
        QTRY_VERIFY(viewer.frames() > 5);
        QCOMPARE(camera.state->viewers(), 1);

        // All routes off; the future ends when the switch is complete.
        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, false)));
        QVERIFY(!camera.installation.appState->monitorSettings().localNetworkStreaming());
        // The viewer is told that the stream stopped and its connection is closed as well, so it
        // does not wait on a dead carrier.
        QTRY_VERIFY(!viewer.ofType("stream-stopped").empty());
        QTRY_VERIFY(!viewer.ofType("closed").empty());
        // The viewer's peer went with its carrier.
        QCOMPARE(camera.state->viewers(), 0);
        QVERIFY(!camera.state->peerOf(QStringLiteral("lan-viewer")));
        // With the last viewer gone, nobody is left to take still frames.
        QVERIFY(!camera.state->frameBroadcastRunning());
        QVERIFY(!camera.state->lanServerRunning());
        QVERIFY(!camera.state->lanServerInfo());
        // Tries the port itself, since the camera's own flags could say "stopped" while the socket
        // still listens.
        QVERIFY(!portOpen(port));
        // The beacon announces the camera whatever its routes.
        QVERIFY(camera.state->discoveryRunning());
        QCOMPARE(camera.state->routeIcons(), QStringList { "link_off" });

        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, true)));
        QVERIFY(camera.state->lanServerRunning());
        // The viewers' known address must stay valid across the switch.
        QCOMPARE(camera.state->lanServerInfo()->port(), port);
        QVERIFY(camera.state->discoveryRunning());
        QCOMPARE(camera.state->routeIcons(), QStringList { "lan" });
        // The earlier viewer's connection was closed, so a new one shows that the restarted server
        // carries pictures again.
        LanViewer again(port, QStringLiteral("lan-viewer-2"), QStringLiteral("tablet"));
        again.join(*camera.installation.appState);
        QTRY_VERIFY(again.frames() > 5);
        QCOMPARE(camera.state->viewers(), 1);
    }

    // The LAN server also serves the direct route. Switching direct off restarts it although the
    // local route stays on, and this costs the LAN viewers their peers.
    void directOffRestartsTheLanServer()
    {
        RouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        QVERIFY(camera.start({ .cloudStreaming = false,
            .localNetworkStreaming = true,
            .directConnectionStreaming = true,
            .localNetworkPort = closedPort() }));
        // Both routes are on, but no hotspot runs on the test machine, so the direct route shows
        // its error icon.
        QCOMPARE(camera.state->routeIcons(), QStringList({ "lan", "wifi_tethering_error" }));
        std::unique_ptr<SignallingViewer> viewer = camera.joinLan(QStringLiteral("lan-viewer"));
        QTRY_COMPARE(camera.state->viewers(), 1);

        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, true)));
        // Its viewers heard "stream-stopped" and must join again: their peers are gone.
        QTRY_VERIFY(!viewer->ofType("stream-stopped").empty());
        QCOMPARE(camera.state->viewers(), 0);
        QVERIFY(camera.state->lanServerRunning());
        QCOMPARE(camera.state->lanServerInfo()->port(), camera.port());
        QVERIFY(!camera.state->directConnectionInfo());
        // The same client id joins again and is counted once, so nothing of its earlier peer is
        // left over.
        std::unique_ptr<SignallingViewer> rejoined = camera.joinLan(QStringLiteral("lan-viewer"));
        QTRY_COMPARE(camera.state->viewers(), 1);
    }

    // Each viewer belongs to the route it came through. Switching cloud off removes the relay's
    // viewer and keeps the LAN one; switching it on again makes a new relay client.
    void cloudOffDropsCloudViewersAndOnRenews()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        RouteCamera camera(cloud.httpBase(), cloud.relayUrl());
        QVERIFY(camera.start({ .cloudStreaming = true, .localNetworkStreaming = true, .localNetworkPort = closedPort() }));
        QCOMPARE(camera.state->quality(), StreamScreenState::kReady);
        AppState &appState = *camera.installation.appState;
        SignallingViewer relayViewer(cloud.relayUrl(), QStringLiteral("relay-viewer"));
        relayViewer.join(appState.sourcePairingCode(), appState.sourceStreamId());
        std::unique_ptr<SignallingViewer> lanViewer = camera.joinLan(QStringLiteral("lan-viewer"));
        // One viewer from each route must be connected first, or the later count of 1 would prove
        // nothing.
        QTRY_COMPARE(camera.state->viewers(), 2);

        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, true)));
        QVERIFY(!appState.monitorSettings().cloudStreaming());
        // No client is kept for later: it is gone as soon as the route is off.
        QVERIFY(!camera.state->signalingClient());
        // The relay has lost its source; the cloud viewer's peer is gone, the LAN viewer's stays.
        QTRY_VERIFY(!relayViewer.ofType("source-left").empty());
        QVERIFY(!camera.state->peerOf(QStringLiteral("relay-viewer")));
        QVERIFY(camera.state->peerOf(QStringLiteral("lan-viewer")));
        QCOMPARE(camera.state->viewers(), 1);
        QCOMPARE(camera.state->quality(), StreamScreenState::kLocalOnly);
        // The remaining viewer learns the new count from a status, which may follow a little
        // later.
        QTRY_VERIFY(
            !lanViewer->ofType("status").empty() && lanViewer->ofType("status").back().value("viewers", -1) == 1);

        // On again: a fresh allocation and client, and the cloud viewer is announced to it again.
        // The labels in turn, from the one shown now (other changes re-announce it along the way).
        QStringList labels { camera.state->quality() };
        // `changed` fires for other reasons too, so a label is added only when it differs from the
        // last one.
        QObject::connect(camera.state.get(), &StreamScreenState::changed, [&] {
            if (labels.isEmpty() || labels.last() != camera.state->quality())
                labels.append(camera.state->quality());
        });
        QVERIFY(settle(camera.state->_setConnectionModes(true, false, false, true)));
        QVERIFY(camera.state->signalingClient());
        // Only the first three labels are compared, since the viewer that connects next may change
        // the label again.
        QCOMPARE(labels.mid(0, 3), QStringList({ "Local only", "Connecting", "Ready" }));
        QTRY_VERIFY(camera.state->peerOf(QStringLiteral("relay-viewer")));

        // Nothing changed and the cloud works: no renewal.
        SignalingClient *client = camera.state->signalingClient();
        QVERIFY(settle(camera.state->_setConnectionModes(true, false, false, true)));
        QCOMPARE(camera.state->signalingClient(), client);
    }

    void unreachableCloudReadsTheSameAtStartAndAfterApply_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("reachKey");
        QTest::newRow("local route on") << true << "cloudRouteLocalReaches";
        QTest::newRow("local route off") << false << "cloudRouteLocalOff";
    }
    /// Nothing answers at the cloud's addresses: a fresh start and an Apply of the same routes both end at the
    /// offline label, never "Ready", and the screen says what failed and what reaches viewers on this network.
    /// With the cloud route off nothing is left to report.
    void unreachableCloudReadsTheSameAtStartAndAfterApply()
    {
        QFETCH(bool, local);
        QFETCH(QString, reachKey);
        // Neither the API address nor the relay address answers, so each attempt to bring the
        // cloud route up fails.
        RouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        QVERIFY(camera.start({ .cloudStreaming = true, .localNetworkStreaming = local, .localNetworkPort = closedPort() }));
        // The start itself succeeds although the cloud does not: a failed route does not stop the
        // camera.
        QCOMPARE(camera.state->quality(), StreamScreenState::kLocalOnly);
        // Splits the message around its {error} field into the text before and after it. The
        // notice must begin and end with these and be longer than both together, which proves that
        // some error text was filled in without fixing its wording.
        const QStringList failed = english("cloudRouteFailed").split(QStringLiteral("{error}"));
        const QStringList notice = camera.state->cloudRouteNotice().split(u'\n');
        // The first line says what failed, the second whether viewers on this network still reach
        // the camera.
        QCOMPARE(notice.size(), 2);
        QVERIFY2(notice[0].startsWith(failed[0]) && notice[0].endsWith(failed[1])
                && notice[0].size() > failed.join(QString()).size(),
            qPrintable(notice[0]));
        QCOMPARE(notice[1], english(reachKey));

        QStringList labels { camera.state->quality() };
        QObject::connect(camera.state.get(), &StreamScreenState::changed, [&] {
            if (labels.last() != camera.state->quality())
                labels.append(camera.state->quality());
        });
        // The same routes as before, yet the cloud is tried again because it had failed. With a
        // working cloud such an apply renews nothing.
        QVERIFY(settle(camera.state->_setConnectionModes(true, false, false, local)));
        // The complete list, so a "Ready" shown for a moment between the attempt and its failure
        // would be caught.
        QCOMPARE(labels, QStringList({ "Local only", "Connecting", "Local only" }));
        QCOMPARE(camera.state->cloudRouteNotice().split(u'\n').size(), 2);
        QCOMPARE(camera.state->cloudRouteNotice().split(u'\n')[1], english(reachKey));

        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, local)));
        QVERIFY(camera.state->cloudRouteNotice().isEmpty());
        // The label stays "Local only" even in the row where no route is left on.
        QCOMPARE(camera.state->quality(), StreamScreenState::kLocalOnly);
    }

    // Takes the whole way a user takes: open the sheet, answer both questions, apply, and meet the
    // dialog about the failed hotspot.
    void directOverCloudThroughTheSheet()
    {
        CloudStandIn cloud;
        QVERIFY(cloud.start());
        RouteCamera camera(cloud.httpBase(), cloud.relayUrl());
        QVERIFY(camera.start({ .cloudStreaming = true, .localNetworkStreaming = false, .localNetworkPort = closedPort() }));
        QVERIFY(!camera.state->lanServerRunning());
        AppState &appState = *camera.installation.appState;

        // Both signals are watched from here on; the `dialogs` count grows by one each time the
        // direct route comes on, so the later checks for 2 and 3 depend on the earlier steps.
        QSignalSpy sheets(camera.state.get(), &StreamScreenState::connectionModesSheetRequested);
        QSignalSpy dialogs(camera.state.get(), &StreamScreenState::routeDialogRequested);
        // The sheet is also returned to the caller, which lets the test drive it without a view.
        StreamRouteSwitches *sheet = camera.state->_showConnectionModesSheet();
        QCOMPARE(sheets.size(), 1);
        sheet->setDirect(true);
        QCOMPARE(sheet->question()->title(), english("exclusiveConnectionTitle"));
        sheet->question()->answer(true);
        QCOMPARE(sheet->question()->title(), english("connectionDirect"));
        sheet->question()->answer(true);
        QVERIFY(sheet->direct() && !sheet->cloud());
        // Nothing is stored before apply.
        QVERIFY(appState.monitorSettings().cloudStreaming());
        // `apply` gives no future to wait for; the first visible effect is the dialog, so that is
        // awaited below.
        sheet->apply();

        // The hotspot cannot run on this computer: the failure dialog, every time the direct route comes on.
        QTRY_COMPARE(dialogs.size(), 1);
        // The dialog travels as the argument of the signal, and the apply goes on once it is
        // answered or dismissed.
        auto *dialog = dialogs.first().at(0).value<RouteQuestion *>();
        QCOMPARE(dialog->kind(), RouteQuestion::Kind::DirectConnection);
        QCOMPARE(dialog->title(), english("connectionDirect"));
        QCOMPARE(dialog->text(),
            DirectConnectionService::unsupportedMessage() + "\n\n" + english("directManualConnectHelp"));
        // By the time the dialog is open the new routes are already stored, and the failed hotspot
        // does not undo them.
        QVERIFY(!appState.monitorSettings().cloudStreaming());
        QVERIFY(appState.monitorSettings().directConnectionStreaming());
        QVERIFY(!camera.state->signalingClient());
        QCOMPARE(camera.state->quality(), StreamScreenState::kLocalOnly);
        // The direct route is served by the LAN server.
        QVERIFY(camera.state->lanServerRunning());
        // The LAN server runs, but the "lan" icon is absent: icons follow the chosen routes, not
        // the servers behind them.
        QCOMPARE(camera.state->routeIcons(), QStringList { "wifi_tethering_error" });

        // The apply ends with a status once the dialog is closed.
        std::unique_ptr<SignallingViewer> lanViewer = camera.joinLan(QStringLiteral("lan-viewer"));
        QTRY_VERIFY(!lanViewer->ofType("registered").empty());
        // Counted after the viewer is registered and before the dialog closes, so the comparison
        // below needs a newer status.
        const size_t statuses = lanViewer->ofType("status").size();
        dialog->dismiss();
        QTRY_VERIFY(lanViewer->ofType("status").size() > statuses);

        // Direct off and on again: asked again, although nothing else changed.
        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, false)));
        // The future is kept rather than waited for, because it ends only after the dialog is
        // answered; waiting here would block the test.
        QFuture<void> again = camera.state->_setConnectionModes(false, false, true, false);
        QTRY_COMPARE(dialogs.size(), 2);
        QVERIFY(!again.isFinished());
        dialogs.last().at(0).value<RouteQuestion *>()->answer(true);
        QVERIFY(settle(again));

        // A dismissed sheet changes nothing.
        StreamRouteSwitches *dismissed = camera.state->_showConnectionModesSheet();
        dismissed->setLocal(true);
        dismissed->dismiss();
        // There is no signal for "nothing happened", so a short wait gives a wrong change the time
        // to appear.
        QTest::qWait(100);
        QVERIFY(!appState.monitorSettings().localNetworkStreaming());

        // Closing the screen with the failure dialog open closes the dialog and ends the apply.
        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, false)));
        // Left open on purpose: the dialog is still waiting when the screen is disposed of.
        QFuture<void> pending = camera.state->_setConnectionModes(false, false, true, false);
        QTRY_COMPARE(dialogs.size(), 3);
        QSignalSpy closed(dialogs.last().at(0).value<RouteQuestion *>(), &RouteQuestion::answered);
        camera.state->dispose();
        // Disposing releases the open dialog once, and with it the apply, whose future would
        // otherwise never end.
        QCOMPARE(closed.size(), 1);
        QVERIFY(settle(pending));
    }

    void customRoutePublishesAndDeletes()
    {
        WhipStandIn whip;
        QVERIFY(whip.start());
        RouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        // Stored before the start, which adds its own changes and leaves the address and token as
        // they are.
        camera.installation.appState->saveMonitorSettings(camera.installation.appState->monitorSettings().copyWith(
            { .customStreamingServerEnabled = true, .customStreamingPublishUrl = whip.url, .customStreamingBearerToken = QStringLiteral("tok") }));
        QVERIFY(camera.start({ .cloudStreaming = false, .localNetworkStreaming = false, .localNetworkPort = closedPort() }));
        QVERIFY(whip.waitFor("offer", 300).is_null()); // the route is off: nothing published at the start

        // The offer is read while the switch is still under way; `waitFor` keeps the event loop
        // turning, so the publication can proceed.
        QFuture<void> on = camera.state->_setConnectionModes(false, true, false, false);
        const Json offer = whip.waitFor("offer", kTestWaitBackstopMs);
        QVERIFY(!offer.is_null());
        // The token from the settings is sent as a bearer authorization, both with the offer and
        // with the later deletion.
        QCOMPARE(offer["authorization"], "Bearer tok");
        QCOMPARE(offer["sendonlyLines"], 2);
        QVERIFY(settle(on));
        QVERIFY2(camera.snackBarTexts().contains(english("customStreamingStarted")),
            qPrintable(camera.snackBarTexts().join(QStringLiteral(" | "))));
        // The custom server is the only route: its name is the label.
        QCOMPARE(camera.state->quality(), english("customStreamingServer"));
        QCOMPARE(camera.state->routeIcons(), QStringList { "dns" });

        // Switching the route off does not just drop the connection: the camera asks the server to
        // delete the publication it made.
        QVERIFY(settle(camera.state->_setConnectionModes(false, false, false, false)));
        const Json deletion = whip.waitFor("delete", kTestWaitBackstopMs);
        QVERIFY(!deletion.is_null());
        QCOMPARE(deletion["path"], "/live/cam/resource/1");
        QCOMPARE(deletion["authorization"], "Bearer tok");

        // This server takes one publication only: a refused one is reported, and the route stays on.
        camera.snackBars->clear();
        // The switch still completes when the server refuses, with a longer limit for the attempt.
        QVERIFY(settle(camera.state->_setConnectionModes(false, true, false, false), 15000));
        // The offer shows that the camera did try, so the failure message comes from the server's
        // refusal. The line waited in the process's output while the switch settled.
        QVERIFY(!whip.waitFor("offer", kTestWaitBackstopMs).is_null());
        QCOMPARE(camera.snackBarTexts(), QStringList { english("customStreamingFailed") });
        QVERIFY(camera.installation.appState->monitorSettings().customStreamingServerStreaming());
    }

    /// What a user types into the settings page's connections tab is what the camera uses: its LAN server listens
    /// on the typed port, and its custom route publishes to the typed address with the typed token.
    void theConnectionsTabConfiguresTheCamera()
    {
        WhipStandIn whip;
        QVERIFY(whip.start());
        RouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        AppState &app = *camera.installation.appState;
        {
            // The settings page lives only in this block and is gone before the camera starts, so
            // the camera can know the values only from the stored settings.
            SettingsScreenState settings;
            settings.setAppState(&app);
            ConnectionsSettingsState &tab = *settings.connections();
            tab.typePort(QStringLiteral("9123"));
            tab.setCustomServerEnabled(true);
            tab.typePublishUrl(whip.url);
            // The blanks around the token must be removed, or the header would not read "Bearer
            // tok".
            tab.typeBearerToken(QStringLiteral("  tok  "));
            // Typed values need not be stored at once, so the test waits for the first and the
            // last one typed before it closes the page.
            QTRY_VERIFY(app.monitorSettings().localNetworkPort() == 9123
                && app.monitorSettings().customStreamingBearerToken() == QLatin1String("tok"));
        }
        // No port is passed here, unlike in the other tests, because that would overwrite the
        // typed one. Port 9123 therefore has to be free on the machine.
        QVERIFY(camera.start({ .cloudStreaming = false, .localNetworkStreaming = true }));
        QCOMPARE(camera.port(), 9123);
        QVERIFY(portOpen(9123));

        // Local stays on next to custom: these two routes do not exclude each other.
        QFuture<void> on = camera.state->_setConnectionModes(false, true, false, true);
        const Json offer = whip.waitFor("offer", kTestWaitBackstopMs);
        QVERIFY(!offer.is_null());
        QCOMPARE(offer["authorization"], "Bearer tok");
        QVERIFY(settle(on, 30000));
        camera.state->dispose();
    }

    // Settings can say that the custom route is on while its server is not enabled. The sheet
    // hides the tile then, and applying it untouched stores the route as off.
    void customRouteOnlyWhenEnabled()
    {
        RouteCamera camera(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        QVERIFY(camera.start({ .cloudStreaming = false,
            .localNetworkStreaming = true,
            .customStreamingServerEnabled = false,
            .customStreamingServerStreaming = true }));
        StreamRouteSwitches *sheet = camera.state->_showConnectionModesSheet();
        QVERIFY(!sheet->customShown());
        sheet->apply();
        // Awaited, because storing the result follows the sheet's end and `apply` returns nothing
        // to wait for.
        QTRY_VERIFY(!camera.installation.appState->monitorSettings().customStreamingServerStreaming());
    }
};

QTEST_GUILESS_MAIN(TestStreamRouteSwitches)
#include "tst_stream_route_switches.moc"
