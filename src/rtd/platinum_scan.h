// Resistance to temperature as a step-by-step scan that evaluates every whole
// degree at each call. It shows the same texts as ConvertOhmsToTemp and is
// kept, for tests and benchmarks only, as the reference for it.
#pragma once

#include "values/conversion_fields.h"

namespace quelvarin {

void ConvertOhmsToTempByScan(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
