/*
 * Holds six picture adjustments and derives the colour transform from three of them on request.
 * The bulk setter and the single-field helper both emit changed() only when a value differs, so
 * writing back the same value ends there. colorMatrix() and colorOffset() are two halves of one
 * 4x5 result and must be applied together; neither is cached.
 */
#include "widgets/stream_video_effect_parameters.h"

#include "models/stream_video_settings.h"
#include "widgets/stream_color_matrix.h"

StreamVideoEffectParameters::StreamVideoEffectParameters(QObject *parent)
    : QObject(parent)
{
}

void StreamVideoEffectParameters::setSettings(const StreamVideoSettings &settings)
{
    // The tuple holds copies, not references, so it keeps the old values while the fields are
    // overwritten.
    const auto before = std::tuple(_rotationQuarterTurns, _flipHorizontal, _flipVertical, _brightness, _contrast,
                                   _saturation);
    _rotationQuarterTurns = settings.rotationQuarterTurns();
    _flipHorizontal = settings.flipHorizontal();
    _flipVertical = settings.flipVertical();
    _brightness = settings.brightness();
    _contrast = settings.contrast();
    _saturation = settings.saturation();
    const auto after = std::tuple(_rotationQuarterTurns, _flipHorizontal, _flipVertical, _brightness, _contrast,
                                  _saturation);
    if (before != after)
        Q_EMIT changed();
}

template<typename T>
void StreamVideoEffectParameters::assign(T &field, T value)
{
    if (field == value)
        return;
    // Stored before the signal, because directly connected slots read the getters while it is
    // being emitted.
    field = value;
    Q_EMIT changed();
}

void StreamVideoEffectParameters::setRotationQuarterTurns(int value) { assign(_rotationQuarterTurns, value); }
void StreamVideoEffectParameters::setFlipHorizontal(bool value) { assign(_flipHorizontal, value); }
void StreamVideoEffectParameters::setFlipVertical(bool value) { assign(_flipVertical, value); }
void StreamVideoEffectParameters::setBrightness(double value) { assign(_brightness, value); }
void StreamVideoEffectParameters::setContrast(double value) { assign(_contrast, value); }
void StreamVideoEffectParameters::setSaturation(double value) { assign(_saturation, value); }

QMatrix4x4 StreamVideoEffectParameters::colorMatrix() const
{
    const StreamColorMatrix m = streamColorMatrix(_brightness, _contrast, _saturation);
    // QMatrix4x4 takes its values row by row; the offset column (every fifth value) goes to colorOffset.
    QMatrix4x4 result;
    // Each row has five values: row 1, column 2 reads m[7], while m[9] is that row's offset and is
    // left out.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            result(row, column) = float(m[row * 5 + column]);
    }
    return result;
}

QVector4D StreamVideoEffectParameters::colorOffset() const
{
    // Same inputs as colorMatrix(), so the halves match; an offset of 51 becomes 0.2.
    const StreamColorMatrix m = streamColorMatrix(_brightness, _contrast, _saturation);
    // Offsets are in 0..255 units; the shader works on 0..1.
    return QVector4D(float(m[4] / 255.0), float(m[9] / 255.0), float(m[14] / 255.0), float(m[19] / 255.0));
}

bool StreamVideoEffectParameters::colorIdentity() const
{
    const StreamColorMatrix m = streamColorMatrix(_brightness, _contrast, _saturation);
    // Built by the same function from the default values, so exact comparison works; rotation and
    // flips play no part.
    const StreamColorMatrix identity = streamColorMatrix(1.0, 1.0, 1.0);
    return m == identity;
}
