#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QWindow;

/**
 * Whether the views' decorative loops (the bobbing accents, the breathing mark, the sleeping baby) may run: while a
 * window of the app is shown and someone has used it lately. A window left alone draws nothing: on a software
 * renderer each frame of a loop redraws the whole window, and a monitor is left open all night. The loops come to
 * rest `restAfterMs` after the last key, click, wheel or pointer move on one of the app's windows, and start again
 * with the next one (singleton `DecorativeMotion`).
 *
 * A view's loop runs with `running: visible && DecorativeMotion.running` and `alwaysRunToEnd: true`, so that it
 * ends its swing where it started rather than freezing half way.
 */
class DecorativeMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    static constexpr int kDefaultRestAfterMs = 30'000;

    /// The one process-wide instance (made on first use; it watches the application's input from then on).
    static DecorativeMotion *instance();
    static DecorativeMotion *create(QQmlEngine *, QJSEngine *);

    bool running() const { return _running; }
    int restAfterMs() const { return _restTimer.interval(); }
    /// How long after the last input the loops come to rest; takes effect from the next input.
    void setRestAfterMs(int ms);
    /// As if someone had just used a window: the loops run again for `restAfterMs`.
    void wake();

Q_SIGNALS:
    void runningChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DecorativeMotion();
    void update();
    static bool anyWindowShown();

    QTimer _restTimer;
    bool _running = false;
};
