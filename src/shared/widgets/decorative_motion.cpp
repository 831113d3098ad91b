#include "shared/widgets/decorative_motion.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QJSEngine>
#include <QWindow>

namespace {

// What a person does at a window. Hover events are left out: Qt Quick makes them itself on every frame while the
// pointer rests over a changing scene, so they would keep the loops going that they follow.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// What may show or hide a window (a minimised window is not exposed).
bool changesShown(QEvent::Type type)
{
    return type == QEvent::Expose || type == QEvent::Show || type == QEvent::Hide
        || type == QEvent::WindowStateChange;
}

} // namespace

DecorativeMotion *DecorativeMotion::instance()
{
    static DecorativeMotion *motion = new DecorativeMotion;
    return motion;
}

DecorativeMotion *DecorativeMotion::create(QQmlEngine *, QJSEngine *)
{
    DecorativeMotion *motion = instance();
    QJSEngine::setObjectOwnership(motion, QJSEngine::CppOwnership);
    return motion;
}

DecorativeMotion::DecorativeMotion()
{
    _restTimer.setSingleShot(true);
    _restTimer.setInterval(kDefaultRestAfterMs);
    connect(&_restTimer, &QTimer::timeout, this, &DecorativeMotion::update);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        // Gone with the application, whose event filter it is.
        connect(app, &QObject::destroyed, this, [this] { delete this; });
    }
    // An app that was just started has someone at it.
    _restTimer.start();
    update();
}

void DecorativeMotion::setRestAfterMs(int ms)
{
    _restTimer.setInterval(ms);
}

void DecorativeMotion::wake()
{
    _restTimer.start();
    update();
}

bool DecorativeMotion::eventFilter(QObject *watched, QEvent *event)
{
    // Input only as it reaches a window from the window system: what Qt Quick hands on to its items are copies.
    if (!watched->isWindowType())
        return false;
    if (event->spontaneous() && isInput(event->type()))
        wake();
    else if (changesShown(event->type()))
        update();
    return false;
}

bool DecorativeMotion::anyWindowShown()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isExposed() && window->visibility() != QWindow::Minimized;
    });
}

void DecorativeMotion::update()
{
    const bool running = _restTimer.isActive() && anyWindowShown();
    if (running == _running)
        return;
    _running = running;
    Q_EMIT runningChanged();
}
