/*
 * Loads QML scenes around a real viewer screen state, clicks through them with synthetic mouse
 * events and checks both the items and the state behind them. Most tests call openScreen(), which
 * feeds one status into the state, and then show(), which hands that state to a scene in a
 * QQuickView; the order matters because the scene requires the state at creation. The test of the
 * unsaved alert builds its own ApplicationWindow and AppShell instead. Items are found by
 * objectName, so renaming one in QML breaks these tests. The fixtures are members, and cleanup()
 * takes them down from the QML side inwards after each test or data row.
 */
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "core/app_texts.h"
#include "features/startup/app_shell.h"
#include "support/english_texts.h"
#include "viewer_test_fixture.h"

// Links in the static QML plugin, so that "import Velmora.Features" resolves in the scenes below.
// The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// screenState is required, so creation fails unless show() passes it as an initial property.
const QByteArray kSheetScene = R"(
import QtQuick
import QtQuick.Controls.Material
import Velmora.Features
Item {
    id: scene
    Material.accent: Theme.primary
    required property ViewerScreenState screenState
    property AppTexts texts
    ViewerAlertsSheet { objectName: "sheet"; screenState: scene.screenState; texts: scene.texts }
})";

// The taps count sits on the root, where the test can read it. The compact meters have no tappable
// and no handler, so a click on them must leave it alone.
const QByteArray kMetersScene = R"(
import QtQuick
import QtQuick.Layouts
import Velmora.Features
Rectangle {
    id: scene
    required property ViewerScreenState screenState
    property int taps: 0
    color: "#303030"
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        ViewerTelemetryMeters {
            objectName: "fullMeters"
            soundLevel: scene.screenState.soundLevel
            soundThreshold: scene.screenState.soundThreshold
            motionScore: scene.screenState.motionScore
            motionThreshold: scene.screenState.motionThreshold
            soundLabel: "Sound"
            motionLabel: "Motion"
            tappable: true
            onTapped: scene.taps++
        }
        ViewerTelemetryMeters {
            objectName: "compactMeters"
            compact: true
            soundLevel: scene.screenState.soundLevel
            soundThreshold: scene.screenState.soundThreshold
            motionScore: scene.screenState.motionScore
            motionThreshold: scene.screenState.motionThreshold
        }
    }
})";

} // namespace

