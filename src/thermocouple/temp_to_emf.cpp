#include "thermocouple/temp_to_emf.h"

#include <cmath>

namespace quelvarin {

namespace {

constexpr int kMillivoltDecimals = 3;

int MicrovoltDecimals(SensorType type) { return type == SensorType::D ? 0 : 2; }

}  // namespace

Num EmfFigure(Num microvolts, SensorType type, std::size_t capacity) {
    return RoundToFit(microvolts, MicrovoltDecimals(type), capacity);
}

Num MillivoltFigure(Num microvolts, std::size_t capacity) {
    return RoundToFit(microvolts / 1000.0, kMillivoltDecimals, capacity);
}

double EmfFigureHalfUnit(double microvolts, SensorType type, EmfScale scale, std::size_t capacity) {
    if (scale == EmfScale::Millivolt) {
        return 0.5 * std::pow(10.0, 3 - FitDecimals(microvolts / 1000.0, kMillivoltDecimals, capacity));
    }
    return 0.5 * std::pow(10.0, -FitDecimals(microvolts, MicrovoltDecimals(type), capacity));
}

void ConvertTempToMV(ConversionFields& f, const ConversionSelection& sel) {
    f.txtHide.clear();
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    const std::size_t capacity = f.txtMicrovolt.capacity();
    if (sel.referenceJunction != 0.0) {
        // Fails, and so shows "Error", when t or Tr lies outside the type's range.
        const Num t = Read(f.txtResult);
        const Num e = ReferenceEmf(sel.sensor, t) - ReferenceEmf(sel.sensor, sel.referenceJunction);
        f.unrounded = e.get();
        Assign(f.txtMicrovolt, EmfFigure(e, sel.sensor, capacity));
        return;
    }
    // One test step per set of the type, each guarding its write step; the
    // entry is read at every step, so a non-number fails them all.
    for (SetLabel label : SetsOf(sel.sensor)) {
        const CoefficientSet& set = GetSet(label);
        const Num t = Read(f.txtResult);
        const Cond aboveLower = set.lowerIncluded ? t >= set.lower : t > set.lower;
        if ((aboveLower && t <= set.upper).met()) {
            Num e = EvaluateSet(set, Read(f.txtResult));
            if (set.unit == EmfUnit::Millivolt) e = e * 1000.0;
            if (e.ok()) f.unrounded = e.value();
            Assign(f.txtMicrovolt, EmfFigure(e, sel.sensor, capacity));
        }
    }
}

}  // namespace quelvarin
