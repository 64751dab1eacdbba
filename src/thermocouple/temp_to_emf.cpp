#include "thermocouple/temp_to_emf.h"

namespace quelvarin {

Num EmfFigure(Num emf, EmfUnit unit, std::size_t capacity) {
    if (unit == EmfUnit::Millivolt) return Round(emf * 1000.0, 0);
    // Rounding from the unrounded EMF each time, so no digit is ever cut off.
    for (int decimals = 2; decimals > 0; --decimals) {
        const Num figure = Round(emf, decimals);
        if (!figure.ok() || NumberToText(figure.value()).size() <= capacity) return figure;
    }
    return Round(emf, 0);
}

void ConvertTempToMV(ConversionFields& f, const ConversionSelection& sel) {
    f.txtHide.clear();
    if (!sel.optCent || !IsThermocouple(sel.sensor)) return;
    // One test step per set of the type, each guarding its write step; the
    // entry is read at every step, so a non-number fails them all.
    for (SetLabel label : SetsOf(sel.sensor)) {
        const CoefficientSet& set = GetSet(label);
        const Num t = Read(f.txtResult);
        const Cond aboveLower = set.lowerIncluded ? t >= set.lower : t > set.lower;
        if ((aboveLower && t <= set.upper).met()) {
            Assign(f.txtMicrovolt,
                   EmfFigure(EvaluateSet(set, Read(f.txtResult)), set.unit,
                             f.txtMicrovolt.capacity()));
        }
    }
}

}  // namespace quelvarin
