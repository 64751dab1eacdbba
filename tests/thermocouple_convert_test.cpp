#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "thermocouple/coefficients.h"
#include "thermocouple/emf_scan.h"
#include "thermocouple/emf_to_temp.h"
#include "thermocouple/exact_inverse.h"
#include "window_support.h"

namespace quelvarin {
namespace {

using testing_support::Converted;
using testing_support::StartedIn;
using S = SensorType;

struct ConvertCase {
    S type;
    const char* entry;
    const char* shown;
};

void PrintTo(const ConvertCase& c, std::ostream* os) {
    *os << SensorCode(c.type) << " '" << c.entry << "' -> '" << c.shown << "'";
}

class TempToMV : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(TempToMV, ShowsTheEmf) {
    EXPECT_EQ(Converted(ConversionMode::TempToMV, GetParam().type, GetParam().entry), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    EveryType, TempToMV,
    ::testing::Values(
        ConvertCase{S::K, "", "Error"}, ConvertCase{S::K, "-", "Error"}, ConvertCase{S::L, ".", "Error"},
        ConvertCase{S::K, "0", "0"}, ConvertCase{S::K, "0.001", "0.04"}, ConvertCase{S::K, "100", "4096.23"},
        ConvertCase{S::K, "1000", "41275.6"}, ConvertCase{S::K, "1372.01", "Error"},
        ConvertCase{S::K, "-270", "-6457.7"}, ConvertCase{S::K, "-270.1", "Error"}, ConvertCase{S::T, "100", "4278.52"},
        ConvertCase{S::T, "400.01", "Error"}, ConvertCase{S::J, "100", "5268.92"}, ConvertCase{S::J, "760", "42918.6"},
        ConvertCase{S::J, "1200.5", "Error"}, ConvertCase{S::N, "-270", "-4345.1"}, ConvertCase{S::E, "100", "6318.93"},
        ConvertCase{S::E, "1000", "76372.8"}, ConvertCase{S::R, "-50", "-226.47"}, ConvertCase{S::R, "-50.01", "Error"},
        ConvertCase{S::R, "100", "647.4"}, ConvertCase{S::R, "1064.18", "11363.7"},
        ConvertCase{S::R, "1768.1", "21102.7"}, ConvertCase{S::R, "1768.2", "Error"},
        ConvertCase{S::S, "-50", "-235.56"}, ConvertCase{S::S, "1064.18", "10334.2"},
        ConvertCase{S::S, "1768.1", "18693.5"}, ConvertCase{S::B, "-0.01", "Error"}, ConvertCase{S::B, "0", "0"},
        ConvertCase{S::B, "100", "33.2"}, ConvertCase{S::B, "630.615", "1978.37"}, ConvertCase{S::C, "100", "1451.49"},
        ConvertCase{S::C, "2315", "37069.8"}, ConvertCase{S::D, "0", "0"}, ConvertCase{S::D, "0.001", "0"},
        ConvertCase{S::D, "1", "10"}, ConvertCase{S::D, "5", "48"}, ConvertCase{S::D, "100", "1144"},
        ConvertCase{S::D, "783", "13814"}, ConvertCase{S::D, "783.01", "13822"}, ConvertCase{S::D, "2315", "39508"},
        ConvertCase{S::D, "2315.01", "Error"}, ConvertCase{S::A, "0", "0.72"}, ConvertCase{S::A, "1", "12.68"},
        ConvertCase{S::A, "2500", "33639.9"}, ConvertCase{S::A, "2500.01", "Error"},
        ConvertCase{S::L, "-200", "-8166.5"}, ConvertCase{S::L, "100", "5373.04"}, ConvertCase{S::L, "900", "53147.2"},
        // Figures too long for the field are rounded to fit, never cut.
        ConvertCase{S::K, "1372", "54886.4"}, ConvertCase{S::T, "400", "20872"}, ConvertCase{S::J, "-210", "-8095.4"},
        ConvertCase{S::J, "1200", "69553.2"}, ConvertCase{S::N, "1300", "47512.8"},
        ConvertCase{S::B, "1820", "13820.3"}));

class MVToTemp : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(MVToTemp, ShowsTheTemperature) {
    EXPECT_EQ(Converted(ConversionMode::MVToTemp, GetParam().type, GetParam().entry), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    BaseMetal, MVToTemp,
    ::testing::Values(
        ConvertCase{S::K, "1000", "25"}, ConvertCase{S::K, "1000.5", "25.01"}, ConvertCase{S::K, "1001", "25.02"},
        ConvertCase{S::K, "-100", "-2.54"}, ConvertCase{S::K, "0", "0"}, ConvertCase{S::J, "0.", "0"},
        ConvertCase{S::K, "39", "1"}, ConvertCase{S::K, "-6458", "-270"}, ConvertCase{S::K, "-6457.5", "-269.5"},
        ConvertCase{S::K, "-6458.5", "Error"}, ConvertCase{S::K, "-6459", "Error"}, ConvertCase{S::K, "54886", "1372"},
        ConvertCase{S::K, "54886.3", "1372"}, ConvertCase{S::K, "54887", "Error"}, ConvertCase{S::J, "42919", "760"},
        ConvertCase{S::J, "42918.5", "759.99"}, ConvertCase{S::J, "42918.9", "760"},
        ConvertCase{S::J, "42919.5", "760.01"}, ConvertCase{S::N, "-4345", "-270"},
        ConvertCase{S::N, "-4344.5", "-269"}, ConvertCase{S::T, "100", "2.56"}, ConvertCase{S::J, "1000", "19.63"},
        ConvertCase{S::N, "1000", "37.63"}, ConvertCase{S::E, "1000", "16.83"}, ConvertCase{S::T, "20872", "400"},
        ConvertCase{S::T, "20873", "Error"}, ConvertCase{S::N, "47513", "1300"}, ConvertCase{S::E, "76373", "1000"},
        ConvertCase{S::K, "", "Error"}, ConvertCase{S::E, "-", "Error"}, ConvertCase{S::T, ".", "Error"},
        // Matched by value, whatever the spelling.
        ConvertCase{S::K, "0.", "0"}, ConvertCase{S::K, "0.0", "0"}, ConvertCase{S::K, "-0", "0"},
        ConvertCase{S::K, "39.0", "1"}, ConvertCase{S::K, "-6458.0", "-270"}, ConvertCase{S::J, "42919.0", "760"},
        ConvertCase{S::K, "1E3", "25"}));

INSTANTIATE_TEST_SUITE_P(
    NobleAndRefractory, MVToTemp,
    ::testing::Values(
        ConvertCase{S::R, "-226", "-50"}, ConvertCase{S::R, "-225", "-49.67"}, ConvertCase{S::R, "-227", "Error"},
        ConvertCase{S::R, "0", "0"}, ConvertCase{S::R, "0.", "0"}, ConvertCase{S::R, "5000", "548.09"},
        ConvertCase{S::R, "10000", "961.54"}, ConvertCase{S::R, "11361", "1064"}, ConvertCase{S::R, "11364", "1064.21"},
        ConvertCase{S::R, "19739", "1664.5"}, ConvertCase{S::R, "21101", "1768"}, ConvertCase{S::R, "21102", "1768.06"},
        ConvertCase{S::R, "21103", "Error"}, ConvertCase{S::S, "0", "0"}, ConvertCase{S::S, "1", "0.2"},
        ConvertCase{S::S, "10000", "1035.58"}, ConvertCase{S::S, "10334", "1064.17"},
        ConvertCase{S::S, "18693", "1768"}, ConvertCase{S::S, "18694", "Error"}, ConvertCase{S::B, "0", "0"},
        ConvertCase{S::B, "0.5", "44"}, ConvertCase{S::B, "1", "45"}, ConvertCase{S::B, "1.5", "46.5"},
        ConvertCase{S::B, "1977", "630.33"}, ConvertCase{S::B, "1981", "631"}, ConvertCase{S::B, "1982", "631.17"},
        ConvertCase{S::B, "5000", "1018"}, ConvertCase{S::B, "13820", "1820"}, ConvertCase{S::B, "13821", "Error"},
        ConvertCase{S::B, "-1", "Error"}, ConvertCase{S::C, "11206", "630.58"}, ConvertCase{S::C, "11214", "631"},
        ConvertCase{S::C, "20000", "1096.06"}, ConvertCase{S::C, "37070", "2315"}, ConvertCase{S::C, "37071", "Error"},
        ConvertCase{S::C, "-5", "Error"}, ConvertCase{S::D, "5000", "339.72"}, ConvertCase{S::D, "13814", "783"},
        ConvertCase{S::D, "13815", "Error"}, ConvertCase{S::D, "13842", "784"}, ConvertCase{S::D, "20000", "1089.26"},
        ConvertCase{S::D, "39508", "2315"}, ConvertCase{S::D, "39509", "Error"}, ConvertCase{S::A, "0", "Error"},
        ConvertCase{S::A, "1", "0"}, ConvertCase{S::A, "2", "0.08"}, ConvertCase{S::A, "20000", "1258.64"},
        ConvertCase{S::A, "33640", "2500"}, ConvertCase{S::A, "33641", "Error"}, ConvertCase{S::L, "-8167", "-200"},
        ConvertCase{S::L, "-8166.5", "-199.98"}, ConvertCase{S::L, "-5000", "-106.18"}, ConvertCase{S::L, "0.", "0"},
        ConvertCase{S::L, "20000", "361.45"}, ConvertCase{S::L, "53147", "900"}, ConvertCase{S::L, "53148", "Error"},
        ConvertCase{S::R, "", "Error"}, ConvertCase{S::S, "-", "Error"}, ConvertCase{S::B, ".", "Error"},
        ConvertCase{S::C, "", "Error"}, ConvertCase{S::D, "-", "Error"}, ConvertCase{S::A, ".", "Error"},
        ConvertCase{S::L, "", "Error"},
        // By value, not spelling; no dead band at the joins; S below 0 µV; one D1 in both directions.
        ConvertCase{S::R, "-226.0", "-50"}, ConvertCase{S::R, "11362", "1064.07"}, ConvertCase{S::S, "-1", "-0.2"},
        ConvertCase{S::S, "0.", "0"}, ConvertCase{S::S, "-236", "-50"}, ConvertCase{S::B, "0.", "0"},
        ConvertCase{S::B, "1978", "630.5"}, ConvertCase{S::C, "11207", "630.63"}, ConvertCase{S::D, "2166", "171.94"},
        ConvertCase{S::D, "2167", "172"}, ConvertCase{S::D, "13822", "783"}, ConvertCase{S::D, "13814.5", "783.02"},
        ConvertCase{S::D, "13814.99", "783.04"}, ConvertCase{S::D, "13815.0", "Error"},
        ConvertCase{S::D, "13821", "Error"}, ConvertCase{S::L, "53147.0", "900"}));

// Type B reads below 0 µV from 0 °C to about 42 °C. An EMF above 0 µV has one
// temperature, past that dip; 0 µV itself keeps its degree, 0 °C.
TEST(MVToTemp, TypeBAboveZeroMicrovoltsReadsPastItsDip) {
    const double crossing = *ExactTemperature(S::B, 1e-9).celsius;  // where E rises through 0 µV
    ASSERT_NEAR(crossing, 42.1, 0.1);
    double previous = crossing;
    for (int hundredths = 1; hundredths <= 300; ++hundredths) {
        const std::string entry = NumberToText(hundredths / 100.0);
        const auto shown = TextToNumber(Converted(ConversionMode::MVToTemp, S::B, entry));
        ASSERT_TRUE(shown) << entry;
        EXPECT_GE(*shown, previous) << entry;  // rising with the EMF, never inside the dip
        // Whole microvolts near 0.3 µV/°C: within two degrees of the exact figure.
        EXPECT_NEAR(*shown, *ExactTemperature(S::B, hundredths / 100.0).celsius, 2.0) << entry;
        previous = *shown;
    }
    EXPECT_EQ(Converted(ConversionMode::MVToTemp, S::B, "0.1"), "43.2");
    EXPECT_EQ(Converted(ConversionMode::MVToTemp, S::B, "0"), "0");
}

TEST(MVToTemp, InputFieldKeepsTheEntryAsKeyed) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, S::K);
    w.WriteEntry("39.0");
    w.Convert();
    EXPECT_EQ(w.txtMicrovolt().text(), "39.0");
    EXPECT_EQ(w.txtResult().text(), "1");
}

TEST(MVToTemp, NeverFailsOnOddEntries) {
    for (SensorType type : kThermocouples) {
        for (const char* entry : {"Error", "1e308", "-1e308", "1e-300", "+-1", "9999999", "-999999", "1E+400",
                                  "0.00001", "   ", "--", "1.2.3"}) {
            const std::string shown = Converted(ConversionMode::MVToTemp, type, entry);
            EXPECT_TRUE(shown == "Error" || TextToNumber(shown)) << SensorCode(type) << " " << entry;
        }
    }
}

// Both display fields after a conversion by `convert`.
template <typename Convert>
std::pair<std::string, std::string> Shown(Convert convert, SensorType type, const std::string& entry) {
    ConversionFields f;
    f.txtMicrovolt.set(entry);
    convert(f, ConversionSelection{true, type});
    return {f.txtMicrovolt.text(), f.txtResult.text()};
}

// The tabulated search shows exactly what the step-by-step scan shows: at the
// ends and joins of every range, and over a random spread of entries.
TEST(MVToTempFastPath, ShowsWhatTheScanShows) {
    std::mt19937 rng(20261212);
    for (SensorType type : kThermocouples) {
        std::vector<std::string> entries = {"",   "-",   ".",      "-.",     "Error",   "-0",     "0.",
                                            "+0", "1e3", "1E-300", "-1e300", "9999999", "-999999"};
        const ScanPlan& plan = ScanPlanOf(type);
        std::vector<ScanRange> ranges;
        std::vector<double> limits;
        for (const GuardedRange& g : plan.ranges()) {
            ranges.push_back(g.range);
            limits.push_back(g.test.lo);
            limits.push_back(g.test.hi);
        }
        if (plan.otherwise) ranges.push_back(*plan.otherwise);
        for (const ScanRange& r : ranges) {
            for (int t : {r.first, r.first + 1, r.last - 1, r.last}) {
                limits.push_back(*TextToNumber(TabulatedText(GetSet(r.set), t)));
            }
        }
        double lowest = limits.front(), highest = limits.front();
        for (double edge : limits) {
            lowest = std::min(lowest, edge);
            highest = std::max(highest, edge);
            for (double d : {-101.0, -100.0, -3.0, -1.0, -0.5, 0.0, 0.5, 1.0, 3.0, 99.5, 100.0}) {
                const std::string text = NumberToText(edge + d);
                entries.push_back(text);
                entries.push_back(text + (text.find('.') == std::string::npos ? ".0" : "0"));
            }
        }
        std::uniform_real_distribution<double> spread(lowest - 150, highest + 150);
        for (int i = 0; i < 400; ++i) {
            const double e = spread(rng);
            entries.push_back(NumberToText(i % 2 ? std::round(e) : *RoundHalfEven(e, i % 3)).substr(0, 7));
        }
        for (const std::string& entry : entries) {
            ASSERT_EQ(Shown(ConvertMVToTemp, type, entry), Shown(ConvertMVToTempByScan, type, entry))
                << SensorCode(type) << " '" << entry << "'";
        }
    }
}

std::string Compensated(ConversionMode mode, SensorType type, double tr, const std::string& entry) {
    FrmTemp w = StartedIn(mode, type);
    w.SetReferenceJunction(tr);
    w.WriteEntry(entry);
    w.Convert();
    return w.outputField().text();
}

// 1.1 mV measured with the reference junction at 25 °C (23 °C for the first).
TEST(ReferenceJunction, AgreesWithPublishedFigures) {
    struct Case {
        SensorType type;
        double tr;
        double celsius;
    };
    for (const Case& c : {Case{S::K, 23, 49.91}, Case{S::K, 25, 51.87}, Case{S::J, 25, 46.06}, Case{S::T, 25, 51.31},
                          Case{S::E, 25, 42.81}, Case{S::N, 25, 64.95}, Case{S::R, 25, 173.78}, Case{S::S, 25, 176.28},
                          Case{S::B, 25, 470.51}}) {
        const std::string shown = Compensated(ConversionMode::MVToTemp, c.type, c.tr, "1100");
        ASSERT_TRUE(TextToNumber(shown)) << SensorCode(c.type) << " " << shown;
        EXPECT_NEAR(*TextToNumber(shown), c.celsius, 0.05) << SensorCode(c.type);
    }
}

TEST(ReferenceJunction, TemperatureToEmfIsWhatTheMeterReads) {
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::K, 23, "23"), "0");
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::K, 23, "100"), "3176.95");  // 4.096 - 0.919 mV
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::D, 25, "783"), "13562");    // whole microvolts
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::K, -25, "1372"),
              "55854.1");  // 54.886 + 0.968 mV, rounded to fit
    // t or Tr outside the type's range.
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::B, 25, "-1"), "Error");
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::B, -10, "100"), "Error");
    EXPECT_EQ(Compensated(ConversionMode::MVToTemp, S::A, -10, "100"), "Error");
    EXPECT_EQ(Compensated(ConversionMode::MVToTemp, S::K, 25, "-"), "Error");
    EXPECT_EQ(Compensated(ConversionMode::TempToMV, S::K, 25, ""), "Error");
}

