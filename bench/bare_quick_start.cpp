// The start-up benchmark's baselines: the least a Qt Quick program does before its first frame. With no argument,
// one window with one Rectangle. With --styled, the least a program in the app's style does: an ApplicationWindow
// with the intro's three texts as Quick Controls labels (the style comes from QT_QUICK_CONTROLS_STYLE; the
// benchmark sets Material, as the app does). Either says "first frame shown" as the app does, then keeps running
// until it is ended.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kOneRectangle = "import QtQuick\n"
                                      "Window { width: 400; height: 700; visible: true\n"
                                      "    Rectangle { anchors.fill: parent; color: \"#2b2d42\" } }\n";

// The intro's name, tagline and feature sentence at the intro's sizes and weights.
constexpr const char *kStyledLabels
    = "import QtQuick\n"
      "import QtQuick.Controls\n"
      "import QtQuick.Layouts\n"
      "ApplicationWindow { width: 400; height: 700; visible: true\n"
      "    ColumnLayout { anchors.centerIn: parent\n"
      "        Label { text: \"Velmora\"; font.pixelSize: 36; font.weight: Font.ExtraBold }\n"
      "        Label { text: \"Calm nights, close by\"; font.pixelSize: 16; font.weight: Font.Medium }\n"
      "        Label { text: \"Hear and see your baby from any room\"; font.pixelSize: 14 } } }\n";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const bool styled = argc > 1 && std::strcmp(argv[1], "--styled") == 0;
    QQmlApplicationEngine engine;
    engine.loadData(styled ? kStyledLabels : kOneRectangle);
    auto *window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    // Told on the UI thread, as the app tells it.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [] {
            static bool said = false;
            if (!said) {
                said = true;
                std::fprintf(stderr, "first frame shown\n");
                std::fflush(stderr);
            }
        },
        Qt::QueuedConnection);
    return app.exec();
}
