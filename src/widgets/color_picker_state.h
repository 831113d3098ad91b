#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/**
 * The working colour of the colour picker: hue, saturation and value of the opaque colour, and the alpha apart.
 * The plane maps saturation left to right and value top to bottom; a press anywhere on it (or beyond its edges,
 * clamped) picks both. Without alpha the picked colour is always opaque. Lives only while the picker is open.
 */
class ColorPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal hue READ hue WRITE setHue NOTIFY changed)
    Q_PROPERTY(qreal saturation READ saturation NOTIFY changed)
    Q_PROPERTY(qreal value READ value NOTIFY changed)
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha NOTIFY changed)
    Q_PROPERTY(bool includeAlpha READ includeAlpha NOTIFY changed)
    Q_PROPERTY(QColor color READ color NOTIFY changed)
    Q_PROPERTY(QColor opaqueColor READ opaqueColor NOTIFY changed)
    Q_PROPERTY(QColor hueColor READ hueColor NOTIFY changed)
    Q_PROPERTY(int transparencyPercent READ transparencyPercent NOTIFY changed)
    Q_PROPERTY(int alphaByte READ alphaByte NOTIFY changed)
    Q_PROPERTY(QVariantList recentColors READ recentColors NOTIFY changed)
    Q_PROPERTY(qreal planeHeight READ planeHeight CONSTANT)
    /// The marker's centre as fractions of the plane's width and height.
    Q_PROPERTY(qreal markerFractionX READ markerFractionX NOTIFY changed)
    Q_PROPERTY(qreal markerFractionY READ markerFractionY NOTIFY changed)

public:
    static constexpr qreal kPlaneMinWidth = 180;
    static constexpr qreal kPlaneMaxWidth = 420;
    static constexpr qreal kPlaneHeight = 180;

    explicit ColorPickerState(QObject *parent = nullptr);

    /// Starts from `color`; its alpha counts only with `includeAlpha`. `recentColors`: QColor values.
    Q_INVOKABLE void reset(const QColor &color, bool includeAlpha, const QVariantList &recentColors = {});
    /// A press or drag at (x, y) on a plane of that size.
    Q_INVOKABLE void pressPlane(qreal x, qreal y, qreal width, qreal height);
    /// A recent swatch: its hue, saturation and value; the alpha stays.
    Q_INVOKABLE void pickRecent(const QColor &color);
    /// The plane's width for the width available.
    Q_INVOKABLE qreal planeWidth(qreal available) const;
    /// The marker's centre on a plane of that size.
    qreal markerX(qreal width) const { return markerFractionX() * width; }
    qreal markerY(qreal height) const { return markerFractionY() * height; }
    qreal markerFractionX() const;
    qreal markerFractionY() const;

    static qreal planeHeight() { return kPlaneHeight; }
    qreal hue() const { return _hue; }
    void setHue(qreal hue);
    qreal saturation() const { return _saturation; }
    qreal value() const { return _value; }
    qreal alpha() const { return _alpha; }
    void setAlpha(qreal alpha);
    bool includeAlpha() const { return _includeAlpha; }
    QColor color() const;
    QColor opaqueColor() const;
    QColor hueColor() const;
    int transparencyPercent() const;
    int alphaByte() const;
    const QVariantList &recentColors() const { return _recentColors; }

Q_SIGNALS:
    void changed();

private:
    void _setHsv(const QColor &opaque);

    qreal _hue = 0; ///< degrees, 0..360
    qreal _saturation = 0;
    qreal _value = 1;
    qreal _alpha = 1;
    bool _includeAlpha = false;
    QVariantList _recentColors;
};
