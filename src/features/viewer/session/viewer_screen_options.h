#pragma once

#include <QColor>

/**
 * The viewer screen's own choices with their start values: what the status pill shows, the alert options and the
 * sound choices. They live only while the screen is open; the sheets that edit them keep them here.
 */
struct ViewerScreenOptions
{
    bool showQuality = true;
    bool showViewers = true;
    bool showBattery = true;
    bool showConnection = true;
    bool soundAlertEnabled = false;
    bool motionAlertEnabled = false;
    bool notifyPush = true;
    bool notifySound = true;
    bool notifyVibrate = true;
    bool notifyFlash = false;
    QColor flashColor = QColor(0xE5, 0x39, 0x35, 128);
    double whiteNoiseVolume = 0.65;
    int whiteNoiseTimerMinutes = 0; ///< 0: no stop timer
    int lullabyTimerMinutes = 0;
};
