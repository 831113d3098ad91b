#pragma once

#include <optional>

#include <QString>

/**
 * The tracker's one place for units: entries are stored metric (ml, kg, cm, degrees C) in every mode; US units
 * exist only where a value is shown or typed. Made with the unit mode read at the moment of use (true for US).
 */
class TrackerUnits
{
public:
    static constexpr double kMlPerFlOz = 29.5735295625;
    static constexpr double kLbPerKg = 2.2046226218;
    static constexpr double kCmPerIn = 2.54;

    explicit TrackerUnits(bool us) : _us(us) {}

    bool us() const { return _us; }

    /// "4.1 fl oz" or "120 ml" (whole millilitres, halves away from zero).
    QString milk(double ml) const;
    /// "7.7" (lb) or "3.50" (kg), no unit word: the label names it.
    QString weight(double kg) const;
    /// "19.7" (in) or "50.0" (cm), no unit word.
    QString height(double cm) const;
    /// "98.6 °F" or "37.0 °C".
    QString temperature(double celsius) const;

    /// Typed field texts in this mode to stored metric values; a text that is not a number gives none. Nothing
    /// is rounded.
    std::optional<double> typedMilkMl(const QString &text) const;
    std::optional<double> typedWeightKg(const QString &text) const;
    std::optional<double> typedHeightCm(const QString &text) const;
    std::optional<double> typedTemperatureC(const QString &text) const;

    /// Text keys of the field labels and detail names in this mode.
    QString milkKey() const;
    QString weightKey() const;
    QString heightKey() const;
    QString temperatureKey() const;

    /// A typed number: blanks trimmed, commas read as decimal points, then an optional sign, digits with an
    /// optional point and an optional exponent, nothing else. A number beyond the range of doubles gives none:
    /// a stored entry must hold finite numbers.
    static std::optional<double> _parseDouble(const QString &text);

private:
    bool _us;
};
