/*
 * Runs the features module's QML inside a real window and checks it through mouse clicks and
 * property reads. Each test hands show() a small inline scene, then finds items by object name
 * with find() or findAll(), clicks them at their centre and waits for the state to follow. The
 * scene under test sits in _scene, created by the engine of _view, so the scene has to be
 * destroyed before the view. Calls to find() and click() act on the current _view, so show() comes
 * first and its result is checked before anything else.
 */
#include <QtTest>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_texts.h"
#include "features/streaming/routes/route_question.h"
#include "features/streaming/routes/stream_route_switches.h"

// Refers to the statically linked QML plugin so that the linker keeps it; the inline scenes depend
// on it for their "import Velmora.Features".
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

// The routes sheet, its questions and the help pages as the user sees them, driven by clicks.
class TestRouteViews : public QObject
{
    Q_OBJECT

private:
    // Owns the window and the QML engine. It is declared before _scene so that default
    // destruction, which runs in reverse order, also takes the scene down first.
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _scene;
    AppTexts _texts;

    // Builds a scene from QML text and returns it once its window is on screen. Null means that
    // the text did not compile, that no item came out of it, or that the window was not exposed in
    // time. The pointer stays owned by _scene and is valid until the next show() or cleanup().
    QQuickItem *show(const QByteArray &qml, const QVariantMap &properties, QSize size = QSize(420, 820))
    {
        // The old scene goes before the assignment below destroys the engine it was created in.
        _scene.reset();
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->resize(size);
        QQmlComponent component(_view->engine());
        // The URL names no real file; it gives inline text a base for relative references and a
        // name in error messages.
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        QVariantMap withTexts = properties;
        withTexts.insert(QStringLiteral("texts"), QVariant::fromValue<QObject *>(&_texts));
        // The scenes declare required properties, which have to be present during creation;
        // setting them afterwards would make creation fail.
        _scene.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(withTexts)));
        if (!_scene) {
            qWarning() << component.errors();
            return nullptr;
        }
        // Sets only the visual parent. Without it the scene would not be drawn or receive clicks,
        // while ownership stays with _scene.
        _scene->setParentItem(_view->contentItem());
        _scene->setSize(size);
        _view->show();
        return QTest::qWaitForWindowExposed(_view.get()) ? _scene.get() : nullptr;
    }

    /// An item anywhere in the window (popups live in its overlay), by object name; visible ones first.
    QQuickItem *find(const QString &name, QQuickItem *from = nullptr) const
    {
        QQuickItem *root = from ? from : _view->contentItem();
        QQuickItem *hidden = nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name) {
                if (child->isVisible())
                    return child;
                hidden = hidden ? hidden : child;
            }
            // A match from a deeper level ends the search only if it is visible; otherwise the
            // siblings are still searched. Callers that wait for a popup therefore test for null
            // before reading a property.
            if (QQuickItem *found = find(name, child); found && found->isVisible())
                return found;
        }
        return hidden;
    }

    // Collects visible matches depth first, parent before descendants, and also looks inside an
    // item that matched. Callers rely on this order when they compare the texts as a sequence.
    QList<QQuickItem *> findAll(const QString &name, QQuickItem *root) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                found.append(child);
            found.append(findAll(name, child));
        }
        return found;
    }

    void click(QQuickItem *item)
    {
        // A failed check here leaves only this helper: the test is marked as failed, but its next
        // line still runs.
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // The event goes to the window, not to the item, so whatever lies on top at that point
        // receives it. An item under an open popup is not reached.
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void screenshot(const QString &name)
    {
        QTest::qWait(400); // popups finish opening
        _view->update();
        QTest::qWait(50);
        const QImage image = _view->grabWindow();
        // The grab is checked on every run, even when no directory is set and nothing is written
        // to disk.
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    QStringList stepNumbers(QQuickItem *card) const
    {
        QStringList numbers;
        for (QQuickItem *label : findAll(QStringLiteral("stepNumber"), card))
            numbers.append(label->property("text").toString());
        return numbers;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded, so it is set here, once, ahead of all tests.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The app's window sets these; the popups here live in a bare view's overlay.
        qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", "#006A60");
        qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", "#006A60");
        // Fixed because the routes test compares a question with its literal English text.
        _texts.setLanguage(QStringLiteral("en"));
    }

    void cleanup()
    {
        _scene.reset();
        _view.reset();
    }

    void routesSheetAsksAndLeadsToTheManualHelp()
    {
        const BabyMonitorSettings settings = BabyMonitorSettings().copyWith({ .cloudStreaming = true,
            .localNetworkStreaming = true,
            .customStreamingServerEnabled = true });
        StreamRouteSwitches routes(settings, false, [this](const QString &key) { return _texts.t(key); });
        QQuickItem *scene = show("import QtQuick\nimport Velmora.Features\n"
                                 "Rectangle { id: scene; color: '#2b3140'\n"
                                 " required property StreamRouteSwitches routes\n required property AppTexts texts\n"
                                 " property alias sheet: sheet\n"
                                 " RoutesSheet { id: sheet; routes: scene.routes; texts: scene.texts } }\n",
            { { "routes", QVariant::fromValue<QObject *>(&routes) } });
        QVERIFY(scene);
        auto *sheet = scene->property("sheet").value<QObject *>();
        QMetaObject::invokeMethod(sheet, "open");
        // "opened" turns true only when the opening transition has ended, so later clicks do not
        // land on moving tiles.
        QTRY_VERIFY(sheet->property("opened").toBool());
        screenshot(QStringLiteral("routes_sheet"));

        QVERIFY(find("cloudTile")->property("checked").toBool());
        QVERIFY(find("localTile")->property("checked").toBool());
        QVERIFY(!find("directTile")->property("checked").toBool());
        // The custom server is enabled but has no usable address: shown, not changeable.
        QVERIFY(find("customTile")->isVisible());
        QVERIFY(!find("customTile")->isEnabled());

        // Ticking direct asks first; the box does not change before the answer.
        click(find("directTile"));
        QTRY_VERIFY(find("routeDialogText") && find("routeDialogText")->isVisible());
        QCOMPARE(find("routeDialogText")->property("text").toString(),
            "Turning on Direct hotspot turns off Cloud. Continue?");
        QVERIFY(!find("directTile")->property("checked").toBool());
        screenshot(QStringLiteral("route_exclusive_confirmation"));

        click(find("routeDialogContinue"));
        // The second question uses the same object name as the first. Between the two there may be
        // no such item, so the empty string keeps the comparison polling instead of dereferencing
        // null.
        QTRY_COMPARE(find("routeDialogText") ? find("routeDialogText")->property("text").toString() : QString(),
            _texts.t("connectionDirectUnsupportedHelp"));
        QVERIFY(find("routeDialogManual"));
        click(find("routeDialogManual"));
        QTRY_VERIFY(find("directTile")->property("checked").toBool());
        QVERIFY(!find("cloudTile")->property("checked").toBool());

        // The manual help opens over the sheet, on the Windows tab, with steps 1 to 4.
        QObject *manual = nullptr;
        // The help is looked up among the sheet's object children, because find() walks visual
        // items only and a popup is not one itself.
        for (QObject *child : sheet->findChildren<QObject *>()) {
            if (child->objectName() == "manualHelp")
                manual = child;
        }
        QVERIFY(manual);
        QTRY_VERIFY(manual->property("opened").toBool());
        QCOMPARE(manual->property("currentTab").toInt(), 2);
        QQuickItem *windows = find("platformCard_windows");
        QVERIFY(windows);
        QCOMPARE(stepNumbers(windows), QStringList({ "1", "2", "3", "4" }));
        QCOMPARE(findAll("flowTile", windows).size(), 4);
        // Arrows stand between tiles, so four tiles need three.
        QCOMPARE(findAll("flowArrow", windows).size(), 3);
        screenshot(QStringLiteral("manual_connection_help"));

        // Closed, it opens on Windows again.
        QMetaObject::invokeMethod(find("platformTabs"), "setCurrentIndex", Q_ARG(int, 5));
        // Leaving tab 2 first gives the reopening check its meaning: without the move, tab 2 would
        // be current even if nothing were reset.
        QTRY_COMPARE(manual->property("currentTab").toInt(), 5);
        click(find("closeHelp"));
        // "visible" stays true through the closing transition, so this waits for its end before
        // the help is opened again.
        QTRY_VERIFY(!manual->property("visible").toBool());
        QMetaObject::invokeMethod(manual, "open");
        QTRY_COMPARE(manual->property("currentTab").toInt(), 2);
        click(find("closeHelp"));
        QTRY_VERIFY(!manual->property("visible").toBool());

        // Apply closes the sheet with the working copy.
        click(find("applyRoutes"));
        QTRY_VERIFY(routes.isFinished());
        // Direct was turned on by the two answers and local was never touched; cloud, on at the
        // start, is no longer named in the result.
        QCOMPARE(routes.result(), std::optional(StreamRouteSwitches::Result { .direct = true, .local = true }));
    }

    void connectionHelpPage()
    {
        QQuickItem *scene = show("import QtQuick\nimport Velmora.Features\n"
                                 "Item { id: scene\n required property AppTexts texts\n property alias page: page\n"
                                 " ConnectionHelpScreen { id: page; texts: scene.texts } }\n",
            {});
        QVERIFY(scene);
        auto *page = scene->property("page").value<QObject *>();
        QMetaObject::invokeMethod(page, "open");
        QTRY_VERIFY(page->property("opened").toBool());
        for (const char *section : { "helpSection_connectionCloud", "helpSection_connectionLocalNetwork",
                 "helpSection_connectionDirect" }) {
            // Visibility ignores clipping, so a section scrolled out of the window is still found.
            QQuickItem *card = find(section);
            QVERIFY2(card, section);
            QCOMPARE(stepNumbers(card), QStringList({ "1", "2", "3" }));
            QCOMPARE(findAll("flowTile", card).size(), 3);
            QCOMPARE(findAll("flowArrow", card).size(), 2);
        }
        screenshot(QStringLiteral("connection_help"));
    }

    void badgeAndStartPlaceholder()
    {
        QQuickItem *scene = show("import QtQuick\nimport Velmora.Features\n"
                                 "Rectangle { id: scene; color: '#556070'\n required property AppTexts texts\n"
                                 " property int taps: 0\n property int backs: 0\n"
                                 " RouteBadge { objectName: 'badge'; x: 12; y: 12; icons: ['cloud', 'lan', "
                                 "'wifi_tethering_error', 'dns']; onTapped: scene.taps++ }\n"
                                 " RouteBadge { x: 12; y: 52; icons: ['link_off'] }\n"
                                 " StreamStartPlaceholder { y: 100; width: parent.width; height: 200; texts: scene.texts;"
                                 " startError: '' }\n"
                                 " StreamStartPlaceholder { y: 300; width: parent.width; height: 340; texts: scene.texts;"
                                 " startError: 'the camera delivered no picture in time'; onBackRequested: "
                                 "scene.backs++ } }\n",
            {}, QSize(420, 660));
        QVERIFY(scene);
        QCOMPARE(find("badge")->height(), 30.0); // 18-pixel icons, 6 pixels above and below
        // Four icons of 24 make 96, and 16 more give 112. With x at 12, the click below lands at
        // 12 + 56 = 68.
        QCOMPARE(find("badge")->width(), 4 * 24.0 + 16);
        click(find("badge"));
        QCOMPARE(scene->property("taps").toInt(), 1);
        // Only the second placeholder counts into "backs". The search reaches the first one
        // earlier, so a visible button of that name there would take the click and leave the count
        // at 0.
        click(find("startFailureBack"));
        QCOMPARE(scene->property("backs").toInt(), 1);
        screenshot(QStringLiteral("route_badge_and_start_placeholder"));
    }
};

// The tests open windows, so they need a GUI application object, not just a core one.
QTEST_MAIN(TestRouteViews)
#include "tst_route_views.moc"
