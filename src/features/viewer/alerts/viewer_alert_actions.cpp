#include "features/viewer/alerts/viewer_alert_actions.h"

#include "features/features_log.h"
#include "features/viewer/session/viewer_screen_options.h"
#include "platform/desktop_notifications.h"
#include "platform/future_callbacks.h"

namespace {

const QString kNotificationTitle = QStringLiteral("Velmora");
constexpr qint64 kNotificationIdModulo = 100000;

} // namespace

ViewerAlertActions::ViewerAlertActions(const ViewerScreenOptions &options, QObject *parent)
    : QObject(parent)
    , _options(options)
{
    _flash.setSingleShot(true);
    _flash.setInterval(kFlashMs);
    connect(&_flash, &QTimer::timeout, this, &ViewerAlertActions::flashChanged);
}

void ViewerAlertActions::_triggerViewerAlert(const QString &text)
{
    if (_stopped)
        return;
    if (_options.notifySound && _playAlertSound)
        _playAlertSound();
    // _options.notifyVibrate: a desktop cannot vibrate, so the switch changes nothing here.
    if (_options.notifyPush) {
        if (_notifications) {
            const QDateTime now = _clock ? _clock() : QDateTime::currentDateTime();
            const int id = int(now.toMSecsSinceEpoch() % kNotificationIdModulo);
            // Not waited for; a refusal is already in the platform's log.
            whenSettled(_notifications->show(id, kNotificationTitle, text), this, [](uint) {},
                [](const std::exception_ptr &) {});
        }
        Q_EMIT snackBarRequested(text);
    }
    if (_options.notifyFlash) {
        const bool wasVisible = _flash.isActive();
        _flash.start(); // a second alert within the flash makes it last 650 ms from now
        if (!wasVisible)
            Q_EMIT flashChanged();
    }
}

void ViewerAlertActions::stop()
{
    // Silent: the screen that stops it is closing and redraws nothing.
    _stopped = true;
    _flash.stop();
}
