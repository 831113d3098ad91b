/*
 * Keeps the state of the torch, the screen light, the black layer and night mode, and changes it
 * on command. Torch changes go through setLight, which records what the camera accepted rather
 * than what was asked. A night-light command reads its options first, then lights either the
 * screen or the torch and puts the other out.
 */
#include "features/streaming/capture/station_lights.h"

#include <algorithm>

#include <QRegularExpression>

namespace {

// A missing key and a value of another type both read as none, so neither throws.
std::optional<QString> textOption(const Json &options, const char *key)
{
    const auto found = options.find(key);
    if (found == options.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

StationLights::StationLights(Torch torch, QObject *parent)
    : QObject(parent)
    , _torch(std::move(torch))
{
}

void StationLights::takeSettings(const BabyMonitorSettings &settings)
{
    _nightMode = settings.nightMode();
    _nightLightBrightness = settings.nightLightBrightness();
    _nightLightColor = settings.nightLightColor();
}

void StationLights::toggleNightMode()
{
    _nightMode = !_nightMode;
    // The torch may already match, having been switched separately. Night mode keeps its new value
    // even when the torch refuses.
    if (_nightMode != _lightOn)
        setLight(_nightMode, false);
}

void StationLights::setLight(bool on, bool showError)
{
    // Without a ready camera the state stays as it is and no refusal is shown, whatever showError
    // says.
    if (!_torch.available())
        return;
    if (_torch.set(on)) {
        _lightOn = on;
    } else {
        _lightOn = false;
        if (showError)
            _torch.refused();
    }
    Q_EMIT changed();
}

qint64 StationLights::parseHexColor(const std::optional<QString> &text, qint64 fallback)
{
    if (!text)
        return fallback;
    QString digits = text->trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // Six plain digits only: toUInt alone would also take a sign or a "0x".
    static const QRegularExpression kSixDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{6}")));
    if (!kSixDigits.match(digits).hasMatch())
        return fallback;
    // The alpha byte is forced to FF: "#102030" becomes 0xFF102030. Widening from unsigned keeps
    // the result positive.
    return qint64(0xFF000000u | digits.toUInt(nullptr, 16));
}

void StationLights::applyNightLight(const Json &options)
{
    // Read before anything changes: a brightness of another type ends the command here.
    const std::optional<double> brightness = JsonRead::number(options, "brightness");
    // A missing mode, or one that is not text, compares unequal and so selects the torch.
    const bool screen = textOption(options, "mode") == QStringLiteral("screen");
    // The range keeps the light visible: 0 becomes 0.05, and 2 becomes 1.
    if (brightness)
        _nightLightBrightness = std::clamp(*brightness, 0.05, 1.0);
    _nightLightColor = parseHexColor(textOption(options, "color"), _nightLightColor);
    if (screen) {
        setLight(false, false);
        _screenLightOn = true;
        _screenBlackout = false;
        // A desktop application cannot set the display's brightness: the night-light layer shows its colour at
        // that brightness instead.
    } else {
        turnOffScreenLight();
        setLight(true, true);
    }
    Q_EMIT changed();
}

void StationLights::turnOffScreenLight()
{
    _screenLightOn = false;
    Q_EMIT changed();
}

void StationLights::turnOffNightLight()
{
    setLight(false, false);
    turnOffScreenLight();
}

void StationLights::toggleLight()
{
    if (_screenLightOn)
        turnOffScreenLight();
    else
        setLight(!_lightOn, true);
}

void StationLights::clearScreenBlackout()
{
    if (!_screenBlackout)
        return;
    _screenBlackout = false;
    Q_EMIT changed();
}

// Emits no signal itself, unlike clearScreenBlackout.
void StationLights::uncoverScreen()
{
    _screenBlackout = false;
    _screenLightOn = false;
}
