// The camera station on the test sources (a loud tone and a scrolling picture) with its event history opened from
// the camera screen, on a real X display: the history shows the camera's own alerts as they are recorded.
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "../streaming/camera_test_fixture.h"
#include "features/monitor_history/monitor_event_history_state.h"
#include "features/startup/app_shell.h"
#include "platform/media/media_runtime.h"
#include "support/cloud_stand_in.h"
#include "support/quick_items.h"

// The QML module is linked in as a static plugin. This reference keeps the linker from dropping
// it, and without it the import of Velmora.Features below could not be resolved.
Q_IMPORT_QML_PLUGIN(Velmora_FeaturesPlugin)

class TestCameraStationHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The source and its look are set before the test builds its installation, so the camera
        // starts on the tone and the moving bars.
        MediaRuntime::requestTestSource(true);
        // As the monitoring tests run it: RMS level 0.775 against the default 0.35, bars moving 40 px a frame.
        MediaRuntime::TestSourceLook look;
        look.videoPattern = "smpte";
        look.horizontalSpeed = 40;
        look.toneVolume = 0.3;
        MediaRuntime::setTestSourceLook(look);
        QVERIFY(_cloud.start());
    }

    void historyGainsTheCamerasAlertsWhileOpen()
    {
        CameraInstallation installation(_cloud.httpBase(), _cloud.relayUrl());
        AppState &appState = *installation.appState;
        StreamVideoSettings::Fields image;
        // The region covers 0.05 to 0.95 across and 0.05 to 0.65 down, which leaves the lowest 35%
        // of the picture out of it.
        image.motionRegionLeft = 0.05;
        image.motionRegionTop = 0.05;
        image.motionRegionWidth = 0.9;
        image.motionRegionHeight = 0.6;
        installation.setSettings({ .showTimeOverlay = false,
            .requireViewerApproval = false,
            .streamVideoSettings = StreamVideoSettings(image),
            .cloudStreaming = false,
            .localNetworkStreaming = true });
        appState.markStreamHelpSeen();
        QVERIFY(allocateEarlier(_cloud.httpBase(), appState));
        AppShell shell(appState, QStringList { QStringLiteral("en-US") });
        AppShell::setInstance(&shell);

        // Locals are destroyed in reverse order, so the window goes first, then the engine, and
        // only then the shell and the installation that the screens work with.
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The camera screen is pushed on a StackView so that the history can open over it while
        // the camera screen stays alive underneath.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Velmora.Features\n"
                          "ApplicationWindow { visible: true; width: 1280; height: 800\n"
                          "  StackView { objectName: 'navigation'; anchors.fill: parent\n"
                          "    Component.onCompleted: push('qrc:/Velmora/Features/CameraStationScreen.qml') } }",
            QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        // The click below is given in window coordinates, so it waits until the window is really
        // on the display.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The lookup runs anew on each call and gives null when nothing visible has that name.
        // That lets it be retried, and lets it check that an item is absent.
        const auto item = [window](const char *name) { return findVisibleItem(window->contentItem(), QLatin1String(name)); };

        QQuickItem *button = nullptr;
        // The inner parentheses mark an intended assignment: each retry stores the result, so the
        // button is set once the check passes.
        QTRY_VERIFY((button = item("eventHistoryButton")));
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(button->boundingRect().center()).toPoint());
        QTRY_VERIFY(item("MonitorEventHistoryScreen"));
        auto *history = item("MonitorEventHistoryScreen")->findChild<MonitorEventHistoryState *>();
        QVERIFY(history);
        QCOMPARE(history->role(), QStringLiteral("camera"));
        QCOMPARE(history->streamId(), appState.sourceStreamId());
        QCOMPARE(item("historyTitle")->property("text").toString(), QStringLiteral("Event history"));

        // The camera below keeps monitoring: its first alerts of each kind reach the open history.
        QTRY_VERIFY(history->soundTotal() >= 1 && history->motionTotal() >= 1);
        // The text is compared with retries because it may follow the state's totals a little
        // later. Both sides are read again on each try, so an alert arriving meanwhile does no
        // harm.
        QTRY_COMPARE(item("historyTotals")->property("text").toString(),
            QStringLiteral("Sound: %1  |  Motion: %2").arg(history->soundTotal()).arg(history->motionTotal()));
        // The totals span days while the tiles show one day. They agree here because the alerts
        // were recorded during this run.
        QCOMPARE(history->dayTiles().size(), history->soundTotal() + history->motionTotal());
        QTRY_VERIFY(item("timelineRow"));
        QVERIFY(!item("timelineEmpty"));
        for (const MonitorEventHistoryEntry &entry : appState.monitorEventHistory())
            QCOMPARE(entry.role(), QStringLiteral("camera"));
    }

private:
    CloudStandIn _cloud;
};

QTEST_MAIN(TestCameraStationHistory)
#include "tst_camera_station_history.moc"
