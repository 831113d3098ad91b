#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class DesktopNotifications;
struct ViewerScreenOptions;

/**
 * What one viewer alert does, in this order and each only when its switch is on: the alert sound, vibration (a
 * desktop has none), a desktop notification with a snack bar of the same text, and a short flash of the screen.
 * A notification that cannot be shown costs only the notification. Reads the switches from the screen's options
 * at each alert. UI thread only; stop() ends a running flash for good.
 */
class ViewerAlertActions : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFlashMs = 650;

    explicit ViewerAlertActions(const ViewerScreenOptions &options, QObject *parent = nullptr);

    /// The alert sound; nothing plays without one.
    void setAlertSound(std::function<void()> play) { _playAlertSound = std::move(play); }
    /// The desktop's notifications; none shows without them.
    void setNotifications(DesktopNotifications *notifications) { _notifications = notifications; }
    /// The clock of the notification ids; tests run their own.
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }
    void setFlashMs(int ms) { _flash.setInterval(ms); }

    void _triggerViewerAlert(const QString &text);
    bool flashVisible() const { return _flash.isActive(); }
    void stop();

Q_SIGNALS:
    void snackBarRequested(const QString &text);
    /// The flash began or ended.
    void flashChanged();

private:
    const ViewerScreenOptions &_options;
    std::function<void()> _playAlertSound;
    DesktopNotifications *_notifications = nullptr;
    std::function<QDateTime()> _clock;
    QTimer _flash;
    bool _stopped = false;
};
