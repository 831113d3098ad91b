#include <QtTest>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "core/app_texts.h"
#include "features/streaming/camera_test_fixture.h"
#include "pairing_flow_fixture.h"

Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

QString threeRoutes(const QString &cloudBase)
{
    Json payload { { "type", "tavrin_stream" }, { "streamId", uuidText(3).toStdString() },
        { "code", kPairingCode.toStdString() },
        { "connectionMethods",
            Json::array({ Json { { "method", "cloud" }, { "label", "Cloud" },
                              { "serverHttp", cloudBase.toStdString() }, { "serverWs", "ws://127.0.0.1:9/ws" } },
                Json { { "method", "local" }, { "label", "Local network" }, { "serverHttp", "http://192.168.1.50:8787" },
                    { "serverWs", "ws://192.168.1.50:8787/ws" } },
                Json { { "method", "custom" }, { "label", "Home media box" },
                    { "web", "https://media.example.test/play/1" } },
                Json { { "method", "direct" }, { "label", "Direct" }, { "serverHttp", "http://192.168.43.1:8787" },
                    { "serverWs", "ws://192.168.43.1:8787/ws" } } }) } };
    return QString::fromStdString(payload.dump());
}

} // namespace

// The pairing sheet, dialogs and scanner notice as the user sees them over the home screen, driven by clicks.
class TestPairingViews : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CameraInstallation> _app;
    std::unique_ptr<PairingFlows> _flows;
    std::unique_ptr<QQuickView> _view;
    std::unique_ptr<QQuickItem> _host;
    AppTexts _texts;
    QString _size;

    bool show(QSize size)
    {
        _view = std::make_unique<QQuickView>();
        _view->engine()->addImportPath(QStringLiteral("qrc:/"));
        _view->resize(size);
        QQmlComponent component(_view->engine());
        component.setData("import QtQuick\nimport Velmora.Features\n"
                          "Rectangle { color: Theme.background\n"
                          "  property alias flows: host.flows\n property alias texts: host.texts\n"
                          "  PairingHost { id: host; anchors.fill: parent } }",
            QUrl(QStringLiteral("qrc:/test/Scene.qml")));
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
        return QTest::qWaitForWindowExposed(_view.get());
    }

    /// An open sheet or dialog (a Popup, which is no item of the scene), by object name.
    bool isOpen(const QString &name) const
    {
        for (QObject *popup : _host->findChildren<QObject *>(name)) {
            if (popup->property("opened").toBool())
                return true;
        }
        return false;
    }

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

    void click(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = find(name)), qPrintable(name));
        // Popups open with a short transition: click where the item rests.
        QTRY_VERIFY(item->window() && item->opacity() > 0.99);
        QTest::qWait(300);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    /// The label `name` reads `text`, is shown, and lies wholly above `field`.
    void expectLabelled(const QString &name, const QString &text, QQuickItem *field)
    {
        QVERIFY(field);
        QQuickItem *label = nullptr;
        QTRY_VERIFY2((label = find(name)), qPrintable(name));
        QCOMPARE(label->property("text").toString(), text);
        QVERIFY(label->opacity() > 0 && label->height() > 0);
        const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        const QRectF fieldBox = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        QVERIFY2(labelBox.bottom() <= fieldBox.top() + 0.5,
            qPrintable(QStringLiteral("%1 ends at %2, its field starts at %3").arg(name).arg(labelBox.bottom()).arg(fieldBox.top())));
    }

    void screenshot(const QString &name)
    {
        QTest::qWait(400); // popups finish opening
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
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", "#006A60");
        qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", "#006A60");
        _texts.setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        QFETCH(QSize, size);
        _size = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        _app = std::make_unique<CameraInstallation>(
            QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), QStringLiteral("ws://127.0.0.1:9/ws"));
        _flows = std::make_unique<PairingFlows>(*_app->appState);
        QVERIFY(show(size));
    }

    void cleanup()
    {
        _host.reset();
        _view.reset();
        _flows.reset();
        _app.reset();
    }

    void sheetFormsAndNotice_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("phone") << QSize(420, 760);
        QTest::newRow("desktop") << QSize(1280, 800);
    }

    void sheetFormsAndNotice()
    {
        FlowWatcher seen(*_flows);
        _flows->showAddDialog();
        QTRY_VERIFY(isOpen("addCameraSheet"));
        screenshot("add-camera-sheet");

        // The scanner: its notice, and back gives nothing.
        click("addCameraOption0");
        QTRY_VERIFY(find("qrScannerNotice"));
        QCOMPARE(find("qrScannerNotice")->property("text").toString(),
            "Scan QR code is available on mobile, web and macOS. Use manual pairing on this device.");
        screenshot("qr-scanner-notice");
        click("qrScannerBack");
        QTRY_VERIFY(!find("QrScannerScreen"));
        QTRY_VERIFY(!seen.last() || seen.last()->isAnswered());
        QVERIFY(seen.snacks.isEmpty() && seen.loadings.isEmpty());

        // The typed address: its fields reach the flow; a bad address says so in the snack bar.
        _flows->showAddDialog();
        click("addCameraOption2");
        QTRY_VERIFY(isOpen("localAddressDialog"));
        QQuickItem *address = find("localAddressField");
        QVERIFY(address);
        // Each field's label stands above it, clear of the field and its hint, and stays while text is typed.
        QCOMPARE(address->property("placeholderText").toString(), "192.168.1.50:8787");
        expectLabelled("localAddressLabel", "IP address", address);
        expectLabelled("localCodeLabel", "Pairing code", find("localCodeField"));
        address->setProperty("text", "http://:0");
        expectLabelled("localAddressLabel", "IP address", address);
        screenshot("local-address-dialog");
        click("pairingFormConnect");
        QTRY_COMPARE(seen.snacks, QStringList { "Enter a valid IP address, such as 192.168.1.50." });
        QTRY_VERIFY(find("snackBar"));
        screenshot("snack");

        // The manual code form.
        _flows->showAddDialog();
        click("addCameraOption3");
        QTRY_VERIFY(isOpen("manualCodeDialog"));
        find("streamOrLinkField")->setProperty("text", "https://v.test/watch/x");
        expectLabelled("streamOrLinkLabel", _texts.t("streamOrLink"), find("streamOrLinkField"));
        expectLabelled("manualCodeLabel", _texts.t("pairingCodeOptional"), find("manualCodeField"));
        QVERIFY(find("manualCodeField")->property("placeholderText").toString().isEmpty());
        screenshot("manual-code-dialog");
        click("pairingFormCancel");
        QTRY_VERIFY(!isOpen("manualCodeDialog"));
    }

    void routeChoiceAndConfirmations_data() { sheetFormsAndNotice_data(); }

    void routeChoiceAndConfirmations()
    {
        FlowWatcher seen(*_flows);
        SlowHttpServer slow(-1, {});
        QVERIFY(slow.listen(QHostAddress::LocalHost));
        const QString payload = threeRoutes(QStringLiteral("http://127.0.0.1:%1").arg(slow.serverPort()));

        _flows->connectFromPayload(payload);
        QTRY_VERIFY(isOpen("routeChoiceDialog"));
        screenshot("route-choice");
        click("routeOption2");
        QTRY_VERIFY(isOpen("customServerDialog"));
        screenshot("custom-server-dialog");
        click("pairingConfirmNo");
        QTRY_VERIFY(!isOpen("customServerDialog"));

        _flows->connectFromPayload(payload);
        click("routeOption3");
        QTRY_VERIFY(isOpen("directRouteDialog"));
        screenshot("direct-route-dialog");
        click("pairingConfirmYes");
        QTRY_VERIFY(isOpen("localAddressDialog"));
        click("pairingFormCancel");

        // The connecting dialog: neither Escape nor an outside tap takes it down; cancel does, at once.
        _flows->connectFromPayload(payload);
        click("routeOption0");
        QTRY_VERIFY(isOpen("connectingDialog"));
        QTRY_COMPARE(slow.connections, 1);
        screenshot("connecting-dialog");
        QTest::keyClick(_view.get(), Qt::Key_Escape);
        QTest::mouseClick(_view.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(isOpen("connectingDialog"));
        click("connectingCancel");
        QTRY_VERIFY(!isOpen("connectingDialog"));
        QVERIFY(seen.snacks.isEmpty());
        QVERIFY(_app->appState->history().isEmpty());
    }
};

QTEST_MAIN(TestPairingViews)
#include "tst_pairing_views.moc"
