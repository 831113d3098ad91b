// The camera screen's view over a running camera on the test sources, on a real X display (xvfb): layers,
// overlays, the controls sheet, the black screen through the command path, dialogs and gestures. Screenshots go to
// <build>/screenshots/ for a person to look at.
#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "camera_test_fixture.h"
#include "features/startup/app_shell.h"
#include "features/streaming/status/stream_status_message.h"
#include "features/streaming/viewers/viewer_approval_request.h"
#include "platform/media/media_runtime.h"
#include "services/server/server_api.h"
#include "features/streaming/sheets/pairing_share.h"
#include "support/cloud_stand_in.h"
#include "support/quick_items.h"
#include "support/test_paths.h"

// Pulls the statically linked QML module's plugin into this executable. The QML strings below
// import Velmora.Features, and nothing else here refers to the plugin by name.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// Outside the test macros: moc mis-reads braces in raw strings there.
const std::string kBlackoutOptions = R"({"enabled":true})";

// Blocks until the read settles. A read that does not settle gives an empty list, the same as an
// empty log, so an expected count has to come from an earlier read that did succeed.
QStringList activityTypes(const QString &httpBase, const AppState &appState)
{
    QFuture<QList<EventLogEntry>> read
        = ServerApi(httpBase).activity(appState.sourcePairingCode(), appState.sourceStreamId());
    QStringList types;
    if (settle(read)) {
        for (const EventLogEntry &entry : read.result())
            types.append(entry.type());
    }
    return types;
}

// The payloads of the entries of one type, in the order the server returned them. Entries are
// posted asynchronously, so callers poll this with QTRY_VERIFY before they look inside the result.
QList<Json> activityData(const QString &httpBase, const AppState &appState, const QString &type)
{
    QFuture<QList<EventLogEntry>> read
        = ServerApi(httpBase).activity(appState.sourcePairingCode(), appState.sourceStreamId());
    QList<Json> data;
    if (settle(read)) {
        for (const EventLogEntry &entry : read.result()) {
            if (entry.type() == type)
                data.append(entry.data());
        }
    }
    return data;
}

// Walks up to the root because opacity is not inherited as a property: a child of a parent at
// opacity 0 still reports 1 itself. A null item counts as not shown. Position and covering
// siblings are not looked at, and an item in the middle of a fade already counts as shown.
bool shownOnScreen(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

} // namespace

class TestStreamScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MediaRuntime::requestTestSource(true);
        // QImage::save() does not create missing directories, so the folder must exist before the
        // first shoot().
        QDir().mkpath(screenshotDir());
        QVERIFY(_cloud.start());
    }

    // Runs before every data row, not just every test function, so a row never sees settings or
    // help flags left by another. A test that needs a different setup changes it before it calls
    // openScreen().
    void init()
    {
        _installation = std::make_unique<CameraInstallation>(_cloud.httpBase(), _cloud.relayUrl());
        // The LAN route alone: events are posted to the stand-in's API, the viewer is on the LAN server. No clock
        // overlay, so no status goes out between the timers' 20 s ones unless something sends it.
        _installation->setSettings({ .showQualityOverlay = true,
            .showTimeOverlay = false,
            .requireViewerApproval = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true });
        // Otherwise the first-time help would open over the screen and stand in the way of the
        // clicks. The tests about the help undo this.
        _installation->appState->markStreamHelpSeen();
        QVERIFY(allocateEarlier(_cloud.httpBase(), *_installation->appState));
        _shell = std::make_unique<AppShell>(*_installation->appState, QStringList { QStringLiteral("en-US") });
        // The instance is a plain pointer to the object _shell owns, so whoever replaces _shell
        // has to set it again.
        AppShell::setInstance(_shell.get());
    }

    // Goes from user to used: the window before the engine that runs its QML, then the state its
    // bindings read, then the shell, and last the installation whose appState the state and the
    // shell were built on.
    void cleanup()
    {
        _root.reset();
        _engine.reset();
        _state.reset();
        _shell.reset();
        _installation.reset();
    }

    // The two widths lie on either side of the 800 at which the test switches its expectations:
    // 420 x 800 is a tall page, 1280 x 800 a wide one.
    void layoutAtBothSizesWithEachSheetHeight_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 420;
    }
    void layoutAtBothSizesWithEachSheetHeight()
    {
        QFETCH(int, width);
        QVERIFY(openScreen(width, 800));
        QVERIFY(shownOnScreen(item("stopButton")));
        QVERIFY(shownOnScreen(item("statusPill")));
        QVERIFY(shownOnScreen(item("qualityOverlay")));
        QVERIFY(!shownOnScreen(item("timeOverlay")));
        QVERIFY(!shownOnScreen(item("compactMeters")));
        QVERIFY(!shownOnScreen(item("cloudRouteNotice")));
        // "Local only" follows from init(), which turns the cloud route off and the LAN route on.
        // No viewer has joined at this point.
        QCOMPARE(item("statusPillText")->property("text").toString(),
            QStringLiteral("Status: Local only\nViewers: 0\nBattery: 100%"));
        QCOMPARE(visibleControls(), 7);

        // The landscape picture in the tall page shows whole (cover would leave its middle third); in the wide page,
        // whose shape is close to the picture's, it covers the page.
        QQuickItem *preview = item("cameraPreview");
        // Until a picture has arrived the source has no size, and the content rectangle read next
        // would say nothing about how the picture is fitted.
        QTRY_VERIFY(preview->property("sourceRect").toRectF().width() > 0);
        const QRectF picture = preview->property("contentRect").toRectF();
        // The half pixel on each side allows for rounding when the picture is scaled to the page.
        if (width < 800)
            QVERIFY2(picture.left() >= -0.5 && picture.right() <= preview->width() + 0.5,
                qPrintable(QStringLiteral("%1 wide at %2").arg(picture.width()).arg(picture.left())));
        else
            QVERIFY2(picture.width() >= preview->width() - 0.5 && picture.height() >= preview->height() - 0.5,
                qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));

        // The sheet starts at 0.24 of the page; a drag settles at the nearest of its three heights.
        QQuickItem *sheet = item("controlsSheet");
        // 0.24 of 800 is 192 pixels. The comparison is retried because the height may still be
        // settling.
        QTRY_COMPARE(sheet->height(), 800 * 0.24);
        const QString size = width > 800 ? QStringLiteral("wide") : QStringLiteral("narrow");
        shoot(QStringLiteral("camera-%1-sheet-024").arg(size));
        dragSheet(-150); // up by 150 of 800: 0.24 + 0.19 = 0.43, nearest 0.46
        QTRY_COMPARE(sheet->height(), 800 * 0.46);
        shoot(QStringLiteral("camera-%1-sheet-046").arg(size));
        // From 368 pixels (0.46), 330 down would leave 38, below the lowest height of 88 (0.11).
        dragSheet(330); // far down: held at 0.11
        QTRY_COMPARE(sheet->height(), 800 * 0.11);
        shoot(QStringLiteral("camera-%1-sheet-011").arg(size));

        // The screen light in a colour, then the black screen over it: only the covering layers remain.
        _state->_applyNightLight(Json { { "mode", "screen" }, { "color", "#FF9E40" }, { "brightness", 1.0 } });
        QTRY_VERIFY(shownOnScreen(item("screenLightLayer")));
        QVERIFY(!shownOnScreen(item("stopButton")));
        QVERIFY(!shownOnScreen(item("controlsSheet")));
        QVERIFY(!shownOnScreen(item("qrTile")));
        // The colour fades in; a loaded machine draws the fade's last frame late.
        QTRY_COMPARE(_window->grabWindow().pixelColor(width / 2, 200), QColor(0xFF9E40));
        shoot(QStringLiteral("camera-%1-night-light").arg(size));
    }

    // Checks the code from end to end: the payload in the state, the text given to the item, and
    // the painted pixels as an independent reader decodes them.
    void pairingQrTileDecodesToThePayload()
    {
        QVERIFY(openScreen(1280, 800));
        QQuickItem *code = item("pairingQrCode");
        QVERIFY(shownOnScreen(code));
        QTRY_VERIFY(code->property("valid").toBool());
        QVERIFY(!_state->qrPairingPayload().isEmpty());
        QCOMPARE(code->property("text").toString(), _state->qrPairingPayload());

        // The tile as painted, enlarged so a reader sees whole modules.
        const QPointF topLeft = code->mapToScene(QPointF(0, 0));
        // The item's scene rectangle is used directly as a pixel rectangle in the grabbed image,
        // which holds when one scene unit is one pixel. Fast transformation repeats pixels instead
        // of blending them, so the module edges stay sharp at six times the size.
        const QImage tile = _window->grabWindow()
                                .copy(QRectF(topLeft, code->size()).toRect())
                                .scaled(int(code->width()) * 6, int(code->height()) * 6, Qt::IgnoreAspectRatio,
                                    Qt::FastTransformation);
        const QString path = QDir(screenshotDir()).filePath(QStringLiteral("camera-qr-tile.png"));
        QVERIFY(tile.save(path));
        shoot(QStringLiteral("camera-wide-qr"));
        QProcess zbar;
        // Needs zbarimg on the PATH. With --raw it prints the decoded data without the symbol type
        // in front, so the output can be compared with the payload.
        zbar.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), path });
        // Also returns false when the program could not be started, so a machine without zbarimg
        // fails here.
        QVERIFY(zbar.waitForFinished(10000));
        // The tool ends its output with a newline, which trimmed() removes before the comparison.
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), _state->qrPairingPayload());
    }

    // Turning the black screen on takes the command path, with one status to the viewer and one
    // logged command. Clearing it by a tap changes only this device. The counts taken before each
    // step prove both.
    void blackScreenButtonIsACommandAndItsTapIsLocal()
    {
        QVERIFY(openScreen(1280, 800));
        SignallingViewer viewer(
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(_state->lanServerInfo()->port()), QStringLiteral("lan-v"));
        viewer.join(_state->session()->code(), _state->session()->streamId());
        // Admitted at once (approval is off): its own first status comes with the join.
        QTRY_VERIFY(!viewer.ofType("status").empty());
        // Lets any further status caused by the join arrive first, so that the count below is a
        // steady baseline for "exactly one more".
        QTest::qWait(300);
        const size_t before = viewer.ofType("status").size();

        click("blackScreenButton");
        QTRY_COMPARE(viewer.ofType("status").size(), before + 1);
        const Json status = viewer.ofType("status").back();
        QCOMPARE(status.at("screenBlackout").get<bool>(), true);
        QCOMPARE(textOf(status, "lastCommand"), QStringLiteral("screen_blackout"));
        QTRY_VERIFY(
            !activityData(_cloud.httpBase(), *_installation->appState, QStringLiteral("monitor_command_applied"))
                 .isEmpty());
        const QList<Json> applied
            = activityData(_cloud.httpBase(), *_installation->appState, QStringLiteral("monitor_command_applied"));
        // Looks for the command by name, since other commands may have been logged under the same
        // type.
        const auto blackout = std::find_if(applied.cbegin(), applied.cend(),
            [](const Json &data) { return data.value("command", "") == "screen_blackout"; });
        QVERIFY(blackout != applied.cend());
        // dump() writes compact JSON, so comparing the text also fails on an additional option,
        // not just on a wrong value.
        QCOMPARE(blackout->at("options").dump(), kBlackoutOptions);

        QTRY_VERIFY(shownOnScreen(item("blackScreenLayer")));
        QVERIFY(!shownOnScreen(item("controlsSheet")));
        QVERIFY(!shownOnScreen(item("statusPill")));
        shoot(QStringLiteral("camera-wide-black-screen"));
        const int eventsBefore = int(activityTypes(_cloud.httpBase(), *_installation->appState).size());

        // The tap clears the layer here only: nothing is sent or logged for it.
        QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(640, 300));
        QTRY_VERIFY(!shownOnScreen(item("blackScreenLayer")));
        QVERIFY(!_state->screenBlackout());
        QVERIFY(shownOnScreen(item("controlsSheet")));
        // Gives a status or event wrongly caused by the tap time to arrive, yet stays far below
        // the 20 s timers, whose own status would spoil the count.
        QTest::qWait(1500);
        QCOMPARE(viewer.ofType("status").size(), before + 1);
        QCOMPARE(int(activityTypes(_cloud.httpBase(), *_installation->appState).size()), eventsBefore);
    }

    // Both layers are on at once here. The pixel shows which one is on top, and the tap must
    // remove just the upper one.
    void blackScreenLiesAboveTheScreenLight()
    {
        QVERIFY(openScreen(420, 800));
        _state->_applyNightLight(Json { { "mode", "screen" }, { "color", "#3060FF" }, { "brightness", 1.0 } });
        QTRY_VERIFY(shownOnScreen(item("screenLightLayer")));
        QVERIFY(!shownOnScreen(item("blackScreenButton"))); // the light covers the controls
        // Called on the state because the light covers the button, as just checked.
        _state->toggleScreenBlackout();
        QTRY_VERIFY(shownOnScreen(item("blackScreenLayer")));
        // The layer counts as shown from the first trace of opacity, so this leaves time for it to
        // become fully black before its pixel is read.
        QTest::qWait(300);
        shoot(QStringLiteral("camera-narrow-black-screen"));
        QCOMPARE(_window->grabWindow().pixelColor(210, 150), QColor(Qt::black));
        QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(210, 150));
        QTRY_VERIFY(!shownOnScreen(item("blackScreenLayer")));
        QVERIFY(shownOnScreen(item("screenLightLayer")));
        // The light's colour is back without being applied again, so it stayed on underneath.
        QTRY_COMPARE(_window->grabWindow().pixelColor(210, 150), QColor(0x3060FF));
    }

    // The third row is the one to keep in mind: a ticked trust box must not survive a denial, so
    // the answer carries trust only together with allow.
    void approvalDialogAnswersTheRequest_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<bool>("trust");
        QTest::newRow("allow") << "allowViewer" << false << true << false;
        QTest::newRow("allow and trust") << "allowViewer" << true << true << true;
        QTest::newRow("deny, box ticked") << "denyViewer" << true << false << false;
    }
    void approvalDialogAnswersTheRequest()
    {
        QFETCH(QString, button);
        QFETCH(bool, tick);
        QFETCH(bool, allow);
        QFETCH(bool, trust);
        QVERIFY(openScreen(1280, 800));
        // Two levels of optional: the outer one tells whether the callback ran at all, the inner
        // one whether it was given an answer. Declared before the request, so it outlives the
        // callback that writes to it.
        std::optional<std::optional<ViewerApprovalRequest::Answer>> answer;
        ViewerApprovalRequest request(QStringLiteral("v1"), QStringLiteral("Nursery tablet"),
            [&answer](std::optional<ViewerApprovalRequest::Answer> given) { answer = given; });
        // Emitted by hand in place of a viewer joining, since init() turns approval off. The
        // request lives on this stack frame and is passed as a pointer.
        Q_EMIT _state->viewerApprovalRequested(&request);
        QTRY_VERIFY(shownOnScreen(item("approvalMessage")));
        QCOMPARE(item("approvalMessage")->property("text").toString(),
            QStringLiteral("Nursery tablet wants to watch this camera."));
        // A tap outside does not dismiss it.
        QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(20, 400));
        // Time for the dialog to close, had the click outside dismissed it. Without the wait the
        // next check would pass too early.
        QTest::qWait(100);
        QVERIFY(!answer && shownOnScreen(item("approvalMessage")));
        if (tick)
            click("trustDevice");
        // The temporary byte array lives until the end of this statement, long enough for click()
        // to use its characters.
        click(button.toLatin1().constData());
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        QCOMPARE((*answer)->allow, allow);
        QCOMPARE((*answer)->trustDevice, trust);
        QTRY_VERIFY(!shownOnScreen(item("approvalMessage")));
    }

    // A request can end without anyone answering. The dialog must then close by itself, and the
    // answer callback must not run.
    void withdrawnRequestClosesTheDialog()
    {
        QVERIFY(openScreen(1280, 800));
        bool called = false;
        ViewerApprovalRequest request(QStringLiteral("v1"), QStringLiteral("Phone"),
            [&called](std::optional<ViewerApprovalRequest::Answer>) { called = true; });
        Q_EMIT _state->viewerApprovalRequested(&request);
        QTRY_VERIFY(shownOnScreen(item("approvalMessage")));
        request.withdraw();
        QTRY_VERIFY(!shownOnScreen(item("approvalMessage")));
        QVERIFY(!called);
    }

    // Opens the screen twice on one installation, so the second opening shows what the first one
    // stored: closed without the tick, the help comes back.
    void firstTimeHelpIsStoredOnlyWhenTicked()
    {
        // Undoes the mark that init() set.
        _installation->appState->resetFirstTimeHelpItems();
        QVERIFY(openScreen(1280, 800));
        QTRY_VERIFY(shownOnScreen(item("dontShowAgain")));
        click("streamHelpOk");
        QTRY_VERIFY(!shownOnScreen(item("dontShowAgain")));
        QVERIFY(!_installation->appState->streamHelpSeen());

        // openScreen() replaces the state first, so the old window and engine have to be gone by
        // then. The installation stays, as its stored flag is what is being tested.
        _root.reset();
        _engine.reset();
        _state.reset();
        QVERIFY(openScreen(1280, 800));
        QTRY_VERIFY(shownOnScreen(item("dontShowAgain")));
        click("dontShowAgain");
        click("streamHelpOk");
        QTRY_VERIFY(_installation->appState->streamHelpSeen());
    }

    /// First start with the cloud route on and its server unreachable: the failure is on the screen, under the
    /// status, and in the first-time help that would otherwise only say the camera is live.
    void unreachableCloudIsShownOnTheScreenAndInTheHelp()
    {
        // The shell was built on the old installation's appState, so it has to go before that
        // installation is replaced. The new one has not marked the help as seen, which is why the
        // help opens here.
        _shell.reset();
        _installation = std::make_unique<CameraInstallation>(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
        _installation->setSettings({ .showTimeOverlay = false, .cloudStreaming = true, .localNetworkStreaming = false });
        _shell = std::make_unique<AppShell>(*_installation->appState, QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        QVERIFY(openScreen(1280, 800));
        // openScreen() has returned true, so a cloud route that fails does not stop the camera
        // from starting, and the notice is already set by then.
        const QString notice = _state->cloudRouteNotice();
        QVERIFY(!notice.isEmpty());
        QTRY_VERIFY(shownOnScreen(item("streamHelpCloudNotice")));
        QCOMPARE(item("streamHelpCloudNotice")->property("text").toString(), notice);
        shoot(QStringLiteral("camera-cloud-unreachable-help"));
        click("streamHelpOk");
        QTRY_VERIFY(!shownOnScreen(item("streamHelpCloudNotice")));
        QVERIFY(shownOnScreen(item("cloudRouteNotice")));
        QCOMPARE(item("cloudRouteNoticeText")->property("text").toString(), notice);
        // The newline in the expected text makes this match the whole first line, not just its
        // beginning.
        QVERIFY(item("statusPillText")->property("text").toString().startsWith(QStringLiteral("Status: Local only\n")));
        shoot(QStringLiteral("camera-cloud-unreachable"));

        // With the cloud route off there is nothing to report.
        QVERIFY(settle(_state->_setConnectionModes(false, false, false, true)));
        QTRY_VERIFY(!shownOnScreen(item("cloudRouteNotice")));
    }

    void controlsCallTheirActions()
    {
        QVERIFY(openScreen(1280, 800));
        // The string form is needed because these signals are declared in QML and have no C++
        // member to point at. The parameter types must match the declaration exactly.
        QSignalSpy history(item("StreamScreen"), SIGNAL(eventHistoryRequested(QString, QString, QString)));
        QSignalSpy share(_state->pairingShare(), &PairingShare::folderWanted);
        QSignalSpy stop(item("StreamScreen"), SIGNAL(stopRequested()));
        click("eventHistoryButton");
        // The signal is emitted while the click is being handled, so there is nothing to wait for.
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first(), QVariantList({ _state->session()->streamId(), QStringLiteral("camera"),
                                      QStringLiteral("Event history") }));
        // Sharing on a desktop asks where to save the QR picture.
        click("shareButton");
        QTRY_COMPARE(share.size(), 1);
        // Searched among the QObject children because a dialog is not an item in the window's
        // visual tree, where item() looks.
        QObject *folderDialog = _root->findChild<QObject *>(QStringLiteral("shareFolderDialog"));
        QVERIFY(folderDialog);
        QTRY_VERIFY(folderDialog->property("visible").toBool());
        // Called by name because only a plain QObject pointer is at hand. The dialog has to be
        // gone before the next clicks, which are meant for the screen below it.
        QMetaObject::invokeMethod(folderDialog, "reject");
        QTRY_VERIFY(!folderDialog->property("visible").toBool());
        // One camera: the switch goes to the next one, which flips the facing guess.
        const bool selfie = _state->selfieMode();
        click("switchCameraButton");
        QTRY_VERIFY(_state->selfieMode() != selfie);
        // The button only asks: the window made in openScreen() has no handler for the signal, so
        // nothing is torn down here.
        click("stopButton");
        QCOMPARE(stop.size(), 1);
    }

    // The threshold itself counts as reached: 0.35 against 0.35 is red, 0.34 is green. The
    // percentage is held to 0..100, so 1.7 reads 100% and -0.2 reads 0%.
    void metersTurnRedAtTheThreshold_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("percent");
        QTest::newRow("below") << 0.34 << 0.35 << "#23c483" << "34%";
        QTest::newRow("equal") << 0.35 << 0.35 << "#e53935" << "35%";
        QTest::newRow("over one") << 1.7 << 0.35 << "#e53935" << "100%";
        QTest::newRow("negative") << -0.2 << 0.05 << "#23c483" << "0%";
    }
    // Needs no camera and no window. The meters are created alone in an engine of their own, with
    // the values given as initial properties.
    void metersTurnRedAtTheThreshold()
    {
        QFETCH(double, value);
        QFETCH(double, threshold);
        QFETCH(QString, colour);
        QFETCH(QString, percent);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Velmora.Features\nTelemetryMeters { width: 340 }", QUrl());
        // Declared after the engine and the component, so the meters are destroyed before both.
        std::unique_ptr<QObject> meters(component.createWithInitialProperties(
            { { "soundLevel", value }, { "soundThreshold", threshold }, { "soundLabel", "Sound" } }));
        QVERIFY2(meters, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(meters.get());
        QQuickItem *sound = findItem(root, QLatin1String("soundMeter"));
        QQuickItem *fill = findItem(sound, QLatin1String("barFill"));
        // QColor::name() gives lower-case #rrggbb, which is why the expected colours are written
        // that way.
        QCOMPARE(fill->property("color").value<QColor>().name(), colour);
        QCOMPARE(findItem(sound, QLatin1String("percentText"))->property("text").toString(), percent);
    }

    // Drives the gesture methods on the state directly, with positions as fractions of the
    // preview. Each sheet result carries only the keys it changes, so pinch zoom stays on through
    // the later steps.
    void pinchAndPanFollowTheZoom()
    {
        QVERIFY(openScreen(1280, 800));
        // Reads the settings anew at each call, so a value saved before a gesture can be compared
        // with the one after it.
        const auto focus = [this] {
            const StreamVideoSettings &settings = _state->streamVideoSettings();
            return QPointF(settings.cameraFocusX(), settings.cameraFocusY());
        };

        // Pinch zoom off: every gesture is ignored, whatever the zoom.
        QVERIFY(settle(_state->_applyStreamSettingsSheetResult(Json { { "enablePinchZoom", false }, { "cameraZoom", 2.0 } })));
        const QPointF focusBefore = focus();
        _state->beginPreviewGesture(0.5, 0.5);
        _state->pinchPreview(3);
        _state->panPreview(0.2, 0.2);
        QCOMPARE(_state->cameraZoom(), 2.0);
        QCOMPARE(focus(), focusBefore);
        QVERIFY(!shownOnScreen(item("zoomBadge")));

        // On: the pinch scales the zoom at the gesture's start, held to 1..5.
        QVERIFY(settle(_state->_applyStreamSettingsSheetResult(Json { { "enablePinchZoom", true }, { "cameraZoom", 2.0 } })));
        QTRY_VERIFY(shownOnScreen(item("zoomBadge")));
        // The gesture starts at zoom 2. Scale 3 gives 6, held to 5; scale 0.2 in the same gesture
        // gives 0.4, held to 1.
        _state->beginPreviewGesture(0.5, 0.5);
        _state->pinchPreview(3);
        QCOMPARE(_state->cameraZoom(), 5.0);
        _state->pinchPreview(0.2);
        QCOMPARE(_state->cameraZoom(), 1.0);

        // Exactly 1.01: no badge and no pan; 1.02: "1.0x" and the drag moves the view.
        QVERIFY(settle(_state->_applyStreamSettingsSheetResult(Json { { "cameraZoom", 1.01 } })));
        QTRY_VERIFY(!shownOnScreen(item("zoomBadge")));
        // Taken again because the pinches and the new settings since the first reading may have
        // moved the focus.
        const QPointF unzoomedFocus = focus();
        _state->panPreview(0.3, 0.4);
        QCOMPARE(focus(), unzoomedFocus);
        QVERIFY(settle(_state->_applyStreamSettingsSheetResult(Json { { "cameraZoom", 1.02 } })));
        QCOMPARE(_state->zoomBadgeText(), QStringLiteral("1.0x"));
        QTRY_VERIFY(shownOnScreen(item("zoomBadge")));
        _state->panPreview(0.3, 0.4);
        // The point given to the pan becomes the focus itself. It is not an offset added to the
        // gesture's start, which would give 0.8 and 0.9.
        QCOMPARE(focus(), QPointF(0.3, 0.4));
    }

    // One sheet result has to store its own values, take over what was stored meanwhile, send a
    // single status and log a single kind of command. The checks before the call show which of
    // these have not happened yet.
    void settingsSheetResultRunsItsSteps()
    {
        QVERIFY(openScreen(1280, 800));
        SignallingViewer viewer(
            QStringLiteral("ws://127.0.0.1:%1/ws").arg(_state->lanServerInfo()->port()), QStringLiteral("lan-v"));
        viewer.join(_state->session()->code(), _state->session()->streamId());
        QTRY_VERIFY(!viewer.ofType("status").empty());
        QTest::qWait(300);
        const size_t before = viewer.ofType("status").size();
        // What the sheet stored before it returned: the screen reads it after applying the image settings.
        _installation->setSettings({ .soundSensitivity = 0.9, .nightMode = true });
        // Stored but not yet read by the screen. This is what makes the same check after the sheet
        // result meaningful.
        QVERIFY(!_state->nightMode());
        QCOMPARE(_state->motionThreshold(), 1 - 0.55); // the motion threshold follows the settings at once

        QVERIFY(settle(_state->_applyStreamSettingsSheetResult(Json { { "brightness", 1.4 } })));
        QCOMPARE(_installation->appState->monitorSettings().streamVideoSettings().brightness(), 1.4);
        QVERIFY(_state->nightMode());
        QCOMPARE(_state->soundThreshold(), StreamStatusMessage::thresholdForSensitivity(0.9));
        // One status for the whole result, although brightness, night mode and the sound threshold
        // all changed.
        QTRY_COMPARE(viewer.ofType("status").size(), before + 1);
        auto sheetResultLogged = [this] {
            const QList<Json> applied = activityData(
                _cloud.httpBase(), *_installation->appState, QStringLiteral("monitor_command_applied"));
            return std::any_of(applied.cbegin(), applied.cend(), [](const Json &data) {
                // The command is compared first, so the options, which at() requires to be
                // present, are looked up only for this command.
                return data.value("command", "") == "stream_settings" && data.at("options").value("brightness", 0.0) == 1.4;
            });
        };
        QTRY_VERIFY(sheetResultLogged());
        QTRY_VERIFY(shownOnScreen(item("nightModeFilter")));
        shoot(QStringLiteral("camera-wide-night-mode"));
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // Builds a screen at the given size and returns once the camera has started. Returns a bool so
    // that the caller's own QVERIFY ends the test. A screen already open must be reset first,
    // window before engine before state, because the state is replaced at the start.
    bool openScreen(int width, int height)
    {
        _state = std::make_unique<StreamScreenState>(*_installation->appState);
        // The fixture's short timings, except for these two intervals: periodic messages at a fast
        // rate would upset the tests that count statuses.
        StreamScreenState::Timing timing = fastTiming();
        timing.statusIntervalMs = 20'000;
        timing.alertIntervalMs = 20'000;
        _state->setTiming(timing);
        // Connected before initState(), so a start that finishes during that call is still
        // recorded.
        QSignalSpy started(_state.get(), &StreamScreenState::startFinished);
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  property StreamScreenState screenState\n"
                          "  StreamScreen { anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        // Initial properties are set before the object is completed, so the screen has its state
        // and size from the beginning. The caller owns the object made.
        QObject *made = component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "width", width }, { "height", height } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        if (!_window || !QTest::qWaitForWindowExposed(_window))
            return false;
        _state->initState();
        // wait() reports only a signal that arrives while it is waiting. If the start finished
        // inside initState() it returns false, and the recorded signal tells that apart from a
        // timeout.
        if (!started.wait(kTestWaitBackstopMs) && started.isEmpty())
            return false;
        // The first pictures have reached the preview.
        QTest::qWait(700);
        return true;
    }

    // Looks the item up at every call instead of keeping a pointer, as parts of the page may be
    // created and destroyed during a test. Works only after openScreen() has set the window.
    QQuickItem *item(const char *name) const { return findItem(_window->contentItem(), QLatin1String(name)); }

    // Counts the direct children only. Visibility takes the parents into account, so the result is
    // 0 while the whole row is hidden.
    int visibleControls() const
    {
        int shown = 0;
        for (QQuickItem *child : item("controls")->childItems())
            shown += child->isVisible() ? 1 : 0;
        return shown;
    }

    // Sends a real mouse event to the item's centre, so whatever lies on top at that point
    // receives it. For a missing item the check marks the test as failed and leaves this helper;
    // the caller goes on to its next line.
    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // A negative dy drags up. The way is split into small timed moves so that it is handled as a
    // drag and not as one jump.
    void dragSheet(int dy)
    {
        QQuickItem *handle = item("grabHandle");
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(_window, Qt::LeftButton, {}, from);
        const int steps = 12;
        // Multiplying before dividing makes the last move land exactly on dy: for -150 the steps
        // run -12, -25 and so on to -150, the point of the release.
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(_window, from + QPoint(0, dy * step / steps), 10);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, from + QPoint(0, dy), 10);
    }

    // Writes over the picture of an earlier run with the same name, so tests with several rows put
    // the row into the name.
    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    // The members are declared from used to user, so their destruction in reverse follows the same
    // order as cleanup().
    CloudStandIn _cloud;
    std::unique_ptr<CameraInstallation> _installation;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<StreamScreenState> _state;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    // The same object that _root owns, kept under its window type. Valid only until _root is
    // reset.
    QQuickWindow *_window = nullptr;
};

// Supplies main() and runs the private slots as tests. The class is defined in this source file,
// so the moc output has to be included after it.
QTEST_MAIN(TestStreamScreenView)
#include "tst_stream_screen_view.moc"
