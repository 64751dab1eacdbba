// The tolerance classes of the standards: how far a sensor of a class may
// deviate from the reference function at a temperature.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/exact_figure.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

// One interval of one class: from `lowest` to `highest` °C, the permissible
// deviation is `constant` + `fraction` × (|t| - `offset`), in °C.
struct ToleranceRow {
    SensorType sensor;
    std::string_view className;  // "Class 1", "Class A", "Standard", ...
    double lowest;
    double highest;
    double constant;
    double fraction;
    double offset;
};

// The rows of a sensor, in class order; empty for a sensor with no class.
std::span<const ToleranceRow> ToleranceRowsOf(SensorType sensor);

// The classes of a sensor in order, each named once.
std::vector<std::string_view> ClassesOf(SensorType sensor);

// The permissible deviation of `className` at `celsius`, °C; none where the
// class has no interval holding it.
std::optional<double> Tolerance(SensorType sensor, std::string_view className, double celsius);

// Its exact twin at the temperature `exact` (°C), whose double `celsius`
// chooses the interval as Tolerance does: constant + fraction · (|t| -
// offset) in the rows' decimals; none where Tolerance gives none.
Exact ExactTolerance(SensorType sensor, std::string_view className, double celsius, const mpq_class& exact);

// That deviation in `unit` as shown: two decimals, rounded half to even on
// its exact value (constant + fraction · (|t| - offset), t the decimal the
// temperature is shown as in `unit`); none where Tolerance gives none.
std::optional<std::string> ToleranceFigure(SensorType sensor, std::string_view className, double celsius,
                                           TemperatureUnit unit);

// "Class 1 ±2.00 °C · Class 2 ±3.75 °C" at `celsius`, the deviations in the
// chosen unit; "no class at this temperature" where none applies; "" for a
// sensor without classes.
std::string ToleranceLine(SensorType sensor, double celsius, TemperatureUnit unit);

}  // namespace quelvarin
