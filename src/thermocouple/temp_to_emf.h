// Temperature to thermocouple EMF.
#pragma once

#include <string>

#include "thermocouple/coefficients.h"
#include "values/conversion_fields.h"
#include "values/units.h"

namespace quelvarin {

// The figure temperature to EMF shows for an EMF in µV: two decimals (whole
// microvolts for type D), rounded to fewer decimals where the figure would
// not fit a field of `capacity` characters.
// `exact` is the EMF's exact twin, which decides next to a half.
Num EmfFigure(Num microvolts, SensorType type, std::size_t capacity, const ExactRecipe& exact);

// The same EMF shown in mV: three decimals (one microvolt), fewer where the
// figure would not fit.
Num MillivoltFigure(Num microvolts, std::size_t capacity, const ExactRecipe& exact);

// E(t) - E(Tr) of a thermocouple type in µV, exactly, for the decimals t and
// Tr write (Tr = 0: E(t) alone); none where a set with an exponential term
// (K above 0 °C) takes part.
ExactRecipe ExactEmfRecipe(SensorType type, double t, double junction);

// Half a unit of the last decimal of the figure either of those shows for an
// EMF, in µV: the resolution a figure shown in `scale` has.
double EmfFigureHalfUnit(double microvolts, SensorType type, EmfScale scale, std::size_t capacity);

// Temperature in txtResult to EMF in µV in txtMicrovolt. With a reference
// junction at Tr, the EMF a meter reads: E(t) - E(Tr).
void ConvertTempToMV(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
