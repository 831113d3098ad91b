#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QObject>
#include <QString>

#include "models/baby_monitor_settings.h"
#include "models/json_support.h"

/**
 * What lights or darkens the room from the camera station: the camera's torch, the screen light (the night-light
 * layer in its colour and brightness), the black screen, and night mode, which turns the torch with it. A torch the
 * camera refuses stays off.
 *
 * Lives on the UI thread, owned by the camera screen. `changed` follows each change the view shows; the black screen
 * set by a command and the state taken at the start are reported by the caller.
 */
class StationLights : public QObject
{
    Q_OBJECT
public:
    /// The camera's torch, reached through the capture.
    struct Torch
    {
        std::function<bool()> available; ///< a camera is open and has delivered its first picture
        std::function<bool(bool on)> set; ///< true when the camera took it
        std::function<void()> refused; ///< tells the user the camera has no light
    };

    explicit StationLights(Torch torch, QObject *parent = nullptr);

    bool nightMode() const { return _nightMode; }
    bool lightOn() const { return _lightOn; }
    bool screenLightOn() const { return _screenLightOn; }
    bool screenBlackout() const { return _screenBlackout; }
    qint64 nightLightColor() const { return _nightLightColor; }
    QColor nightLightQColor() const { return QColor::fromRgba(QRgb(quint32(_nightLightColor))); }
    double nightLightBrightness() const { return _nightLightBrightness; }
    /// The black screen or the screen light lies over the preview.
    bool coversScreen() const { return _screenBlackout || _screenLightOn; }

    /// The stored night mode and night-light look, as the session starts.
    void takeSettings(const BabyMonitorSettings &settings);
    /// Night mode as the stored settings say after the stream settings sheet (the torch stays as it is).
    void setNightMode(bool on) { _nightMode = on; }
    /// The "night_mode" command: night mode flips and the torch follows it.
    void toggleNightMode();
    /// The "night_light" command: the screen light (mode "screen") or the torch, with an optional brightness and
    /// colour. A brightness of another type throws JsonTypeError before anything changes.
    void applyNightLight(const Json &options);
    void turnOffNightLight();
    /// The "light" command: a lit screen light goes off, else the torch flips.
    void toggleLight();
    void setLight(bool on, bool showError = true);
    void turnOffScreenLight();
    void setScreenBlackout(bool on) { _screenBlackout = on; }
    /// A tap on the black layer.
    void clearScreenBlackout();
    /// An online video is about to show: neither layer may hide it.
    void uncoverScreen();
    /// The camera was switched: the new one starts with its torch off.
    void torchLost() { _lightOn = false; }

    /// Six hexadecimal digits (an optional leading "#", surrounding blanks ignored) as an opaque colour, else
    /// the fallback.
    static qint64 parseHexColor(const std::optional<QString> &text, qint64 fallback);

Q_SIGNALS:
    void changed();

private:
    Torch _torch;
    bool _nightMode = false;
    bool _lightOn = false;
    bool _screenBlackout = false;
    bool _screenLightOn = false;
    double _nightLightBrightness = 0.85;
    qint64 _nightLightColor = BabyMonitorSettings::kOpaqueWhite;
};
