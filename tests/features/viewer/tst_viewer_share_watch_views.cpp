// The share sheet, the watch dialogs and the compact watch layout, shown under Xvfb and photographed: the sheet's
// QR code read back with zbarimg, the share text on the clipboard, the dialogs of the desktop's missing watch
// bridge, and the viewer screen switching to its watch layout by the window's size.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_texts.h"
#include "features/viewer/share/viewer_share_payload.h"
#include "features/viewer/watch/viewer_watch_hand_off.h"
#include "features/viewer/watch/watch_display_state.h"
#include "models/stream_session.h"
#include "viewer_test_fixture.h"

// The QML module is linked in statically and nothing in C++ refers to it, so without this the
// scenes' "import Velmora.Features" would not resolve. The macro has to stand outside any
// namespace.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// `screenState` is a required property, so creating the scene fails unless show() passes it in.
// The object name is how the test finds the sheet, which stays closed until it is opened by call.
const QByteArray kShareScene = R"(
import QtQuick
import QtQuick.Controls.Material
import Velmora.Features
Item {
    id: scene
    Material.accent: Theme.primary
    required property ViewerScreenState screenState
    property AppTexts texts
    ViewerShareSheet { objectName: "sheet"; sheetState: scene.screenState.shareSheet; texts: scene.texts }
})";

// Nothing here opens a dialog. They open by themselves when the hand-off given to them asks for
// one, which is the link this scene is there to test.
const QByteArray kDialogsScene = R"(
import QtQuick
import QtQuick.Controls.Material
import Velmora.Features
Item {
    id: scene
    Material.accent: Theme.primary
    required property ViewerScreenState screenState
    property AppTexts texts
    ViewerWatchDialogs { objectName: "dialogs"; handOff: scene.screenState.watchHandOff; texts: scene.texts }
})";

// The screen fills the root item, so the size given to show() becomes the screen's own size, on
// which the choice of layout depends.
const QByteArray kScreenScene = R"(
import QtQuick
import QtQuick.Controls.Material
import Velmora.Features
Item {
    id: scene
    Material.accent: Theme.primary
    required property ViewerScreenState screenState
    property AppTexts texts
    ViewerScreen { anchors.fill: parent; screenState: scene.screenState; texts: scene.texts }
})";

// No device name is set, and the id has the full length of a UUID, so the QR code holds a payload
// of realistic size.
StreamHistoryItem::Fields localCamera()
{
    return { .name = "Nursery", .streamId = "2f0c6a2e-7b1d-4c3e-9a51-0d8e4f6b7c21", .code = "483920",
        .serverWs = "ws://192.168.1.20:8787/ws", .serverHttp = "http://192.168.1.20:8787",
        .connectionMethod = "local", .childId = "k1", .childName = "Mia" };
}

} // namespace

Q_DECLARE_METATYPE(StreamHistoryItem::Fields)

class TestViewerShareWatchViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The style has to be chosen before any Qt Quick Controls type is loaded; a later call has no
    // effect.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        _texts.setLanguage(QStringLiteral("en"));
    }
    // Runs after every data row, failed ones included, so `_state` may still be null. The order
    // matters: the scene uses the view's engine and the screen state, and the state was opened
    // from the installation, so each goes before what it depends on.
    void cleanup()
    {
        _item.reset();
        _view.reset();
        if (_state)
            _state->dispose();
        _state.reset();
        _viewer.reset();
    }

    void shareSheet_data()
    {
        QTest::addColumn<StreamHistoryItem::Fields>("camera");
        QTest::addColumn<QString>("web");
        QTest::newRow("local") << localCamera()
                               << "http://192.168.1.20:8787/watch/2f0c6a2e-7b1d-4c3e-9a51-0d8e4f6b7c21?code=483920";
        // Has neither child nor LAN address: the payload's childId must be null and the link must
        // lead to the public viewer site, not to `serverHttp`.
        QTest::newRow("cloud, no child")
            << StreamHistoryItem::Fields { .name = "Landing", .streamId = "9b7e1f3a-55c2-4d0e-8f6a-1c2b3d4e5f60",
                   .code = "c0ffee12-3456-4789-abcd-ef0123456789", .serverWs = "wss://route.velmora.invalid/ws",
                   .serverHttp = "https://api.velmora.invalid", .connectionMethod = "cloud" }
            << StreamSession::publicViewerSite()
                + "/watch/9b7e1f3a-55c2-4d0e-8f6a-1c2b3d4e5f60?code=c0ffee12-3456-4789-abcd-ef0123456789";
    }
    void shareSheet()
    {
        QFETCH(StreamHistoryItem::Fields, camera);
        QFETCH(QString, web);
        openScreen(camera);
        QVERIFY(show(kShareScene, QSize(420, 800)));
        QObject *sheet = _item->findChild<QObject *>("sheet");
        QVERIFY(sheet);
        QMetaObject::invokeMethod(sheet, "open");
        // "opened" turns true only when the opening animation is over. A screenshot taken earlier
        // could show the QR code half faded in or scaled.
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(visibleItem("shareWebLink")->property("text").toString(), web);
        QVERIFY(visibleItem("shareWebLink")->property("selectByMouse").toBool());

        const QImage shot = grab();
        save(shot, QStringLiteral("share_sheet_") + QTest::currentDataTag());
        // Computed from the same item the sheet shows, so the comparison covers the whole way from
        // payload to drawn symbol to decoded text, byte for byte.
        const QString expected = dumpJson(ViewerSharePayload::payload(_state->item()));
        QCOMPARE(decodeQr(shot), expected);
        // Parsed from `expected`, which by now is known to equal the text read from the picture.
        const Json decoded = Json::parse(expected.toStdString());
        QCOMPARE(decoded.at("version").get<int>(), 2);
        QCOMPARE(QString::fromStdString(decoded.at("web").get<std::string>()), web);
        QCOMPARE(decoded.at("childId").is_null(), !camera.childId.has_value());

        // Emptied first, so that text left over from an earlier row can't pass for this row's
        // copy.
        QGuiApplication::clipboard()->clear();
        click(visibleItem("shareButton"));
        // Three lines: for the local row "Nursery", the link ending in "?code=483920", and the
        // same JSON as in the QR code.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), camera.name + "\n" + web + "\n" + expected);
    }

    // The desktop's bridge has no native side: the no-watch dialog, then the code and link to type on the watch.
    void missingBridgeDialogs()
    {
        openScreen(localCamera());
        QVERIFY(show(kDialogsScene, QSize(420, 800)));
        ViewerWatchHandOff *handOff = _state->watchHandOff();
        QVERIFY(!handOff->canSendToWatch());
        handOff->openOnWatch();
        // Looked up in the object tree, since a popup is not a visual item and visibleItem() would
        // not find it by its own name.
        QObject *noWatch = _item->findChild<QObject *>("noWatchDialog");
        QTRY_VERIFY(noWatch->property("opened").toBool());
        QCOMPARE(noWatch->property("title").toString(), english("watchUnavailableTitle"));
        save(grab(), "watch_no_watch");
        click(visibleItem("enterCodeOnWatch"));
        QObject *fallback = _item->findChild<QObject *>("watchFallbackDialog");
        QTRY_VERIFY(fallback->property("opened").toBool());
        // The first dialog must be gone, not just covered, before the items of the second are
        // looked up and clicked.
        QTRY_VERIFY(!noWatch->property("visible").toBool());
        QQuickItem *code = visibleItem("fallbackCode");
        QQuickItem *link = visibleItem("fallbackWebLink");
        QVERIFY(code && link);
        QCOMPARE(code->property("text").toString(), QStringLiteral("483920"));
        QCOMPARE(link->property("text").toString(), ViewerSharePayload::webUrlFor(_state->item()));
        QVERIFY(code->property("selectByMouse").toBool() && code->property("readOnly").toBool());
        QVERIFY(link->property("selectByMouse").toBool());
        save(grab(), "watch_fallback");
        click(visibleItem("fallbackOk"));
        QTRY_VERIFY(!fallback->property("visible").toBool());

        // A second round from the same hand-off: the no-watch dialog must be able to open again
        // after it was closed.
        handOff->openOnWatch();
        QTRY_VERIFY(noWatch->property("opened").toBool());
        click(visibleItem("installOnWatch"));
        QTRY_VERIFY(!noWatch->property("visible").toBool());
        // Choosing to install closes the dialog without leading on to the code and link, unlike
        // the other button.
        QVERIFY(!fallback->property("visible").toBool());
    }

    // The watch layout needs a window that is both narrow and low. The second and third rows each
    // enlarge one side of the first, and either change alone must bring back the full layout.
    void watchLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("watch");
        QTest::newRow("300x400") << QSize(300, 400) << true;
        QTest::newRow("300x430") << QSize(300, 430) << false;
        QTest::newRow("330x400") << QSize(330, 400) << false;
    }
    void watchLayout()
    {
        QFETCH(QSize, size);
        QFETCH(bool, watch);
        // The screen connects once shown: to a closed port on this computer.
        StreamHistoryItem::Fields camera = localCamera();
        camera.serverHttp = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        camera.serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort());
        openScreen(camera);
        // Fed in directly, since no server will send one. The sound level equals its threshold,
        // 0.5 against 0.5, while motion stays below its own, 0.2 against 0.45.
        _state->_handleStatus(Json { { "type", "status" }, { "soundLevel", 0.5 }, { "soundThreshold", 0.5 },
            { "motionScore", 0.2 }, { "motionThreshold", 0.45 } });
        QVERIFY(show(kScreenScene, size));
        // Checked both ways: the compact viewer excludes the app bar and the controls, and the
        // full layout excludes the compact viewer.
        QTRY_COMPARE(visibleItem("watchViewer") != nullptr, watch);
        QCOMPARE(visibleItem("viewerAppBar") != nullptr, !watch);
        QCOMPARE(visibleItem("controls") != nullptr, !watch);
        save(grab(), QStringLiteral("watch_layout_") + QTest::currentDataTag());
        if (!watch)
            return;
        // The sound level sits exactly at its threshold: red.
        const QList<QQuickItem *> percents = visibleItem("watchSoundRow")->findChildren<QQuickItem *>("watchPercent");
        QCOMPARE(percents.size(), 1);
        QCOMPARE(percents.first()->property("color").value<QColor>(), QColor(0xFF, 0x6B, 0x5F));

        // The mode expected after each tap, in the order the button steps through them. Each tap
        // continues from the previous one, so the entries can't be reordered.
        const QList<std::pair<QString, QString>> taps { { "metersOnly", "watchMetersOnly" },
            { "videoOnly", "watchVideoOnly" }, { "videoAndMeters", "watchVideoAndMeters" } };
        for (const auto &[mode, hintKey] : taps) {
            click(visibleItem("watchModeButton"));
            QTRY_COMPARE(_viewer->appState().monitorSettings().watchDisplayMode(), mode);
            QTRY_VERIFY(visibleItem("watchHint"));
            QCOMPARE(visibleItem("watchHint")->findChild<QQuickItem *>()->property("text").toString(),
                english(hintKey.toLatin1().constData()));
            // Meters only shows the meters and the gradient, video only shows neither, and video
            // with meters shows the meters without the gradient.
            QCOMPARE(visibleItem("watchMeters") != nullptr, mode != "videoOnly");
            QCOMPARE(visibleItem("watchGradient") != nullptr, mode == "metersOnly");
            save(grab(), "watch_layout_" + mode);
        }
    }

