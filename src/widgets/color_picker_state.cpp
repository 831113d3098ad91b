/*
 * Holds a colour as separate hue, saturation, value and alpha numbers and builds QColor values
 * from them on request. Whole colours enter through _setHsv, while the plane, hue and alpha inputs
 * write their own components directly. Keeping the hue apart from any QColor lets it survive a
 * drag through grey or black. One changed signal announces all of these updates.
 */
#include "widgets/color_picker_state.h"

#include <algorithm>
#include <cmath>

namespace {

// std::clamp would let NaN through, so non-finite input becomes 0, and that includes positive
// infinity.
qreal unit(qreal v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

} // namespace

ColorPickerState::ColorPickerState(QObject *parent)
    : QObject(parent)
{
}

void ColorPickerState::reset(const QColor &color, bool includeAlpha, const QVariantList &recentColors)
{
    _includeAlpha = includeAlpha;
    _alpha = includeAlpha ? color.alphaF() : 1.0;
    _recentColors = recentColors;
    QColor opaque = color;
    opaque.setAlphaF(1.0);
    _setHsv(opaque);
    Q_EMIT changed();
}

// Emits nothing itself; the callers signal once their other fields are set too.
void ColorPickerState::_setHsv(const QColor &opaque)
{
    float h = 0, s = 0, v = 0;
    opaque.getHsvF(&h, &s, &v);
    // A grey has no hue (-1): the plane keeps the one it shows.
    if (h >= 0)
        _hue = qreal(h) * 360.0;
    _saturation = s;
    _value = v;
}

void ColorPickerState::pressPlane(qreal x, qreal y, qreal width, qreal height)
{
    // A plane without a size would divide by zero, so the press is ignored.
    if (width <= 0 || height <= 0)
        return;
    _saturation = unit(x / width);
    // y grows downwards while value grows upwards: y = 45 on a height of 180 gives 0.75.
    _value = 1.0 - unit(y / height);
    Q_EMIT changed();
}

void ColorPickerState::pickRecent(const QColor &color)
{
    QColor opaque = color;
    opaque.setAlphaF(1.0);
    _setHsv(opaque);
    Q_EMIT changed();
}

qreal ColorPickerState::planeWidth(qreal available) const
{
    return std::clamp(std::isfinite(available) ? available : kPlaneMinWidth, kPlaneMinWidth, kPlaneMaxWidth);
}

qreal ColorPickerState::markerFractionX() const
{
    return unit(_saturation);
}

qreal ColorPickerState::markerFractionY() const
{
    return unit(1.0 - _value);
}

void ColorPickerState::setHue(qreal hue)
{
    // 360 is stored as it is, not wrapped to 0, so a control at its far end stays there.
    const qreal clamped = std::isfinite(hue) ? std::clamp(hue, 0.0, 360.0) : 0.0;
    if (clamped == _hue)
        return;
    _hue = clamped;
    Q_EMIT changed();
}

void ColorPickerState::setAlpha(qreal alpha)
{
    const qreal clamped = _includeAlpha ? unit(alpha) : 1.0;
    if (clamped == _alpha)
        return;
    _alpha = clamped;
    Q_EMIT changed();
}

QColor ColorPickerState::opaqueColor() const
{
    // Hue 360 is hue 0; QColor wants 0..1 exclusive of a full turn.
    const qreal h = _hue >= 360.0 ? 0.0 : _hue / 360.0;
    return QColor::fromHsvF(float(h), float(_saturation), float(_value), 1.0f);
}

QColor ColorPickerState::color() const
{
    QColor c = opaqueColor();
    c.setAlphaF(float(_includeAlpha ? _alpha : 1.0));
    return c;
}

QColor ColorPickerState::hueColor() const
{
    const qreal h = _hue >= 360.0 ? 0.0 : _hue / 360.0;
    return QColor::fromHsvF(float(h), 1.0f, 1.0f);
}

int ColorPickerState::transparencyPercent() const
{
    return int(std::lround((1.0 - _alpha) * 100.0));
}

int ColorPickerState::alphaByte() const
{
    // Halves round away from zero: alpha 0.5 is 127.5 and gives 128.
    return int(std::lround(_alpha * 255.0));
}
