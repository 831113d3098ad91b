// The viewer screen's view on a real X display (xvfb): the connecting view, the real camera's live picture, the
// controls sheet at each height with its looks, picture-in-picture, the pill and the video-off badge. Screenshots
// go to <build>/screenshots/viewer for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/startup/app_shell.h"
#include "features/viewer/session/viewer_screen_session.h"
#include "platform/media/media_runtime.h"
#include "support/window_frames.h"
#include "viewer_media_fixture.h"
#include "support/quick_items.h"
#include "support/test_paths.h"

// Runs the viewer's QML in a real window and checks what gets drawn, from found items and grabbed
// pixels. Each test opens a saved camera, backed by a real LAN camera, a scripted carrier or a
// silent server, then drives the view by clicks, drags, status messages or signals on the screen's
// state. One helper puts the bare screen in a window around a state the test owns; the other
// pushes the viewer page on a stack and borrows the state the page makes. The tests share one set
// of members, rebuilt around every test and data row, so a camera or a channel has to exist before
// the window is opened. The import below links the statically built QML module that both windows
// load.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// Walks the visual tree (childItems), not the QObject tree, because items are drawn by their
// visual parent. Each parent is listed before its children, and hidden items are included, so
// callers check visibility themselves.
void collectItems(QQuickItem *from, QList<QQuickItem *> &items)
{
    items.append(from);
    for (QQuickItem *child : from->childItems())
        collectItems(child, items);
}

/// Every item of the window, the popups' too (they are drawn in the window's overlay, under its content item).
QList<QQuickItem *> itemsOf(QQuickWindow *window)
{
    QList<QQuickItem *> items;
    collectItems(window->contentItem(), items);
    return items;
}

/// The items of the window that draw a text (Text, Label, the controls' own labels, text edits and fields).
QList<QQuickItem *> textItemsOf(QQuickWindow *window)
{
    QList<QQuickItem *> texts;
    for (QQuickItem *item : itemsOf(window)) {
        // Matches by class name, as inherits() follows the meta-object chain and needs no private
        // Qt Quick headers. Label, TextArea and TextField derive from these three, so they are
        // found too.
        if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput"))
            texts.append(item);
    }
    return texts;
}

/// The popups shown now: the visible items of the window's overlay (a popup's item, a modal popup's dimmer).
int shownInOverlay(QQuickWindow *window)
{
    // Only the overlay's direct children count. A modal popup can add two, its own item and its
    // dimmer, so the result is a lower or equal bound check for open popups and an exact one only
    // for zero.
    int shown = 0;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *popup : child->childItems())
            shown += popup->isVisible() ? 1 : 0;
    }
    return shown;
}

// Opacity is not passed down to a child's own property, so a child at 1.0 inside a parent at 0 is
// found hidden only by walking up. Null gives false. Position and clipping are not looked at: an
// item outside the window still counts as shown.
bool shownOnScreen(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

// Samples every second pixel in both directions, about a quarter of the region: 100 by 100 pixels
// give 50 * 50 = 2500 samples. Thresholds in the tests are counted in these samples. The region
// must lie inside both images.
int differingPixels(const QImage &a, const QImage &b, const QRect &region)
{
    int differ = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2) {
        for (int x = region.left(); x <= region.right(); x += 2)
            differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differ;
}

} // namespace

