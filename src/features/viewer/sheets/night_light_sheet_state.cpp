/*
 * Holds a working copy of the night light's mode, brightness, colours and recent colours, and
 * turns it into saved settings and commands. load() fills the copy, the setters and the picker
 * change only the copy, and turnOn() saves it before sending it, while turnOff() sends without
 * saving. The static helpers keep no state: they order the recent colours, write a colour as text
 * and judge how light it is.
 */
#include "features/viewer/sheets/night_light_sheet_state.h"

#include <algorithm>
#include <cmath>

#include <QVariantMap>

#include "core/app_state.h"
#include "features/store_write.h"
#include "features/viewer/session/viewer_screen_state.h"

namespace {

QColor opaque(const QColor &color)
{
    QColor made = color;
    made.setAlpha(255);
    return made;
}

QColor fromArgb(qint64 argb)
{
    // The settings hold the colour in 64 bits and only the low 32 count: 4294964438 and -2858 both
    // give 0xFFFFF4D6.
    return QColor::fromRgba(QRgb(quint32(argb)));
}

double linearChannel(double channel)
{
    // Undoes the sRGB transfer curve, which is a straight line near black and a power above it: a
    // channel of 0.5 becomes about 0.214.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QVariantMap swatch(const QColor &color)
{
    // A double holds a 32-bit value exactly, so the views can compare it with colorArgb for
    // equality.
    return { { QStringLiteral("color"), color }, { QStringLiteral("argb"), double(color.rgba()) } };
}

} // namespace

const QList<QRgb> NightLightSheetState::kPresetColors { 0xFFFFFFFF, 0xFFFFF4D6, 0xFFFFD6E3, 0xFFD7F8FF, 0xFFDFFFE5 };

NightLightSheetState::NightLightSheetState(QObject *parent)
    : QObject(parent)
{
}

void NightLightSheetState::setScreenState(ViewerScreenState *screen)
{
    if (_screen == screen)
        return;
    // Nothing is loaded or connected here: the working values stay as they are until load() is
    // called.
    _screen = screen;
    Q_EMIT screenStateChanged();
}

void NightLightSheetState::load()
{
    if (!_screen)
        return;
    const BabyMonitorSettings &settings = _screen->appStateRef().monitorSettings();
    // A stored mode other than "screen" becomes "flashlight", so the mode is one of the two that
    // setMode() accepts.
    _mode = settings.nightLightMode() == QLatin1String("screen") ? QStringLiteral("screen")
                                                                  : QStringLiteral("flashlight");
    _brightness = clampBrightness(settings.nightLightBrightness());
    _color = fromArgb(settings.nightLightColor());
    _recent = _recentNightLightColors(settings);
    Q_EMIT changed();
}

void NightLightSheetState::setMode(const QString &mode)
{
    if (mode != QLatin1String("screen") && mode != QLatin1String("flashlight"))
        return;
    _mode = mode;
    Q_EMIT changed();
}

void NightLightSheetState::setBrightness(double brightness)
{
    _brightness = clampBrightness(brightness);
    Q_EMIT changed();
}

void NightLightSheetState::setColor(const QColor &color)
{
    if (!color.isValid())
        return;
    _color = color;
    Q_EMIT changed();
}

void NightLightSheetState::takePickedColor(const QColor &color)
{
    if (!color.isValid())
        return;
    _color = color;
    // Only the sheet's own list changes. turnOn() builds the saved list from the settings, so a
    // picked colour replaced before then is not stored.
    _recent = _withRecentColor(_recent, color);
    Q_EMIT changed();
}

void NightLightSheetState::turnOff()
{
    if (!_screen || !_screen->isOpen())
        return;
    _screen->_sendMonitorCommand(QStringLiteral("night_light_off"));
    // The flag changes as soon as the command is handed over, without waiting for the camera's
    // answer.
    _screen->setNightLightActive(false);
}

void NightLightSheetState::turnOn()
{
    if (!_screen || !_screen->isOpen())
        return;
    AppState &app = _screen->appStateRef();
    const BabyMonitorSettings &current = app.monitorSettings();
    // The whole stored list, unfiltered: a colour hidden from the sheet still keeps its place behind the new one.
    QList<QColor> stored;
    for (const qint64 argb : current.recentNightLightColors())
        stored.append(fromArgb(argb));
    QList<qint64> recent;
    // The new colour goes in front and the list is cut to five, so a full list without that colour
    // loses its last entry.
    for (const QColor &each : _withRecentColor(stored, _color))
        recent.append(qint64(each.rgba()));

    BabyMonitorSettings::Changes changes;
    changes.nightLightMode = _mode;
    changes.nightLightBrightness = _brightness;
    changes.nightLightColor = qint64(_color.rgba());
    changes.recentNightLightColors = recent;
    // A choice that cannot be stored is said; the light still goes on, as the parent asked.
    const BabyMonitorSettings chosen = current.copyWith(changes);
    StoreWrite::run("the night-light choice", [&] { app.saveMonitorSettings(chosen); },
        [this, &app](const QString &error) { Q_EMIT storeFailed(StoreWrite::failureText(app, error)); });
    // Checked again, since a handler of storeFailed() may close the screen or take it away during
    // the save.
    if (!_screen || !_screen->isOpen())
        return;
    _screen->setNightLightActive(true);
    _screen->_sendMonitorCommand(QStringLiteral("night_light"),
        Json { { "mode", _mode.toStdString() }, { "brightness", _brightness },
            { "color", _colorToHex(_color).toStdString() } });
}

QVariantList NightLightSheetState::presetColors() const
{
    QVariantList list;
    for (const QRgb argb : kPresetColors)
        list.append(swatch(QColor::fromRgba(argb)));
    return list;
}

QVariantList NightLightSheetState::recentColorsForView() const
{
    QVariantList list;
    for (const QColor &color : _recent)
        list.append(swatch(color));
    return list;
}

QVariantList NightLightSheetState::recentPickerColors() const
{
    QVariantList list;
    for (const QColor &color : _recent)
        list.append(color);
    return list;
}

QList<QColor> NightLightSheetState::_withRecentColor(const QList<QColor> &colors, const QColor &color)
{
    const QColor front = opaque(color);
    QList<QColor> result { front };
    for (const QColor &each : colors) {
        // The front colour counts towards the limit: with five other colours given, the first four
        // are kept.
        if (result.size() >= kMaxRecentColors)
            break;
        // Compared in their opaque forms: a translucent copy of the new colour would come back as its twin.
        if (opaque(each).rgba() != front.rgba())
            result.append(opaque(each));
    }
    return result;
}

QList<QColor> NightLightSheetState::_recentNightLightColors(const BabyMonitorSettings &settings)
{
    QList<QColor> result;
    for (const qint64 argb : settings.recentNightLightColors()) {
        if (result.size() >= kMaxRecentColors)
            break;
        const QColor color = fromArgb(argb);
        // A skipped colour does not count towards the limit, so a later one takes its place.
        if (color.alpha() > 0)
            result.append(color);
    }
    return result;
}

QString NightLightSheetState::_colorToHex(const QColor &color)
{
    // The mask drops the alpha, and padding to six digits keeps leading zeros: 0xFF00F4D6 gives
    // "#00f4d6".
    return QStringLiteral("#%1").arg(color.rgba() & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

double NightLightSheetState::relativeLuminance(const QColor &color)
{
    // The weights add up to 1. Pure green gives 0.7152, above kDarkIconLuminance, so its icon is
    // dark; pure red gives 0.2126 and its icon is not.
    return 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF())
        + 0.0722 * linearChannel(color.blueF());
}

double NightLightSheetState::clampBrightness(double brightness)
{
    // NaN would pass through std::clamp unchanged, as its comparisons are false. Either infinity
    // also gives the maximum here, even the negative one.
    if (!std::isfinite(brightness))
        return kMaxBrightness;
    return std::clamp(brightness, kMinBrightness, kMaxBrightness);
}

ViewerScreenState *NightLightSheetState::screenState() const
{
    return _screen;
}
