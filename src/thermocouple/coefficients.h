// Coefficient sets of the thermocouple reference functions and their evaluation.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "values/exact_figure.h"
#include "values/sensor.h"
#include "values/step.h"

namespace quelvarin {

// clang-format off
enum class SetLabel {
    K1, K2, T1, T2, J1, J2, N1, N2, E1, E2,
    R1, R2, R3, S1, S2, S3, B1, B2, C1, C2, D1, D2, A1, L1,
};
// clang-format on
inline constexpr int kSetCount = 24;

enum class EmfUnit { Microvolt, Millivolt };

// How a coefficient's double is formed from its decimal mantissa m and power n.
enum class Form {
    Standard,  // m for n = 0, m * 10 for n = 1, m * 100 for n = 2, otherwise 10^n * m
    Literal,   // the double nearest to m * 10^n
};

// One coefficient as a standard publishes it: c_power = mantissa * 10^exponent.
struct Term {
    int power;
    std::string_view mantissa;
    int exponent;
    Form form = Form::Standard;
};

struct CoefficientSet {
    SensorType type;
    SetLabel label;
    std::string_view name;  // "K1", ...
    double lower;           // °C
    bool lowerIncluded;     // only the coldest set of a type includes its lower bound
    double upper;           // °C, always included
    EmfUnit unit;
    std::span<const Term> terms;        // ascending powers
    std::span<const Term> exponential;  // a0, a1, a2 (set K2 only), else empty
};

// The constant data of a set.
const CoefficientSet& GetSet(SetLabel label);

// E(t) in the set's unit, unrounded: a running sum from the lowest power up,
// t^i by the general power operation, and K2's exponential term last.
double EvaluateSet(const CoefficientSet& set, double t);
Num EvaluateSet(const CoefficientSet& set, Num t);
// The same for every t at once, bit for bit (see PowerSums); e has t's size.
void EvaluateSet(const CoefficientSet& set, std::span<const double> t, std::span<double> e);
// The same sum with every power from std::pow, as written: slower, kept as
// the reference the tests hold EvaluateSet to.
double EvaluateSetWithPow(const CoefficientSet& set, double t);

// E(t) and dE/dt of a set in its unit, in exact rational arithmetic from the
// published decimals, for an exact t (values/exact_figure.h). None for set
// K2: its exponential term makes E(t) irrational for a decimal t, so its
// figures never lie exactly on a half.
Exact ExactEvaluateSet(const CoefficientSet& set, const mpq_class& t);
Exact ExactEvaluateSlope(const CoefficientSet& set, const mpq_class& t);

// dE/dt in the set's unit per °C: it only steers the exact inverse's search.
double EvaluateSlope(const CoefficientSet& set, double t);

// E(t) as EvaluateSet gives it, bit for bit, and the slope with it, for the
// exact inverse's steps: the slope's exponential part (K2) is taken from E's
// own term, so a step costs one std::exp. The same doubles for one t and for
// many (e and slope have t's size).
std::pair<double, double> EvaluateSetAndSlope(const CoefficientSet& set, double t);
void EvaluateSetAndSlope(const CoefficientSet& set, std::span<const double> t, std::span<double> e,
                         std::span<double> slope);

// E(t) of a thermocouple type in µV (type D's millivolts times 1000),
// unrounded; fails outside the type's range.
Num ReferenceEmf(SensorType type, Num t);

// The set of `type` whose interval holds t, or none outside the type's range.
const CoefficientSet* SelectSet(SensorType type, double t);

// The sets of one thermocouple type, coldest first.
std::span<const SetLabel> SetsOf(SensorType type);

// The whole temperature range of a sensor, °C.
TemperatureRange RangeOf(SensorType type);

}  // namespace quelvarin
