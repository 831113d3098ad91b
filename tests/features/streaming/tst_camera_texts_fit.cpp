// The camera screen and each of its sheets in every language with a complete table (and in Arabic and Japanese),
// on a real X display at a phone-like and a desktop width: no label may be elided or run out of its box unless the
// view says it may (a stream address, a device name). Arabic mirrors the screen. Screenshots of every step go to
// <build>/screenshots/languages/ for a person to look at.
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "camera_test_fixture.h"
#include "features/startup/app_shell.h"
#include "platform/media/media_runtime.h"
#include "support/cloud_stand_in.h"
#include "support/cut_texts.h"
#include "support/quick_items.h"
#include "support/test_paths.h"

// Loads the camera screen into a real QML window, switches that window through several languages
// and gathers the texts that are cut, so one failure can name them together. A test function first
// calls openScreen, which builds the state, the engine and the window on the installation and
// shell that init made. The helpers for finding, opening, closing and grabbing then work through
// _window, so they need openScreen to have succeeded. A sheet has to be closed before the next one
// opens, because the search for the open sheet takes the first visible popup.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

namespace {

const QStringList kLanguages { "en", "nl", "de", "fr", "es", "ar", "ja" };

} // namespace

class TestCameraTextsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        MediaRuntime::requestTestSource(true);
        QDir().mkpath(screenshotDir());
        // Has to succeed before init, which takes its addresses from this server. A failure here
        // keeps the test functions from running.
        QVERIFY(_cloud.start());
    }

    void init()
    {
        // init runs before each data row too, so the wide row does not inherit the last language
        // of the narrow one.
        _installation = std::make_unique<CameraInstallation>(_cloud.httpBase(), _cloud.relayUrl());
        _installation->setSettings({ .showQualityOverlay = true,
            .showTimeOverlay = true,
            .requireViewerApproval = false,
            .cloudStreaming = false,
            .localNetworkStreaming = true });
        _installation->appState->markStreamHelpSeen();
        QVERIFY(allocateEarlier(_cloud.httpBase(), *_installation->appState));
        _shell = std::make_unique<AppShell>(*_installation->appState, QStringList { QStringLiteral("en-US") });
        // The QML in openScreen binds to AppShell.texts, so the instance is set before that
        // component is created.
        AppShell::setInstance(_shell.get());
    }

    // Goes from user to used: the window before its engine, both before the state their bindings
    // read, and the installation last because the state and the shell were built on its appState.
    // It also runs after a test that ended early, when resetting an empty pointer does nothing.
    void cleanup()
    {
        _root.reset();
        _engine.reset();
        _state.reset();
        _shell.reset();
        _installation.reset();
    }

    void everyLabelFitsInEveryLanguage_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void everyLabelFitsInEveryLanguage()
    {
        QFETCH(int, width);
        QVERIFY(openScreen(width, 800));
        const QString size = width > 800 ? QStringLiteral("wide") : QStringLiteral("narrow");
        QStringList cut;
        for (const QString &language : kLanguages) {
            _installation->appState->setLocale(language);
            // The open window is kept and only its texts change, so measuring waits until the
            // shell reports the new language.
            QTRY_COMPARE(_shell->texts()->language(), language);
            QTest::qWait(100); // one frame for the new texts' layout
            // Used for both report lines and file names: German at 420 gives "de-narrow", hence
            // "de-narrow-camera.png".
            const QString prefix = QStringLiteral("%1-%2").arg(language, size);
            check(cut, prefix + QStringLiteral(" camera"), _window->contentItem());
            shoot(prefix + QStringLiteral("-camera"));

            // These are functions of the QML screen, called by name; a failure prints the name
            // that did not open a sheet.
            for (const char *opener : { "openActiveViewers", "openPairing", "openCasting" }) {
                QQuickItem *sheet = openSheet(opener);
                QVERIFY2(sheet, opener);
                check(cut, prefix + u' ' + QLatin1String(opener), sheet);
                shoot(prefix + u'-' + QLatin1String(opener));
                closeSheet();
            }

            QQuickItem *settings = openSheet("openStreamSettings");
            QVERIFY(settings);
            QQuickItem *tabs = findItem(settings, QLatin1String("tabs"));
            QVERIFY(tabs);
            for (int tab = 0; tab < tabs->property("count").toInt(); ++tab) {
                tabs->setProperty("currentIndex", tab);
                QTest::qWait(100);
                check(cut, prefix + QStringLiteral(" settings tab %1").arg(tab), settings);
                shoot(prefix + QStringLiteral("-settings-%1").arg(tab));
            }
            closeSheet();

            // This sheet is opened through the state instead of a function of the screen, so
            // openSheet is bypassed and only its waiting half is used.
            _state->showConnectionModesSheet();
            QQuickItem *routes = waitForSheet();
            QVERIFY(routes);
            check(cut, prefix + QStringLiteral(" routes"), routes);
            shoot(prefix + QStringLiteral("-routes"));
            closeSheet();
        }
        // Checked after the last language, so the message lists the findings of the whole walk,
        // one per line.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Arabic mirrors the screen: the stop control moves to the right edge, the QR tile to the left, and a sheet
    // stays centred within the window.
    void arabicMirrorsTheScreen()
    {
        // Set before the window exists, so this covers a first layout in Arabic, while the other
        // test covers a switch in an open window.
        _installation->appState->setLocale(QStringLiteral("ar"));
        QVERIFY(openScreen(1280, 800));
        QQuickItem *stop = item("stopButton");
        QQuickItem *qr = item("qrTile");
        QVERIFY(stop && qr);
        // Mirroring moves an item but leaves its own coordinates alone, so x = width is still its
        // right edge; that edge must lie beyond 1240 of 1280.
        QVERIFY(stop->mapToScene(QPointF(stop->width(), 0)).x() > 1280 - 40);
        QVERIFY(qr->mapToScene(QPointF(0, 0)).x() < 40);

        QQuickItem *sheet = openSheet("openPairing");
        QVERIFY(sheet);
        QQuickItem *share = findItem(sheet, QLatin1String("pairingShare"));
        QVERIFY(share);
        QVERIFY(share->property("mirrored").toBool()); // the popups on the overlay mirror too
        QCOMPARE(qRound(sheet->width()), 640);
        // A centred sheet of 640 in a window of 1280 starts at 320; rounding absorbs fractions of
        // a pixel.
        QCOMPARE(qRound(sheet->mapToScene(QPointF(0, 0)).x()), (1280 - 640) / 2);
        closeSheet();

        // The camera's values join their labels through placeholders, each kept whole as a bidi isolate.
        const QString battery = _shell->texts()->t(QStringLiteral("battery"), QStringLiteral("ar"));
        // U+2068 opens the isolate and U+2069 closes it, so the right-to-left text around "100%"
        // cannot reorder it. Only the end is compared, which leaves the rest of the pill free.
        QVERIFY(item("statusPillText")->property("text").toString().endsWith(
            battery + QStringLiteral(": ") + QChar(0x2068) + QStringLiteral("100%") + QChar(0x2069)));
    }

private:
    static QString screenshotDir() { return testScreenshotDir(); }

    bool openScreen(int width, int height)
    {
        _state = std::make_unique<StreamScreenState>(*_installation->appState);
        StreamScreenState::Timing timing = fastTiming();
        timing.statusIntervalMs = 20'000;
        timing.alertIntervalMs = 20'000;
        _state->setTiming(timing);
        // Attached before initState, so a start that finishes within that call is recorded as
        // well.
        QSignalSpy started(_state.get(), &StreamScreenState::startFinished);
        _engine = std::make_unique<QQmlApplicationEngine>();
        _engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_engine.get());
        // Dressed as the root view dresses every screen: sentence case, mirrored for right-to-left languages.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { id: w; visible: true; color: 'black'\n"
                          "  font.capitalization: Font.MixedCase\n"
                          "  LayoutMirroring.enabled: AppShell.texts.rightToLeft\n"
                          "  LayoutMirroring.childrenInherit: true\n"
                          "  property StreamScreenState screenState\n"
                          "  StreamScreen { objectName: 'screen'; anchors.fill: parent; screenState: w.screenState } }",
            QUrl());
        if (component.isError()) {
            qWarning() << component.errors();
            return false;
        }
        // Passed at creation, so the screen's first bindings already see the state and the window
        // appears at the tested size.
        QObject *made = component.createWithInitialProperties(
            { { "screenState", QVariant::fromValue(_state.get()) }, { "width", width }, { "height", height } });
        if (!made) {
            qWarning() << component.errorString();
            return false;
        }
        // Ownership is taken before the cast, so an object that is not a window is still freed.
        _root.reset(made);
        _window = qobject_cast<QQuickWindow *>(made);
        if (!_window || !QTest::qWaitForWindowExposed(_window))
            return false;
        _state->initState();
        // wait() only notices signals that arrive during the wait, so the spy's record decides
        // when the start finished earlier.
        if (!started.wait(kTestWaitBackstopMs) && started.isEmpty())
            return false;
        return QTest::qWaitFor([this] { return _state->hasSession(); }, kTestWaitBackstopMs);
    }

    QQuickItem *item(const char *name) const { return findItem(_window->contentItem(), QLatin1String(name)); }

    // The popup item of the sheet that is open on the window's overlay, once its opening transition is over.
    QQuickItem *openedSheet() const
    {
        QQuickItem *overlay = nullptr;
        for (QQuickItem *child : _window->contentItem()->childItems()) {
            // The overlay and popup item classes are private to Qt Quick Controls, so they are
            // matched by class name.
            if (child->inherits("QQuickOverlay"))
                overlay = child;
        }
        if (!overlay)
            return nullptr;
        for (QQuickItem *child : overlay->childItems()) {
            if (child->isVisible() && child->inherits("QQuickPopupItem") && child->width() > 0)
                return child;
        }
        return nullptr;
    }
    QQuickItem *waitForSheet()
    {
        if (!QTest::qWaitFor([this] { return openedSheet() != nullptr; }, kTestWaitBackstopMs))
            return nullptr;
        QTest::qWait(400); // the sheet's rise
        // Looked up again, since the popup found before the pause may have gone by now.
        return openedSheet();
    }
    QQuickItem *openSheet(const char *opener)
    {
        QQuickItem *screen = item("screen");
        if (!screen || !QMetaObject::invokeMethod(screen, opener))
            return nullptr;
        return waitForSheet();
    }
    void closeSheet()
    {
        // The popup item's owner is the sheet itself (a Popup or Drawer).
        QQuickItem *sheet = openedSheet();
        // parent() is the QObject owner; parentItem() would give the overlay.
        QVERIFY(sheet && QMetaObject::invokeMethod(sheet->parent(), "close"));
        // Without this wait the next openSheet could return the sheet that is still closing. A
        // QVERIFY in a helper leaves only the helper: the test is marked failed but its caller
        // carries on.
        QVERIFY(QTest::qWaitFor([this] { return openedSheet() == nullptr; }, kTestWaitBackstopMs));
    }

    // Fails nothing itself; it adds lines such as "ar-wide routes | " followed by the text, and
    // the caller judges the list at the end.
    void check(QStringList &cut, const QString &where, QQuickItem *from)
    {
        QStringList here;
        CutTexts::collect(from, here);
        for (const QString &text : std::as_const(here))
            cut << where + QStringLiteral(" | ") + text;
    }

    void shoot(const QString &name)
    {
        const QImage image = _window->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(QDir(screenshotDir()).filePath(name + QStringLiteral(".png"))));
    }

    CloudStandIn _cloud;
    std::unique_ptr<CameraInstallation> _installation;
    std::unique_ptr<AppShell> _shell;
    std::unique_ptr<StreamScreenState> _state;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::unique_ptr<QObject> _root;
    // Not owned: it points at the object in _root and is valid only as long as that lives.
    QQuickWindow *_window = nullptr;
};

QTEST_MAIN(TestCameraTextsFit)
#include "tst_camera_texts_fit.moc"
