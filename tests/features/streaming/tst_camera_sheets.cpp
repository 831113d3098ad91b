/*
 * Tests the pairing sheet and the active-viewers sheet, both through their C++ objects and as QML
 * shown in a window. Tests that need a live camera call startLanCamera, which switches on only LAN
 * streaming and succeeds once a session and a LAN server exist. show() then wraps the object under
 * test in a small scene and opens its sheet, find() and findAll() reach items by object name, and
 * grab() photographs the window. cleanup() takes all of that down after each test, so only the
 * texts are shared between tests.
 */
#include <QClipboard>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "camera_test_fixture.h"
#include "core/app_texts.h"
#include "features/streaming/viewers/active_viewers_model.h"
#include "features/streaming/sheets/pairing_sheet_state.h"
#include "services/local_network/local_lan_stream_server.h"

// Makes the static QML module known to the engine, so that the scenes can import Velmora.Features.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// The text of the one QR symbol in `image`, as zbarimg reads it; empty when none is found.
QString decodeQr(const QImage &image)
{
    // Without the tool on the path the result is empty, so a comparison with real QR content fails
    // instead of being skipped.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("shot.png"));
    if (zbarimg.isEmpty() || !image.save(png))
        return {};
    QProcess decoder;
    // --raw leaves out the symbol type in front of the data and -q drops the statistics, so the
    // output holds the text alone.
    decoder.start(zbarimg, { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png });
    // Also covers a tool that failed to start, since waitForFinished then returns false. A picture
    // without a symbol gives a non-zero exit code.
    if (!decoder.waitForFinished(20000) || decoder.exitCode() != 0)
        return {};
    QByteArray bytes = decoder.readAllStandardOutput();
    // At most one newline is removed, the one the tool may add; any others belong to the content.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

} // namespace

// The camera's pairing sheet with its stream details, and the active-viewers sheet, on a running LAN camera
// with real viewers on its LAN server; the views are shown and photographed under Xvfb.
class TestCameraSheets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void noSheetBeforeTheSession();
    void detailsWithoutLanServerHaveThreeRows();
    void pairingSheetOnALanCamera();
    void viewersSheetListsViewersInJoinOrder();
    void viewersSheetStartTimeIsLocal();

private:
    QQuickItem *show(const QByteArray &qml, const QVariantMap &properties, QSize size = QSize(480, 800));
    QImage grab();
    void save(const QImage &image, const QString &name);
    // Searches the QObject tree, so it also returns hidden items, and null before show() has made
    // a scene. Callers that care about visibility check it themselves.
    template <typename T = QQuickItem> T *find(const char *name) const
    {
        return _item ? _item->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    // Visible items of that name anywhere in the window, popups and view delegates included.
    QList<QQuickItem *> findAll(const char *name) const
    {
        QList<QQuickItem *> items;
        // A std::function lets the lambda call itself. An invisible item ends its whole branch, so
        // nothing below it is counted, and results come in the order of the visual tree.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == QLatin1String(name))
                items.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(_view->contentItem());
        return items;
    }
    bool startLanCamera();

    // Declared first and therefore destroyed last, since every scene holds a pointer to it.
    AppTexts _texts;
    std::unique_ptr<CameraInstallation> _installation;
    std::unique_ptr<StreamScreenState> _state;
    // The port given to the LAN server, kept so that test viewers can connect to the same one.
    quint16 _port = 0;
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QObject> _item;
};

void TestCameraSheets::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Fixed to English because the tests compare literal texts such as "Stream:".
    _texts.setLanguage(QStringLiteral("en"));
}

// Qt Test runs this after each test, failed ones included. The item goes before the view whose
// engine created it, and the state is disposed and destroyed before the installation it refers to.
// Tests that never started a camera have no state to dispose.
void TestCameraSheets::cleanup()
{
    _item.reset();
    _view.reset();
    if (_state)
        _state->dispose();
    _state.reset();
    _installation.reset();
}

