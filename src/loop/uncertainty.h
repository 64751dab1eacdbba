// The standard uncertainty of a temperature read from a sensor, by the GUM's
// law of propagation through the sensor's equation:
//   u(t)² = (u(E)/S(t))² + (S(Tr)/S(t) · u(Tr))² [+ tolerance²/3] [+ 2·(u(r)/S(t))²]
// with S the sensitivity, and the expanded uncertainty U = k·u.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "curves/curve.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

// A tolerance class as a rectangular contribution: its name and its
// permissible deviation (°C) at a temperature, none where it has none.
struct ClassTolerance {
    std::string name;
    std::function<std::optional<double>(double celsius)> limit;
    // The exact temperature, on the side of 0 °C where `celsius` lies, at
    // which the deviation (°C) is `deviation`: where the budget's tolerance
    // figure lies next to a half, the reading there decides its side. None
    // where the deviation is a constant (or unknown).
    std::function<Exact(const mpq_class& deviation, double celsius)> celsiusAt;
};

// A built-in sensor's tolerance class by name: "Class 1", "1", "class a",
// "Standard"; or why there is none.
struct ClassChoice {
    std::optional<ClassTolerance> tolerance;
    std::string problem;
};
ClassChoice BuiltInClass(SensorType sensor, std::string_view name);

struct UncertaintySetup {
    const Curve* curve = nullptr;
    Units units;
    double reading = 0.0;                       // µV or mV (by units.emf), Ω, or W
    std::optional<double> readingUncertainty;   // u(E) or u(R), in the reading's unit
    double junction = 0.0;                      // °C, thermocouples only
    std::optional<double> junctionUncertainty;  // u(Tr) in units.temperature
    std::optional<ClassTolerance> tolerance;
    // u of each of the two leads a 2- or 3-wire reading is corrected for,
    // Ω, independent of each other: the correction's is √2 times it.
    std::optional<double> leadUncertainty;
    double k = 2.0;
    // The figures as the user wrote them, repeated in the budget as written
    // ("0.00002", not 2E-05); empty: GivenText of the number.
    std::string readingText;
    std::string readingUncertaintyText;
    std::string junctionUncertaintyText;
    std::string kText;
};

// One line of the budget: what it comes from and its standard uncertainty.
struct Contribution {
    std::string source;  // "u(E) = 5 µV"
    std::string detail;  // "S(t) = 42.628 µV/°C"
    double celsius;      // standard uncertainty of t, °C
};

struct UncertaintyBudget {
    double celsius = 0.0;  // the temperature of the reading
    // It in `unit` rounded to temperatureDecimals on the exact root (an
    // exact value of the reading put back into the equation next to a half).
    std::optional<double> figure;
    std::vector<Contribution> contributions;
    double u = 0.0;  // °C
    double expanded = 0.0;
    double k = 2.0;
    std::string kText;  // k as given
    TemperatureUnit unit = TemperatureUnit::Celsius;
    int temperatureDecimals = 2;  // the curve's resolution
};

struct UncertaintyResult {
    std::optional<UncertaintyBudget> budget;
    std::string problem;
    // The problem lies in what was given (a negative uncertainty, k not
    // above 0), not in the reading having no temperature or no class there.
    bool inInputs = false;
};

// The budget, or why there is none: a reading without a temperature on the
// curve, a negative uncertainty or k, a class without a tolerance there.
UncertaintyResult Uncertainty(const UncertaintySetup& setup);

// The budget as printed: the temperature, each contribution on its own line,
// then u and U; tab-separated fields, the temperature at the curve's
// resolution and each uncertainty to two significant digits in plain
// notation (GUM 7.2.6: 0.00021, never 2.1E-04), in the budget's unit.
std::vector<std::string> UncertaintyLines(const UncertaintyBudget& budget);

// An uncertainty as the budget prints it: two significant digits in plain
// notation, however small ("0.00021", "1.2", "35").
std::string UncertaintyText(double x);

// Why a value has no temperature on a curve, in the words of the messages.
std::string CurveFailureReason(const Curve& curve, CurveFailure failure, const std::string& valueText, double junction,
                               const Units& units);

}  // namespace quelvarin