/// The alerts sheet, its colour picker and the meters, shown under Xvfb on a viewer screen state that took in a
/// status, and photographed at a phone's and a desktop's size.
class TestViewerAlertViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The style must be chosen before the first QML that imports Qt Quick Controls is loaded; a
    // later call has no effect.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        _texts.setLanguage(QStringLiteral("en"));
    }
    // The order is fixed by who uses whom: the item goes before the view whose engine made it, the
    // state is disposed before it is deleted, and the installation that opened the state goes
    // last. It also runs after a failed test, so each member may still be null.
    void cleanup()
    {
        _item.reset();
        _view.reset();
        _window.reset();
        if (_state)
            _state->dispose();
        _state.reset();
        // Cleared first, so the global instance does not point at a deleted shell.
        AppShell::setInstance(nullptr);
        _shell.reset();
        _viewer.reset();
    }

    /// An alert that cannot be saved: on the viewer screen the alert's own note shows, and the note that it could
    /// not be saved follows it, each for the usual time.
    void theNoteThatAnAlertWasNotSavedIsRead()
    {
        _viewer = std::make_unique<ViewerInstallation>();
        // The carrier address is a closed port, so no status arrives from outside; the test puts
        // its own in through _handleStatus().
        _state = _viewer->open(_viewer->save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()), .connectionMethod = "cloud" }));
        _state->setAlertSound([] {});
        _state->initState();
        _shell = std::make_unique<AppShell>(_viewer->appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(_shell.get());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The guard is declared after the engine and so runs before the engine is destroyed, also
        // when a failed QVERIFY returns early. cleanup() would come too late, since the engine is
        // local to this function.
        auto closeWindow = qScopeGuard([this] { _window.reset(); }); // before its engine goes
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; width: 420; height: 800; color: 'black'\n"
                          "  property ViewerScreenState screenState\n"
                          "  ViewerScreen { anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        _window.reset(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({ { "screenState", QVariant::fromValue(_state.get()) } })));
        QVERIFY(_window);
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        ViewerScreenOptions options = _state->options;
        options.soundAlertEnabled = true;
        _state->setOptions(options);
        // The store's file becomes a folder: every later write of it fails, as on a full or read-only disk.
        const QString prefs = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("preferences.json"));
        // mkdir cannot replace an existing file, so the file must go first. The check also proves
        // that the path is the one the installation wrote to.
        QVERIFY(QFile::remove(prefs));
        QVERIFY(QDir().mkdir(prefs));

        // Sound at 0.9 is over its threshold of 0.35 and motion at 0.0 is under 0.45, so a single
        // sound alert is expected.
        _state->_handleStatus(Json { { "type", "status" }, { "soundLevel", 0.9 }, { "soundThreshold", 0.35 },
            { "motionScore", 0.0 }, { "motionThreshold", 0.45 } });
        // The snack bar that shows the alert, and each note it shows from then on, in order.
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
            // A hidden item ends the search of its whole branch, so the bar is found only once it
            // is really on show.
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == QLatin1String("snackBar"))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = find(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *bar = nullptr;
        // The assignment sits inside the condition so that the search is repeated on each try, as
        // the bar may appear a little later.
        QTRY_VERIFY((bar = find(_window->contentItem())) != nullptr);
        QStringList read;
        // Adds a text only when it differs from the last one, so it can be called as often as
        // needed while one note stays up.
        const auto note = [&] {
            const QString shown = bar->isVisible() ? bar->property("message").toString() : QString();
            if (!shown.isEmpty() && (read.isEmpty() || read.last() != shown))
                read.append(shown);
        };
        note();
        // The signal catches the bar as it reappears, and the calls inside the wait below catch a
        // text that changes while the bar stays visible.
        QObject::connect(bar, &QQuickItem::visibleChanged, bar, note);
        QVERIFY(_viewer->appState().monitorEventHistory().isEmpty()); // it could not be saved
        // The comma expression reads the bar on every try before it counts. The limit is longer
        // than the usual five seconds because the first note has to run its time before the second
        // shows.
        QTRY_VERIFY_WITH_TIMEOUT((note(), read.size() == 2), 15000);
        QCOMPARE(read, (QStringList { english("soundAlert"), english("alertSaveFailed") }));
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 10000);
    }

    void sheetAndPicker_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("420x800") << QSize(420, 800);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void sheetAndPicker()
    {
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        openScreen();
        QVERIFY(show(kSheetScene, size));
        QObject *sheet = _item->findChild<QObject *>("sheet");
        QVERIFY(sheet);
        QMetaObject::invokeMethod(sheet, "open");
        // A position of 1.0 means fully open. Clicks sent while the sheet still slides would miss
        // their items.
        QTRY_COMPARE(sheet->property("position").toReal(), 1.0);
        QVERIFY(visibleItem("soundAlertSwitch"));
        // The sheet is three quarters of the window high.
        QCOMPARE(qRound(sheet->property("height").toReal()), qRound(size.height() * 0.75));
        // The status from openScreen() has a sound level of 0.6, hence 60%.
        QCOMPARE(visibleItem("meterPercent")->property("text").toString(), "60%");
        save(grab(), "alerts_detect" + suffix);

        // A switch and a slider reach the screen at once.
        click(visibleItem("soundAlertSwitch")->findChild<QQuickItem *>("switch"));
        QTRY_VERIFY(_state->options.soundAlertEnabled);
        QQuickItem *slider = visibleItem("soundThresholdSlider");
        // Eight pixels from the right end is close to the maximum. The check asks only for more
        // than 0.9, so the exact geometry of the slider does not matter.
        click(slider, QPointF(slider->width() - 8, slider->height() / 2));
        QTRY_VERIFY(_state->soundThreshold() > 0.9);

        click(visibleItem("notifyTab"));
        QTRY_VERIFY(visibleItem("flashScreenSwitch"));
        // The colour button is absent until flashing is switched on; its appearance after the
        // click is what the next steps need.
        QVERIFY(!visibleItem("flashColorButton"));
        click(visibleItem("flashScreenSwitch")->findChild<QQuickItem *>("switch"));
        QTRY_VERIFY(visibleItem("flashColorButton"));
        QVERIFY(_state->options.notifyFlash);
        save(grab(), "alerts_notify" + suffix);

        // The picker opens on the flash colour, with its transparency; a press on the plane's top right corner
        // picks the hue at full strength, and Apply gives it to the screen with the alpha kept.
        click(visibleItem("flashColorButton"));
        QObject *picker = sheet->findChild<QObject *>("flashColorPicker");
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("opened").toBool());
        QVERIFY(visibleItem("colorPlane"));
        // 50% and the alpha of 128 checked at the end are the same value: 128 / 255 is about
        // 0.502.
        QCOMPARE(visibleItem("transparencyText")->property("text").toString(), "Transparency: 50%");
        save(grab(), "color_picker" + suffix);
        QQuickItem *plane = visibleItem("colorPlane");
        // The marker shows the flash colour's saturation (0.77) and value (0.9) on the plane.
        QQuickItem *marker = visibleItem("planeMarker");
        QVERIFY(marker);
        // The marker's centre is mapped into the plane's own coordinates. Saturation runs to the
        // right and value runs upwards, so a value of 0.9 lies at 1 - 0.9 = 0.1 of the height from
        // the top.
        const QPointF centre = marker->mapToItem(plane, QPointF(marker->width() / 2, marker->height() / 2));
        QVERIFY2(qAbs(centre.x() - 0.77 * plane->width()) < 3 && qAbs(centre.y() - 0.1 * plane->height()) < 3,
            qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
        // One pixel inside the corner, so the press still hits the plane. Saturation and value
        // then fall just short of 1, which is why the colour check below allows a margin.
        click(plane, QPointF(plane->width() - 1, 1));
        click(visibleItem("pickerApply"));
        // Waits for the picker to close before the colour is read back from the state.
        QTRY_VERIFY(!visibleItem("colorPlane"));
        const QColor flash = _state->flashColor();
        QCOMPARE(flash.alpha(), 128);
        QVERIFY2(flash.red() > 240 && flash.green() < 20 && flash.blue() < 20, qPrintable(flash.name(QColor::HexArgb)));
    }

    void meters()
    {
        openScreen();
        QVERIFY(show(kMetersScene, QSize(420, 400)));
        QList<QQuickItem *> percents;
        for (QQuickItem *item : _item->findChild<QQuickItem *>("fullMeters")->findChildren<QQuickItem *>("percentText"))
            percents.append(item);
        // The count guards the indexing below, which takes the sound text first and the motion
        // text second.
        QCOMPARE(percents.size(), 2);
        QCOMPARE(percents[0]->property("text").toString(), "60%");
        QCOMPARE(percents[0]->property("color").value<QColor>(), QColor("#E53935")); // 0.6 is over 0.35
        QCOMPARE(percents[1]->property("color").value<QColor>(), QColor("#23C483")); // 0.2 is under 0.45
        click(_item->findChild<QQuickItem *>("fullMeters"));
        QTRY_COMPARE(_item->property("taps").toInt(), 1);
        click(_item->findChild<QQuickItem *>("compactMeters"));
        // Still 1: the click on the compact meters was not counted.
        QCOMPARE(_item->property("taps").toInt(), 1);
        save(grab(), "meters_420x400");
    }