// Shows a scene in a new window and returns its root item, or null when the QML has errors, the
// root is no item or the window is never exposed. Callers must check the result before looking for
// items.
QQuickItem *TestCameraSheets::show(const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    // The previous item must go before the next line replaces the view, and with it the engine the
    // item came from.
    _item.reset();
    _view = std::make_unique<QQuickView>();
    _view->engine()->addImportPath(QStringLiteral("qrc:/"));
    _view->setColor(QColor(0x60, 0x60, 0x60));
    _view->resize(size);
    QQmlComponent component(_view->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    if (component.isError()) {
        qWarning() << component.errors();
        return nullptr;
    }
    QVariantMap initial = properties;
    // Added to every scene, which is why each QML text in this file declares a texts property.
    initial.insert(QStringLiteral("texts"), QVariant::fromValue(&_texts));
    // Required properties have to be supplied at creation; setting them afterwards would be too
    // late. _item owns the object, while the view's content item becomes only its visual parent.
    _item.reset(component.createWithInitialProperties(initial));
    auto *item = qobject_cast<QQuickItem *>(_item.get());
    if (!item)
        return nullptr;
    item->setParentItem(_view->contentItem());
    item->setSize(size);
    _view->show();
    if (!QTest::qWaitForWindowExposed(_view.get()))
        return nullptr;
    // The sheet opens once it has a window to open in.
    if (QObject *sheet = _item->findChild<QObject *>(QStringLiteral("sheet")))
        QMetaObject::invokeMethod(sheet, "open");
    return item;
}

QImage TestCameraSheets::grab()
{
    // Popups animate in; let them settle before the picture is taken.
    QTest::qWait(400);
    // Asks for a fresh frame, and the short wait runs the event loop so it can be drawn before the
    // window is read.
    _view->update();
    QTest::qWait(50);
    return _view->grabWindow();
}

// Does nothing unless the environment variable names a directory. A failed write marks the test as
// failed but returns only from here.
void TestCameraSheets::save(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Returns true only when the start finished and left both a session and LAN server details, so
// callers may dereference the two without checking again.
bool TestCameraSheets::startLanCamera()
{
    _installation = std::make_unique<CameraInstallation>(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
        QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()));
    _port = closedPort();
    // Approval is off so that viewers can join without anyone accepting them, and cloud streaming
    // is off so that the LAN is the only route the sheets can offer.
    _installation->setSettings({ .showTimeOverlay = false,
        .requireViewerApproval = false,
        .cloudStreaming = false,
        .localNetworkStreaming = true,
        .localNetworkPort = _port });
    _state = std::make_unique<StreamScreenState>(*_installation->appState);
    _state->setTiming(fastTiming());
    // Created before initState so that a finish during that call is recorded; wait() alone would
    // miss it.
    QSignalSpy finished(_state.get(), &StreamScreenState::startFinished);
    _state->initState();
    return (finished.wait(kTestWaitBackstopMs) || !finished.isEmpty()) && _state->session() && _state->lanServerInfo();
}

// initState is never called here, so there is no session and the pairing calls must return null or
// empty instead of a half-filled sheet.
void TestCameraSheets::noSheetBeforeTheSession()
{
    CameraInstallation installation(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("ws://127.0.0.1:1/ws"));
    StreamScreenState state(*installation.appState);
    QVERIFY(!state._showPairingSheet());
    QVERIFY(!state._showCastSheet());
    QVERIFY(!state._pairingView());
    // The viewers sheet needs no session: it lists nobody.
    QCOMPARE(state.activeViewersSheet()->count(), 0);
}

// Builds the sheet directly from a hand-made view, with no camera. The last field is empty,
// meaning no LAN server, so the local network row is left out and the web link becomes the one
// that is copied.
void TestCameraSheets::detailsWithoutLanServerHaveThreeRows()
{
    PairingView view { QStringLiteral("s1"), QStringLiteral("c1"), QStringLiteral("https://watch.example/watch/s1?code=c1"),
        QStringLiteral("https://watch.example/watch/s1?code=c1"), QStringLiteral("https://watch.example/watch/s1?code=c1"),
        std::nullopt };
    // Both objects are given callbacks that refer to the local view, so it has to outlive them;
    // declaring it first ensures that.
    PairingShare share([&] { return std::optional(view); }, [this](const QString &key) { return _texts.t(key); });
    PairingSheetState sheet([&] { return std::optional(view); }, &share, [this](const QString &key) { return _texts.t(key); });
    const QVariantList rows = sheet.detailRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).toMap().value("label").toString(), QStringLiteral("Stream:"));
    QCOMPARE(rows.at(2).toMap().value("value").toString(), view.webUrl);
    sheet.copyLink();
    QCOMPARE(QGuiApplication::clipboard()->text(), view.webUrl);

    // The sheet's QR stays between 220 and 520 whatever space it is given.
    QCOMPARE(PairingSheetState::qrSizeFor(300, 150), 220.0);
    // Between the limits the smaller side decides: 400 by 360 gives 360. In the case above, 220 is
    // kept even though the space is only 150 high.
    QCOMPARE(PairingSheetState::qrSizeFor(400, 360), 360.0);
    QCOMPARE(PairingSheetState::qrSizeFor(1600, 900), 520.0);
}

