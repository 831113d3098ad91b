// A custom media server's camera in the viewer on a real X display: its playback page, served on loopback, in the
// web engine, with the 17 buttons of such a camera; a control opens the custom-media-only dialog and nothing
// reaches the server but the page's own requests. Screenshots go to <build>/screenshots/viewer.
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "features/startup/startup_warm_up.h"
#include "features/startup/app_shell.h"
#include "viewer_test_fixture.h"
#include "support/quick_items.h"
#include "support/test_paths.h"

// Links in the statically built QML module; without it the "import Velmora.Features" in the test's
// QML would not resolve.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

// The same colour as the #2050d0 background of the served page, so finding it in the window shows
// that the page was really painted.
const QColor kPageColour(0x20, 0x50, 0xd0);

// Compares channel by channel and allows a difference of up to 11, as a colour drawn by the web
// engine and grabbed from the window need not come back exact.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
        && std::abs(a.blue() - b.blue()) < 12;
}

} // namespace

class TestViewerPlaybackPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Saving an image does not create its folder, so the folder has to exist before the first
    // screenshot.
    void initTestCase() { QDir().mkpath(testScreenshotDir()); }

    void pageWithItsButtons_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 420;
    }
    void pageWithItsButtons()
    {
        QFETCH(int, width);
        LoopbackHttpServer server;
        QVERIFY(server.start());
        // Paths other than /play, such as an icon the web engine may ask for by itself, get a 404.
        // They are still among the requests checked at the end.
        server.setHandler([](const QHttpServerRequest &request) {
            if (request.url().path() != QLatin1String("/play"))
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            return QHttpServerResponse(QByteArrayLiteral("text/html"),
                QByteArrayLiteral("<!doctype html><html><body style=\"margin:0;background:#2050d0;height:100vh\">"
                                  "<h1 style=\"color:white;font-family:sans-serif;margin:80px\">Studio stream</h1>"
                                  "</body></html>"));
        });
        ViewerInstallation viewer;
        AppShell shell(viewer.appState(), QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(&shell);
        // The signalling address leads to the same server as the page, so a socket opened by
        // mistake would show up in the server's list at the end.
        auto state = viewer.open(viewer.save({ .name = "Studio", .streamId = "s-9", .code = "999999",
            .serverWs = server.wsUrl(QStringLiteral("/ws")).toString(),
            .serverHttp = server.httpUrl(QStringLiteral("/play")).toString(), .connectionMethod = "custom" }));

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  property ViewerScreenState screenState\n"
                          "  ViewerScreen { anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        QVERIFY2(!component.isError(), qPrintable(component.errorString()));
        state->initState();
        // The state is passed as an initial property, so it is in place before the screen's
        // bindings first run. The root is declared after the state, the engine and the component,
        // and so is destroyed before them.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(state.get()) }, { "width", width }, { "height", 800 } }));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Searches anew at each call and gives null until the item exists, which lets the waiting
        // check below poll for it.
        auto item = [window](const char *name) { return findItem(window->contentItem(), QLatin1String(name)); };

        QTRY_VERIFY(item("playbackPage"));
        QQuickItem *page = item("playbackPage");
        QTRY_COMPARE(page->property("loadProgress").toInt(), 100);
        QCOMPARE(page->property("url").toUrl(), server.httpUrl(QStringLiteral("/play")));
        // The page is painted in the picture area, above the sheet.
        const QPoint inPage(width / 2, int(800 * 0.62) - 30);
        // Grabs a new picture at each try, because a page that reports 100 percent loaded may not
        // be on the screen yet. The point is at height 466 (496 - 30), in the middle of the width
        // and well below the page's heading.
        QTRY_VERIFY(near(window->grabWindow().pixelColor(inPage), kPageColour));

        // 17 buttons: the custom server's note first; only sharing keeps the normal look.
        QCOMPARE(state->controls()->count(), 17);
        QStringList looks;
        for (QQuickItem *child : item("controls")->childItems()) {
            // "Button" has 6 letters, so "shareButton" with the look "normal" becomes
            // "share=normal". Children with other names are passed over.
            if (child->objectName().endsWith(QLatin1String("Button")))
                looks.append(child->objectName().chopped(6) + QLatin1Char('=') + child->property("look").toString());
        }
        QCOMPARE(looks.size(), 17);
        QCOMPARE(looks.first(), QStringLiteral("customInfo=dimmed"));
        // 16 dimmed and one normal make up the 17, so no button can have a third look unnoticed.
        QCOMPARE(looks.filter(QStringLiteral("=dimmed")).size(), 16);
        QVERIFY(looks.contains(QStringLiteral("share=normal")));
        const QString size = width > 800 ? QStringLiteral("wide") : QStringLiteral("narrow");
        QVERIFY(window->grabWindow().save(
            QDir(testScreenshotDir()).filePath(QStringLiteral("viewer-%1-custom-page.png").arg(size))));

        // Talk opens the dialog titled with its label.
        QQuickItem *talk = item("talkButton");
        // The centre is mapped to scene coordinates because the click is given in the window's
        // own, while the button's position is relative to its parent.
        QTest::mouseClick(window, Qt::LeftButton, {},
            talk->mapToScene(QPointF(talk->width() / 2, talk->height() / 2)).toPoint());
        QObject *dialog = root->findChild<QObject *>(QStringLiteral("customMediaOnlyDialog"));
        QVERIFY(dialog);
        // Waits until the dialog is fully open, so that the screenshot below does not catch it
        // halfway.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), english("talk"));
        QCOMPARE(dialog->property("text").toString(), english("customStreamingMediaOnlyDisabled"));
        QVERIFY(window->grabWindow().save(QDir(testScreenshotDir())
                                              .filePath(QStringLiteral("viewer-%1-custom-dialog.png").arg(size))));
        // Only the page's own requests reached the server: no command, no event, no signalling.
        for (const LoopbackHttpServer::Request &request : server.requests()) {
            QCOMPARE(request.method, QHttpServerRequest::Method::Get);
            QVERIFY2(!request.path.startsWith(QLatin1String("/api")), qPrintable(request.path));
        }
        // A socket counts as signalling even if nothing was sent on it, so the list must be empty
        // and not just silent.
        QVERIFY(server.webSockets().empty());
        state->dispose();
    }
};

// Written out instead of QTEST_MAIN so that the warm-up can run after the application exists and
// before the test makes its first window. The warm-up object is declared before the test and
// outlives it.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The web engine's shared graphics context, made as the app makes it, before any window.
    StartupWarmUp warmUp;
    warmUp.finish();
    TestViewerPlaybackPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewer_playback_page.moc"
