/*
 * Drives the viewer page in a headless Chromium against a camera in the same process, and checks
 * what the page shows, sends and refuses. One camera and one browser serve the whole run, and
 * `init` puts the camera's recorded state and the page's local storage back before each test. A
 * test opens the page with `openRegistered` or `openLive`, pushes state with `sendStatusAndWait`,
 * and reads the result with `eval` or `text`. The other direction is checked on the camera's lists
 * of joins, commands and talk states. Many waits read `__socketLog`, which a recorder script puts
 * into the pages of the shared browser.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include "browser_test_camera.h"
#include "support/devtools_browser.h"
#include "support/raw_http_client.h"
#include "support/test_paths.h"

namespace {

using PageJson = DevToolsBrowser::Json;

// Holds a tag, both kinds of quotes and an ampersand. If the page inserted it as markup, the image
// would fail to load and its handler would set `window.__pwned`, which
// textsFromTheCameraAndTheLogAreNeverRun looks for.
const QString kHostile = QStringLiteral("<img src=x onerror=\"window.__pwned=1\">Mia's & \"cot\"");

// A JSON string is also a JavaScript string literal, so dump() does the quoting: a"b becomes
// "a\"b", with the outer quotes included. Callers put the result into a script without quotes of
// their own.
QString jsText(const QString &text)
{
    return QString::fromStdString(PageJson(text.toStdString()).dump());
}

// Gives the expression and not the number, so that a test can evaluate it once and later wait on
// it with a comparison appended, such as " > 3".
QString statusCountExpression()
{
    return QStringLiteral("__socketLog.received.filter((m) => m.type === 'status').length");
}

// A command as the page sent it, without what the LAN server adds on the way to the camera.
Json sentPart(Json command)
{
    // The command was passed by value, so the camera's recorded copy keeps these keys. Erasing a
    // key that is not there does nothing.
    command.erase("streamId");
    command.erase("localNetwork");
    command.erase("from");
    return command;
}

} // namespace

// The browser viewer page in headless Chromium against a small camera: the real LAN stream server and a real
// camera peer on the test sources.
class TestBrowserViewerPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void watchLinkShowsLiveVideoAndMovingMeters();
    void statusIsShownAsMapped_data();
    void statusIsShownAsMapped();
    void repeatedStatusChangesNothingOnThePage();
    void alertsRaiseOncePerCoolDown();
    void dialogsSendCommandsOfTheirShape_data();
    void dialogsSendCommandsOfTheirShape();
    void lullabyPlayShowsInTheNextStatus();
    void talkBackReachesTheCamera();
    void refusedMicrophoneKeepsTalkOff();
    void refusedSoundFallsBackToMutedVideo();
    void rootPageAndWrongCodeAreRefused();
    void textsFromTheCameraAndTheLogAreNeverRun();
    void clientIdStaysTheSameWithoutRandomUuid();
    void viewerNameIsStoredForTheNextLoad();
    void activityListIsShownWithTitlesAndDetails();
    void screenshotsAtPhoneAndDesktopWidth();
    // Has to stay the last test. Qt Test runs the slots in the order of their declaration, and
    // this one stops the server from which the others load their pages.
    void streamStoppedIsShownAndAlerted();

private:
    // Callers that need to know whether a script ran check the result for null, so such scripts
    // end by returning a value, often just `true`.
    PageJson eval(const QString &expression) { return _browser->evaluate(expression); }
    // A result that is no string becomes a null QString instead of an exception from get(), so a
    // comparison with an expected text fails with a readable message.
    QString text(const QString &expression)
    {
        const PageJson value = eval(expression);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }
    bool openPage(const QString &url);
    bool openRegistered();
    bool openLive();
    bool sendStatusAndWait(const Json &overrides, const QStringList &absent = {});
    // Local storage belongs to an origin, so this finds the id only while a page of the camera's
    // server is open.
    QString pageClientId() { return text(QStringLiteral("localStorage.getItem('tavrinLanViewerDeviceId')")); }

    // Both pointers stay null when initTestCase skips because Chromium is missing; `init` and
    // `cleanupTestCase` check for that.
    std::unique_ptr<BrowserTestCamera> _camera;
    std::unique_ptr<DevToolsBrowser> _browser;
    QString _artifacts;
    // Counts through the whole run and is not reset between tests, so no two marked statuses carry
    // the same number.
    int _statusSequence = 0;
};

void TestBrowserViewerPage::initTestCase()
{
    if (!DevToolsBrowser::isInstalled())
        QSKIP("chromium is not installed");
    _camera = std::make_unique<BrowserTestCamera>();
    QVERIFY(_camera->start());
    _browser = std::make_unique<DevToolsBrowser>();
    QVERIFY2(_browser->start(), qPrintable(_browser->error()));
    // An init script runs only in documents loaded after it was added, so the recorder has to be
    // in place before the first page opens. Without it `__socketLog` would be undefined and the
    // waits on it could not succeed.
    QVERIFY(!_browser->addInitScript(DevToolsBrowser::socketRecorderScript()).isEmpty());
    _artifacts = buildPath(QStringLiteral("test-artifacts/tst_browser_viewer_page"));
    QVERIFY(QDir().mkpath(_artifacts));
    // A browser's first picture of its life comes after it has loaded its media and codec parts, which takes many
    // seconds on a loaded machine; a parent opens the link in a browser that runs already. So the page is live
    // once before the tests, and the first test's time to live is the page's own.
    QVERIFY2(openLive(), qPrintable(text(QStringLiteral("document.getElementById('statusBox').textContent"))));
    // Leaving the page closes its connection, so the first test does not share the camera with the
    // viewer of the warm-up.
    QVERIFY(openPage(QStringLiteral("about:blank")));
}

// Runs before every test and every data row. Commands and talk states are cleared because tests
// compare those lists as a whole; joins, statuses and errors keep growing, so tests look at the
// last entry of a list, and the errors are checked once at the end.
void TestBrowserViewerPage::init()
{
    if (!_camera)
        return;
    _camera->setAutomaticStatuses(false);
    _camera->lullabyPlaying = false;
    _camera->whiteNoisePlaying = false;
    _camera->commands.clear();
    _camera->talkStates.clear();
    // Clears by origin, whatever page is open at the moment. The next page then starts with no
    // stored client id, viewer name, alert settings or volumes, which is why the expected commands
    // can contain default volumes.
    _browser->command(QStringLiteral("Storage.clearDataForOrigin"),
                      { { "origin", _camera->baseUrl().toStdString() }, { "storageTypes", "local_storage" } });
}

// Errors gathered over the whole run fail here and not in the test that caused them. The browser
// goes before the camera, so that no page is left talking to a camera that is being destroyed.
void TestBrowserViewerPage::cleanupTestCase()
{
    if (_camera)
        QVERIFY2(_camera->errors.isEmpty(), qPrintable(_camera->errors.join(u"; ")));
    if (_browser)
        QVERIFY2(_browser->pageErrors().isEmpty(), qPrintable(_browser->pageErrors().join(u"; ")));
    _browser.reset();
    _camera.reset();
}

bool TestBrowserViewerPage::openPage(const QString &url)
{
    return _browser->navigate(url);
}

// Enough for tests that only exchange messages, as it does not wait for a picture. Only a status
// after the offer counts: with status, offer, status received, the offer has index 1 and the slice
// from there still holds the last status.
bool TestBrowserViewerPage::openRegistered()
{
    // The camera offers as soon as a viewer joins and sends a status after its offer; tests send their own
    // statuses after that one. The page takes the offer while further messages come in, and its tracks show
    // "Live" when it has: so the wait ends with its answer sent, or "Live" could overwrite what a test's status
    // has just shown.
    return openPage(_camera->watchUrl())
        && _browser->waitUntil(QStringLiteral("(() => { const r = __socketLog.received; "
                                              "const offer = r.findIndex((m) => m.type === 'offer'); "
                                              "return offer >= 0 && r.slice(offer).some((m) => m.type === 'status') "
                                              "&& __socketLog.sent.some((m) => m.type === 'answer'); })()"));
}

// The text "Live" alone does not prove a picture. A video element reports a width of 0 until it
// knows the size of what it plays, so both conditions are needed.
bool TestBrowserViewerPage::openLive()
{
    // Tests that care how soon it is live measure that themselves.
    return openPage(_camera->watchUrl())
        && _browser->waitUntil(QStringLiteral("document.getElementById('statusBox').textContent === 'Live' && "
                                              "document.getElementById('video').videoWidth > 0"));
}

// Sends the camera's full status with `overrides` merged in and the `absent` keys removed, and
// returns once the page has received it. Call it with automatic statuses off: the wait looks at
// the last status received, and one sent every 250 ms could take that place before the check sees
// the marked one.
bool TestBrowserViewerPage::sendStatusAndWait(const Json &overrides, const QStringList &absent)
{
    // The camera sends statuses of its own too (after its offer, after commands): this one is marked so that the
    // wait ends when the page has taken exactly it. The page ignores keys it does not know.
    Json status = _camera->status(overrides);
    status["testSequence"] = ++_statusSequence;
    // Removed after the merge, so that a test can leave out a key which the camera's status would
    // otherwise bring with it.
    for (const QString &key : absent)
        status.erase(key.toStdString());
    // Recorded by hand because the message goes out through sendSignal(); `statuses` is the list
    // of every status sent.
    _camera->statuses.append(status);
    _camera->sendSignal(status);
    // The `?.` covers a page without any status yet: the comparison is then false and the wait
    // goes on, instead of throwing.
    return _browser->waitUntil(QStringLiteral("__socketLog.received.filter((m) => m.type === 'status').pop()?.testSequence === %1")
                                   .arg(_statusSequence));
}

void TestBrowserViewerPage::watchLinkShowsLiveVideoAndMovingMeters()
{
    // Started before the navigation, so the limit of 5000 ms below covers loading the page,
    // registering, the offer and answer, and the first decoded picture.
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(openLive(), qPrintable(text(QStringLiteral("document.getElementById('statusBox').textContent"))
                                    + QStringLiteral("; ") + _camera->errors.join(u"; ")));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // The browser's own controls come with the first picture.
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('video').controls === true")));

    // What the page told the server when it registered, and what the camera heard of it.
    const PageJson registration = eval(QStringLiteral("__socketLog.sent[0]"));
    const QString id = pageClientId();
    // The text form of a UUID: 32 hexadecimal digits and 4 hyphens.
    QCOMPARE(id.size(), 36);
    // One id appears in three places: as the client id, as the device id in the metadata and as
    // the sender. The device name is the page's default, because `init` has removed any stored
    // viewer name.
    const PageJson expected = {
        { "type", "register" }, { "role", "viewer" }, { "streamId", BrowserTestCamera::kStreamId },
        { "code", BrowserTestCamera::kCode }, { "clientId", id.toStdString() },
        { "metadata", { { "deviceId", id.toStdString() }, { "deviceName", "Linux x86_64 browser" }, { "platform", "web-lan" } } },
        { "from", id.toStdString() } };
    QCOMPARE(QString::fromStdString(registration.dump()), QString::fromStdString(expected.dump()));
    QCOMPARE(_camera->lastViewerId(), id);
    QCOMPARE(PageJson::parse(dumpJson(_camera->joins.last()["metadata"]).toStdString()), expected["metadata"]);
    // The answer went to the camera that offered.
    QCOMPARE(text(QStringLiteral("__socketLog.sent.find((m) => m.type === 'answer').target")),
             QString::fromLatin1(BrowserTestCamera::kCameraId));

    // The meters follow the camera's microphone (a test tone) as its statuses report it.
    _camera->setAutomaticStatuses(true);
    // Waits for the camera's own measurement first. If the test tone did not arrive, the test
    // stops here and not at the page's meter.
    QTRY_VERIFY(_camera->microphoneLevel() > 0.01);
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('soundPercent').textContent !== '0%'")));
    // New statuses keep coming while the page is checked, so the bar may already show a later
    // level than the one read here. A difference of less than 25 points is accepted: for a level
    // of 0.4 any width between 15% and 65% passes.
    const double level = _camera->statuses.last().value("soundLevel", 0.0);
    QVERIFY(_browser->waitUntil(QStringLiteral("Math.abs(parseFloat(document.getElementById('soundBar').style.width) - %1) < 25")
                                    .arg(level * 100)));
    // Only the first of the box's lines is compared; the lines for viewers and battery have rows
    // of their own in statusIsShownAsMapped.
    QCOMPARE(text(QStringLiteral("document.getElementById('qualityBox').textContent.split('\\n')[0]")),
             QStringLiteral("Quality: Good"));
    _camera->setAutomaticStatuses(false);
}

// Each row describes one status and one expression to read afterwards. `expected` is JSON, so a
// row can compare a single text, a flag or a nested list in the same way.
void TestBrowserViewerPage::statusIsShownAsMapped_data()
{
    QTest::addColumn<QString>("before");     // page script run first ("" for none)
    QTest::addColumn<QByteArray>("status");  // keys that replace the camera's
    QTest::addColumn<QStringList>("absent"); // keys left out of the status
    QTest::addColumn<QString>("shown");      // expression of what the page shows
    QTest::addColumn<QByteArray>("expected");

    // Gives bar width, colour and percent text for sound and then for motion. The colour is the
    // computed one, which a browser reports as rgb(...) however the style sheet writes it.
    const QString meters = QStringLiteral(
        "['sound', 'motion'].map((m) => [document.getElementById(m + 'Bar').style.width, "
        "getComputedStyle(document.getElementById(m + 'Bar')).backgroundColor, "
        "document.getElementById(m + 'Percent').textContent])");
    const QString quality = QStringLiteral("document.getElementById('qualityBox').textContent");
    const QString statusBox = QStringLiteral("document.getElementById('statusBox').textContent");
    // Gives a pair for each button, its text and whether it carries the class `on`, because the
    // two can change independently.
    const QString buttons = QStringLiteral(
        "['whiteNoiseButton', 'lullabyButton', 'nightLightButton', 'cameraButton'].map((id) => "
        "[document.getElementById(id).textContent, document.getElementById(id).classList.contains('on')])");
    const QStringList none;

    QTest::newRow("no thresholds: sound against 0.35 (red), motion against 0.45 (green)")
        << QString() << QByteArray(R"J({"soundLevel": 0.4, "motionScore": 0.4})J")
        << QStringList { "soundThreshold", "motionThreshold" } << meters
        << QByteArray(R"J([["40%","rgb(229, 57, 53)","40%"],["40%","rgb(35, 196, 131)","40%"]])J");
    // A level of 1.7 is drawn as 100% and one of -2 as 0%, so a value outside 0 to 1 cannot
    // stretch a bar beyond its track or give it a negative width.
    QTest::newRow("zero thresholds are the defaults; levels are clamped")
        << QString() << QByteArray(R"J({"soundLevel": 1.7, "soundThreshold": 0, "motionScore": -2, "motionThreshold": 0})J")
        << none << meters << QByteArray(R"J([["100%","rgb(229, 57, 53)","100%"],["0%","rgb(35, 196, 131)","0%"]])J");
    // A sound level of 0.4 would be red against the default of 0.35. Green here shows that the
    // camera's own 0.5 was used.
    QTest::newRow("thresholds of the camera; absent levels are 0")
        << QString() << QByteArray(R"J({"soundLevel": 0.4, "soundThreshold": 0.5, "motionThreshold": 0.01})J")
        << QStringList { "motionScore" } << meters
        << QByteArray(R"J([["40%","rgb(35, 196, 131)","40%"],["0%","rgb(35, 196, 131)","0%"]])J");
    // The word "disconnected" contains "connected", which the next row maps to Good. The two rows
    // together make sure that the longer word is not taken for the shorter one.
    QTest::newRow("quality disconnected is weak, battery rounded")
        << QString() << QByteArray(R"J({"quality": "disconnected", "viewers": 2, "batteryPercent": 42.6})J") << none
        << quality << QByteArray(R"J("Quality: Weak\nViewers: 2\nBattery: 43%")J");
    QTest::newRow("quality connected is good; no viewers, battery not a number")
        << QString() << QByteArray(R"J({"quality": "connected", "batteryPercent": "full"})J") << QStringList { "viewers" }
        << quality << QByteArray(R"J("Quality: Good\nViewers: -\nBattery: -")J");
    QTest::newRow("no quality is live, so good")
        << QString() << QByteArray(R"J({"viewers": 1})J") << QStringList { "quality", "batteryPercent" } << quality
        << QByteArray(R"J("Quality: Good\nViewers: 1\nBattery: -")J");
    // Known words are found inside a longer text, as in "ICE failed". A text without a known word,
    // such as "Spotty", is shown as it came, and an empty one becomes "Unknown".
    for (const auto &[label, shown] : { std::pair { "checking", "Connecting" }, std::pair { "ICE failed", "Failed" },
                                        std::pair { "weak link", "Weak" }, std::pair { "Spotty", "Spotty" },
                                        std::pair { "", "Unknown" } }) {
        // The JSON is put together around the label: "checking" gives the status {"quality":
        // "checking"} and the expected text "Quality: Connecting".
        QTest::addRow("quality \"%s\"", label)
            << QString() << QByteArray(R"J({"quality": ")J") + label + QByteArray(R"J("})J") << none
            << quality + QStringLiteral(".split('\\n')[0]")
            << QByteArray(R"J("Quality: )J") + shown + QByteArray(R"J(")J");
    }
    QTest::newRow("time overlay with the camera's text")
        << QString() << QByteArray(R"J({"showTimeOverlay": true, "streamTimeText": "07:08:09"})J") << none
        << QStringLiteral("[document.getElementById('timeBox').hidden, document.getElementById('timeBox').textContent]")
        << QByteArray(R"J([false,"07:08:09"])J");
    QTest::newRow("time overlay off hides the box")
        << QString() << QByteArray(R"J({"showTimeOverlay": false, "streamTimeText": "07:08:09"})J") << none
        << QStringLiteral("document.getElementById('timeBox').hidden") << QByteArray("true");
    // Selfie mode changes the label of the camera button but not its `on` class, hence the false
    // in the last pair.
    QTest::newRow("players, night light flag and selfie camera on")
        << QString()
        << QByteArray(R"J({"whiteNoisePlaying": true, "lullabyPlaying": true, "nightLightActive": true, "selfieMode": true})J")
        << none << buttons
        << QByteArray(R"J([["White noise on",true],["Lullaby on",true],["Night light on",true],["Selfie camera",false]])J");
    QTest::newRow("the torch on shows the night light on")
        << QString() << QByteArray(R"J({"lightOn": true})J") << none << buttons
        << QByteArray(R"J([["White noise",false],["Lullaby",false],["Night light on",true],["Camera",false]])J");
    QTest::newRow("night light flag false wins over the lights")
        << QString() << QByteArray(R"J({"nightLightActive": false, "screenLightOn": true})J") << none
        << QStringLiteral("document.getElementById('nightLightButton').textContent") << QByteArray(R"J("Night light")J");
    // The error code may come as a number, as here, or as text, as in the next row.
    QTest::newRow("online video error code as a number")
        << QString() << QByteArray(R"J({"activeYoutubeErrorCode": 150})J") << none << statusBox
        << QByteArray(R"J("This video cannot be played because the owner disabled embedding.")J");
    QTest::newRow("online video timeout")
        << QString() << QByteArray(R"J({"activeYoutubeErrorCode": "timeout"})J") << none << statusBox
        << QByteArray(R"J("This YouTube video cannot be embedded on this device.")J");
    QTest::newRow("online video message wins over the code")
        << QString() << QByteArray(R"J({"activeYoutubeErrorCode": "100", "activeYoutubeErrorMessage": "Player broke"})J")
        << none << statusBox << QByteArray(R"J("Player broke")J");
    // The two zeros are treated differently. Saturation 0 is a valid choice, a grey picture, and
    // is kept; brightness 0 would make the picture black and is replaced by 1. One quarter turn
    // becomes 90 degrees and the horizontal flip becomes a scale of -1 in x.
    QTest::newRow("image settings: rotation, mirror, greyscale kept, zero brightness is 1")
        << QString()
        << QByteArray(R"J({"streamVideoSettings": {"rotationQuarterTurns": 1, "flipHorizontal": true, "brightness": 0, "contrast": 1.2, "saturation": 0}})J")
        << none
        << QStringLiteral("[document.getElementById('video').style.transform, document.getElementById('video').style.filter]")
        << QByteArray(R"J(["rotate(90deg) scale(-1, 1)","brightness(1) contrast(1.2) saturate(0)"])J");
    // The entry without an id gets `default_lullaby` and the one without a name gets "Lullaby". No
    // entry is dropped, unlike in the camera picker, where one without an id is left out.
    QTest::newRow("lullaby list rebuilt with defaults, camera's choice selected")
        << QString()
        << QByteArray(R"J({"lullabies": [{"id": "twinkle", "name": "Twinkle"}, {"name": "Nameless"}, {"id": "moon"}], "selectedLullabyId": "moon"})J")
        << none
        << QStringLiteral("[Array.from(document.getElementById('lullabyTrack').options).map((o) => o.value + '=' + o.textContent), "
                          "document.getElementById('lullabyTrack').value]")
        << QByteArray(R"J([["twinkle=Twinkle","default_lullaby=Nameless","moon=Lullaby"],"moon"])J");
    QTest::newRow("camera's lullaby volume fills an unstored slider")
        << QString() << QByteArray(R"J({"lullabyVolume": 0.3})J") << none
        << QStringLiteral("document.getElementById('lullabyVolume').value") << QByteArray(R"J("0.3")J");
    // The script moves the slider and returns what local storage then holds. The test rejects a
    // null result, so the row also fails if the input event stored nothing.
    QTest::newRow("a stored lullaby volume wins")
        << QStringLiteral("(() => { const v = document.getElementById('lullabyVolume'); v.value = '0.8'; "
                          "v.dispatchEvent(new Event('input')); return localStorage.getItem('tavrinLanLullabyVolume'); })()")
        << QByteArray(R"J({"lullabyVolume": 0.3})J") << none
        << QStringLiteral("document.getElementById('lullabyVolume').value") << QByteArray(R"J("0.8")J");
}

// Loads the page anew for each row, with the storage cleared by `init`, so a row cannot pass or
// fail because of what an earlier one left on the page.
void TestBrowserViewerPage::statusIsShownAsMapped()
{
    QFETCH(QString, before);
    QFETCH(QByteArray, status);
    QFETCH(QStringList, absent);
    QFETCH(QString, shown);
    QFETCH(QByteArray, expected);

    QVERIFY(openRegistered());
    if (!before.isEmpty())
        QVERIFY(!eval(before).is_null());
    QVERIFY(sendStatusAndWait(parseJsonObject(QString::fromUtf8(status)), absent));
    // The expected JSON is parsed and written again, so spaces in the literals of the table do not
    // matter.
    QCOMPARE(QString::fromStdString(eval(shown).dump()),
             QString::fromStdString(PageJson::parse(expected.toStdString()).dump()));
}

/// The camera repeats its whole state in every status: a status that brings nothing new changes nothing in the
/// page (every change is laid out and painted again over the video). Image settings back at their neutral values
/// leave the video neither turned nor filtered, which a browser would otherwise apply to every frame.
void TestBrowserViewerPage::repeatedStatusChangesNothingOnThePage()
{
    // Opened live so that the page's own changes while the video starts are over. Otherwise they
    // would be recorded as if the repeated status had caused them.
    QVERIFY(openLive());
    const Json shown { { "soundLevel", 0.4 }, { "motionScore", 0.2 }, { "soundThreshold", 0.3 },
        { "whiteNoisePlaying", true }, { "selfieMode", true }, { "batteryPercent", 55 },
        { "lullabies", Json::array({ Json { { "id", "moon" }, { "name", "Moon" } } }) },
        { "cameras", Json::array({ Json { { "deviceId", "cam-1" }, { "label", "Front" } } }) },
        { "streamVideoSettings",
            Json { { "rotationQuarterTurns", 2 }, { "flipVertical", true }, { "contrast", 1.2 } } } };
    // The first sending may change the page as much as it needs to. The observer is attached only
    // after it, so that just the second, equal status is measured.
    QVERIFY(sendStatusAndWait(shown));
    const QString videoLook = QStringLiteral(
        "[document.getElementById('video').style.transform, document.getElementById('video').style.filter]");
    QCOMPARE(QString::fromStdString(eval(videoLook).dump()),
             QStringLiteral(R"J(["rotate(180deg) scale(1, -1)","brightness(1) contrast(1.2) saturate(1)"])J"));
    // Notes each change as its type and an element id. A text node has no id, so the id of its
    // parent is used; a failure then names the part of the page that was touched.
    QVERIFY(!eval(QStringLiteral("(() => { window.__mutations = []; new MutationObserver((records) => records.forEach("
                                 "(r) => __mutations.push(r.type + ' ' + (r.target.id || r.target.parentNode?.id))))"
                                 ".observe(document.documentElement, { subtree: true, childList: true, "
                                 "characterData: true, attributes: true }); return true; })()"))
                 .is_null());
    QVERIFY(sendStatusAndWait(shown));
    // Observers are called right after the script that made the change, so by this later
    // evaluation the list holds everything the second status did.
    QCOMPARE(QString::fromStdString(eval(QStringLiteral("__mutations")).dump()), QStringLiteral("[]"));

    // The flips are left out here and count as off. The vertical flip set by `shown` therefore has
    // to vanish too, and both style properties end up empty instead of holding values such as a
    // rotation by 0 degrees.
    Json neutral = shown;
    neutral["streamVideoSettings"] = Json { { "rotationQuarterTurns", 0 }, { "brightness", 1 }, { "contrast", 1 },
        { "saturation", 1 } };
    QVERIFY(sendStatusAndWait(neutral));
    QCOMPARE(QString::fromStdString(eval(videoLook).dump()), QStringLiteral(R"J(["",""])J"));
}

void TestBrowserViewerPage::alertsRaiseOncePerCoolDown()
{
    QVERIFY(openRegistered());
    QCOMPARE(text(QStringLiteral("document.getElementById('alertsButton').textContent")), QStringLiteral("Alerts"));
    // Setting `checked` from a script fires no event, so the change event is dispatched by hand;
    // the page reacts to the event and not to the property.
    eval(QStringLiteral("(() => { const c = document.getElementById('soundAlert'); c.checked = true; "
                        "c.dispatchEvent(new Event('change')); })()"));
    QCOMPARE(text(QStringLiteral("document.getElementById('alertsButton').textContent")), QStringLiteral("Alerts on"));
    // Ticking one box stores the settings of both alerts, with the untouched sensitivities at
    // their default of 0.65.
    const QString storedAlerts = QStringLiteral(R"J({"motion":false,"motionSensitivity":0.65,"sound":true,"soundSensitivity":0.65})J");
    QCOMPARE(QString::fromStdString(PageJson::parse(text(QStringLiteral("localStorage.getItem('tavrinLanAlerts')")).toStdString()).dump()),
             storedAlerts);
    const QString statusBox = QStringLiteral("document.getElementById('statusBox').textContent");

    // Sensitivity 0.65: the limit is 0.35, so 0.4 alerts.
    QVERIFY(sendStatusAndWait({ { "soundLevel", 0.4 }, { "motionScore", 0.9 } }));
    // Motion is at 0.9, far over its limit, but its alert is still switched off, so only the sound
    // alert may show.
    QCOMPARE(text(statusBox), QStringLiteral("Audio alert"));
    // Puts a known text into the status box through the video error message. A further alert would
    // overwrite it, so the box still reading "marker" proves that none was raised.
    QVERIFY(sendStatusAndWait({ { "soundLevel", 0.0 }, { "activeYoutubeErrorMessage", "marker" } }));
    QCOMPARE(text(statusBox), QStringLiteral("marker"));
    // Within the cool-down no second sound alert, however many statuses come.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(sendStatusAndWait({ { "soundLevel", 0.95 }, { "motionScore", 0.9 } }));
        QCOMPARE(text(statusBox), QStringLiteral("marker"));
    }
    // The motion alert has its own time; turning it on checks the last values at once.
    eval(QStringLiteral("(() => { const c = document.getElementById('motionAlert'); c.checked = true; "
                        "c.dispatchEvent(new Event('change')); })()"));
    // No status was sent since the box was ticked, so this alert can only come from the remembered
    // motion score of 0.9. The sound alert's cool-down does not hold it back.
    QCOMPARE(text(statusBox), QStringLiteral("Motion alert"));
    QCOMPARE(text(QStringLiteral("document.getElementById('alertMotionPercent').textContent")), QStringLiteral("90%"));
    QCOMPARE(text(QStringLiteral("document.getElementById('alertSoundPercent').textContent")), QStringLiteral("95%"));
}

// Each row starts from a camera state, runs clicks and inputs as one script, and lists every
// command that may result. An empty list means that the actions must send nothing.
void TestBrowserViewerPage::dialogsSendCommandsOfTheirShape_data()
{
    QTest::addColumn<QByteArray>("status"); // the camera's state first
    QTest::addColumn<QString>("actions");   // page script; must not throw
    QTest::addColumn<QByteArray>("expected"); // the commands the camera hears, in order

    // Both helpers return complete statements, so a row can join them with + in the order in which
    // a person would act.
    const auto click = [](const char *id) { return QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)); };
    // Assigning a value from a script fires no event, so the event is sent along: "change" for the
    // selections and "input" for sliders and the colour. The function around it keeps `e` local,
    // so that several calls can stand in one script without declaring it twice.
    const auto set = [](const char *id, const char *value, const char *event) {
        return QStringLiteral("(() => { const e = document.getElementById('%1'); e.value = '%2'; "
                              "e.dispatchEvent(new Event('%3')); })();")
            .arg(QLatin1String(id), QLatin1String(value), QLatin1String(event));
    };

    // The timer is chosen in minutes and sent in seconds, so "5" becomes 300. Without a timer the
    // key is left out altogether, as the white noise row shows.
    QTest::newRow("lullaby play with a timer")
        << QByteArray("{}") << click("lullabyButton") + set("lullabyTimer", "5", "change") + click("lullabyPlay")
        << QByteArray(R"J([{"type":"monitor-command","command":"lullaby:default_lullaby","options":{"volume":0.65,"forcePlay":true,"timerSeconds":300}}])J");
    QTest::newRow("lullaby stop sends nothing while none plays")
        << QByteArray(R"J({"lullabyPlaying": false})J") << click("lullabyButton") + click("lullabyStop") << QByteArray("[]");
    // The track comes from the camera's status and the volume from the slider. Moving the slider
    // sends nothing by itself here, even though a lullaby plays; only the stop is expected. White
    // noise behaves differently, see its volume row.
    QTest::newRow("lullaby stop of the chosen track while it plays")
        << QByteArray(R"J({"lullabyPlaying": true, "lullabies": [{"id": "default_lullaby", "name": "Default"}, {"id": "twinkle", "name": "Twinkle"}], "selectedLullabyId": "twinkle"})J")
        << click("lullabyButton") + set("lullabyVolume", "0.4", "input") + click("lullabyStop")
        << QByteArray(R"J([{"type":"monitor-command","command":"lullaby:twinkle","options":{"volume":0.4,"stop":true}}])J");
    QTest::newRow("white noise play without a timer")
        << QByteArray("{}") << click("whiteNoiseButton") + click("whiteNoisePlay")
        << QByteArray(R"J([{"type":"monitor-command","command":"white_noise","options":{"volume":0.65,"forcePlay":true}}])J");
    // While white noise plays, each input event sends a full play command with the new volume. The
    // stop then carries the last volume, 0.5.
    QTest::newRow("white noise volume while it plays: one command per change")
        << QByteArray(R"J({"whiteNoisePlaying": true})J")
        << click("whiteNoiseButton") + set("whiteNoiseVolume", "0.3", "input") + set("whiteNoiseVolume", "0.5", "input")
               + click("whiteNoiseStop")
        << QByteArray(R"([{"type":"monitor-command","command":"white_noise","options":{"volume":0.3,"forcePlay":true}},)"
                      R"({"type":"monitor-command","command":"white_noise","options":{"volume":0.5,"forcePlay":true}},)"
                      R"J({"type":"monitor-command","command":"white_noise","options":{"volume":0.5,"stop":true}}])J");
    // The last click sends nothing either, but it closes the dialog, which the test requires after
    // every row.
    QTest::newRow("white noise volume while none plays only stores")
        << QByteArray(R"J({"whiteNoisePlaying": false})J")
        << click("whiteNoiseButton") + set("whiteNoiseVolume", "0.3", "input") + click("whiteNoiseStop")
        << QByteArray("[]");
    QTest::newRow("night light on in screen mode")
        << QByteArray("{}")
        << click("nightLightButton") + set("nightLightMode", "screen", "change") + set("nightLightBrightness", "0.5", "input")
               + set("nightLightColor", "#ff8800", "input") + click("nightLightOn")
        << QByteArray(R"J([{"type":"monitor-command","command":"night_light","options":{"mode":"screen","brightness":0.5,"color":"#ff8800"}}])J");
    // The mode is not touched, so this also fixes the defaults: flashlight with a brightness of
    // 0.85. The chosen orange is dropped, while screen mode in the row above sends it.
    QTest::newRow("night light on as flashlight is white")
        << QByteArray("{}")
        << click("nightLightButton") + set("nightLightColor", "#ff8800", "input") + click("nightLightOn")
        << QByteArray(R"J([{"type":"monitor-command","command":"night_light","options":{"mode":"flashlight","brightness":0.85,"color":"#ffffff"}}])J");
    // With an empty list there is nothing to choose from, so the button sends the command at once,
    // without options, and opens no picker.
    QTest::newRow("camera button without known cameras")
        << QByteArray(R"J({"cameras": []})J") << click("cameraButton")
        << QByteArray(R"J([{"type":"monitor-command","command":"switch_camera"}])J");
    // The script throws if the picker looks wrong, which makes the test fail as "the actions
    // failed". The second button reads "CameraUSB" because the missing label becomes "Camera" and
    // textContent joins the details to it without a space.
    QTest::newRow("camera picker leaves out entries without an id")
        << QByteArray(R"J({"cameras": [{"deviceId": "front", "label": "Front", "selfie": true, "current": true}, {"label": "No id"}, {"deviceId": "back", "details": "USB"}]})J")
        << click("cameraButton")
               + QStringLiteral("const b = document.querySelectorAll('#cameraList button'); if (b.length !== 2 || "
                                "b[0].textContent !== 'Front - Current camera \\u2713' || !b[0].classList.contains('on') || "
                                "b[1].textContent !== 'CameraUSB') throw new Error('picker'); b[1].click();")
        << QByteArray(R"J([{"type":"monitor-command","command":"switch_camera","options":{"deviceId":"back"}}])J");
    // Checks that the dialog was filled from the status, then changes one field. The command has
    // to carry all settings: the untouched 1.3 and 0 as they came, and 1 for the contrast that the
    // camera did not name.
    QTest::newRow("view settings apply starts from the camera's settings")
        << QByteArray(R"J({"streamVideoSettings": {"rotationQuarterTurns": 2, "flipVertical": true, "brightness": 1.3, "saturation": 0}})J")
        << click("viewSettingsButton")
               + QStringLiteral("if (document.getElementById('rotation').value !== '2' || "
                                "!document.getElementById('flipVertical').checked) throw new Error('fields');")
               + QStringLiteral("document.getElementById('flipHorizontal').checked = true;") + click("viewApply")
        << QByteArray(R"J([{"type":"monitor-command","command":"stream_settings","options":{"rotationQuarterTurns":2,"flipHorizontal":true,"flipVertical":true,"brightness":1.3,"contrast":1,"saturation":0}}])J");
    // A reset sends the neutral value of every setting explicitly, so the camera's earlier
    // rotation, flip and contrast are all replaced.
    QTest::newRow("view settings reset")
        << QByteArray(R"J({"streamVideoSettings": {"rotationQuarterTurns": 3, "flipHorizontal": true, "contrast": 0.7}})J")
        << click("viewSettingsButton") + click("viewReset")
        << QByteArray(R"J([{"type":"monitor-command","command":"stream_settings","options":{"rotationQuarterTurns":0,"flipHorizontal":false,"flipVertical":false,"brightness":1,"contrast":1,"saturation":1}}])J");
}

void TestBrowserViewerPage::dialogsSendCommandsOfTheirShape()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, actions);
    QFETCH(QByteArray, expected);

    QVERIFY(openRegistered());
    QVERIFY(sendStatusAndWait(parseJsonObject(QString::fromUtf8(status))));
    // From here on the list holds only what the row's actions cause.
    _camera->commands.clear();
    // The actions run inside a function that ends with `return true`, so a null result means that
    // one of them threw.
    QVERIFY2(!eval(QStringLiteral("(() => { %1 return true; })()").arg(actions)).is_null(), "the actions failed");
    QCOMPARE(text(QStringLiteral("document.getElementById('backdrop').className")), QString()); // every dialog closed
    // The night light's "Off" marks the end: everything before it has reached the camera by then.
    eval(QStringLiteral("document.getElementById('nightLightButton').click(); document.getElementById('nightLightOff').click();"));
    // Messages on one WebSocket arrive in the order they were sent. Once the marker is last in the
    // list, a row that expects no command can be checked without waiting for a fixed time.
    QTRY_VERIFY(!_camera->commands.isEmpty() && _camera->commands.last().value("command", "") == "night_light_off");
    Json heard = Json::array();
    for (const Json &command : _camera->commands) {
        // The sender is checked here because sentPart() removes it from the comparison below.
        QCOMPARE(QString::fromStdString(command.value("from", "")), pageClientId());
        heard.push_back(sentPart(command));
    }
    // The marker command is part of what the camera heard, so it is added to the row's expected
    // list as well.
    Json wanted = Json::parse(expected.toStdString());
    wanted.push_back(Json { { "type", "monitor-command" }, { "command", "night_light_off" } });
    QCOMPARE(QString::fromStdString(heard.dump()), QString::fromStdString(wanted.dump()));
}

void TestBrowserViewerPage::lullabyPlayShowsInTheNextStatus()
{
    QVERIFY(openLive());
    // Counted before the click, so that the wait below ends only with a status newer than the
    // command. Automatic statuses are off, so the page learns the change from what the camera
    // sends in reply.
    const int statuses = eval(statusCountExpression()).get<int>();
    eval(QStringLiteral("document.getElementById('lullabyButton').click(); document.getElementById('lullabyPlay').click();"));
    QTRY_VERIFY(_camera->lullabyPlaying);
    QVERIFY(_browser->waitUntil(statusCountExpression() + QStringLiteral(" > %1").arg(statuses)));
    QCOMPARE(eval(QStringLiteral("__socketLog.received.filter((m) => m.type === 'status').pop().lullabyPlaying")), PageJson(true));
    QCOMPARE(text(QStringLiteral("document.getElementById('lullabyButton').textContent")), QStringLiteral("Lullaby on"));
}

void TestBrowserViewerPage::talkBackReachesTheCamera()
{
    QVERIFY(openLive());
    const QString id = pageClientId();
    QVERIFY(_camera->peer(id));
    // The page can show a picture slightly before the camera's side reports the connection as
    // established, so the state is waited for and not just compared.
    QTRY_VERIFY(_camera->peer(id)->connectionState() == QLatin1String("connected"));
    // Silence before the button is pressed, so that a level above 0.01 later can only come from
    // the talk-back.
    QCOMPARE(_camera->peer(id)->talkAudioLevel(), 0.0);

    eval(QStringLiteral("document.getElementById('talkButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('talkButton').textContent === 'Talk on'")));
    QTRY_COMPARE(_camera->talkStates.size(), 1);
    const QString talkOn = QStringLiteral(R"J({"type":"talk-state","active":true})J");
    QCOMPARE(QString::fromStdString(sentPart(_camera->talkStates[0]).dump()), talkOn);
    // Chromium's fake microphone (a beeping tone) arrives and plays on the camera.
    QTRY_VERIFY(_camera->peer(id)->talkAudioLevel() > 0.01);

    eval(QStringLiteral("document.getElementById('talkButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('talkButton').textContent === 'Talk off'")));
    QTRY_COMPARE(_camera->talkStates.size(), 2);
    // The default is true, so a message without the key fails here instead of passing as switched
    // off.
    QCOMPARE(_camera->talkStates[1].value("active", true), false);
    // The page's own record shows that it sent exactly these two messages, one for each click.
    QCOMPARE(eval(QStringLiteral("__socketLog.sent.filter((m) => m.type === 'talk-state').map((m) => m.active)")),
             PageJson::parse("[true,false]"));
}

void TestBrowserViewerPage::refusedMicrophoneKeepsTalkOff()
{
    // Browsers refuse the microphone to pages of a plain-HTTP LAN address.
    const QString script = _browser->addInitScript(QStringLiteral(
        "navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('insecure', 'NotAllowedError'));"));
    // Loaded after the script was added; a page that was already open would still have the real
    // getUserMedia.
    QVERIFY(openLive());
    eval(QStringLiteral("document.getElementById('talkButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('statusBox').textContent === "
                                               "'Microphone needs HTTPS or localhost'")));
    QCOMPARE(text(QStringLiteral("document.getElementById('talkButton').textContent")), QStringLiteral("Talk off"));
    // The camera must not hear of a talk that never started, so no message with either value may
    // have gone out.
    QCOMPARE(eval(QStringLiteral("__socketLog.sent.some((m) => m.type === 'talk-state')")), PageJson(false));
    // An init script stays for every later page of the browser. Left in place it would break
    // streamStoppedIsShownAndAlerted, which turns the talk-back on.
    _browser->removeInitScript(script);
}

void TestBrowserViewerPage::refusedSoundFallsBackToMutedVideo()
{
    // A browser that plays sound only after a tap: the page plays muted and says how to get sound.
    DevToolsBrowser strict;
    // The policy is set when a browser starts, so the shared one cannot be used. This browser has
    // no recorder script, which is why the checks read only the page's elements.
    QVERIFY2(strict.start({ QStringLiteral("--autoplay-policy=document-user-activation-required") }), qPrintable(strict.error()));
    QVERIFY(strict.navigate(_camera->watchUrl()));
    // A browser of its own, started now: its first picture takes long on a loaded machine (see initTestCase).
    QVERIFY(strict.waitUntil(
        QStringLiteral("document.getElementById('statusBox').textContent === 'Live - tap Listen for sound'")));
    // In order: muted, not paused, and a Listen button that shows sound as off both in its text
    // and in its class.
    QCOMPARE(strict.evaluate(QStringLiteral("[document.getElementById('video').muted, document.getElementById('video').paused, "
                                            "document.getElementById('listenButton').textContent, "
                                            "document.getElementById('listenButton').classList.contains('on')]")),
             PageJson::parse("[true,false,\"Listen off\",false]"));
}

void TestBrowserViewerPage::rootPageAndWrongCodeAreRefused()
{
    // The root page registers with no stream id, is refused, and stays at "Connecting".
    QVERIFY(openPage(_camera->baseUrl() + QStringLiteral("/")));
    // A readyState of 3 means closed. Waiting for it makes sure that the refusal has arrived
    // before the messages are compared.
    QVERIFY(_browser->waitUntil(QStringLiteral("__socketLog.sockets.length === 1 && __socketLog.sockets[0].readyState === 3")));
    QCOMPARE(text(QStringLiteral("document.getElementById('statusBox').textContent")), QStringLiteral("Connecting"));
    QCOMPARE(text(QStringLiteral("document.title")), QStringLiteral("Velmora LAN Viewer"));
    const PageJson registration = eval(QStringLiteral("__socketLog.sent[0]"));
    QCOMPARE(registration.value("streamId", "?"), std::string());
    QVERIFY(registration["code"].is_null());
    const PageJson refusal = PageJson::parse(R"J([{"type":"error","message":"invalid stream"}])J");
    QCOMPARE(eval(QStringLiteral("__socketLog.received")), refusal);

    // A watch link with a wrong code is refused by the server before any page is sent.
    QVERIFY(openPage(_camera->watchUrl(QStringLiteral("wrong"))));
    QCOMPARE(text(QStringLiteral("document.body.textContent")), QStringLiteral("Invalid Velmora link"));
    // The same link is requested once more without the browser, because the text of a page does
    // not tell its HTTP status.
    const auto answer = RawHttpClient::request(_camera->port(), "GET",
                                               QByteArray("/watch/") + BrowserTestCamera::kStreamId + "?code=wrong");
    QCOMPARE(answer.status, 403);

    // The page itself: the HTML content type, and nothing it would load from elsewhere.
    const auto page = RawHttpClient::request(_camera->port(), "GET", "/");
    QCOMPARE(page.header("content-type"), QByteArray("text/html; charset=utf-8"));
    // The prefix "http" also matches "https", so absolute links of both kinds are covered.
    for (const char *external : { "src=\"http", "href=\"http", "@import", "url(" })
        QVERIFY2(!page.body.contains(external), external);
}

void TestBrowserViewerPage::textsFromTheCameraAndTheLogAreNeverRun()
{
    // The viewer name reaches the activity log through the viewer's own registration.
    QVERIFY(openPage(_camera->baseUrl() + QStringLiteral("/")));
    // Local storage can only be written from a page of the same origin. The root page serves for
    // that without joining as a viewer, so the name is in place before the first real
    // registration.
    eval(QStringLiteral("localStorage.setItem('tavrinLanViewerName', %1)").arg(jsText(kHostile)));
    QVERIFY(openRegistered());
    const Json hostile = toStdString(kHostile);
    const Json camera { { "deviceId", "cam-1" }, { "label", hostile }, { "details", hostile } };
    // Puts the same text into every field of the status that the page shows as text, so that one
    // sending covers the status box, quality box, clock, lullaby list and camera list.
    QVERIFY(sendStatusAndWait({ { "quality", hostile }, { "viewers", hostile }, { "activeYoutubeErrorMessage", hostile },
                                { "lullabies", Json::array({ Json { { "id", "x" }, { "name", hostile } } }) },
                                { "cameras", Json::array({ camera }) }, { "showTimeOverlay", true },
                                { "streamTimeText", hostile } }));
    // Adds an entry to the activity log over HTTP. The type is the text itself, so the page has no
    // title for it and must fall back to showing the type.
    const auto posted = RawHttpClient::request(
        _camera->port(), "POST", QByteArray("/api/streams/") + BrowserTestCamera::kStreamId + "/events?code=" + BrowserTestCamera::kCode,
        dumpJson(Json { { "type", hostile }, { "data", { { "deviceName", hostile }, { "error", hostile } } } }).toUtf8());
    QCOMPARE(posted.status, 200);

    eval(QStringLiteral("document.getElementById('cameraButton').click()"));
    QCOMPARE(text(QStringLiteral("document.querySelector('#cameraList button').textContent")),
             kHostile + kHostile); // the label, then its details
    // A click on the backdrop closes the camera picker before the log is opened.
    eval(QStringLiteral("document.getElementById('backdrop').click(); document.getElementById('logsButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('logList').textContent.includes('Device: ')")));

    QCOMPARE(eval(QStringLiteral("typeof window.__pwned")), PageJson("undefined"));
    // The page has no image of its own, so a single one would mean that the text was parsed as
    // markup, even if its handler had not run.
    QCOMPARE(eval(QStringLiteral("document.querySelectorAll('img').length")), PageJson(0));
    // The viewer name sits in an input field, whose content is in `value`; textContent would be
    // empty there. For the other elements, finding the text unchanged shows that it was neither
    // cut nor interpreted.
    const QString shownEverywhere = QStringLiteral(
        "['statusBox', 'timeBox', 'qualityBox', 'lullabyTrack', 'cameraList', 'viewerName'].map((id) => { "
        "const e = document.getElementById(id); return (id === 'viewerName' ? e.value : e.textContent).includes(%1); })")
                                        .arg(jsText(kHostile));
    QCOMPARE(QString::fromStdString(eval(shownEverywhere).dump()), QStringLiteral("[true,true,true,true,true,true]"));
    const QString log = text(QStringLiteral("document.getElementById('logList').textContent"));
    QVERIFY2(log.contains(QStringLiteral("Device: ") + kHostile + QStringLiteral(" | Error: ") + kHostile), qPrintable(log));
    QVERIFY2(log.contains(kHostile), qPrintable(log)); // the unknown type as its title
}

void TestBrowserViewerPage::clientIdStaysTheSameWithoutRandomUuid()
{
    // Plain-HTTP pages on a LAN address have no crypto.randomUUID.
    const QString script = _browser->addInitScript(QStringLiteral("delete Crypto.prototype.randomUUID;"));
    QVERIFY(openRegistered());
    // Confirms that the removal worked; otherwise the test would pass with the browser's own
    // function and prove nothing.
    QCOMPARE(eval(QStringLiteral("typeof crypto.randomUUID")), PageJson("undefined"));
    const QString first = pageClientId();
    // The fixed 4 is the version of a random UUID, and the group after it has to begin with 8, 9,
    // a or b for the standard variant. Length alone would not show a fallback that gets these
    // digits wrong.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                 .match(first).hasMatch(), qPrintable(first));
    // Loads the page again without clearing the storage, so the same id can only come from there.
    QVERIFY(openRegistered());
    QCOMPARE(pageClientId(), first);
    QCOMPARE(_camera->lastViewerId(), first);

    // A stored id that fails the check is replaced at once.
    eval(QStringLiteral("localStorage.setItem('tavrinLanViewerDeviceId', '1700000000000')"));
    QVERIFY(openRegistered());
    QVERIFY(pageClientId() != QLatin1String("1700000000000"));
    QCOMPARE(pageClientId().size(), 36);
    _browser->removeInitScript(script);
}

void TestBrowserViewerPage::viewerNameIsStoredForTheNextLoad()
{
    // The place left open takes a literal from jsText(), which brings its own quotes. The input
    // event is what makes the page store the name.
    const QString typeName = QStringLiteral("(() => { const n = document.getElementById('viewerName'); n.value = %1; "
                                            "n.dispatchEvent(new Event('input')); })()");
    const QString registeredName = QStringLiteral("__socketLog.sent[0].metadata.deviceName");
    QVERIFY(openRegistered());
    eval(typeName.arg(jsText(QStringLiteral("  Nursery laptop  "))));
    // Not sent again on this load: the camera hears it with the next registration.
    QCOMPARE(eval(QStringLiteral("__socketLog.sent.filter((m) => m.type === 'register').length")), PageJson(1));
    QVERIFY(openRegistered());
    // The registration carries the trimmed name, while the field keeps the spaces exactly as
    // typed.
    QCOMPARE(text(registeredName), QStringLiteral("Nursery laptop"));
    QCOMPARE(text(QStringLiteral("document.getElementById('viewerName').value")), QStringLiteral("  Nursery laptop  "));
    QCOMPARE(QString::fromStdString(_camera->joins.last()["metadata"].value("deviceName", "")), QStringLiteral("Nursery laptop"));
    // A name of spaces only is empty after trimming, so the page falls back to its default device
    // name instead of registering with a blank one.
    eval(typeName.arg(jsText(QStringLiteral("   "))));
    QVERIFY(openRegistered());
    QCOMPARE(text(registeredName), QStringLiteral("Linux x86_64 browser"));
}

void TestBrowserViewerPage::activityListIsShownWithTitlesAndDetails()
{
    QVERIFY(openRegistered());
    const QByteArray events = QByteArray("/api/streams/") + BrowserTestCamera::kStreamId + "/events?code=" + BrowserTestCamera::kCode;
    // Three kinds of entry: one with a single detail, one whose details are translated for
    // display, and one with more details than the list shows.
    for (const Json &event : { Json { { "type", "battery_low" }, { "data", { { "battery", 20 } } } },
                               Json { { "type", "monitor_command" }, { "data", { { "command", "white_noise" }, { "quality", "connected" }, { "soundLevel", 0.456 } } } },
                               Json { { "type", "stream_status" }, { "data", { { "a", 1 }, { "b", "two" }, { "c", true }, { "d", 4 } } } } }) {
        QCOMPARE(RawHttpClient::request(_camera->port(), "POST", events, dumpJson(event).toUtf8()).status, 200);
    }
    eval(QStringLiteral("document.getElementById('logsButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('logList').textContent.includes('Battery Low')")));
    // Takes the title and the small line below it from each entry. The leading time of day is cut
    // off by the pattern, since it differs in every run.
    const PageJson items = eval(QStringLiteral(
        "Array.from(document.querySelectorAll('#logList li')).map((li) => [li.firstChild.textContent, "
        "li.querySelector('small').textContent.replace(/^\\d\\d:\\d\\d:\\d\\d - /, '')])"));
    // Looks for an exact pair anywhere in the list, because the server is shared and its log can
    // hold entries from other tests as well.
    const auto has = [&items](const std::string &title, const std::string &line) {
        for (const PageJson &item : items) {
            if (item[0] == title && item[1] == line)
                return true;
        }
        return false;
    };
    QVERIFY2(has("Battery Low", "Battery: 20%"), items.dump().c_str());
    // Details go through the same wording as the status display: "connected" is shown as Good and
    // 0.456 is rounded to 46%.
    QVERIFY2(has("Viewer command", "Command: white_noise | Quality: Good | Sound: 46%"), items.dump().c_str());
    // Only the first three details are shown, so `d` is missing from the line.
    QVERIFY2(has("Status update", "a: 1 | b: two | c: true"), items.dump().c_str());
    // This entry was not posted by the test; it comes from the page's own registration. Metadata
    // is an object and is therefore shown as JSON text.
    QVERIFY2(has("Viewer connected", "clientId: " + pageClientId().toStdString() + " | metadata: "
                     + PageJson::parse(dumpJson(_camera->joins.last()["metadata"]).toStdString()).dump()),
             items.dump().c_str());
    QVERIFY(eval(QStringLiteral("document.getElementById('logsDialog').classList.contains('open')")) == PageJson(true));
    eval(QStringLiteral("document.querySelector('#logsDialog [data-close]').click()"));
    QCOMPARE(eval(QStringLiteral("document.getElementById('logsDialog').classList.contains('open')")), PageJson(false));
}

void TestBrowserViewerPage::screenshotsAtPhoneAndDesktopWidth()
{
    QVERIFY(openLive());
    QVERIFY(sendStatusAndWait({ { "soundLevel", 0.42 }, { "motionScore", 0.18 }, { "viewers", 1 }, { "batteryPercent", 87 },
                                { "lullabyPlaying", true }, { "showTimeOverlay", true } }));
    // `dialog` is the id of the button that opens a dialog, or null for none. `scrolled` takes the
    // picture from the bottom of the page, where the panel is on a phone.
    struct Shot { const char *name; int width; int height; bool mobile; const char *dialog; bool scrolled = false; };
    for (const Shot &shot : { Shot { "phone", 390, 844, true, nullptr }, Shot { "phone-panel", 390, 844, true, nullptr, true },
                              Shot { "desktop", 1280, 800, false, nullptr },
                              Shot { "phone-lullaby", 390, 844, true, "lullabyButton" },
                              Shot { "desktop-alerts", 1280, 800, false, "alertsButton" } }) {
        _browser->setViewport(shot.width, shot.height, shot.mobile);
        // All shots use the same loaded page, so a dialog left open by the previous one is closed
        // first.
        eval(QStringLiteral("document.getElementById('backdrop').click()"));
        if (shot.dialog)
            eval(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(shot.dialog)));
        eval(QStringLiteral("window.scrollTo(0, %1)").arg(shot.scrolled ? QStringLiteral("document.body.scrollHeight") : QStringLiteral("0")));
        // One column on a phone with the video at 64 % of the height; two columns on a desktop.
        const PageJson layout = eval(QStringLiteral(
            "[document.getElementById('stage').getBoundingClientRect().height, "
            "document.getElementById('panel').getBoundingClientRect().width, document.documentElement.scrollWidth]"));
        if (shot.mobile) {
            // For a height of 844 this is 540.16, so both sides round to 540. Rounding absorbs the
            // fractions of a pixel that the layout may produce.
            QCOMPARE(qRound(layout[0].get<double>()), qRound(shot.height * 0.64));
            QCOMPARE(layout[1].get<double>(), double(shot.width));
        } else {
            QCOMPARE(layout[1].get<double>(), 320.0);
        }
        QCOMPARE(layout[2].get<double>(), double(shot.width)); // nothing wider than the window
        // Two animation frames in a row give the browser time to draw once with the new size,
        // dialog and scroll position before the picture is taken.
        eval(QStringLiteral("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))"));
        const QByteArray png = _browser->screenshot();
        const QImage image = QImage::fromData(png, "PNG");
        // Also catches a screenshot that could not be decoded, because an empty image has a width
        // of 0.
        QCOMPARE(image.width(), shot.width);
        QFile file(_artifacts + QStringLiteral("/%1.png").arg(QLatin1String(shot.name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
    }
    // The size override would stay in the browser, so it is removed before the next test uses it.
    _browser->command(QStringLiteral("Emulation.clearDeviceMetricsOverride"));
}

/// The camera stops: it says so itself, and its LAN server once more as it stops. The page alerts once and shows the
/// stream as stopped (no picture, no quality, meters at zero, no clock, no microphone), and a status that was still
/// on its way does not make it look live again.
void TestBrowserViewerPage::streamStoppedIsShownAndAlerted()
{
    QVERIFY(openPage(_camera->watchUrl()));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('statusBox').textContent === 'Live' && "
                                               "document.getElementById('video').videoWidth > 0")));
    // The talk-back is switched on first, so that "Talk off" at the end shows that the stop ended
    // it and not that it was never on.
    eval(QStringLiteral("document.getElementById('talkButton').click()"));
    QVERIFY(_browser->waitUntil(QStringLiteral("document.getElementById('talkButton').textContent === 'Talk on'")));
    const Json live { { "soundLevel", 0.6 }, { "motionScore", 0.5 }, { "viewers", 1 }, { "showTimeOverlay", true } };
    // Gives the meters, the viewer count and the clock visible values, so that each of them has
    // something to lose when the stream stops.
    QVERIFY(sendStatusAndWait(live));
    QCOMPARE(text(QStringLiteral("document.getElementById('qualityBox').textContent.split('\\n')[1]")),
             QStringLiteral("Viewers: 1"));
    // The list of dialogs grows over the whole run, so only those after this point are compared.
    const qsizetype dialogsBefore = _browser->dialogs().size();

    // The order matters: the camera's own stop message, then a status with the live values, then
    // the server's stop with its second message. The late status thus reaches a page that already
    // knows the stream has ended.
    _camera->sendSignal(Json { { "type", "stream-stopped" } });
    _camera->sendStatus(live);
    _camera->stopServer();
    // Waits for both stop messages and the closed socket (state 3). By then nothing more can
    // arrive that would raise a second alert or change the page.
    QVERIFY(_browser->waitUntil(
        QStringLiteral("__socketLog.received.filter((m) => m.type === 'stream-stopped').length === 2 && "
                       "__socketLog.sockets.at(-1).readyState === 3")));
    QCOMPARE(_browser->dialogs().mid(dialogsBefore), QStringList { QStringLiteral("The camera device stopped this stream.") });

    // Read in one evaluation, so all values belong to the same moment. The video source cannot be
    // passed out of the page as such, so only whether it is null is returned.
    const PageJson page = eval(QStringLiteral(
        "({ status: document.getElementById('statusBox').textContent,"
        "   quality: document.getElementById('qualityBox').textContent,"
        "   sound: document.getElementById('soundPercent').textContent,"
        "   soundBar: document.getElementById('soundBar').style.width,"
        "   motion: document.getElementById('motionPercent').textContent,"
        "   clockHidden: document.getElementById('timeBox').hidden,"
        "   picture: document.getElementById('video').srcObject === null,"
        "   talk: document.getElementById('talkButton').textContent })"));
    const PageJson stopped { { "status", "Stream stopped by the camera device" }, { "quality", "Waiting for stream" },
        { "sound", "0%" }, { "soundBar", "0%" }, { "motion", "0%" }, { "clockHidden", true }, { "picture", true },
        { "talk", "Talk off" } };
    QCOMPARE(QString::fromStdString(page.dump()), QString::fromStdString(stopped.dump()));
}

// Creates an application object without a GUI; decoding the screenshots needs none, as QImage
// works without one.
QTEST_GUILESS_MAIN(TestBrowserViewerPage)
#include "tst_browser_viewer_page.moc"