// Follows the sheet from its C++ values to the screen: first links and rows, then the drawn QR,
// then each button by its effect on the clipboard or the folder.
void TestCameraSheets::pairingSheetOnALanCamera()
{
    QVERIFY(startLanCamera());
    PairingSheetState *sheet = _state->_showPairingSheet();
    QVERIFY(sheet);
    const QString lanLink = _state->lanServerInfo()->webUrl();
    const QString webLink = _state->session()->webUrl();
    // The two links must differ, or the clipboard checks below could not tell which of them was
    // copied.
    QVERIFY(lanLink != webLink);
    // Only the local route: the QR carries the local single-route link, and the preferred link is the LAN one.
    QVERIFY2(sheet->qrContent().contains(QStringLiteral("method=local")), qPrintable(sheet->qrContent()));
    QCOMPARE(sheet->preferredWebUrl(), lanLink);

    const QVariantList rows = sheet->detailRows();
    QStringList labels;
    QStringList values;
    for (const QVariant &row : rows) {
        labels.append(row.toMap().value("label").toString());
        values.append(row.toMap().value("value").toString());
    }
    // A running LAN server adds the fourth row; the other three are the ones listed without it.
    QCOMPARE(labels,
        QStringList({ "Stream:", _texts.t("pairingCode") + ":", _texts.t("webLink") + ":",
            _texts.t("localNetworkUrl") + ":" }));
    QCOMPARE(values,
        QStringList({ _installation->appState->sourceStreamId(), _installation->appState->sourcePairingCode(), webLink,
            lanLink }));

    // The object name 'sheet' matters: show() looks it up to open the sheet once the window is
    // exposed.
    QVERIFY(show("import QtQuick\nimport Velmora.Features\nItem {\n id: scene\n required property PairingSheetState sheet\n"
                 " property AppTexts texts\n PairingSheet { objectName: 'sheet'; sheet: scene.sheet;"
                 " texts: scene.texts }\n}\n",
        { { "sheet", QVariant::fromValue(sheet) } }, QSize(480, 820)));
    // Retried because the sheet opens only after show() asks it to; the null check comes first so
    // that a missing item is not dereferenced.
    QTRY_VERIFY(find("pairingSheetQr") && find("pairingSheetQr")->isVisible());
    QQuickItem *qr = find("pairingSheetQr");
    QVERIFY(qr->property("valid").toBool());
    QCOMPARE(qr->width(), qr->height());
    // The mark checked next follows this width: 300 gives 60, while 220 would give 44 and is held
    // at 48, and 520 would give 104 and is held at 92.
    QVERIFY2(qr->width() >= 220 && qr->width() <= 520, qPrintable(QString::number(qr->width())));
    // The mark is a fifth of a QR between 240 and 460, else held at its ends.
    QCOMPARE(qr->property("markSize").toReal(), std::clamp(qr->width() * 0.2, 48.0, 92.0));
    const QImage shot = grab();
    save(shot, QStringLiteral("camera_pairing_sheet"));
    // What is on screen scans: the QR view with the mark over its centre decodes to the QR content.
    const QRectF qrArea = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
    // The area is in window coordinates and is cut from the picture as pixels, which fits a device
    // pixel ratio of 1. Rounding outwards keeps the outer edge of the code.
    QCOMPARE(decodeQr(shot.copy(qrArea.toAlignedRect())), sheet->qrContent());

    QClipboard *clipboard = QGuiApplication::clipboard();
    // Cleared so that text left by an earlier copy cannot satisfy the next check.
    clipboard->clear();
    // Emits the button's signal directly, so the check does not depend on where the button lies in
    // the sheet.
    QVERIFY(QMetaObject::invokeMethod(find("pairingCopyLink"), "clicked"));
    QCOMPARE(clipboard->text(), lanLink);
    QTRY_VERIFY(!findAll("snackBar").isEmpty());

    QVERIFY(QMetaObject::invokeMethod(find("pairingDetails"), "clicked"));
    QTRY_COMPARE(findAll("detailRow").size(), 4);
    save(grab(), QStringLiteral("camera_stream_details"));
    // Needed here above all, because the button on the sheet has already copied the very same
    // link.
    clipboard->clear();
    QVERIFY(QMetaObject::invokeMethod(find("detailsCopyLink"), "clicked"));
    QCOMPARE(clipboard->text(), lanLink);
    // The web link row copies its own value, the session's link.
    const QList<QQuickItem *> copyButtons = findAll("copyDetail");
    QCOMPARE(copyButtons.size(), 4);
    // Index 2 is the web link row, after stream and code. The preferred link is the LAN one, so
    // finding the web link on the clipboard shows that the row copied its own value.
    QVERIFY(QMetaObject::invokeMethod(copyButtons.at(2), "clicked"));
    QCOMPARE(clipboard->text(), webLink);
    QVERIFY(QMetaObject::invokeMethod(find("detailsOk"), "clicked"));

    // Share: the sheet asks for a folder, the image lands there and the text on the clipboard.
    QSignalSpy folderWanted(sheet->pairingShare(), &PairingShare::folderWanted);
    QVERIFY(QMetaObject::invokeMethod(find("pairingShare"), "clicked"));
    // The click only asks for a folder; the test then plays the user's answer by calling saveTo
    // itself.
    QCOMPARE(folderWanted.size(), 1);
    QTemporaryDir folder;
    sheet->pairingShare()->saveTo(QUrl::fromLocalFile(folder.path()));
    const QString saved = folder.filePath(QStringLiteral("tavrin_pairing_qr.png"));
    // An image that cannot be loaded has size 0 by 0, so this also checks that the file was
    // written.
    QCOMPARE(QImage(saved).size(), QSize(1024, 1024));
    QVERIFY(clipboard->text().contains(lanLink));
    QVERIFY(clipboard->text().contains(_installation->appState->sourcePairingCode()));
    bool toldWhere = false;
    // Earlier copies may have left other messages on screen, so it is enough that one of the
    // visible ones names the saved file.
    for (QQuickItem *snack : findAll("snackBar"))
        toldWhere = toldWhere || snack->property("message").toString().contains(saved);
    QVERIFY(toldWhere);
}

