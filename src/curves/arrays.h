// Whole arrays of figures, for the Python module: temperatures in any unit to
// a curve's values as a meter reads them and back, slopes and tolerances.
// Every figure is unrounded and the same double the one-value paths give; a
// value that has none gives NaN, and the first such value is reported with
// the reason in words.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "curves/curve.h"
#include "curves/curve_text.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

enum class InverseMethod {
    Exact,  // the curve's exact inverse, to within 1e-9 °C
    Table,  // the whole-degree tables and linear interpolation, unrounded
};

// The first value of an array that gave no figure (NaN aside), and why, in
// the words the command line and the window use (curves/curve_text.h):
// "1500 °C lies above type K's range, -270 to 1372 °C".
struct ArrayFailure {
    std::size_t index;
    std::string reason;
};

// Asked between blocks of a long conversion: true stops it there, and what
// `out` then holds is unspecified. The Python module answers whether Ctrl+C
// was pressed.
using StopAsked = std::function<bool()>;

// The reference junction in °C: one for every value, or one per value (a
// span of the input's size).
struct Junctions {
    Junctions(double all) : all(all) {}  // NOLINT(google-explicit-constructor): one junction reads as itself
    explicit Junctions(std::span<const double> each) : each(each) {}
    double all = 0.0;
    std::span<const double> each;
    double at(std::size_t i) const { return each.empty() ? all : each[i]; }
};

// Why a reference junction at `junction` °C cannot serve the curve (it lies
// outside an EMF curve's range, or is not a number), said in `unit`; none
// when it can. The array conversions below take only a junction that can.
std::optional<std::string> JunctionProblem(const Curve& curve, double junction, TemperatureUnit unit);

// Temperatures in units.temperature to the curve's values as a meter reads
// them with the reference junction at `junction` °C: E(t) - E(junction) for
// an EMF curve, in units.emf; other curves ignore the junction. `out` has the
// size of `t`. Here and below, a temperature within 1e-9 °C past an end of
// the range (as converting units leaves one) is taken as that end.
std::optional<ArrayFailure> ReadingsAt(const Curve& curve, std::span<const double> t, std::span<double> out,
                                       CurveUnits units, Junctions junction, const StopAsked& stop = {});

// Readings back to temperatures in units.temperature, by the curve's exact
// inverse.
std::optional<ArrayFailure> TemperaturesOfReadings(const Curve& curve, std::span<const double> x, std::span<double> out,
                                                   CurveUnits units, Junctions junction, const StopAsked& stop = {});

// Readings of a built-in sensor back to temperatures by its whole-degree
// tables: the temperature EMF or resistance to temperature holds before it
// rounds it for display (the interpolation as its 15-digit text reads).
std::optional<ArrayFailure> TabulatedTemperaturesOf(SensorType sensor, std::span<const double> x, std::span<double> out,
                                                    CurveUnits units, Junctions junction, const StopAsked& stop = {});

// The curve's slope at each temperature, per degree of units.temperature, in
// units.emf (or Ω, or W) per degree.
std::optional<ArrayFailure> SlopesAt(const Curve& curve, std::span<const double> t, std::span<double> out,
                                     CurveUnits units, const StopAsked& stop = {});

// The permissible deviation of a tolerance class at each temperature, in
// degrees of `unit`; NaN where the class has no interval holding it. Only a
// temperature outside the sensor's range is a failure.
std::optional<ArrayFailure> TolerancesAt(SensorType sensor, std::string_view className, std::span<const double> t,
                                         std::span<double> out, TemperatureUnit unit, const StopAsked& stop = {});

// Forms every table and coefficient the conversions above build once on
// first use, for every built-in sensor, so that none is first built while a
// process forks (a child would wait for good on a set-up its parent's other
// thread had begun).
void FormEveryTable();

}  // namespace quelvarin
