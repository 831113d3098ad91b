// The start-up benchmark's baseline: the least a Qt Quick program does before its first frame, one window with one
// Rectangle. It says "first frame shown" as the app does, then keeps running until it is ended.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 400; height: 700; visible: true\n"
                    "    Rectangle { anchors.fill: parent; color: \"#2b2d42\" } }\n");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    // Told on the UI thread, as the app tells it.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "first frame shown\n");
            std::fflush(stderr);
        }
    }, Qt::QueuedConnection);
    return app.exec();
}