private:
    // Must run before show(), which hands `_state` to the scene. The empty hook is set before
    // initState() so that it is in place when the screen starts.
    void openScreen(const StreamHistoryItem::Fields &camera)
    {
        _viewer = std::make_unique<ViewerInstallation>();
        _state = _viewer->open(_viewer->save(camera));
        _state->setHooks({ .initNotifications = [] {} });
        _state->initState();
    }
    // Returns false when the scene doesn't compile, can't be created or its window doesn't appear
    // in time, so callers wrap it in QVERIFY before touching `_item`.
    bool show(const QByteArray &qml, QSize size)
    {
        _view = std::make_unique<QQuickView>();
        // The module is built into the program's resources, and the engine has to be told to
        // search there.
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->setColor(QColor(0x60, 0x60, 0x60));
        _view->resize(size);
        QQmlComponent component(_view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return false;
        }
        // Initial properties are needed because a required property can't be set after creation.
        // The result is null if creation fails or the root is not an Item.
        _item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "texts", QVariant::fromValue(&_texts) } })));
        if (!_item)
            return false;
        // Sets only the visual parent. The item still belongs to `_item`, which is why cleanup()
        // resets it before the view.
        _item->setParentItem(_view->contentItem());
        _item->setSize(size);
        _view->show();
        return QTest::qWaitForWindowExposed(_view.get());
    }
    // The visible item of that name anywhere in the window, popups included; null when none is visible.
    QQuickItem *visibleItem(const char *name) const
    {
        // A depth-first walk over the visual children that returns the first match. A hidden item
        // ends its branch, so a name that exists but isn't shown gives null; the layout tests use
        // that to check for absence.
        std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *item) -> QQuickItem * {
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == QLatin1String(name))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = walk(child))
                    return found;
            }
            return nullptr;
        };
        return walk(_view->contentItem());
    }
    // Clicks the middle of the item in window coordinates: one of 100 by 40 at (20, 300) is
    // clicked at (70, 320). A null item fails the test here, before it is used.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(_view.get(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    QImage grab()
    {
        _view->update();
        return _view->grabWindow();
    }
    // Pictures are written only when the environment variable names a folder; without it the tests
    // run the same and leave no files.
    void save(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
    // Errors come back as text in place of the decoded content. The caller's QCOMPARE then fails
    // and prints the reason as the actual value.
    QString decodeQr(const QImage &image)
    {
        const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbarimg.isEmpty())
            return QStringLiteral("zbarimg (zbar-tools, scripts/install-deps.sh) is missing");
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("sheet.png"));
        if (!image.save(png))
            return QStringLiteral("screenshot not saved");
        QProcess decoder;
        // The raw option leaves out the symbol type that is otherwise printed before the data, and
        // the binary option keeps the bytes from being converted, so the output can be compared
        // exactly.
        decoder.start(zbarimg, { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png });
        // Waits up to 20 seconds. A decoder that failed to start also ends up here, as does one
        // that found no symbol and says so by its exit code.
        if (!decoder.waitForFinished(20000) || decoder.exitCode() != 0)
            return QStringLiteral("no symbol read");
        QByteArray decoded = decoder.readAllStandardOutput();
        // Drops a single line break added by the tool. The payload is JSON and doesn't end in one
        // itself, so nothing of it is lost.
        if (decoded.endsWith('\n'))
            decoded.chop(1);
        return QString::fromUtf8(decoded);
    }

    // Members are destroyed from the last to the first, which gives the same order as cleanup():
    // scene, view, state, installation. The texts come first because the scene holds a pointer to
    // them.
    AppTexts _texts;
    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<ViewerScreenState> _state;
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _item;
};

// Supplies main() with a GUI application, which the windows and the clipboard need.
QTEST_MAIN(TestViewerShareWatchViews)
#include "tst_viewer_share_watch_views.moc"
