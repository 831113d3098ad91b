#pragma once

#include <memory>

#include <QObject>

/**
 * Turns SIGTERM, SIGINT and SIGHUP (a logout or shutdown, Ctrl-C, a closed terminal) into quitRequested() on the
 * UI thread, so that a program quits as when its window closes: aboutToQuit runs, what was typed is stored, the
 * camera is released and the profile lock removed, where a signal's default action would end the process at once.
 * The handler only writes a byte to a socket pair, which is all a signal handler may safely do; the UI thread
 * reads it. One instance per process, made after the application object; the signals take their default action
 * again when it goes.
 */
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

Q_SIGNALS:
    /// One of the signals arrived (`signalNumber` names it); emitted on the UI thread, once for each arrival.
    void quitRequested(int signalNumber);

private:
    struct Private;
    std::unique_ptr<Private> _d;
};
