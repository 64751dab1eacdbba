// Sensitivity: how much a sensor's EMF or resistance changes per degree, from
// the derivative of its equation (at a joint between two coefficient sets,
// the set whose interval ends there).
#pragma once

#include <optional>
#include <string>

#include "curves/curve.h"
#include "values/units.h"

namespace quelvarin {

// Sensitivities are shown to five significant digits: 39.450 µV/°C,
// 0.39083 Ω/°C.
inline constexpr int kSensitivityDigits = 5;

// dE/dt or dR/dt at `celsius` per degree of `units.temperature`, in µV or mV
// (by units.emf), Ω, or per degree for a ratio. NaN outside the range.
double SensitivityIn(const Curve& curve, double celsius, const Units& units);

// "µV/°C", "mV/°F", "Ω/K", "1/°C".
std::string SensitivityUnit(const Curve& curve, const Units& units);

// The sensitivity at a temperature given in `units.temperature`, or why
// there is none.
struct SensitivityResult {
    std::optional<double> value;  // per degree of the unit, as SensitivityIn
    std::string text;             // "39.450"
    std::string problem;
};
SensitivityResult SensitivityAt(const Curve& curve, double temperature, const Units& units);

// What the main window's status bar shows after a temperature (°C):
// "dE/dt 42.628 µV/°C", "dR/dt 0.39083 Ω/°C"; "" outside the range.
std::string SensitivityLine(const Curve& curve, double celsius, const Units& units);

}  // namespace quelvarin
