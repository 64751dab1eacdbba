// How close EMF to temperature comes to the reference functions: for every
// type, every whole degree of its range and 20 random temperatures in each
// set's interval, the unrounded E(t) is taken back to a temperature by the
// whole-degree table method and by the exact inverse, and the worst
// difference from t is printed beside the error range NIST gives for its own
// inverse polynomials. Prints a Markdown table for the README.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/exact_inverse.h"

namespace {

using namespace quelvarin;

// NIST Monograph 175 / SRD 60: the largest error of the ITS-90 inverse
// polynomials over their ranges, °C. The refractory types and type L have none.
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

}  // namespace

int main() {
    std::mt19937 random(15);
    std::printf("| type | table method, worst error | exact inverse, worst error | NIST inverse polynomials |\n");
    std::printf("|---|---|---|---|\n");
    for (SensorType s : kThermocouples) {
        const TemperatureRange r = RangeOf(s);
        std::vector<double> temperatures;
        for (int t = static_cast<int>(std::ceil(r.lowest)); t <= static_cast<int>(std::floor(r.highest)); ++t) {
            temperatures.push_back(t);
        }
        for (SetLabel label : SetsOf(s)) {
            std::uniform_real_distribution<double> within(GetSet(label).lower, GetSet(label).upper);
            for (int i = 0; i < 20; ++i) temperatures.push_back(within(random));
        }
        double table = 0.0;
        double exact = 0.0;
        for (double t : temperatures) {
            // B from 250 °C, where its whole-degree table is fine enough to compare.
            if (s == SensorType::B && t < 250.0) continue;
            const double e = ReferenceEmf(s, t).value();
            if (const auto back = TabulatedTemperature(s, e)) table = std::max(table, std::fabs(*back - t));
            if (const auto back = ExactTemperature(s, e).celsius) exact = std::max(exact, std::fabs(*back - t));
        }
        std::printf("| %s | %.3f °C | %.1e °C | %s |\n", std::string(SensorCode(s)).c_str(), table, exact,
                    NistInverseError(s));
    }
    return 0;
}
