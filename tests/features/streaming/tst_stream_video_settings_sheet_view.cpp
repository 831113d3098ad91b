/*
 * Operates the settings sheet as a user would, with mouse and keyboard in a real window, and
 * checks the state object behind it. Preferences and AppState are set up once and shared by the
 * tests, while init() builds a new state and a new window with an open sheet for each of them.
 * Controls are found by object name, clicked at their centre, and the effect is read from _state,
 * from QML properties or from the number of saves. Popups open and close over time, so such checks
 * wait instead of looking once. Screenshots are written when a folder is set in the environment.
 */
#include <QtTest>

#include <QBuffer>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_state.h"
#include "core/app_texts.h"
#include "features/streaming/settings/stream_video_settings_sheet_state.h"
#include "features/streaming/status/stream_statistics_model.h"
#include "platform/memory_secure_store.h"
#include "platform/preference_store.h"
#include "support/temp_app_folders.h"
#include "support/sample_nursery_picture.h"

// Keeps the statically linked QML module in the program; the import of Velmora.Features in kScene
// depends on it.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// The app's window sets the Material colours, and popups take them from the window; here the sheet is given them.
const QByteArray kScene = "import QtQuick\nimport QtQuick.Controls.Material\nimport Velmora.Features\n"
                          "Rectangle {\n id: scene\n color: '#263238'\n"
                          " Material.theme: Material.Light\n Material.primary: Theme.primary\n"
                          " Material.accent: Theme.primary\n Material.background: Theme.background\n"
                          " required property StreamVideoSettingsSheetState sheetState\n property AppTexts texts\n"
                          " StreamVideoSettingsSheet { objectName: 'sheet'; state: scene.sheetState; texts: scene.texts\n"
                          "  Material.theme: Material.Light; Material.primary: Theme.primary\n"
                          "  Material.accent: Theme.primary; Material.background: Theme.background }\n}\n";

} // namespace

class TestStreamVideoSettingsSheetView : public QObject
{
    Q_OBJECT

private:
    // Declared so that things others depend on come first: members are destroyed from the bottom
    // up, the scene before its view, both before the state, and AppState before its stores.
    TempAppFolders _folders;
    std::unique_ptr<PreferenceStore> _prefs;
    MemorySecureStore _secure;
    std::unique_ptr<AppState> _appState;
    StreamStatisticsModel _statistics;
    AppTexts _texts;
    int _saves = 0;
    std::unique_ptr<StreamVideoSettingsSheetState> _state;
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _scene;
    // Not owned: the sheet belongs to the scene and the pointer is stale once cleanup() drops it.
    // showSheet() sets it again for the next test.
    QObject *_sheet = nullptr;

    // The state starts from what _appState holds at this moment. That object lives through the
    // whole run, so monitor settings saved by an earlier test are still there.
    void makeState()
    {
        StreamVideoSettingsSheetState::Hooks hooks;
        hooks.captureMotionSnapshot = [] { return QtFuture::makeReadyFuture(sampleNurseryPicture()); };
        hooks.currentMonitorSettings = [this] { return _appState->monitorSettings(); };
        hooks.saveMonitorSettings = [this](const BabyMonitorSettings &settings) {
            ++_saves;
            _appState->saveMonitorSettings(settings);
            return QtFuture::makeReadyFuture();
        };
        const BabyMonitorSettings &monitor = _appState->monitorSettings();
        _state = std::make_unique<StreamVideoSettingsSheetState>(
            monitor.streamVideoSettings(), monitor, &_statistics, std::move(hooks));
    }

