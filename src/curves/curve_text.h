// Conversions on one curve as a user sees them: entries and results in the
// chosen units, figures at the curve's resolution, and the reason in words
// when there is no figure. The command line, the window and Python share
// these words.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "curves/curve.h"
#include "values/units.h"

namespace quelvarin {

// Temperatures in `temperature`; EMFs in `emf` (the curve works in µV).
struct CurveUnits {
    TemperatureUnit temperature = TemperatureUnit::Celsius;
    EmfScale emf = EmfScale::Microvolt;
};

// The unit of the curve's values: "µV" or "mV", "Ω", or "" for W.
std::string_view ValueUnit(const Curve& curve, CurveUnits units);
// The decimals its values are shown with in `units` (three more in mV).
int ValueDecimals(const Curve& curve, CurveUnits units);
// "Microvolt", "Millivolt", "Ohms" or "W": a table's column caption.
std::string_view ValueCaption(const Curve& curve, CurveUnits units);

// x with exactly `decimals` decimals (0 to 15), rounded half to even as
// RoundHalfEven rounds, trailing zeros kept; no "-" before a figure that
// rounds to 0.
std::string FixedText(double x, int decimals);

// The same, rounded by RoundFigure with the exact twin `exact` deciding next
// to a half (values/exact_figure.h): every figure of a curve is printed so.
template <class ExactTwin>
std::string FixedText(double x, int decimals, const ExactTwin& exact) {
    return FixedText(RoundFigure(x, std::clamp(decimals, 0, 15), exact).value_or(x), decimals);
}

// The figure of a temperature `t` in `unit` that solves curve = `reading`
// (in the curve's own unit) to within the solver's tolerance, rounded to
// `decimals`: next to a half, the half itself is put into the curve's exact
// twin, and the side the exact reading lies on decides (a tie when it is the
// reading itself). Curves without an exact twin round t as it is.
double InverseFigure(const Curve& curve, double t, TemperatureUnit unit, int decimals, const mpq_class& reading,
                     double junctionCelsius);

// The exact value of a root `celsius` of curve = `reading` (the curve's own
// unit, read against a junction at `junctionCelsius`) where the root is a
// decimal of at most nine decimals: a reading typed from a table, R(100.0005
// °C) exactly, has 100.0005 exactly for its root. None for any other root,
// and for a curve without an exact twin.
Exact ExactDecimalRoot(const Curve& curve, double celsius, const mpq_class& reading, double junctionCelsius);

struct CurveResult {
    std::optional<double> value;  // unrounded, in the result's unit
    std::string text;             // the figure at the curve's resolution, or "Error"
    std::string reason;           // why "Error"; empty otherwise
};

// A reading (µV or mV, Ω, or W) to a temperature. For a thermocouple the
// reading is what a meter with its terminals at `junctionCelsius` shows.
CurveResult CurveTemperature(const Curve& curve, double reading, CurveUnits units, double junctionCelsius = 0.0);
// A temperature to the reading.
CurveResult CurveValue(const Curve& curve, double temperature, CurveUnits units, double junctionCelsius = 0.0);

// The same from an entry's text, which must read as a number (spaces around
// it allowed): "'12a' is not a number", "no value to convert".
CurveResult CurveTemperature(const Curve& curve, std::string_view entry, CurveUnits units,
                             double junctionCelsius = 0.0);
CurveResult CurveValue(const Curve& curve, std::string_view entry, CurveUnits units, double junctionCelsius = 0.0);

// The whole degrees of `unit` inside the curve's range.
struct WholeDegreeSpan {
    int lowest;
    int highest;
};
WholeDegreeSpan WholeDegreesOf(const Curve& curve, TemperatureUnit unit);

}  // namespace quelvarin