// Type D's two sets do not meet at 783 °C: D1 ends at 13814.08 µV, D2 starts
// at 13821.69 µV. A compensated EMF, rounded to whole microvolts and with E(Tr)
// added back, lands up to half a microvolt above 13814 for about half of all
// junction temperatures; it must still read as 783 °C, not fall into the gap.
TEST(ReferenceJunction, TypeDJoinRoundTripsForEveryJunction) {
    for (int tenths = 0; tenths <= 1000; tenths += 5) {
        const double tr = tenths / 10.0;
        const std::string emf = Compensated(ConversionMode::TempToMV, S::D, tr, "783");
        const std::string back = Compensated(ConversionMode::MVToTemp, S::D, tr, emf);
        ASSERT_TRUE(TextToNumber(back)) << "Tr " << tr << " via " << emf << " gave " << back;
        EXPECT_NEAR(*TextToNumber(back), 783, 0.1) << "Tr " << tr << " via " << emf;
    }
    EXPECT_EQ(Compensated(ConversionMode::MVToTemp, S::D, 99.9, "12671"), "783");
    EXPECT_EQ(Compensated(ConversionMode::MVToTemp, S::D, 99.9, "12670"), "782.95");
}

TEST(ReferenceJunction, TheRtdModesIgnoreIt) {
    EXPECT_EQ(Compensated(ConversionMode::TempToOhms, S::PT100, 25, "100"), "138.51");
    EXPECT_EQ(Compensated(ConversionMode::OhmsToTemp, S::PT200, 25, "277.01"), "100");
}

