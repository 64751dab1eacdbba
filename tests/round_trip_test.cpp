// The program's own figures convert back: whatever temperature to EMF or to
// resistance shows for a temperature in range, EMF or resistance to
// temperature converts, by either method, in every unit and with a reference
// junction; and at the ends of each range nothing further out than half a
// unit of the shown figure does.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "thermocouple/coefficients.h"
#include "values/text_number.h"
#include "window/frm_temp.h"
#include "window/reference_table.h"

namespace quelvarin {
namespace {

using M = ConversionMode;
using S = SensorType;
using U = TemperatureUnit;

// The units and reference junction of a window, as the command line sets them.
struct Setting {
    U unit;
    bool millivolts;
    double junction;  // typed in `unit`
};

FrmTemp Window(M mode, S sensor, const Setting& s, bool exact = false) {
    FrmTemp w;
    w.Load();
    w.ClickMode(mode);
    w.ClickSensor(sensor);
    w.ClickUnit(s.unit);
    w.SetExactInverse(exact);
    if (IsThermocouple(sensor)) {
        w.SetEmfInMillivolts(s.millivolts);
        w.SetReferenceJunction(JunctionCelsius(s.junction, s.unit));
    }
    return w;
}

std::string Shown(FrmTemp& w, const std::string& entry) {
    w.WriteEntry(entry);
    w.Convert();
    return w.outputField().text();
}

// The temperatures, as typed in `unit`, the sweep converts: every whole degree
// of the range, and every hundredth of a degree within one degree of each end
// of each coefficient set (the range's ends and the joins between sets).
std::vector<std::string> Temperatures(S sensor, U unit) {
    std::vector<std::string> typed;
    const DegreeRange whole = WholeDegrees(sensor, unit);
    for (int t = whole.lowest; t <= whole.highest; ++t) typed.push_back(std::to_string(t));
    std::vector<double> bounds = {kRtdRange.lowest, 0.0, kRtdRange.highest};
    if (IsThermocouple(sensor)) {
        bounds.clear();
        for (SetLabel label : SetsOf(sensor)) {
            bounds.push_back(GetSet(label).lower);
            bounds.push_back(GetSet(label).upper);
        }
    }
    for (double bound : bounds) {
        const double shown = *TextToNumber(TemperatureText(bound, unit));
        for (int i = -100; i <= 100; ++i) typed.push_back(NumberToText(*RoundHalfEven(shown + i * 0.01, 2)));
    }
    return typed;
}

TEST(RoundTrip, EveryFigureShownConvertsBackByEitherMethod) {
    std::vector<Setting> settings;
    for (bool millivolts : {false, true}) {
        for (const Setting& s : {Setting{U::Celsius, millivolts, 0}, Setting{U::Celsius, millivolts, 23},
                                 Setting{U::Fahrenheit, millivolts, 0}, Setting{U::Fahrenheit, millivolts, 70},
                                 Setting{U::Kelvin, millivolts, 0}, Setting{U::Kelvin, millivolts, 300}}) {
            settings.push_back(s);
        }
    }
    for (S sensor : kAllSensors) {
        const bool thermocouple = IsThermocouple(sensor);
        for (const Setting& setting : settings) {
            if (!thermocouple && (setting.millivolts || setting.junction != 0)) continue;
            FrmTemp forward = Window(thermocouple ? M::TempToMV : M::TempToOhms, sensor, setting);
            const M backMode = thermocouple ? M::MVToTemp : M::OhmsToTemp;
            FrmTemp table = Window(backMode, sensor, setting);
            FrmTemp exact = Window(backMode, sensor, setting, true);
            const double junctionEmf =
                thermocouple ? ReferenceEmf(sensor, JunctionCelsius(setting.junction, setting.unit)).value() : 0.0;
            for (const std::string& t : Temperatures(sensor, setting.unit)) {
                const std::string figure = Shown(forward, t);
                if (figure == "Error") continue;  // outside the range
                // Type B's EMF falls below 0 µV just above 0 °C and rises through it again near 42 °C: both
                // methods refuse what two temperatures share.
                const double emf = *TextToNumber(figure) * (setting.millivolts ? 1000.0 : 1.0) + junctionEmf;
                if (sensor == S::B && emf <= 0.0) continue;
                const auto where = [&] {
                    std::ostringstream os;
                    os << SensorCode(sensor) << " " << t << " " << UnitSymbol(setting.unit)
                       << (setting.millivolts ? " mV" : "") << " junction " << setting.junction << " shows " << figure
                       << ": ";
                    return os.str();
                };
                ASSERT_NE(Shown(table, figure), "Error") << where() << table.status();
                ASSERT_NE(Shown(exact, figure), "Error") << where() << exact.status();
            }
        }
    }
}

// Each end of a range by both methods: the figure shown there reads as the
// end, an entry half a unit of its last decimal further out too, and
// anything further out is refused.
struct EndCase {
    S sensor;
    Setting setting;
    const char* entry;
    const char* table;
    const char* exact;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << SensorCode(c.sensor) << " " << UnitSymbol(c.setting.unit) << (c.setting.millivolts ? " mV" : "")
        << " junction " << c.setting.junction << " '" << c.entry << "'";
}

class RangeEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RangeEnd, ReadsAsTheEndOrIsRefused) {
    const EndCase& c = GetParam();
    const M mode = IsThermocouple(c.sensor) ? M::MVToTemp : M::OhmsToTemp;
    FrmTemp table = Window(mode, c.sensor, c.setting);
    FrmTemp exact = Window(mode, c.sensor, c.setting, true);
    EXPECT_EQ(Shown(table, c.entry), c.table) << table.status();
    EXPECT_EQ(Shown(exact, c.entry), c.exact) << exact.status();
}

constexpr Setting kC{U::Celsius, false, 0};
constexpr Setting kMv{U::Celsius, true, 0};
constexpr Setting kF70{U::Fahrenheit, false, 70};

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeEnd,
    ::testing::Values(
        // 1372 °C shows 54886.4 µV (E = 54886.364): up to 54886.414 is 1372 °C.
        EndCase{S::K, kC, "54886.4", "1372", "1372"}, EndCase{S::K, kC, "54886.3", "1372", "1372"},
        EndCase{S::K, kC, "54886.5", "Error", "Error"},
        // -270 °C shows -6457.7 µV; the table's -6458 µV, which the range message names, is the end too.
        EndCase{S::K, kC, "-6457.7", "-269.7", "-269.95"}, EndCase{S::K, kC, "-6458", "-270", "-270"},
        EndCase{S::K, kC, "-6458.1", "Error", "Error"},
        // 400 °C shows 20872 µV (E = 20871.97, one decimal shown).
        EndCase{S::T, kC, "20872", "400", "400"}, EndCase{S::T, kC, "20872.1", "Error", "Error"},
        EndCase{S::J, kC, "-8095.4", "-210", "-210"}, EndCase{S::J, kC, "-8095.5", "Error", "Error"},
        EndCase{S::J, kC, "69553.2", "1200", "1200"}, EndCase{S::J, kC, "69553.3", "Error", "Error"},
        EndCase{S::R, kC, "-226.47", "-50", "-50"}, EndCase{S::R, kC, "-226.48", "Error", "Error"},
        // R ends between whole degrees: above 1768 °C the table interpolates up to the end.
        EndCase{S::R, kC, "21102", "1768.06", "1768.04"}, EndCase{S::R, kC, "21102.7", "1768.1", "1768.1"},
        EndCase{S::R, kC, "21102.8", "Error", "Error"}, EndCase{S::B, kC, "13820.3", "1820", "1820"},
        EndCase{S::B, kC, "13820.4", "Error", "Error"},
        // A's EMF at 0 °C is 0.72 µV.
        EndCase{S::A, kC, "0.72", "0", "0"}, EndCase{S::A, kC, "0.715", "0", "0"},
        EndCase{S::A, kC, "0.71", "Error", "Error"},
        // D's figures are whole microvolts: half a unit is 0.5 µV; between its sets nothing converts.
        EndCase{S::D, kC, "-0.5", "0", "0"}, EndCase{S::D, kC, "-0.6", "Error", "Error"},
        EndCase{S::D, kC, "13814.5", "783.02", "783"}, EndCase{S::D, kC, "13815", "Error", "Error"},
        EndCase{S::D, kC, "13821.2", "783", "783"}, EndCase{S::D, kC, "13821", "Error", "Error"},
        // In mV the figures have three decimals, one microvolt.
        EndCase{S::K, kMv, "54.886", "1372", "1371.99"}, EndCase{S::K, kMv, "54.8868", "1372", "1372"},
        EndCase{S::K, kMv, "54.8869", "Error", "Error"}, EndCase{S::K, kMv, "54.887", "Error", "Error"},
        EndCase{S::K, kMv, "-6.458", "-270", "-270"}, EndCase{S::K, kMv, "-6.459", "Error", "Error"},
        EndCase{S::T, kMv, "20.872", "400", "400"}, EndCase{S::T, kMv, "20.873", "Error", "Error"},
        // With the junction at 70 °F the ends move by E(Tr): 2501.6 °F shows 54043.5 µV (E - E(Tr) = 54043.455).
        EndCase{S::K, kF70, "54043.5", "2501.6", "2501.6"}, EndCase{S::K, kF70, "54043.6", "Error", "Error"},
        EndCase{S::K, kF70, "-7300.9", "-453.98", "-454"}, EndCase{S::K, kF70, "-7301", "Error", "Error"},
        // Platinum: figures to hundredths of an ohm, half a unit is 0.005 Ω.
        EndCase{S::PT100, kC, "18.52", "-200", "-200"}, EndCase{S::PT100, kC, "18.516", "-200", "-200"},
        EndCase{S::PT100, kC, "18.515", "Error", "Error"}, EndCase{S::PT100, kC, "390.48", "850", "850"},
        EndCase{S::PT100, kC, "390.486", "850", "850"}, EndCase{S::PT100, kC, "390.487", "Error", "Error"},
        EndCase{S::PT1000, kC, "3904.81", "850", "850"}, EndCase{S::PT1000, kC, "3904.82", "Error", "Error"}));

}  // namespace
}  // namespace quelvarin
