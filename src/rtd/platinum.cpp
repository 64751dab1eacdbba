#include "rtd/platinum.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "values/degree_table.h"

namespace quelvarin {

namespace {

// IEC 60751: A = 3.9083e-3, B = -5.775e-7, C = -4.183e-12; B and C are applied
// by subtracting their magnitudes.
const double kA = std::pow(10.0, -3) * 3.9083;
const double kB = std::pow(10.0, -7) * 5.775;
const double kC = std::pow(10.0, -12) * 4.183;

int SensorFactor(const ConversionSelection& sel) {
    return sel.sensor == SensorType::PT200 ? 2 : 1;
}

bool IsRtd(const ConversionSelection& sel) {
    return sel.sensor == SensorType::PT100 || sel.sensor == SensorType::PT200;
}

// The table value of whole degree i: the resistance in milliohms as its text reads.
double TableValue(int i, bool belowZero, int k) {
    return *TextToNumber(NumberToText((Resistance(static_cast<double>(i), belowZero, k) * 1000.0).value()));
}

// Tables for PT-100 and PT-200, below and above 0 °C, computed once.
const DegreeTable& TableOf(int k, bool belowZero) {
    static std::array<std::once_flag, 4> once;
    static std::array<DegreeTable, 4> tables;
    const auto i = static_cast<std::size_t>((k - 1) * 2 + (belowZero ? 0 : 1));
    std::call_once(once[i], [&] {
        tables[i] = Tabulate(belowZero ? kRtdLowest : 0, belowZero ? 0 : kRtdHighest,
                             [&](int t) { return TableValue(t, belowZero, k); });
    });
    return tables[i];
}

}  // namespace

Num ResistanceRatio(Num t, bool belowZeroForm) {
    const Num linear = (t * kA + 1.0) - Pow(t, 2) * kB;
    if (!belowZeroForm) return linear;
    return linear - Pow(t, 3) * ((t - 100.0) * kC);
}

Num Resistance(Num t, bool belowZeroForm, int k) {
    Num ohms = ResistanceRatio(t, belowZeroForm) * 100.0;
    if (k != 1) ohms = ohms * static_cast<double>(k);
    return Round(ohms, 2);
}

ResistanceSpan ResistanceSpanOf(SensorType sensor) {
    const int k = sensor == SensorType::PT200 ? 2 : 1;
    return {Resistance(static_cast<double>(kRtdLowest), true, k).value(),
            Resistance(static_cast<double>(kRtdHighest), false, k).value()};
}

void ConvertTempToOhms(ConversionFields& f, const ConversionSelection& sel) {
    if (!(sel.optCent && IsRtd(sel))) return;
    const int k = SensorFactor(sel);
    // Each test and write reads the entry afresh, as separate steps.
    if ((Read(f.txtResult) >= -200.0 && Read(f.txtResult) <= 0.0).met()) {
        Assign(f.txtMicrovolt, Resistance(Read(f.txtResult), true, k));
    }
    if ((Read(f.txtResult) > 0.0 && Read(f.txtResult) <= 850.0).met()) {
        Assign(f.txtMicrovolt, Resistance(Read(f.txtResult), false, k));
    }
}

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

    if (!(sel.optCent && IsRtd(sel))) return;
    const int k = SensorFactor(sel);

    Num gapAbove = 100000.0;
    Num gapBelow = -100000.0;
    std::int32_t valueAbove = 0;
    std::string valueBelow = "0";

    const bool belowZero =
        (k * 18520.0 <= Read(x) && Read(x) < k * 100000.0).met();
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
        if ((Read(f.txtConstant) - Read(x) < gapAbove && Read(f.txtConstant) - Read(x) > 0.0)
                .met()) {
            if (auto v = Whole32(Read(f.txtConstant))) valueAbove = *v;
            if (Num gap = Num(static_cast<double>(valueAbove)) - Read(x); gap.ok()) gapAbove = gap;
            f.txtMV1.set(WholeToText(i));
        }
        if ((Read(f.txtConstant) - Read(x) > gapBelow && Read(f.txtConstant) - Read(x) < 0.0)
                .met()) {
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
        Assign(f.txtResult, Round(Read(f.txtMV), 2));
    }
    restoreEntry();
    f.txtMV.clear();
    f.txtMV1.clear();
    f.txtMV2.clear();
    f.txtConstant.clear();
}

void ConvertOhmsToTemp(ConversionFields& f, const ConversionSelection& sel) {
    f.txtMV.clear();
    f.txtResult.clear();
    const std::string entry = f.txtMicrovolt.text();
    // An entry that is not a number finds nothing and stays as it was.
    const Num x = Read(entry) * 1000.0;
    if (!x.ok() || !(sel.optCent && IsRtd(sel))) return;
    const Num scaled = Read(NumberToText(x.value()));  // the milliohms as their text reads
    const int k = SensorFactor(sel);
    const bool belowZero = (k * 18520.0 <= scaled && scaled < k * 100000.0).value();
    const DegreeTable& table = TableOf(k, belowZero);

    // Table texts and the scaled entry's text are both as NumberToText writes
    // them, so they are equal exactly when their numbers are.
    const DegreeSearch found = Search(table, scaled.value(), 100000.0);
    if (found.match) {
        f.txtMV.set(WholeToText(table.degree(*found.match)));
    } else if (found.above && found.below) {
        const Num m1 = static_cast<double>(table.degree(*found.above));
        const Num m2 = static_cast<double>(table.degree(*found.below));
        const Num va = table.values[*found.above];
        const Num vb = table.values[*found.below];
        Assign(f.txtMV, Interpolate(scaled, m1, va, m2, vb));
    }
    if (!f.txtMV.empty()) Assign(f.txtResult, Round(Read(f.txtMV), 2));
    Assign(f.txtMicrovolt, Read(entry));
    f.txtMV.clear();
}

}  // namespace quelvarin
