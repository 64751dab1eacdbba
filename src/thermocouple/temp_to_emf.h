// Temperature to thermocouple EMF.
#pragma once

#include <string>

#include "thermocouple/coefficients.h"
#include "values/conversion_fields.h"

namespace quelvarin {

// The figure temperature to EMF shows for an EMF in µV: two decimals (whole
// microvolts for type D), rounded to fewer decimals where the figure would
// not fit a field of `capacity` characters.
Num EmfFigure(Num microvolts, SensorType type, std::size_t capacity);

// Temperature in txtResult to EMF in µV in txtMicrovolt. With a reference
// junction at Tr, the EMF a meter reads: E(t) - E(Tr).
void ConvertTempToMV(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
