// EMF to temperature by solving E(t) = x on the type's reference function
// itself, set by set on each set's own interval, to within 1e-9 °C: the exact
// inverse, offered beside the whole-degree table method.
#pragma once

#include <optional>
#include <span>

#include "values/conversion_fields.h"

namespace quelvarin {

enum class InverseFailure {
    None,
    Outside,       // below E at the lowest degree or above E at the highest
    DoubleValued,  // type B below 0 µV, where two temperatures have each EMF
    BetweenSets,   // type D: between where D1 ends and D2 begins
};

struct InverseResult {
    std::optional<double> celsius;
    InverseFailure failure = InverseFailure::None;
};

// The temperature whose reference EMF is `microvolts`.
InverseResult ExactTemperature(SensorType type, double microvolts);

// ExactTemperature of every EMF at once, bit for bit, NaN where it gives no
// temperature: the searches of a block take their first step side by side,
// one evaluation of a set for all of them (most end there), and the few
// left go on one at a time.
void ExactTemperatures(SensorType type, std::span<const double> microvolts, std::span<double> celsius);

// As ConvertMVToTemp, with the exact inverse in place of the tables: the
// entry plus E(Tr) is solved for, and the temperature rounded half to even to
// two decimals.
void ConvertMVToTempExact(ConversionFields& f, const ConversionSelection& sel);

}  // namespace quelvarin
