#pragma once

#include <QColor>

/// `color` with its opacity set to `alpha` (0..1).
inline QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}
