// How close EMF and resistance to temperature come to the reference
// equations. The table method: every entry it takes, every whole microvolt of
// a type's range (every hundredth of an ohm for the platinum sensors), is
// converted by the whole-degree table and by the exact inverse, and the
// largest difference between the figure the table method shows and the exact
// inverse's unrounded temperature is printed with the entry where it lies. The exact inverse: every whole degree and 20
// random temperatures in each coefficient set's interval are taken to their unrounded EMF or resistance and back, and
// the largest difference from the temperature is printed. Beside them, the error range NIST gives for its own inverse
// polynomials. Prints a Markdown table for the README.
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/exact_inverse.h"
#include "values/text_number.h"

namespace {

using namespace quelvarin;

// NIST Monograph 175 / SRD 60: the largest error of the ITS-90 inverse
// polynomials over their ranges, °C. The refractory types, type L and the
// platinum sensors have none.
const char* NistInverseError(SensorType s) {
    switch (s) {
        case SensorType::K: return "-0.05 to 0.06";
        case SensorType::T: return "-0.03 to 0.04";
        case SensorType::J: return "-0.05 to 0.04";
        case SensorType::N: return "-0.04 to 0.03";
        case SensorType::E: return "-0.02 to 0.03";
        case SensorType::R:
        case SensorType::S: return "-0.02 to 0.02";
        case SensorType::B: return "-0.02 to 0.03 (from 250 °C)";
        default: return "none published";
    }
}

// The temperature a conversion procedure gives for an entry: the figure it
// shows, or the one before its rounding.
template <typename Convert>
std::optional<double> Converted(Convert convert, SensorType s, const std::string& entry, bool shown) {
    ConversionFields f;
    f.txtMicrovolt.set(entry);
    convert(f, ConversionSelection{true, s});
    if (f.txtResult.empty()) return std::nullopt;
    return shown ? TextToNumber(f.txtResult.text()) : f.unrounded;
}

struct Worst {
    double error = 0.0;
    std::string entry;
    int compared = 0;
};

// Every entry from `first` to `last` in steps of 1 / `perUnit`, by both methods.
template <typename Table, typename Exact>
Worst TableAgainstExact(SensorType s, long first, long last, double perUnit, Table table, Exact exact) {
    Worst worst;
    for (long i = first; i <= last; ++i) {
        const std::string entry = NumberToText(static_cast<double>(i) / perUnit);
        const auto byTable = Converted(table, s, entry, true);
        const auto byExact = Converted(exact, s, entry, false);
        if (!byTable || !byExact) continue;  // neither converts (type B at 0 µV and below, D between its sets)
        ++worst.compared;
        if (const double e = std::fabs(*byTable - *byExact); e > worst.error) {
            worst.error = e;
            worst.entry = entry;
        }
    }
    return worst;
}

// The exact inverse against temperatures it should give back.
double ExactAgainstTemperatures(SensorType s, std::mt19937& random) {
    const TemperatureRange r = RangeOf(s);
    std::vector<double> temperatures;
    for (int t = static_cast<int>(std::ceil(r.lowest)); t <= static_cast<int>(std::floor(r.highest)); ++t) {
        temperatures.push_back(t);
    }
    std::vector<std::pair<double, double>> segments = {{r.lowest, 0.0}, {0.0, r.highest}};
    if (IsThermocouple(s)) {
        segments.clear();
        for (SetLabel label : SetsOf(s)) segments.emplace_back(GetSet(label).lower, GetSet(label).upper);
    }
    for (const auto& [lo, hi] : segments) {
        std::uniform_real_distribution<double> within(lo, hi);
        for (int i = 0; i < 20; ++i) temperatures.push_back(within(random));
    }
    double worst = 0.0;
    for (double t : temperatures) {
        // Type B's EMF is double-valued below about 42 °C.
        if (s == SensorType::B && t < 50.0) continue;
        const std::optional<double> back =
            IsThermocouple(s) ? ExactTemperature(s, ReferenceEmf(s, t).value()).celsius
                              : ExactRtdTemperature(s, ResistanceRatio(t, t <= 0.0).value() * 100.0 * SensorFactor(s));
        if (back) worst = std::max(worst, std::fabs(*back - t));
    }
    return worst;
}

}  // namespace

int main() {
    std::mt19937 random(15);
    std::printf(
        "| sensor | entries compared | table method, worst error | at | exact inverse, worst error | NIST inverse "
        "polynomials |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (SensorType s : kAllSensors) {
        Worst table;
        std::string unit;
        if (IsThermocouple(s)) {
            const EmfSpan span = *AcceptedEmfSpan(ConversionSelection{true, s}, kEmfFieldCapacity);
            table = TableAgainstExact(s, static_cast<long>(std::ceil(span.lowest)),
                                      static_cast<long>(std::floor(span.highest)), 1.0, ConvertMVToTemp,
                                      ConvertMVToTempExact);
            unit = "µV";
        } else {
            const ResistanceSpan span = AcceptedResistanceSpan(s);
            table = TableAgainstExact(s, static_cast<long>(std::ceil(span.lowest * 100.0)),
                                      static_cast<long>(std::floor(span.highest * 100.0)), 100.0, ConvertOhmsToTemp,
                                      ConvertOhmsToTempExact);
            unit = "Ω";
        }
        const double exact = ExactAgainstTemperatures(s, random);
        std::printf("| %s | %d | %.3f °C | %s %s | %.1e °C | %s |\n", SensorName(s).c_str(), table.compared,
                    table.error, table.entry.c_str(), unit.c_str(), exact, NistInverseError(s));
        if (s == SensorType::B) {
            // From where NIST's inverse starts, past the cold end where B's EMF changes least per degree.
            const auto from = static_cast<long>(std::ceil(ReferenceEmf(s, 250.0).value()));
            const auto to = static_cast<long>(
                std::floor(AcceptedEmfSpan(ConversionSelection{true, s}, kEmfFieldCapacity)->highest));
            const Worst warm = TableAgainstExact(s, from, to, 1.0, ConvertMVToTemp, ConvertMVToTempExact);
            std::printf("| type B from 250 °C (%ld µV) | %d | %.3f °C | %s µV | | |\n", from, warm.compared, warm.error,
                        warm.entry.c_str());
        }
    }
    return 0;
}
