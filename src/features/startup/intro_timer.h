#pragma once

#include <QObject>
#include <QTimer>

/**
 * The one-shot timer of the start-up gate. A virtual seam, so that tests drive the gate's clock by hand instead
 * of waiting on the wall clock. Lives on the UI thread; destroying it cancels it.
 */
class IntroTimer : public QObject
{
    Q_OBJECT

public:
    explicit IntroTimer(QObject *parent = nullptr);

    /// Starts (or restarts) the countdown; fired() follows once after `intervalMs`.
    virtual void start(int intervalMs);
    virtual void cancel();
    virtual bool isActive() const;

Q_SIGNALS:
    void fired();

private:
    QTimer _timer;
};
