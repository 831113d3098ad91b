#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "models/baby_monitor_settings.h"

class ViewerScreenState;
Q_MOC_INCLUDE("features/viewer/session/viewer_screen_state.h")

/**
 * The night-light sheet: the working mode ("flashlight" or "screen"), brightness, colour and recent colours,
 * taken from the current child's settings each time the sheet opens. Off sends `night_light_off` and keeps the
 * settings; turn on stores the choice with the colour at the front of the recent colours, then tells the camera.
 * The working values live only while the sheet is open.
 */
class NightLightSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewerScreenState *screenState READ screenState WRITE setScreenState NOTIFY screenStateChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(bool screenMode READ screenMode NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    /// The working colour's ARGB value: a chip or swatch is selected when its own equals it.
    Q_PROPERTY(double colorArgb READ colorArgb NOTIFY changed)
    /// The preview's colour: white for the torch, else the working colour.
    Q_PROPERTY(QColor previewColor READ previewColor NOTIFY changed)
    /// The custom-colour chip's icon is black on a light working colour.
    Q_PROPERTY(bool customIconDark READ customIconDark NOTIFY changed)
    /// [{"color", "argb"}] of the presets and of the working recent colours.
    Q_PROPERTY(QVariantList presetColors READ presetColors CONSTANT)
    Q_PROPERTY(QVariantList recentColors READ recentColorsForView NOTIFY changed)
    /// The working recent colours as colours, for the picker.
    Q_PROPERTY(QVariantList recentPickerColors READ recentPickerColors NOTIFY changed)

public:
    static constexpr double kMinBrightness = 0.05;
    static constexpr double kMaxBrightness = 1.0;
    static constexpr int kMaxRecentColors = 5;
    static constexpr double kDarkIconLuminance = 0.55;
    static const QList<QRgb> kPresetColors;

    explicit NightLightSheetState(QObject *parent = nullptr);

    ViewerScreenState *screenState() const;
    void setScreenState(ViewerScreenState *screen);

    /// The sheet opens: the working values from the current settings.
    Q_INVOKABLE void load();
    /// The picker came back with a colour: it becomes the working colour and the front of the recent colours.
    Q_INVOKABLE void takePickedColor(const QColor &color);
    Q_INVOKABLE void turnOff();
    Q_INVOKABLE void turnOn();

    const QString &mode() const { return _mode; }
    void setMode(const QString &mode);
    bool screenMode() const { return _mode == QLatin1String("screen"); }
    double brightness() const { return _brightness; }
    void setBrightness(double brightness);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    double colorArgb() const { return double(_color.rgba()); }
    QColor previewColor() const { return screenMode() ? _color : QColor(Qt::white); }
    bool customIconDark() const { return relativeLuminance(_color) > kDarkIconLuminance; }
    QVariantList presetColors() const;
    const QList<QColor> &recentColors() const { return _recent; }
    QVariantList recentColorsForView() const;
    QVariantList recentPickerColors() const;

    /// The colour made opaque first, then the list's others (made opaque) that differ from it; five at most.
    static QList<QColor> _withRecentColor(const QList<QColor> &colors, const QColor &color);
    /// The settings' stored recent colours that are not fully transparent, five at most.
    static QList<QColor> _recentNightLightColors(const BabyMonitorSettings &settings);
    /// "#rrggbb" in lower case: the alpha is never sent.
    static QString _colorToHex(const QColor &color);
    /// The sRGB relative luminance, 0 (black) to 1 (white).
    static double relativeLuminance(const QColor &color);
    static double clampBrightness(double brightness);

Q_SIGNALS:
    void screenStateChanged();
    void changed();
    /// The choice could not be stored: the page shows `text`.
    void storeFailed(const QString &text);

private:
    QPointer<ViewerScreenState> _screen;
    QString _mode = QStringLiteral("flashlight");
    double _brightness = 0.85;
    QColor _color = QColor(Qt::white);
    QList<QColor> _recent;
};