// QtTest calls init() and cleanup() around every data row as well as every plain test, so the wide
// and the narrow run of one test share nothing but the screenshot folder and the media runtime.
class TestViewerScreenView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Asked for once, before any test starts a camera, so that the live tests get the
        // generated picture with its moving ball.
        MediaRuntime::requestTestSource(true);
        QDir().mkpath(screenshotDir());
    }

    // The shell is built on the installation's app state and handed out as a raw global instance,
    // so both must outlive all QML made by the test.
    void init()
    {
        _viewer = std::make_unique<ViewerInstallation>();
        _shell = std::make_unique<AppShell>(_viewer->appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
    }

    void cleanup()
    {
        // Teardown goes from user to used: the QML objects first, then their engine, and only then
        // the state they are bound to. Resetting the state earlier would leave live bindings
        // reading a destroyed object.
        _root.reset();
        _engine.reset();
        // Null when the test used openPage(), whose state belongs to the page and went away with
        // the root.
        if (_state)
            _state->dispose();
        _state.reset();
        _camera.reset();
        _channel.reset();
        // The shell goes before the installation because it was built on that installation's app
        // state.
        _shell.reset();
        _viewer.reset();
    }

    void connectingViewBeforeAnythingArrives_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 420;
    }
    void connectingViewBeforeAnythingArrives()
    {
        QFETCH(int, width);
        // A camera whose LAN server accepts and never answers: nothing ever arrives.
        SilentServer silent;
        const StreamHistoryItem saved = _viewer->save({ .name = "Nursery", .streamId = "s-1", .code = "123456",
            .serverWs = silent.url("ws"), .serverHttp = silent.url("http").chopped(3),
            .connectionMethod = "local" });
        QVERIFY(openScreen(saved, width, 800));
        QVERIFY(shownOnScreen(item("connectingSpinner")));
        QVERIFY(shownOnScreen(item("connectingCancel")));
        QCOMPARE(item("connectingMessage")->property("text").toString(), QStringLiteral("Connecting"));
        // The "local" connection method saved above is what the pill spells out as "Local
        // network"; with no status received, the first line stays "Unknown".
        QCOMPARE(item("statusPillText")->property("text").toString(),
            QStringLiteral("Status: Unknown\nConnection: Local network"));
        QCOMPARE(item("viewerTitle")->property("text").toString(), QStringLiteral("Nursery"));
        for (const char *action : { "activityLogAction", "eventHistoryAction", "streamSettingsAction" })
            QVERIFY2(shownOnScreen(item(action)), action);
        QVERIFY(shownOnScreen(item("controlsSheet")));
        QVERIFY(!shownOnScreen(item("videoOffBadge")));
        shoot(QStringLiteral("viewer-%1-connecting").arg(width > 800 ? "wide" : "narrow"));

        // The signal is looked up by its text at run time, so the screen is needed only as a plain
        // QObject and no C++ type has to declare closeRequested.
        QSignalSpy closing(_root->findChild<QObject *>(QStringLiteral("ViewerScreen")), SIGNAL(closeRequested()));
        click("connectingCancel");
        QTRY_COMPARE(closing.size(), 1);
    }

    void livePictureSheetAndLooks_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 420;
    }
    void livePictureSheetAndLooks()
    {
        QFETCH(int, width);
        const QString size = width > 800 ? QStringLiteral("wide") : QStringLiteral("narrow");
        QVERIFY(startCamera());
        QVERIFY(openScreen(_viewer->save(lanCamera()), width, 800));
        // More than ten frames means the stream is running, not just that a first picture has come
        // through.
        QTRY_VERIFY(framesOf(*_state) > 10);
        QTRY_COMPARE(_state->pictureContent(), ViewerScreenState::PictureContent::Video);
        // The viewer count arrives with a camera status. Waiting for it here lets the pill be read
        // further down without a retry.
        QTRY_VERIFY(_state->cameraStatus().viewerCount.has_value());
        QVERIFY(shownOnScreen(item("viewerVideo")));
        QVERIFY(!shownOnScreen(item("connectingStatus")));

        // The test picture (its ball, on black) is drawn inside the picture's fitted rectangle above the sheet,
        // and the ball moves between two shots.
        QQuickItem *video = item("viewerVideo");
        // contentRect is the part of the item the frame fills after fitting, in the item's own
        // coordinates; mapped to the scene it matches the pixels of a window grab.
        const QRect fitted = video->mapRectToScene(video->property("contentRect").toRectF()).toRect();
        QVERIFY(fitted.width() >= width / 2 || fitted.height() >= 300);
        // Cuts off what the sheet may cover: int(800 * 0.62) = 496, and a sheet of 0.38 of a page
        // shorter than 800 is under 304 high, so it begins at or below that line.
        const QRect picture = fitted.intersected(QRect(0, 0, width, int(800 * 0.62)));
        QVERIFY(picture.height() > 100);
        QImage first;
        // The comma expression takes a new grab at each poll and then tests it, so `first` holds
        // the image that was last checked. The outer parentheses keep the macro from reading the
        // comma as an argument separator.
        QTRY_VERIFY((first = _window->grabWindow(), litPixels(first, picture) > 20));
        // Nothing is drawn outside the fitted picture: the bars stay black.
        if (fitted.top() > 70)
            QCOMPARE(litPixels(first, QRect(0, fitted.top() - 12, width, 8)), 0);
        first.save(QDir(screenshotDir()).filePath(QStringLiteral("viewer-%1-live-a.png").arg(size)));
        QImage second;
        // Compared with the kept first shot, so a frozen picture runs into the timeout however
        // often it is grabbed.
        QTRY_VERIFY((second = _window->grabWindow(), differingPixels(first, second, picture) > 20));
        second.save(QDir(screenshotDir()).filePath(QStringLiteral("viewer-%1-live-b.png").arg(size)));
        QVERIFY(item("statusPillText")->property("text").toString().contains(QStringLiteral("Viewers: 1")));

        // The sheet starts at 0.38 of the page under the app bar; drags settle at 0.78 and 0.11.
        QQuickItem *sheet = item("controlsSheet");
        const double page = sheet->property("pageHeight").toDouble();
        QVERIFY(page > 700 && page < 800);
        // Comparing doubles here uses Qt's relative tolerance, so rounding in the sheet's own
        // arithmetic does not matter. The retry covers the time the layout or a settling animation
        // takes.
        QTRY_COMPARE(sheet->height(), page * 0.38);
        QCOMPARE(buttons(), 16);
        // Before anything is playing, only these two buttons differ from the normal look; the
        // other fourteen are left out of the list.
        QCOMPARE(looks(), QStringList({ "openOnWatch=dimmed", "playVideo=muted" }));
        shoot(QStringLiteral("viewer-%1-sheet-038").arg(size));
        // The drags end near a stop, not on it. With a page of 744 the sheet starts at about 283;
        // 300 up gives 583 (0.78 is 580), 500 down gives 83 (0.11 is 82), and 190 up gives 273
        // (0.38 is 283). The exact compare after each one shows that the sheet snapped.
        dragSheet(-300);
        QTRY_COMPARE(sheet->height(), page * 0.78);
        shoot(QStringLiteral("viewer-%1-sheet-078").arg(size));
        dragSheet(500);
        QTRY_COMPARE(sheet->height(), page * 0.11);
        shoot(QStringLiteral("viewer-%1-sheet-011").arg(size));
        dragSheet(-190);
        QTRY_COMPARE(sheet->height(), page * 0.38);

        // A tap on a button asks for its action by name.
        QSignalSpy requested(_state.get(), &ViewerScreenState::controlRequested);
        click("nightLightButton");
        QTRY_COMPARE(requested.size(), 1);
        // The action's name is the button's object name without its "Button" ending.
        QCOMPARE(requested.first().first().toString(), QStringLiteral("nightLight"));
    }

    void aStatusChangesTheLooksWithoutATap()
    {
        TestCarrier carrier;
        QVERIFY(openScreen(_viewer->save({ .name = "Nursery", .streamId = "s-1", .code = "123456",
                               .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(),
                               .connectionMethod = "local" }),
            420, 800));
        QTRY_VERIFY(carrier.connected());
        // A baseline from before the first status, so that the change below can be put down to the
        // message alone.
        QTRY_COMPARE(looks(), QStringList({ "openOnWatch=dimmed", "playVideo=muted" }));
        carrier.say(Json { { "type", "status" }, { "lullabyPlaying", true }, { "selfieMode", true } });
        // The playing lullaby lights its own button and at the same time returns playVideo from
        // muted to normal, which is why that entry is gone from the list.
        QTRY_COMPARE(looks(), QStringList({ "lullaby=highlighted", "openOnWatch=dimmed" }));
        QCOMPARE(item("lullabyButton")->property("iconName").toString(), QStringLiteral("stop"));
        // The icon follows selfieMode from the same status, so one message must update several
        // buttons.
        QCOMPARE(item("switchCameraButton")->property("iconName").toString(), QStringLiteral("camera_front"));
        shoot(QStringLiteral("viewer-narrow-lullaby-playing"));

        // The meters show the camera's levels, and a tap on them opens the alerts sheet.
        carrier.say(Json { { "type", "status" }, { "soundLevel", 0.6 }, { "soundThreshold", 0.4 } });
        QTRY_COMPARE(item("fullMeters")->property("soundLevel").toDouble(), 0.6);
        QObject *alerts = _root->findChild<QObject *>(QStringLiteral("alertsSheet"));
        QVERIFY(alerts);
        // Checked before the tap, so that a sheet already opened by the sound level passing its
        // threshold could not pass for one opened by the tap.
        QVERIFY(!alerts->property("opened").toBool());
        click("fullMeters");
        QTRY_VERIFY(alerts->property("opened").toBool());
    }

    void pictureInPictureKeptByItsChannel()
    {
        QVERIFY(startCamera());
        // Has to be set before openScreen(), which builds the background mode service from it only
        // if it is there.
        _channel = std::make_shared<EnteringChannel>();
        QVERIFY(openScreen(_viewer->save(lanCamera()), 1280, 800));
        QTRY_VERIFY(framesOf(*_state) > 10);

        click("pictureInPictureButton");
        // The mode is reported as on while the window is still entering it. The test therefore
        // waits for the entering to end and then checks that the mode has stayed on.
        QTRY_VERIFY(_state->inPictureInPicture());
        QTRY_VERIFY(!_state->enteringPictureInPicture());
        QVERIFY(_state->inPictureInPicture());
        // Only the first of these needs a retry: once the layout has switched, the pill and the
        // sheet must be gone with the app bar.
        QTRY_VERIFY(!shownOnScreen(item("viewerAppBar")));
        QVERIFY(!shownOnScreen(item("statusPill")));
        QVERIFY(!shownOnScreen(item("controlsSheet")));
        QVERIFY(shownOnScreen(item("compactMeters")));
        // The flash lies over the picture in picture-in-picture too (it shows only while it flashes).
        QVERIFY(shownOnScreen(item("alertFlash")->parentItem()));
        QVERIFY(shownOnScreen(item("viewerVideo")));
        shoot(QStringLiteral("viewer-wide-picture-in-picture"));

        // Telling the state that the window is shown again is what ends the mode here; the full
        // layout must come back with no tap.
        _state->windowShownChanged(true);
        QTRY_VERIFY(shownOnScreen(item("controlsSheet")));
        QVERIFY(shownOnScreen(item("viewerAppBar")));
    }

    void pillSwitchesAndVideoOffBadge()
    {
        QVERIFY(startCamera());
        QVERIFY(openScreen(_viewer->save(lanCamera()), 420, 800));
        QTRY_VERIFY(framesOf(*_state) > 10);
        QTRY_VERIFY(shownOnScreen(item("statusPill")));

        // Writing the fields directly tells no one, so changed() is emitted by hand to make the
        // bindings read them again. With all four switched off no line is left, and the pill
        // itself must go, not stay as an empty box.
        _state->options.showQuality = false;
        _state->options.showViewers = false;
        _state->options.showBattery = false;
        _state->options.showConnection = false;
        Q_EMIT _state->changed();
        QTRY_VERIFY(!shownOnScreen(item("statusPill")));
        shoot(QStringLiteral("viewer-narrow-no-pill"));

        // Set straight on the state, so this covers how the view answers to the flag and not the
        // button's own command.
        _state->_videoEnabled = false;
        Q_EMIT _state->changed();
        QTRY_VERIFY(shownOnScreen(item("videoOffBadge")));
        QTRY_COMPARE(item("videoButton")->property("look").toString(), QStringLiteral("highlighted"));
        shoot(QStringLiteral("viewer-narrow-video-off"));
    }

    /// A camera that sends markup (names, errors, statuses, viewers, cameras, lullabies, its log) and a name that
    /// breaks lines and reverses itself: every text is drawn as the text it is, on one line where it is a name, and
    /// nothing the camera names is fetched. A label of Qt's own guessing, given the same markup, does fetch (the
    /// check would see it).
    void hostileCameraTextsAreDrawnAsTextAndLoadNothing()
    {
        // The carrier's HTTP server also plays the host of the images, so any fetch caused by a
        // text ends up in its request list.
        TestCarrier carrier;
        // The argument serves as a tag for the whole test: markup("viewer") puts "viewer.png" in
        // the drawn text and would ask for "/viewer.png" if it were rendered. Both checks below
        // look for that tag.
        const auto markup = [&carrier](const QString &what) {
            return QStringLiteral("<b>Bold</b><img src=\"%1\">")
                .arg(carrier.server.httpUrl(QStringLiteral("/%1.png").arg(what)).toString());
        };
        // Only the event log gets an answer. An image request gets a 404 but is still recorded,
        // and the record is all the test needs.
        carrier.server.setHandler([&markup](const QHttpServerRequest &request) {
            if (!request.url().path().endsWith(QLatin1String("/events")))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            const Json event { { "type", markup("eventType").toStdString() },
                { "createdAt", "2026-01-05T08:00:00.000Z" },
                { "data", Json { { "message", markup("eventData").toStdString() } } } };
            return QHttpServerResponse(QByteArray("application/json"),
                QByteArray::fromStdString(Json { { "events", Json::array({ event }) } }.dump()));
        });
        // Holds a bare line feed, a CR LF pair and U+202E, the character that makes the following
        // text run right to left.
        const QString name = markup("name") + QStringLiteral("\nNursery\r\n\u202Egnp.exe");
        QVERIFY(openScreen(_viewer->save({ .name = name, .streamId = "s-1", .code = "123456",
                               .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(),
                               .connectionMethod = "cloud" }),
            420, 800));
        QTRY_VERIFY(carrier.connected());
        carrier.say(Json { { "type", "error" }, { "message", markup("error").toStdString() } });
        // The error has to be taken in before the status goes out, so each message is seen to
        // arrive by its own tag.
        QTRY_VERIFY(_state->statusMessage().contains(QLatin1String("error.png")));
        // One status fills all the remaining places at once. The second camera and the second
        // viewer carry no markup; they just give the lists more than one entry to show.
        carrier.say(Json { { "type", "status" }, { "quality", markup("quality").toStdString() },
            { "streamQualityLabel", markup("qualityLabel").toStdString() },
            { "activeYoutubeErrorMessage", markup("videoError").toStdString() },
            { "activeYoutubeUrl", "https://www.youtube.com/watch?v=dQw4w9WgXcQ" }, { "viewers", 2 },
            { "viewerDetails", Json::array({ Json { { "clientId", "c-1" }, { "name", markup("viewer").toStdString() },
                                   { "deviceType", markup("device").toStdString() } } }) },
            { "cameras", Json::array({ Json { { "deviceId", "d-1" }, { "label", markup("camera").toStdString() } },
                             Json { { "deviceId", "d-2" }, { "label", "Rear" } } }) },
            { "lullabies", Json::array({ Json { { "id", "l-1" }, { "name", markup("lullaby").toStdString() } } }) },
            { "selectedLullabyId", "l-1" } });
        QTRY_VERIFY(_state->connectionStatus().contains(QLatin1String("quality.png")));
        // This message has no text of its own: the "eventType" markup can only come from the
        // /events answer above.
        carrier.say(Json { { "type", "baby-event" } });
        QTRY_VERIFY(!_state->activityEvents().isEmpty());
        // The sheets that show what the camera sent: the viewers, the log, the camera picker, the lullaby.
        QObject *screen = _root->findChild<QObject *>(QStringLiteral("ViewerScreen"));
        // Called by name through the meta-object, as the function belongs to the QML screen and
        // has no C++ declaration here.
        QVERIFY(QMetaObject::invokeMethod(screen, "openActiveViewers"));
        for (const char *control : { "activityLog", "switchCamera", "lullaby" })
            Q_EMIT _state->controlRequested(QLatin1String(control));

        // Each of them is on screen, as its text.
        QStringList shown;
        const QStringList expected { "name", "error", "quality", "videoError", "viewer", "device", "camera",
            "eventType", "lullaby" };
        QTRY_VERIFY_WITH_TIMEOUT(
            ([&] {
                // Starts over at each poll, so the nine texts must be visible together in one pass
                // and cannot be gathered over time. The match is case-sensitive: "videoError.png"
                // does not count as "error.png".
                shown.clear();
                for (QQuickItem *text : textItemsOf(_window)) {
                    const QString drawn = text->property("text").toString();
                    for (const QString &what : expected) {
                        if (drawn.contains(what + QStringLiteral(".png")) && text->isVisible() && !shown.contains(what))
                            shown.append(what);
                    }
                }
                return shown.size() == expected.size();
            }()),
            kUiWaitMs);
        QStringList rich;
        // Goes through hidden texts too, since a label need not be visible to be wrongly set up.
        // Text defaults to guessing its format, so one that never sets textFormat is listed. An
        // input field without that property reads as 0, which is Qt::PlainText, and passes.
        for (QQuickItem *text : textItemsOf(_window)) {
            const QString drawn = text->property("text").toString();
            if (drawn.contains(QLatin1String(".png")) && text->property("textFormat").toInt() != Qt::PlainText)
                rich.append(QString::fromLatin1(text->metaObject()->className()) + QLatin1Char(' ') + drawn);
        }
        QVERIFY2(rich.isEmpty(), qPrintable(rich.join(QLatin1Char('\n'))));

        // The name is one line, without its line breaks and its reversal.
        QQuickItem *title = item("viewerTitle");
        QCOMPARE(title->property("lineCount").toInt(), 1);
        // Traced from the saved name: the line feed becomes one space, CR LF together become one
        // space, and U+202E is dropped, leaving " Nursery gnp.exe" after the markup.
        QCOMPARE(title->property("text").toString(), markup("name") + QStringLiteral(" Nursery gnp.exe"));
        shoot(QStringLiteral("viewer-narrow-hostile-texts"));

        // What Qt draws as rich text it fetches: such a label shows that a fetch would have been seen.
        QQmlComponent guessing(_engine.get());
        // The markup uses double quotes inside, so it fits into a single-quoted QML string without
        // escaping. No textFormat is set, which leaves Qt to detect the tags.
        guessing.setData(QStringLiteral("import QtQuick\nText { text: '%1' }").arg(markup("control")).toUtf8(), QUrl());
        std::unique_ptr<QObject> control(guessing.create());
        QVERIFY2(control, qPrintable(guessing.errorString()));
        // The test makes this item outside the window's own QML, so it needs a visual parent to
        // become part of the scene.
        qobject_cast<QQuickItem *>(control.get())->setParentItem(_window->contentItem());
        const auto fetched = [&carrier] {
            QStringList paths;
            for (const LoopbackHttpServer::Request &request : carrier.server.requests()) {
                if (request.path.endsWith(QLatin1String(".png")))
                    paths.append(request.path);
            }
            return paths;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fetched().contains(QStringLiteral("/control.png")), kUiWaitMs);
        // The control label is created after all the camera's texts have been on screen. Its
        // request being the only one for an image shows that none of those texts had caused one
        // before it.
        QCOMPARE(fetched(), QStringList { QStringLiteral("/control.png") });
    }

    /// Leaving the foreground while video plays closes every sheet and dialog of the screen and the page pushed
    /// above it; the viewer is on top again.
    void sheetsAndPagesAboveCloseWhenHidden()
    {
        QVERIFY(startCamera());
        // Needs the page on its stack, not the bare screen: there must be something for the event
        // history to be pushed on and popped from. The state is therefore _pageState, and _state
        // stays null.
        QVERIFY(openPage(_viewer->save(lanCamera()), 1280, 800));
        ViewerScreenState &state = *_pageState;
        QTRY_VERIFY(framesOf(state) > 10);
        QObject *screen = _root->findChild<QObject *>(QStringLiteral("ViewerScreen"));
        QObject *pages = _root->findChild<QObject *>(QStringLiteral("pages"));
        QVERIFY(screen && pages);

        // Every sheet and dialog the screen has, all at once, and the event history pushed above it.
        const QStringList sheets { "alertsSheet", "settingsSheet", "activitySheet", "shareSheet", "nightLightSheet",
            "lullabySheet", "whiteNoiseSheet", "noWatchDialog", "customMediaOnlyDialog" };
        // Emits what a tap on each button would. The eight names open the first eight entries of
        // the list, "openOnWatch" giving the dialog about having no watch; the ninth is opened by
        // its own signal below.
        for (const char *control : { "alerts", "streamSettings", "activityLog", "share", "nightLight", "lullaby",
                 "whiteNoise", "openOnWatch" })
            Q_EMIT state.controlRequested(QLatin1String(control));
        QVERIFY(QMetaObject::invokeMethod(screen, "openActiveViewers"));
        Q_EMIT state.customMediaOnlyDialogRequested(QStringLiteral("Custom server"), QStringLiteral("Not here"),
            QStringLiteral("OK"));
        QVERIFY(QMetaObject::invokeMethod(screen, "openEventHistory"));
        QTRY_COMPARE(pages->property("depth").toInt(), 2);
        for (const QString &name : sheets) {
            QObject *sheet = _root->findChild<QObject *>(name);
            QVERIFY2(sheet, qPrintable(name));
            // "opened" turns true only once the enter transition has finished, hence the retry for
            // each sheet.
            QTRY_VERIFY2(sheet->property("opened").toBool(), qPrintable(name));
        }
        const int shownBefore = shownInOverlay(_window);
        // Nine named sheets and the viewers' one make ten; dimmers may raise the number, so only
        // the lower bound is checked. It also proves that the overlay count works before zero is
        // expected from it.
        QVERIFY2(shownBefore >= sheets.size() + 1, QByteArray::number(shownBefore)); // and the viewers' sheet
        shoot(QStringLiteral("viewer-wide-everything-open"));

        // The window goes out of sight: nothing is left above the viewer.
        _window->hide();
        QTRY_COMPARE(shownInOverlay(_window), 0);
        // The zero count could not tell which sheet was closed, so each one is also asked by name.
        for (const QString &name : sheets)
            QVERIFY2(!_root->findChild<QObject *>(name)->property("visible").toBool(), qPrintable(name));
        QCOMPARE(pages->property("depth").toInt(), 1);
        QCOMPARE(pages->property("currentItem").value<QObject *>()->objectName(), QStringLiteral("ViewerPage"));
        // Hiding the window while video plays also begins picture-in-picture. That attempt has to
        // end before the window is shown again.
        QTRY_VERIFY(!state.enteringPictureInPicture());
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window));
    }

    /// The camera's video error keeps its bar and its action beside an alert, both readable.
    /// The camera stops its stream and starts it again by itself: the stopped dialog is shown over the screen, and
    /// goes once the picture is back, with no tap.
    void stoppedDialogGoesWhenTheStreamReturns()
    {
        QVERIFY(startCamera());
        QVERIFY(openScreen(_viewer->save(lanCamera()), 420, 800));
        QTRY_VERIFY(framesOf(*_state) > 10);
        QObject *dialog = _root->findChild<QObject *>(QStringLiteral("streamStoppedDialog"));
        QVERIFY(dialog);

        // Only the camera's screen state is taken down. Its installation stays, and with it the
        // stream id and pairing code the viewer has saved, so the viewer can find the camera again
        // without a new entry.
        _camera->state->dispose();
        _camera->state.reset();
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), english("streamStopped"));
        shoot(QStringLiteral("viewer-narrow-stream-stopped"));

        // The same camera on the same port, as a camera screen opened again.
        _camera->state = std::make_unique<StreamScreenState>(*_camera->installation.appState);
        _camera->state->setTiming(fastTiming());
        // Attached before initState(), so a start that finishes at once is not missed.
        QSignalSpy started(_camera->state.get(), &StreamScreenState::startFinished);
        _camera->state->initState();
        // wait() sees only signals emitted after it is called; the second half accepts one that
        // came during initState().
        QVERIFY(started.wait(kTestWaitBackstopMs) || !started.isEmpty());
        const FrameMark stopped(*_state);
        QTRY_VERIFY(showsLivePicture(*_state, stopped));
        // Asks for "visible" and not "opened", because a popup stays visible until its exit
        // transition is over.
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void videoErrorStaysBesideAnAlert()
    {
        TestCarrier carrier;
        QVERIFY(openScreen(_viewer->save({ .name = "Nursery", .streamId = "s-1", .code = "123456",
                               .serverWs = carrier.wsUrl(), .serverHttp = carrier.httpUrl(),
                               .connectionMethod = "cloud" }),
            420, 800, [](ViewerScreenState &state) {
                // Runs before initState(). The notification set-up and the alert sound are
                // replaced by empty functions, so the alert can be raised without touching the
                // desktop or playing anything.
                state.setHooks({ .initNotifications = [] {} });
                state.setAlertSound([] {});
                // Copied, changed and set as a whole, so the other options keep their values.
                // Sound alerts are off unless switched on, and without this no alert bar would
                // appear.
                ViewerScreenOptions options = state.options;
                options.soundAlertEnabled = true;
                state.setOptions(options);
            }));
        QTRY_VERIFY(carrier.connected());
        carrier.say(Json { { "type", "status" }, { "activeYoutubeErrorMessage", "This video is unavailable" },
            { "activeYoutubeUrl", "https://www.youtube.com/watch?v=dQw4w9WgXcQ" } });
        QQuickItem *videoError = item("videoErrorSnackBar");
        QTRY_VERIFY(shownOnScreen(videoError));
        QCOMPARE(videoError->property("message").toString(), QStringLiteral("This video is unavailable"));
        // Searched for below the error bar and not with item(), so the action found is sure to
        // belong to this bar.
        QQuickItem *action = findItem(videoError, QLatin1String("snackBarAction"));
        QVERIFY(shownOnScreen(action));
        QCOMPARE(action->property("text").toString(), english("openInYoutube"));

        // Repeats the same error and adds a sound level of 0.9, over the threshold of 0.35, which
        // raises the alert while the error still holds.
        carrier.say(Json { { "type", "status" }, { "activeYoutubeErrorMessage", "This video is unavailable" },
            { "activeYoutubeUrl", "https://www.youtube.com/watch?v=dQw4w9WgXcQ" }, { "soundLevel", 0.9 },
            { "soundThreshold", 0.35 } });
        QQuickItem *alert = item("snackBar");
        QTRY_VERIFY(shownOnScreen(alert));
        QCOMPARE(alert->property("message").toString(), english("soundAlert"));
        QVERIFY(shownOnScreen(videoError));
        QCOMPARE(videoError->property("message").toString(), QStringLiteral("This video is unavailable"));
        QVERIFY(shownOnScreen(action));
        // One above the other, not over each other.
        const QRectF errorBox = videoError->mapRectToScene(QRectF(0, 0, videoError->width(), videoError->height()));
        const QRectF alertBox = alert->mapRectToScene(QRectF(0, 0, alert->width(), alert->height()));
        // Both boxes are in scene coordinates, so they can be compared although the bars have
        // different parents. Boxes that merely touch at an edge do not intersect.
        QVERIFY(!errorBox.intersects(alertBox));
        shoot(QStringLiteral("viewer-narrow-video-error-and-alert"));
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    // Must come before lanCamera() and before the window is opened: the port and the codes are
    // read from the running camera.
    bool startCamera()
    {
        _camera = std::make_unique<LanCamera>();
        return _camera->start(false);
    }

    StreamHistoryItem::Fields lanCamera() const
    {
        // The stream id and the code are read from the camera's own state, so the saved entry
        // matches what that camera expects.
        const AppState &app = *_camera->installation.appState;
        return { .name = "Nursery", .streamId = app.sourceStreamId(), .code = app.sourcePairingCode(),
            .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(_camera->port),
            .serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(_camera->port), .connectionMethod = "local" };
    }

    // Opens the bare screen on a state this class owns. Everything that shapes the connection,
    // `prepare` included, is applied before initState(). False means that the QML did not compile,
    // was not created or never got exposed; QML errors are printed first.
    bool openScreen(const StreamHistoryItem &savedCamera, int width, int height,
        const std::function<void(ViewerScreenState &)> &prepare = {})
    {
        _state = _viewer->open(savedCamera, QSizeF(width, height));
        // Viewer and camera run on the same machine, so the connection has to be allowed over the
        // loopback address.
        _state->setLoopbackIce(true);
        if (_channel)
            _state->setBackgroundModeService(BackgroundModeService(_channel));
        if (prepare)
            prepare(*_state);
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
        _state->initState();
        // Initial properties are set before the bindings are first evaluated, so the screen has
        // its state and the window its size from the start.
        QObject *made = component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "width", width }, { "height", height } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        // The caller owns what a component creates. The component itself is local and may go, but
        // the engine must outlive this object, which cleanup() sees to.
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        return _window && QTest::qWaitForWindowExposed(_window);
    }

    /// The viewer as the navigation shows it: its page pushed on a stack, which makes the screen's state.
    bool openPage(const StreamHistoryItem &savedCamera, int width, int height)
    {
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  property var savedCamera\n"
                          "  StackView { id: pages; objectName: 'pages'; anchors.fill: parent }\n"
                          "  Component.onCompleted: pages.push('qrc:/Velmora/Features/ViewerPage.qml',"
                          " { item: w.savedCamera }) }",
            QUrl());
        if (component.isError()) {
            qWarning() << component.errorString();
            return false;
        }
        // The camera has to be an initial property: Component.onCompleted reads it for the push,
        // and that runs before this call returns.
        QObject *made = component.createWithInitialProperties({ { "savedCamera", QVariant::fromValue(savedCamera) },
            { "width", width }, { "height", height } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        // The push has already happened during creation, so the page's session can be found in the
        // object tree at once. Without a session or its state there is nothing to test, and the
        // opening fails.
        auto *session = made->findChild<ViewerScreenSession *>();
        if (!session || !session->screenState())
            return false;
        // The page's own state, before it connects (after the first frame).
        _pageState = session->screenState();
        _pageState->setLoopbackIce(true);
        return _window && QTest::qWaitForWindowExposed(_window);
    }

    // Looks through the content item's tree, where the popups' overlay lies too. click() and
    // shownOnScreen() cope with a null result; callers that read a property straight away need the
    // item to exist.
    QQuickItem *item(const char *name) const { return findItem(_window->contentItem(), QLatin1String(name)); }

    // Counts direct children of "controls" only, and only visible ones, so a hidden button or a
    // spacer adds nothing.
    int buttons() const
    {
        int shown = 0;
        for (QQuickItem *child : item("controls")->childItems())
            shown += child->objectName().endsWith(QLatin1String("Button")) && child->isVisible() ? 1 : 0;
        return shown;
    }

    /// "name=look" of each button whose look is not the normal one, sorted.
    QStringList looks() const
    {
        QStringList unusual;
        for (QQuickItem *child : item("controls")->childItems()) {
            const QString look = child->property("look").toString();
            // chopped(6) takes off "Button", so "openOnWatchButton" that looks dimmed gives
            // "openOnWatch=dimmed". Hidden buttons are listed as well. Sorting the list makes it
            // independent of the order in the layout.
            if (child->objectName().endsWith(QLatin1String("Button")) && look != QLatin1String("normal"))
                unusual.append(child->objectName().chopped(6) + QLatin1Char('=') + look);
        }
        unusual.sort();
        return unusual;
    }

    void click(const char *name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, name);
        // Scene coordinates equal window coordinates, which is what mouseClick expects. The centre
        // must not be covered by another item, or that one gets the click.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Negative dy moves up and makes the sheet taller. The start point is read once, before the
    // press, because the handle travels with the sheet.
    void dragSheet(int dy)
    {
        QQuickItem *handle = item("grabHandle");
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(_window, Qt::LeftButton, {}, from);
        const int steps = 12;
        // Multiplying before dividing makes the last step land on dy exactly: for 500 the offsets
        // are 41, 83, 125 and so on up to 500. With 10 ms before each event the sheet sees a
        // steady drag and not one jump.
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(_window, from + QPoint(0, dy * step / steps), 10);
        QTest::mouseRelease(_window, Qt::LeftButton, {}, from + QPoint(0, dy), 10);
    }

    // A failed check in here ends only this helper; the test is marked as failed but carries on.
    // The folder was made in initTestCase(), as saving an image creates none.
    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<LanCamera> _camera;
    // Null in tests that do not need a platform channel; openScreen() then leaves the state's
    // background mode service alone.
    std::shared_ptr<PlatformChannel> _channel;
    std::unique_ptr<ViewerScreenState> _state;
    // Owned by the page's session, so it is only watched here and turns null by itself when the
    // page is destroyed.
    QPointer<ViewerScreenState> _pageState;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    // The same object as _root, seen as a window and not owned. It is valid from a successful
    // opening until cleanup() resets _root.
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestViewerScreenView)
#include "tst_viewer_screen_view.moc"
