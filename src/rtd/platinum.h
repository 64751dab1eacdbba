// Platinum resistance thermometers, PT-100 and PT-200: the Callendar-Van Dusen
// equation with the IEC 60751 coefficients, and both conversions.
#pragma once

#include <span>

#include <optional>

#include "values/conversion_fields.h"
#include "values/exact_figure.h"
#include "values/step.h"

namespace quelvarin {

// Resistances in milliohms, as the whole-degree tables hold them: PT-100 at
// the lowest degree (-200 °C) and at 0 °C; PT-200 has twice these. An entry
// brackets between two table values less than kBracketMilliohms from it.
inline constexpr double kMilliohmsAtLowest = 18520.0;
inline constexpr double kMilliohmsAtZero = 100000.0;
inline constexpr double kBracketMilliohms = 100000.0;

// 1 for PT-100, 2 for PT-200: the multiple of PT-100's resistance.
int SensorFactor(SensorType sensor);

// Resistance ratio W(t) = R(t)/R(0); the first form (with the C term) serves
// -200 to 0 °C, the second 0 to 850 °C.
Num ResistanceRatio(Num t, bool belowZeroForm);

// The same in exact rational arithmetic, for a decimal t (values/exact_figure.h).
Exact ExactResistanceRatio(const mpq_class& t, bool belowZeroForm);
Exact ExactResistanceRatioSlope(const mpq_class& t, bool belowZeroForm);

// dW/dt per °C, of the same form.
double ResistanceRatioSlope(double t, bool belowZeroForm);

// ResistanceRatio(t, false) for many temperatures at once, bit for bit.
void ResistanceRatiosAbove(std::span<const double> t, std::span<double> out);

// R(t) in ohms to two decimals for sensor factor k (1 for PT-100, 2 for PT-200).
Num Resistance(Num t, bool belowZeroForm, int k);

// The resistances, in ohms, at the ends of a platinum sensor's range: what
// resistance to temperature can convert lies between them.
struct ResistanceSpan {
    double lowest;
    double highest;
};
ResistanceSpan ResistanceSpanOf(SensorType sensor);

// The resistances, in ohms, that resistance to temperature takes, by either
// method: from the farther of the figure shown at -200 °C and R(-200 °C) less
// half a unit of that figure's last decimal, to the farther of the figure
// shown at 850 °C and R(850 °C) plus half a unit. So every figure temperature
// to resistance shows converts back, and an entry further out is refused.
ResistanceSpan AcceptedResistanceSpan(SensorType sensor);

// The temperature the table method gives for a resistance beyond its tables'
// ends but within AcceptedResistanceSpan: -200 or 850 °C. `milliohms` is the
// entry scaled as the tables are; none for any other entry.
std::optional<int> TabulatedRtdEnd(SensorType sensor, double ohms, double milliohms);

// The temperature whose unrounded resistance is `ohms`, solving the
// Callendar-Van Dusen equation to within 1e-9 °C; none outside the range.
std::optional<double> ExactRtdTemperature(SensorType sensor, double ohms);

// As ConvertOhmsToTemp, with the exact inverse in place of the tables.
void ConvertOhmsToTempExact(ConversionFields& f, const ConversionSelection& sel);

// Temperature in txtResult to resistance in txtMicrovolt.
void ConvertTempToOhms(ConversionFields& f, const ConversionSelection& sel);

// The temperature the whole-degree tables give for a resistance in ohms,
// unrounded: the resistance to temperature conversion's figure before it
// passes through its text. None where the tables have no brackets for it.
std::optional<double> TabulatedRtdTemperature(SensorType sensor, double ohms);

// Resistance in txtMicrovolt to temperature in txtResult, by a whole-degree
// table and linear interpolation. The tables are computed once, on first use,
// and searched.
void ConvertOhmsToTemp(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
