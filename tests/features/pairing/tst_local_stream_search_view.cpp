/*
 * Loads a small QML scene around PairingHost into a real window, sends it mouse and key events,
 * and checks the items it finds by object name. Searches are answered by one scripted discovery,
 * installed before the first screen exists, so the test decides when a search ends and with what.
 * The flows, window and scene are built anew for each window size, while the scripted LAN and the
 * texts last for the whole run. The long test is a single sequence in which each step starts from
 * the state the one before it left.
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
#include "features/home/pairing_flows.h"
#include "search_screen_fixture.h"

// Pulls the statically linked QML plugin into the program, so that the scene's import of
// Velmora.Features resolves.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

const QString kTypedCode = QStringLiteral("0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f");

} // namespace

// The LAN search screen as the user sees it, opened from the add-camera sheet over the home, driven by clicks
// (screenshots in VELMORA_SCREENSHOT_DIR).
class TestLocalStreamSearchView : public QObject
{
    Q_OBJECT

private:
    // Shared by both size rows, so its search count keeps growing from one to the next.
    ScriptedDiscovery _lan;
    // The scene gets only a raw pointer to this, so it must outlive _host.
    std::unique_ptr<PairingFlows> _flows;
    std::unique_ptr<QQuickView> _view;
    // Owned here: setParentItem places it in the window but does not take ownership.
    std::unique_ptr<QQuickItem> _host;
    AppTexts _texts;
    QString _size;

    bool show(QSize size)
    {
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->resize(size);
        QQmlComponent component(_view->engine());
        // The two aliases pass the root's initial properties on to PairingHost. The URL is only a
        // base for relative paths and error messages; the source is the text given here.
        component.setData("import QtQuick\nimport Velmora.Features\n"
                          "Rectangle { color: Theme.background\n"
                          "  property alias flows: host.flows\n property alias texts: host.texts\n"
                          "  PairingHost { id: host; anchors.fill: parent } }",
            QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return false;
        }
        // Set at creation rather than afterwards, so the scene's bindings see the flows and texts
        // from their first evaluation.
        _host.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { "flows", QVariant::fromValue<QObject *>(_flows.get()) },
                { "texts", QVariant::fromValue<QObject *>(&_texts) } })));
        if (!_host) {
            qWarning() << component.errors();
            return false;
        }
        _host->setParentItem(_view->contentItem());
        _host->setSize(size);
        _view->show();
        _view->requestActivate(); // the code field takes the keys typed below
        return QTest::qWaitForWindowActive(_view.get());
    }

    // Popups are not QQuickItems, so they are looked up in the QObject tree instead of through
    // find(). "opened" turns true only once the enter transition has ended.
    bool isOpen(const QString &name) const
    {
        for (QObject *popup : _host->findChildren<QObject *>(name)) {
            if (popup->property("opened").toBool())
                return true;
        }
        return false;
    }

    // Depth first through the visual tree, returning the first visible match or null. `from`
    // itself is not tested, only what lies below it.
    QQuickItem *find(const QString &name, QQuickItem *from = nullptr) const
    {
        QQuickItem *root = from ? from : _view->contentItem();
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = find(name, child))
                return found;
        }
        return nullptr;
    }

    LocalStreamSearchScreenState *screen() const
    {
        QQuickItem *page = find(QStringLiteral("LocalStreamSearchScreen"));
        return page ? page->property("screenState").value<LocalStreamSearchScreenState *>() : nullptr;
    }

    void click(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = find(name)), qPrintable(name));
        // Popups open with a short transition: click where the item rests.
        QTRY_VERIFY(item->window() && item->opacity() > 0.99);
        QTest::qWait(300);
        // Mapped after the wait, since a position taken during a transition would be out of date.
        // An item of 100 x 40 at scene position (20, 300) is clicked at (70, 320).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Keys go to the window and so reach whichever item has focus; wait for the field's focus
    // first. Characters must be Latin-1.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(_view.get(), c.toLatin1());
    }

    void screenshot(const QString &name)
    {
        QTest::qWait(400); // popups finish opening
        // Grabbed even when no folder is set, so each run checks that the window renders.
        const QImage image = _view->grabWindow();
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral("-") + _size + QStringLiteral(".png"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", "#006A60");
        qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", "#006A60");
        _texts.setLanguage(QStringLiteral("en"));
        // QML creates the screens, so the test has no chance to call setDiscover on one before it
        // searches.
        LocalStreamSearchScreenState::setDiscoverOfNewScreens(_lan.discover());
    }

    void init()
    {
        // The size column is read here, not in the test function, because the window must exist
        // before the test starts.
        QFETCH(QSize, size);
        _size = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        _flows = std::make_unique<PairingFlows>();
        QVERIFY(show(size));
    }

    void cleanup()
    {
        // The scene goes first: it uses the view's engine and points to the flows.
        _host.reset();
        _view.reset();
        _flows.reset();
    }

    void searchListAndCodeDialog_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(420, 760);
        QTest::newRow("desktop") << QSize(1280, 800);
    }

    void searchListAndCodeDialog()
    {
        QSignalSpy questions(_flows.get(), &PairingFlows::questionAsked);
        _flows->showAddDialog();
        QTRY_VERIFY(isOpen("addCameraSheet"));
        // Counts are compared with this start value: a full phone row makes three searches, so the
        // desktop row starts at 3 and expects 4, then 5.
        const int searchesBefore = _lan.searches();
        click("addCameraOption1");

        // It searches at once: a spinner, refresh off, no list.
        QTRY_VERIFY(find("localSearchSpinner"));
        QCOMPARE(_lan.searches(), searchesBefore + 1);
        QVERIFY(!find("localSearchRefresh")->isEnabled());
        QVERIFY(!find("localSearchList") && !find("localSearchEmpty"));
        screenshot("lan-search-searching");

        _lan.answer({});
        QTRY_VERIFY(find("localSearchEmpty"));
        QVERIFY(find("localSearchRefresh")->isEnabled());
        screenshot("lan-search-empty");

        // Search again from the empty state; two cameras, the one heard last on top; one has no address.
        click("localSearchAgain");
        QTRY_COMPARE(_lan.searches(), searchesBefore + 2);
        // Camera 2 was heard 1 ago and camera 1 was heard 8 ago, so camera 2 becomes row 0
        // although it is answered second.
        _lan.answer({ heardCamera(1, 8, QString()), heardCamera(2, 1) });
        QTRY_VERIFY(find("localSearchList"));
        QVERIFY(find("localSearchRow0") && find("localSearchRow1"));
        QVERIFY(find("localSearchRowServer", find("localSearchRow0")));
        // Both rows use the same inner names, so the lookup starts at the row itself.
        QVERIFY(!find("localSearchRowServer", find("localSearchRow1")));
        QVERIFY(find("localSearchRowStream", find("localSearchRow1")));
        screenshot("lan-search-two-cameras");

        // The code dialog; what is typed survives a trip to the scanner and back.
        click("localSearchRow1");
        QTRY_VERIFY(isOpen("pairingCodeDialog"));
        QQuickItem *field = find("pairingCodeField");
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        type(kTypedCode.left(13));
        screenshot("lan-search-code-dialog");
        click("pairingCodeScan");
        QTRY_VERIFY(find("qrScannerNotice"));
        click("qrScannerBack");
        QTRY_VERIFY(isOpen("pairingCodeDialog"));
        field = find("pairingCodeField");
        QTRY_COMPARE(field->property("text").toString(), kTypedCode.left(13));

        // Another camera's code text: the snack says so and the list stays.
        type(QStringLiteral("x"));
        click("pairingCodeConnect");
        QTRY_VERIFY(find("snackBar"));
        QCOMPARE(find("snackBar")->property("message").toString(), "This QR code belongs to a different camera.");
        QVERIFY(find("localSearchList"));

        // The right code closes the screen, and the flow connects that camera's pairing text.
        click("localSearchRow0");
        QTRY_VERIFY(isOpen("pairingCodeDialog"));
        field = find("pairingCodeField");
        QTRY_VERIFY(field && field->hasActiveFocus());
        // The text kept for the scanner trip belongs to one question only; a new question starts
        // empty.
        QTRY_COMPARE(field->property("text").toString(), QString());
        type(kTypedCode.toUpper());
        QSignalSpy loading(_flows.get(), &PairingFlows::loadingShown);
        QSignalSpy snacks(_flows.get(), &PairingFlows::snackRequested);
        click("pairingCodeConnect");
        QTRY_VERIFY(!find("LocalStreamSearchScreen"));
        // No app state behind these flows: the pairing was read (no "invalid code"), and nothing was looked up.
        QVERIFY(snacks.isEmpty());
        QVERIFY(loading.isEmpty());

        // Back closes the screen with nothing; a failed search shows the empty state with its message.
        _flows->showAddDialog();
        click("addCameraOption1");
        QTRY_VERIFY(find("localSearchSpinner"));
        _lan.fail(QStringLiteral("Could not bind the discovery port 42424"));
        QTRY_VERIFY(find("localSearchEmpty"));
        QTRY_VERIFY(find("snackBar"));
        QCOMPARE(find("snackBar")->property("message").toString(), _texts.t(QStringLiteral("localStreamSearchFailed"),
                                                                            QStringLiteral("en")));
        click("localSearchBack");
        QTRY_VERIFY(!find("LocalStreamSearchScreen"));
    }
};

// Windows need a GUI application, so the guiless main will not do here.
QTEST_MAIN(TestLocalStreamSearchView)
#include "tst_local_stream_search_view.moc"