    bool showSheet()
    {
        // The old scene must go before the view, because the view owns the engine that created it.
        _scene.reset();
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->resize(480, 860);
        QQmlComponent component(_view->engine());
        component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return false;
        }
        _scene.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { QStringLiteral("sheetState"), QVariant::fromValue(_state.get()) },
              { QStringLiteral("texts"), QVariant::fromValue<QObject *>(&_texts) } })));
        if (!_scene)
            return false;
        _scene->setParentItem(_view->contentItem());
        _scene->setSize(QSizeF(480, 860));
        _view->show();
        if (!QTest::qWaitForWindowExposed(_view.get()))
            return false;
        _sheet = _scene->findChild<QObject *>(QStringLiteral("sheet"));
        // Popup has no public C++ class here, so open() is called by name.
        QMetaObject::invokeMethod(_sheet, "open");
        // The first opening also compiles the sheet's views: on a loaded machine that alone can take seconds.
        return QTest::qWaitFor([this] { return _sheet->property("opened").toBool(); }, kTestWaitBackstopMs);
    }

    /// By object name through the object tree, the item tree and into popups (whose items are not their children).
    static QObject *findIn(QObject *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name)
            return from;
        QList<QObject *> next = from->children();
        if (auto *item = qobject_cast<QQuickItem *>(from)) {
            // Visual children need not be QObject children, so both lists are searched. An item
            // that is in both is visited twice, which costs time but does not change the result.
            for (QQuickItem *child : item->childItems())
                next.append(child);
        }
        // A popup shows its items through contentItem, which its children() need not include. The
        // contains() test avoids a second walk through the same subtree.
        if (auto *content = from->property("contentItem").value<QQuickItem *>(); content && !next.contains(content))
            next.append(content);
        for (QObject *child : next) {
            // Without this, an object that names itself as its contentItem would be searched
            // without end.
            if (child == from)
                continue;
            if (QObject *found = findIn(child, name))
                return found;
        }
        return nullptr;
    }

    // Searches from the sheet unless a narrower start is given, and returns the first match in
    // depth, hidden or not. The result is null when nothing has the name or the object is not a T.
    template <typename T = QQuickItem> T *find(const char *name, QObject *in = nullptr)
    {
        return qobject_cast<T *>(findIn(in ? in : _sheet, QLatin1String(name)));
    }

    void click(QQuickItem *item)
    {
        // A failure here leaves click() only; the calling test is marked as failed but runs on.
        QVERIFY(item);
        // The scene fills the window from its corner, so scene coordinates serve as window
        // coordinates. The item must lie inside the window, or the click misses it.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    QImage grab()
    {
        _view->update();
        // Gives running animations and the requested redraw some time before the picture is taken.
        QTest::qWait(80);
        return _view->grabWindow();
    }

    void save(const QImage &image, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first Qt Quick Controls are loaded, so it cannot
        // wait for init().
        QQuickStyle::setStyle(QStringLiteral("Material"));
        _prefs = std::make_unique<PreferenceStore>(PreferenceStore::open(_folders.path("preferences.json")));
        _appState = std::make_unique<AppState>(*_prefs, _secure);
        _appState->load();
        _statistics.setStatistics(StreamStatisticsSnapshot { 32.4, 1480.0 });
    }

    void init()
    {
        _saves = 0;
        // The store is shared, and the failed-save test leaves it failing; without this the tests
        // after it could not save.
        _secure.setFailing(false);
        // The state must exist before showSheet(), which hands its pointer to the scene.
        makeState();
        QVERIFY(showSheet());
    }

    void cleanup()
    {
        // The scene refers to the state and was made by the view's engine, so it goes first and
        // the state last.
        _scene.reset();
        _view.reset();
        _state.reset();
    }

    void everyTab()
    {
        QQuickItem *tabs = find("tabs");
        QVERIFY(tabs);
        const QStringList keys = _state->tabKeys();
        QCOMPARE(keys.size(), 6);
        // Something to see on the tabs: danger zones on, a brighter, turned picture.
        _state->setDangerZoneEnabled(true);
        _state->setRotationQuarterTurns(1);
        _state->setBrightness(1.2);
        for (int i = 0; i < keys.size(); ++i) {
            // The bar scrolls to the chosen tab; the last ones lie beyond the window's edge at first.
            tabs->setProperty("currentIndex", i);
            QTRY_COMPARE(tabs->property("currentIndex").toInt(), i);
            save(grab(), QStringLiteral("settings_sheet_") + keys[i]);
        }
        // The count reads the working copy.
        QCOMPARE(find("dangerZoneCount")->property("text").toString(), QStringLiteral("Danger zones: 1"));
    }

    void rotationByTapThenApply()
    {
        // The number in the name is the count of quarter turns.
        click(find("segment_1"));
        QCOMPARE(_state->rotationQuarterTurns(), 1);
        // One segment selected: the chosen one.
        QVERIFY(find("segment_1")->property("checked").toBool());
        QVERIFY(!find("segment_0")->property("checked").toBool());
        click(find("applyButton"));
        // The sheet closes after the click has been handled, so its disappearance is waited for
        // before the results are read.
        QTRY_VERIFY(!_sheet->property("visible").toBool());
        QCOMPARE(_saves, 1);
        QCOMPARE(_state->result()->rotationQuarterTurns(), 1);
    }

    void escapeDropsTheEdits()
    {
        // Taken as a copy, so that the last check compares with the settings as they were.
        const BabyMonitorSettings before = _appState->monitorSettings();
        // The rotation segments are on the first tab, so this click has to come before the change
        // to another tab.
        click(find("segment_2"));
        click(find("tab_monitor"));
        // One image edit and one monitor edit are pending when Escape is pressed, and both must be
        // dropped.
        _state->setNightMode(true);
        QTest::keyClick(_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!_sheet->property("visible").toBool());
        QVERIFY(!_state->isShown());
        QVERIFY(!_state->result());
        QCOMPARE(_saves, 0);
        QVERIFY(_appState->monitorSettings() == before);
    }

    void failedSaveShowsTheError()
    {
        click(find("tab_monitor"));
        _state->setRequireViewerApproval(false);
        _secure.setFailing(true);
        click(find("applyButton"));
        // The search also returns hidden items, so the label can be fetched before it appears.
        QQuickItem *error = find("saveError");
        QTRY_VERIFY(error->isVisible());
        QVERIFY(error->property("text").toString().startsWith(QStringLiteral("Stream settings: ")));
        QVERIFY(_sheet->property("visible").toBool());
        save(grab(), QStringLiteral("settings_sheet_save_failed"));
    }

    void bothEditors()
    {
        click(find("tab_motion"));
        QObject *editorPopup = find<QObject>("editorPopup");
        QVERIFY(editorPopup);

        click(find("adjustArea"));
        QTRY_VERIFY(editorPopup->property("opened").toBool());
        QObject *instructions = nullptr;
        // The macro evaluates its expression again and again, so the popup is looked up anew until
        // it exists; the && keeps the property from being read through a null pointer.
        QTRY_VERIFY((instructions = find<QObject>("instructions", editorPopup))
                    && instructions->property("opened").toBool());
        save(grab(), QStringLiteral("settings_sheet_motion_editor_help"));
        click(find("instructionsOk", instructions));
        // The help lies over the editor and must be gone before the drag starts, or the mouse
        // events would not reach the picture.
        QTRY_VERIFY(!instructions->property("visible").toBool());
        QQuickItem *box = find("pictureBox", editorPopup);
        QVERIFY(box);
        // Turns fractions of the picture into window pixels. box is captured by reference, so
        // after it is set again for the second editor the same helper uses the new picture.
        const auto at = [&box](double x, double y) {
            return box->mapToScene(QPointF(x * box->width(), y * box->height())).toPoint();
        };
        QTest::mousePress(_view.get(), Qt::LeftButton, {}, at(0.2, 0.3));
        // Ten moves in small steps, like a real drag, end at 0.2 + 0.05 * 10 = 0.7 and 0.3 + 0.04
        // * 10 = 0.7. The area therefore starts at 0.2 and is 0.5 wide.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(_view.get(), at(0.2 + 0.05 * step, 0.3 + 0.04 * step));
        QTest::mouseRelease(_view.get(), Qt::LeftButton, {}, at(0.7, 0.7));
        save(grab(), QStringLiteral("settings_sheet_motion_editor"));
        click(find("applyEditor", editorPopup));
        QTRY_VERIFY(!editorPopup->property("visible").toBool());
        // The points were rounded to whole pixels, so the fractions are exact only to about a
        // pixel; hence the margin of 0.01.
        QVERIFY(std::abs(_state->settings().motionRegionLeft() - 0.2) < 0.01);
        QVERIFY(std::abs(_state->settings().motionRegionWidth() - 0.5) < 0.01);

        click(find("adjustDangerZones"));
        QTRY_VERIFY(editorPopup->property("opened").toBool());
        // Looked up again, as the pointer from the first editor need not belong to the popup that
        // is shown now.
        QTRY_VERIFY((instructions = find<QObject>("instructions", editorPopup))
                    && instructions->property("opened").toBool());
        // Both editors share one popup, and the help text shows that this one is for danger zones.
        QCOMPARE(find<QObject>("instructions", editorPopup)->property("helpText").toString(),
                 _texts.t(QStringLiteral("drawDangerZoneHelp")));
        save(grab(), QStringLiteral("settings_sheet_zone_editor_help"));
        click(find("instructionsOk", instructions));
        QTRY_VERIFY(!instructions->property("visible").toBool());
        box = find("pictureBox", editorPopup);
        QTest::mousePress(_view.get(), Qt::LeftButton, {}, at(0.3, 0.45));
        // Ends at 0.3 + 0.04 * 6 = 0.54 and 0.45 + 0.03 * 6 = 0.63, the release point below.
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(_view.get(), at(0.3 + 0.04 * step, 0.45 + 0.03 * step));
        QTest::mouseRelease(_view.get(), Qt::LeftButton, {}, at(0.54, 0.63));
        save(grab(), QStringLiteral("settings_sheet_zone_editor"));
        // Escape leaves the editor without its zones.
        QTest::keyClick(_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!editorPopup->property("visible").toBool());
        // The zone drawn above never reached the working copy, which had none before.
        QCOMPARE(_state->dangerZoneCount(), 0);
        QVERIFY(_sheet->property("visible").toBool()); // the sheet is still open under it
        save(grab(), QStringLiteral("settings_sheet_after_editors"));
    }
};

QTEST_MAIN(TestStreamVideoSettingsSheetView)
#include "tst_stream_video_settings_sheet_view.moc"
