// Temperature to thermocouple EMF.
#pragma once

#include <string>

#include "thermocouple/coefficients.h"
#include "values/conversion_fields.h"

namespace quelvarin {

// The text temperature to EMF shows for E (in the set's unit): microvolts to
// two decimals (whole microvolts for type D's millivolt sets), rounded to fewer
// decimals where the figure would not fit a field of `capacity` characters.
Num EmfFigure(Num emf, EmfUnit unit, std::size_t capacity);

// Temperature in txtResult to EMF in µV in txtMicrovolt.
void ConvertTempToMV(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