private:
    // Leaves a state with sound over its threshold (0.6 against 0.35) and motion under it (0.2
    // against 0.45), so one status gives the meters both colours. Call it before show().
    void openScreen()
    {
        _viewer = std::make_unique<ViewerInstallation>();
        const StreamHistoryItem item = _viewer->save({ .name = "Nursery", .streamId = "stream-1", .code = "123456",
            .serverWs = QStringLiteral("ws://127.0.0.1:%1/ws").arg(closedPort()), .connectionMethod = "cloud" });
        _state = _viewer->open(item);
        _state->setAlertSound([] {});
        _state->initState();
        _state->_handleStatus(Json { { "type", "status" }, { "soundLevel", 0.6 }, { "soundThreshold", 0.35 },
            { "motionScore", 0.2 }, { "motionThreshold", 0.45 } });
    }
    // Reports failure by its result, because a QVERIFY in a helper leaves only the helper; the
    // caller wraps the call in its own QVERIFY to end the test.
    bool show(const QByteArray &qml, QSize size)
    {
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->setColor(QColor(0x60, 0x60, 0x60));
        _view->resize(size);
        QQmlComponent component(_view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return false;
        }
        _item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "texts", QVariant::fromValue(&_texts) } })));
        if (!_item)
            return false;
        // This sets the visual parent only. The item stays owned by _item, which cleanup() resets
        // before the view.
        _item->setParentItem(_view->contentItem());
        _item->setSize(size);
        _view->show();
        return QTest::qWaitForWindowExposed(_view.get());
    }
    // The visible item of that name anywhere in the window, popups included; null when none is visible.
    QQuickItem *visibleItem(const char *name) const
    {
        // A std::function, since a lambda needs a name to call itself. Starting from the content
        // item also reaches open popups, whose overlay lies beneath it.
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
    // The point is in the item's own coordinates, and the centre is used when none is given. A
    // null item fails the test here and no click is sent, though the caller runs on.
    void click(QQuickItem *item, std::optional<QPointF> at = std::nullopt)
    {
        QVERIFY(item);
        const QPointF local = at.value_or(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    }
    QImage grab()
    {
        // Popups animate in; let them settle before the picture is taken.
        QTest::qWait(400);
        // Asks for a fresh frame once the animations are over and gives it a moment to be drawn
        // before the window is grabbed.
        _view->update();
        QTest::qWait(50);
        return _view->grabWindow();
    }
    // Without the environment variable no picture is written, so the checks run the same with or
    // without a folder for them.
    void save(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // Handed to the scenes by address, so it has to outlive each of them; as a plain member it
    // lasts as long as the test object.
    AppTexts _texts;
    std::unique_ptr<ViewerInstallation> _viewer;
    std::unique_ptr<ViewerScreenState> _state;
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _item;
    std::unique_ptr<AppShell> _shell;
    // Used only by the test of the unsaved alert; the other tests show their scene in _view.
    std::unique_ptr<QQuickWindow> _window;
};

QTEST_MAIN(TestViewerAlertViews)
#include "tst_viewer_alert_views.moc"
