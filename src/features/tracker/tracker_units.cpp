/*
 * Turns stored metric values into display text and typed text back into metric values, with the
 * one unit flag choosing the conversion in both directions. Display text is rounded to a fixed
 * number of decimals. Typed text passes one strict parser and then the inverse conversion without
 * rounding, so a value shown and typed back can differ slightly from the stored one.
 */
#include "features/tracker/tracker_units.h"

#include <cmath>

#include <QRegularExpression>

namespace {

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// The conversion runs only on a number the parser accepted; it gets that number in the units of
// the current mode and must return metric. Sign and size are not limited here, so "-3" passes
// through as a number.
template<typename Convert>
std::optional<double> typed(const QString &text, Convert convert)
{
    const std::optional<double> value = TrackerUnits::_parseDouble(text);
    if (!value)
        return std::nullopt;
    return convert(*value);
}

} // namespace

QString TrackerUnits::milk(double ml) const
{
    // For example, 120 ml / 29.5735 is about 4.06 and shows as "4.1 fl oz".
    if (_us)
        return oneDecimal(ml / kMlPerFlOz) + QStringLiteral(" fl oz");
    return QString::number(std::round(ml), 'f', 0) + QStringLiteral(" ml");
}

QString TrackerUnits::weight(double kg) const
{
    return _us ? oneDecimal(kg * kLbPerKg) : QString::number(kg, 'f', 2);
}

QString TrackerUnits::height(double cm) const
{
    return oneDecimal(_us ? cm / kCmPerIn : cm);
}

QString TrackerUnits::temperature(double celsius) const
{
    // The value is a double and is multiplied first, so 9 / 5 is never an integer division: 37 * 9
    // / 5 + 32 = 98.6.
    if (_us)
        return oneDecimal(celsius * 9 / 5 + 32) + QStringLiteral(" °F");
    return oneDecimal(celsius) + QStringLiteral(" °C");
}

std::optional<double> TrackerUnits::typedMilkMl(const QString &text) const
{
    return typed(text, [this](double value) { return _us ? value * kMlPerFlOz : value; });
}

std::optional<double> TrackerUnits::typedWeightKg(const QString &text) const
{
    return typed(text, [this](double value) { return _us ? value / kLbPerKg : value; });
}

std::optional<double> TrackerUnits::typedHeightCm(const QString &text) const
{
    return typed(text, [this](double value) { return _us ? value * kCmPerIn : value; });
}

std::optional<double> TrackerUnits::typedTemperatureC(const QString &text) const
{
    // The offset must come off before the scaling: (98.6 - 32) * 5 / 9 = 37.
    return typed(text, [this](double value) { return _us ? (value - 32) * 5 / 9 : value; });
}

QString TrackerUnits::milkKey() const
{
    return _us ? QStringLiteral("milkFlOz") : QStringLiteral("milkMl");
}

QString TrackerUnits::weightKey() const
{
    return _us ? QStringLiteral("weightLb") : QStringLiteral("weightKg");
}

QString TrackerUnits::heightKey() const
{
    return _us ? QStringLiteral("heightIn") : QStringLiteral("heightCm");
}

QString TrackerUnits::temperatureKey() const
{
    return _us ? QStringLiteral("temperatureF") : QStringLiteral("temperatureC");
}

std::optional<double> TrackerUnits::_parseDouble(const QString &text)
{
    // QString::toDouble alone would also take "inf" and "nan".
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?")));
    QString normalised = text.trimmed();
    // Every comma becomes a point before the pattern test: "3,5" reads as 3.5 and "1,234" as
    // 1.234, while "1,234.5" ends up with two points and is refused.
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(normalised).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    // The pattern checks only the form: "1e999" matches it, but no finite double holds it.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
