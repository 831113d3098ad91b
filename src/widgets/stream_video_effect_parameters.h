#pragma once

#include <QMatrix4x4>
#include <QObject>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>

class StreamVideoSettings;

/**
 * What StreamVideoEffects.qml draws with: the image settings in, the shader's colour matrix and the two transforms
 * out. The colour matrix works on normalised, straight (not premultiplied) RGBA; the shader undoes Qt Quick's
 * premultiplication around it. Lives on the UI thread.
 */
class StreamVideoEffectParameters : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rotationQuarterTurns READ rotationQuarterTurns WRITE setRotationQuarterTurns NOTIFY changed)
    Q_PROPERTY(bool flipHorizontal READ flipHorizontal WRITE setFlipHorizontal NOTIFY changed)
    Q_PROPERTY(bool flipVertical READ flipVertical WRITE setFlipVertical NOTIFY changed)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY changed)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY changed)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY changed)
    Q_PROPERTY(QMatrix4x4 colorMatrix READ colorMatrix NOTIFY changed)
    Q_PROPERTY(QVector4D colorOffset READ colorOffset NOTIFY changed)
    Q_PROPERTY(double xScale READ xScale NOTIFY changed)
    Q_PROPERTY(double yScale READ yScale NOTIFY changed)
    Q_PROPERTY(double rotationDegrees READ rotationDegrees NOTIFY changed)
    Q_PROPERTY(bool colorIdentity READ colorIdentity NOTIFY changed)

public:
    explicit StreamVideoEffectParameters(QObject *parent = nullptr);

    /// Takes every effect field of the image settings at once (one change signal).
    void setSettings(const StreamVideoSettings &settings);

    int rotationQuarterTurns() const { return _rotationQuarterTurns; }
    bool flipHorizontal() const { return _flipHorizontal; }
    bool flipVertical() const { return _flipVertical; }
    double brightness() const { return _brightness; }
    double contrast() const { return _contrast; }
    double saturation() const { return _saturation; }
    void setRotationQuarterTurns(int value);
    void setFlipHorizontal(bool value);
    void setFlipVertical(bool value);
    void setBrightness(double value);
    void setContrast(double value);
    void setSaturation(double value);

    QMatrix4x4 colorMatrix() const;
    QVector4D colorOffset() const;
    double xScale() const { return _flipHorizontal ? -1.0 : 1.0; }
    double yScale() const { return _flipVertical ? -1.0 : 1.0; }
    /// Clockwise, in 0, 90, 180 or 270: only the two low bits of the quarter turns count.
    double rotationDegrees() const { return (_rotationQuarterTurns & 3) * 90.0; }
    /// True when the colour filter changes nothing, so the view can skip the shader pass.
    bool colorIdentity() const;

Q_SIGNALS:
    void changed();

private:
    template<typename T>
    void assign(T &field, T value);

    int _rotationQuarterTurns = 0;
    bool _flipHorizontal = false;
    bool _flipVertical = false;
    double _brightness = 1.0;
    double _contrast = 1.0;
    double _saturation = 1.0;
};