// Shows the same scene twice, first with nobody connected and then with two real viewers, and ends
// with a model built by hand whose input is out of order.
void TestCameraSheets::viewersSheetListsViewersInJoinOrder()
{
    QVERIFY(startLanCamera());
    const QByteArray scene = "import QtQuick\nimport Velmora.Features\nItem {\n id: scene\n"
                             " required property ActiveViewersModel viewers\n property AppTexts texts\n"
                             " ActiveViewersSheet { objectName: 'sheet'; viewers: scene.viewers; texts: scene.texts }\n}\n";

    ActiveViewersModel *none = _state->activeViewersSheet();
    QCOMPARE(none->count(), 0);
    QVERIFY(show(scene, { { "viewers", QVariant::fromValue(none) } }, QSize(480, 700)));
    QTRY_VERIFY(find("noViewers") && find("noViewers")->isVisible());
    QCOMPARE(find("noViewers")->property("text").toString(), QStringLiteral("No active viewers connected."));
    QCOMPARE(find("viewersTitle")->property("text").toString(), _texts.t("viewers") + QStringLiteral(" (0)"));
    save(grab(), QStringLiteral("camera_viewers_sheet_empty"));

    const QString ws = QStringLiteral("ws://127.0.0.1:%1/ws").arg(_port);
    const QString streamId = _installation->appState->sourceStreamId();
    const QString code = _installation->appState->sourcePairingCode();
    SignallingViewer first(ws, QStringLiteral("viewer-first"));
    first.join(code, streamId);
    // The second viewer connects only after the first is listed, and the short wait after this
    // keeps their join times apart; without both, the expected order would not be certain.
    QTRY_COMPARE(_state->viewerInfos().size(), 1);
    QTest::qWait(20);
    SignallingViewer second(ws, QStringLiteral("viewer-second"));
    second.join(code, streamId);
    QTRY_COMPARE(_state->viewerInfos().size(), 2);

    // Asked for again after the joins, because a model lists the viewers present when it was
    // requested.
    ActiveViewersModel *model = _state->activeViewersSheet();
    QCOMPARE(model->count(), 2);
    // The client ids tell the two apart; name and address are no help, since both connect from the
    // same machine.
    QCOMPARE(model->viewers().at(0).clientId(), QStringLiteral("viewer-first"));
    QCOMPARE(model->viewers().at(1).clientId(), QStringLiteral("viewer-second"));
    QCOMPARE(model->data(model->index(0), ActiveViewersModel::IpAddressRole).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(model->data(model->index(1), ActiveViewersModel::IpAddressRole).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(model->data(model->index(0), ActiveViewersModel::NameRole).toString(), QStringLiteral("Test viewer"));

    QVERIFY(show(scene, { { "viewers", QVariant::fromValue(model) } }, QSize(480, 700)));
    // Counted with findAll because the cards are delegates, which the view creates in its own
    // time.
    QTRY_COMPARE(findAll("viewerCard").size(), 2);
    QCOMPARE(findAll("viewerCard").at(0)->property("name").toString(), QStringLiteral("Test viewer"));
    QCOMPARE(findAll("viewerCard").at(0)->property("ipAddress").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(find("viewersTitle")->property("text").toString(), _texts.t("viewers") + QStringLiteral(" (2)"));
    QVERIFY(!find("noViewers")->isVisible());
    save(grab(), QStringLiteral("camera_viewers_sheet"));

    // One leaves: the open sheet still lists both.
    first.client.close();
    QTRY_COMPARE(_state->viewerInfos().size(), 1);
    // The state has already dropped to one viewer, so the model must be holding its own copy of
    // the list and not reading the live one.
    QCOMPARE(model->count(), 2);

    // Given out of order, the list comes back earliest first; the caller's list is left as it was.
    const Timestamp early = Timestamp::parseOrNow(QStringLiteral("2025-01-05T08:30:00.000Z"));
    const Timestamp late = Timestamp::parseOrNow(QStringLiteral("2025-01-05T09:30:00.000Z"));
    // The later viewer is put first on purpose: a model that kept the given order would fail the
    // next check, and one that sorted the caller's list in place would fail the last.
    const QList<ActiveViewerInfo> given { ActiveViewerInfo("b", "B", late, "10.0.0.2", "linux", "PC"),
        ActiveViewerInfo("a", "A", early, "10.0.0.1", "web", "Browser") };
    ActiveViewersModel sorted(given, QLocale(QLocale::English), true);
    QCOMPARE(sorted.viewers().at(0).clientId(), QStringLiteral("a"));
    QCOMPARE(given.at(0).clientId(), QStringLiteral("b"));
}

// The expected text is worked out in the zone of the machine running the test, so the result does
// not depend on where that is.
void TestCameraSheets::viewersSheetStartTimeIsLocal()
{
    const Timestamp utc = Timestamp::parseOrNow(QStringLiteral("2025-01-05T08:30:00.000Z"));
    const QDateTime local = utc.toDateTime().toLocalTime();
    // The date has to come from the local time as well: ten hours behind UTC, 08:30 on 5 January
    // is 22:30 on 4 January.
    const QString expectedDate = QLocale(QLocale::English).toString(local.date(), QStringLiteral("MMM d, yyyy"));
    QCOMPARE(ActiveViewersModel::formatStarted(utc, QLocale(QLocale::English), true),
        expectedDate + QLatin1Char(' ') + local.time().toString(QStringLiteral("HH:mm")));
    // With false the time takes the 12-hour form. Only its ends are checked, because hour and day
    // vary with the zone while no zone offset moves this moment out of January.
    const QString twelve = ActiveViewersModel::formatStarted(utc, QLocale(QLocale::English), false);
    QVERIFY2(twelve.endsWith(QStringLiteral("AM")) || twelve.endsWith(QStringLiteral("PM")), qPrintable(twelve));
    QVERIFY2(twelve.startsWith(QStringLiteral("Jan ")), qPrintable(twelve));
}

// Creates a GUI application before the tests run, which the windows and the clipboard both need.
QTEST_MAIN(TestCameraSheets)
#include "tst_camera_sheets.moc"