TEST(ReferenceJunction, ChangingItKeepsTheEntryEmptiesTheResultAndShowsANotice) {
    FrmTemp w = StartedIn(ConversionMode::MVToTemp, S::J);
    EXPECT_EQ(w.referenceJunctionNotice(), "");
    w.WriteEntry("1100");
    w.Convert();
    w.SetReferenceJunction(23.5);
    EXPECT_EQ(w.txtMicrovolt().text(), "1100");  // the technician's entry stays
    EXPECT_TRUE(w.txtResult().empty());          // the old junction's figure goes
    EXPECT_EQ(w.referenceJunctionNotice(), "Ref. junction 23.5 \u00B0C");
    EXPECT_EQ(w.sensor(), S::J);
    w.ClickMode(ConversionMode::OhmsToTemp);
    EXPECT_EQ(w.referenceJunctionNotice(), "");
    w.ClickMode(ConversionMode::TempToMV);
    EXPECT_EQ(w.referenceJunctionNotice(), "Ref. junction 23.5 \u00B0C");
    w.SetReferenceJunction(0);
    EXPECT_EQ(w.referenceJunctionNotice(), "");
}

// Every whole degree's shown EMF converts back to that degree, within 0.1 °C
// or the span of one microvolt there, with the junction at 0 °C and elsewhere.
class RoundTrip : public ::testing::TestWithParam<double> {};

