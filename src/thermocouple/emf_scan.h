// EMF to temperature as a step-by-step scan that evaluates every whole degree
// of the range at each call. It shows the same texts in both display fields
// as ConvertMVToTemp and is kept, for tests, fuzzing and benchmarks only, as
// the reference the tabulated search is checked against.
#pragma once

#include "values/conversion_fields.h"

namespace quelvarin {

void ConvertMVToTempByScan(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
