#include "loop/sensitivity.h"

#include <cmath>

#include "loop/figures.h"

namespace quelvarin {

double SensitivityIn(const Curve& curve, double celsius, const Units& units) {
    double slope = curve.Slope(celsius);
    if (units.temperature == TemperatureUnit::Fahrenheit) slope = slope / 1.8;  // a °F is 5/9 of a °C
    if (curve.quantity() == Quantity::Emf && units.emf == EmfScale::Millivolt) slope = slope / 1000.0;
    return slope;
}

namespace {

// SensitivityIn's exact twin at the temperature `temperature` in
// units.temperature (its decimal), whose °C double is `celsius`.
Exact ExactSensitivity(const Curve& curve, double celsius, double temperature, const Units& units) {
    const Exact t = CelsiusFrom(DecimalOf(temperature), units.temperature);
    Exact slope = curve.ExactSlope(celsius, *t);
    if (!slope) return slope;
    if (units.temperature == TemperatureUnit::Fahrenheit) *slope /= mpq_class(9, 5);
    if (curve.quantity() == Quantity::Emf && units.emf == EmfScale::Millivolt) *slope /= 1000;
    return slope;
}

}  // namespace

std::string SensitivityUnit(const Curve& curve, const Units& units) {
    const std::string_view value = ValueUnit(curve, units.emf);
    return (value.empty() ? std::string("1") : std::string(value)) + "/" + std::string(UnitSymbol(units.temperature));
}

SensitivityResult SensitivityAt(const Curve& curve, double temperature, const Units& units) {
    const auto celsius = CelsiusInRange(temperature, units.temperature, curve.range());
    if (!celsius) {
        return {std::nullopt, "",
                GivenText(temperature) + " " + std::string(UnitSymbol(units.temperature)) + " lies outside " +
                    RangeText(curve, units.temperature)};
    }
    const double s = SensitivityIn(curve, *celsius, units);
    // An end reached from a figure in °F or K is the end itself.
    const double given =
        *celsius == ToCelsius(temperature, units.temperature) ? temperature : FromCelsius(*celsius, units.temperature);
    return {s, SignificantText(s, kSensitivityDigits, [&] { return ExactSensitivity(curve, *celsius, given, units); }),
            ""};
}

std::string SensitivityLine(const Curve& curve, double celsius, const Units& units) {
    const TemperatureRange r = curve.range();
    if (!(celsius >= r.lowest && celsius <= r.highest)) return "";
    const double s = SensitivityIn(curve, celsius, units);
    if (!std::isfinite(s)) return "";
    const char* symbol = curve.quantity() == Quantity::Emf          ? "dE/dt "
                         : curve.quantity() == Quantity::Resistance ? "dR/dt "
                                                                    : "dW/dt ";
    // The temperature as the window shows it, in its unit: the decimal it stands for.
    const double shown = FromCelsius(celsius, units.temperature);
    return symbol +
           SignificantText(s, kSensitivityDigits, [&] { return ExactSensitivity(curve, celsius, shown, units); }) +
           " " + SensitivityUnit(curve, units);
}

}  // namespace quelvarin