TEST_P(RoundTrip, EveryWholeDegreeOfEveryType) {
    const double tr = GetParam();
    for (SensorType type : kThermocouples) {
        if (!SelectSet(type, tr)) continue;  // a junction outside the range gives "Error" throughout
        const TemperatureRange range = RangeOf(type);
        const int lowest = static_cast<int>(std::ceil(range.lowest));
        const int highest = static_cast<int>(std::floor(range.highest));
        auto emfAt = [&](double t) { return ReferenceEmf(type, t).value(); };
        const double firstValue = std::round(emfAt(lowest));
        const double lastValue = std::round(emfAt(highest));
        for (int t = std::max(lowest, type == S::B ? 50 : lowest); t <= highest; ++t) {
            const std::string emf = Compensated(ConversionMode::TempToMV, type, tr, std::to_string(t));
            const std::string back = Compensated(ConversionMode::MVToTemp, type, tr, emf);
            if (back == "Error" && (t == lowest || t == highest)) {
                // The rounded EMF of a range end may fall just outside the table.
                if (tr != 0.0) continue;
                const double e = *TextToNumber(emf);
                if (e < firstValue || e > lastValue) continue;
            }
            const double slopeBelow = t > lowest ? emfAt(t) - emfAt(t - 1) : emfAt(t + 1) - emfAt(t);
            const double slopeAbove = t < highest ? emfAt(t + 1) - emfAt(t) : slopeBelow;
            const double tolerance = std::max(0.1, 1.0 / std::min(slopeBelow, slopeAbove));
            ASSERT_NE(back, "Error") << SensorCode(type) << " Tr " << tr << " t " << t << " via " << emf;
            EXPECT_NEAR(*TextToNumber(back), t, tolerance) << SensorCode(type) << " Tr " << tr << " via " << emf;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Junctions, RoundTrip, ::testing::Values(0.0, 23.0, -20.0, 99.9));

}  // namespace
}  // namespace quelvarin
