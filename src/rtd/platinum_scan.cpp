#include "rtd/platinum_scan.h"

#include <cstdint>
#include <string>

#include "rtd/platinum.h"
#include "values/degree_table.h"

namespace quelvarin {

void ConvertOhmsToTempByScan(ConversionFields& f, const ConversionSelection& sel) {
    f.txtMV.clear();
    f.txtResult.clear();

    // The entry scaled to milliohms, held where no field capacity can cut it.
    // If the entry is not a number the scaling fails and x keeps the entry.
    const std::string entry = f.txtMicrovolt.text();
    TextField x;
    x.set(entry);
    Assign(x, Read(entry) * 1000.0);

    // After Convert the input field shows the entry as its number writes.
    auto restoreEntry = [&] { Assign(f.txtMicrovolt, Read(entry)); };

    if (!(sel.optCent && !IsThermocouple(sel.sensor))) return;
    const int k = SensorFactor(sel.sensor);

    Num gapAbove = kBracketMilliohms;
    Num gapBelow = -kBracketMilliohms;
    std::int32_t valueAbove = 0;
    std::string valueBelow = "0";

    // Beyond the tables' ends the scan finds no bracket; the range's ends are read as the fast path reads them.
    if (Read(x).ok()) {
        if (const auto end = TabulatedRtdEnd(sel.sensor, Read(entry).value(), Read(x).value())) {
            f.txtMV.set(WholeToText(*end));
            Assign(f.txtResult, Round(Read(f.txtMV), 2));
            restoreEntry();
            f.txtMV.clear();
            return;
        }
    }
    const bool belowZero = (k * kMilliohmsAtLowest <= Read(x) && Read(x) < k * kMilliohmsAtZero).met();
    const int first = belowZero ? kRtdLowest : 0;
    const int last = belowZero ? 0 : kRtdHighest;

    for (int i = first; i <= last; ++i) {
        Assign(f.txtConstant, Resistance(static_cast<double>(i), belowZero, k) * 1000.0);
        if (x.text() == f.txtConstant.text()) {
            f.txtMV.set(WholeToText(i));
            Assign(f.txtResult, Round(Read(f.txtMV), 2));
            restoreEntry();
            return;
        }
        if ((Read(f.txtConstant) - Read(x) < gapAbove && Read(f.txtConstant) - Read(x) > 0.0).met()) {
            if (auto v = Whole32(Read(f.txtConstant))) valueAbove = *v;
            if (Num gap = Num(static_cast<double>(valueAbove)) - Read(x); gap.ok()) gapAbove = gap;
            f.txtMV1.set(WholeToText(i));
        }
        if ((Read(f.txtConstant) - Read(x) > gapBelow && Read(f.txtConstant) - Read(x) < 0.0).met()) {
            valueBelow = f.txtConstant.text();
            if (Num gap = Read(valueBelow) - Read(x); gap.ok()) gapBelow = gap;
            f.txtMV2.set(WholeToText(i));
        }
    }

    const Num m1 = Read(f.txtMV1);
    const Num m2 = Read(f.txtMV2);
    const Num va = static_cast<double>(valueAbove);
    const Num vb = Read(valueBelow);
    Assign(f.txtMV, Interpolate(Read(x), m1, va, m2, vb));
    if (Trim(f.txtMV.text()).empty()) {
        f.txtResult.clear();
    } else {
        Assign(f.txtResult, RoundFigure(Read(f.txtMV), 2,
                                        InterpolationRecipe(Read(x).get().value_or(0.0), m1.get().value_or(0.0),
                                                            va.get().value_or(0.0), m2.get().value_or(0.0),
                                                            vb.get().value_or(0.0))));
    }
    restoreEntry();
    f.txtMV.clear();
    f.txtMV1.clear();
    f.txtMV2.clear();
    f.txtConstant.clear();
}

}  // namespace quelvarin
