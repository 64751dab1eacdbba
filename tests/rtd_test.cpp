#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtd/platinum.h"
#include "rtd/platinum_scan.h"
#include "window_support.h"

namespace quelvarin {
namespace {

using testing_support::Converted;
using testing_support::StartedIn;

struct RtdCase {
    ConversionMode mode;
    SensorType sensor;
    const char* entry;
    const char* shown;
};

class RtdConvert : public ::testing::TestWithParam<RtdCase> {};

TEST_P(RtdConvert, ShowsTheExpectedFigure) {
    const RtdCase& c = GetParam();
    EXPECT_EQ(Converted(c.mode, c.sensor, c.entry), c.shown) << c.entry;
}

constexpr auto kToOhms = ConversionMode::TempToOhms;
constexpr auto kToTemp = ConversionMode::OhmsToTemp;
constexpr auto kPt100 = SensorType::PT100;
constexpr auto kPt200 = SensorType::PT200;

INSTANTIATE_TEST_SUITE_P(
    TemperatureToResistance, RtdConvert,
    ::testing::Values(RtdCase{kToOhms, kPt100, "-200", "18.52"}, RtdCase{kToOhms, kPt100, "0", "100"},
                      RtdCase{kToOhms, kPt100, "25", "109.73"}, RtdCase{kToOhms, kPt100, "100", "138.51"},
                      RtdCase{kToOhms, kPt100, "850", "390.48"}, RtdCase{kToOhms, kPt100, "-200.5", "Error"},
                      RtdCase{kToOhms, kPt100, "850.1", "Error"}, RtdCase{kToOhms, kPt100, "", "Error"},
                      RtdCase{kToOhms, kPt100, "-", "Error"}, RtdCase{kToOhms, kPt100, ".", "Error"},
                      RtdCase{kToOhms, kPt200, "0", "200"}, RtdCase{kToOhms, kPt200, "100", "277.01"},
                      RtdCase{kToOhms, kPt200, "850", "780.96"}, RtdCase{kToOhms, kPt200, "-200", "37.04"}));

INSTANTIATE_TEST_SUITE_P(
    ResistanceToTemperature, RtdConvert,
    ::testing::Values(RtdCase{kToTemp, kPt100, "18.52", "-200"}, RtdCase{kToTemp, kPt100, "18.51", "Error"},
                      RtdCase{kToTemp, kPt100, "100", "0"}, RtdCase{kToTemp, kPt100, "100.0", "0"},
                      RtdCase{kToTemp, kPt100, "138.51", "100"}, RtdCase{kToTemp, kPt100, "110", "25.69"},
                      RtdCase{kToTemp, kPt100, "390.48", "850"}, RtdCase{kToTemp, kPt100, "390.49", "Error"},
                      RtdCase{kToTemp, kPt100, "50", "-125.15"}, RtdCase{kToTemp, kPt100, "", "Error"},
                      RtdCase{kToTemp, kPt100, "-", "Error"}, RtdCase{kToTemp, kPt100, "1234567", "Error"},
                      RtdCase{kToTemp, kPt200, "200", "0"}, RtdCase{kToTemp, kPt200, "37.04", "-200"},
                      RtdCase{kToTemp, kPt200, "277.01", "100"}, RtdCase{kToTemp, kPt200, "780.96", "850"},
                      RtdCase{kToTemp, kPt200, "100", "-125.15"}));

// The input field after Convert shows the entry as its number writes, not the
// entry scaled by 1000 and cut to the field.
TEST(OhmsToTemp, InputFieldShowsTheEntryItsNumberWrites) {
    struct Case {
        const char* entry;
        const char* inputAfter;
        const char* result;
    };
    for (const Case& c : {Case{"100.0", "100", "0"}, Case{"1234567", "1234567", "Error"},
                          Case{"138.510", "138.51", "100"}, Case{"110", "110", "25.69"}, Case{"-", "-", "Error"},
                          Case{".", ".", "Error"}, Case{"0.00001", "1E-05", "Error"}}) {
        FrmTemp w = StartedIn(kToTemp, kPt100);
        w.WriteEntry(c.entry);
        w.Convert();
        EXPECT_EQ(w.txtMicrovolt().text(), c.inputAfter) << c.entry;
        EXPECT_EQ(w.txtResult().text(), c.result) << c.entry;
    }
}

TEST(Rtd, EveryWholeDegreeConvertsToResistanceAndBack) {
    for (SensorType sensor : {kPt100, kPt200}) {
        for (int t = kRtdLowest; t <= kRtdHighest; ++t) {
            const std::string ohms = Converted(kToOhms, sensor, std::to_string(t));
            ASSERT_EQ(Converted(kToTemp, sensor, ohms), std::to_string(t))
                << SensorCode(sensor) << " " << t << " °C via " << ohms;
        }
    }
}

TEST(Rtd, ResistanceFollowsCallendarVanDusen) {
    // IEC 60751 table values: 0 °C 100 Ω, 100 °C 138.5055 Ω, -100 °C 60.2558 Ω.
    EXPECT_NEAR(ResistanceRatio(100.0, false).value() * 100, 138.5055, 5e-5);
    EXPECT_NEAR(ResistanceRatio(-100.0, true).value() * 100, 60.2558, 5e-5);
    EXPECT_EQ(ResistanceRatio(0.0, true).value(), 1.0);
}

// The tabulated search shows what the step-by-step scan shows.
TEST(OhmsToTempFastPath, ShowsWhatTheScanShows) {
    std::vector<std::string> entries = {"",       "-",      ".",      "Error",   "0",      "-0",      "1e2", "18.52",
                                        "18.519", "18.5",   "37.04",  "100.",    "100.00", "199.99",  "200", "390.48",
                                        "390.49", "780.96", "780.97", "1234567", "-18.52", "0.00001", "9e9"};
    for (int i = 0; i < 800; ++i) {
        entries.push_back(NumberToText(*RoundHalfEven(15.0 + i * 0.9873, i % 4)));
    }
    for (SensorType sensor : {SensorType::PT100, SensorType::PT200}) {
        for (const std::string& entry : entries) {
            ConversionFields fast, scan;
            fast.txtMicrovolt.set(entry);
            scan.txtMicrovolt.set(entry);
            ConvertOhmsToTemp(fast, ConversionSelection{true, sensor});
            ConvertOhmsToTempByScan(scan, ConversionSelection{true, sensor});
            ASSERT_EQ(fast.txtResult.text(), scan.txtResult.text()) << SensorCode(sensor) << " " << entry;
            ASSERT_EQ(fast.txtMicrovolt.text(), scan.txtMicrovolt.text()) << SensorCode(sensor) << " " << entry;
        }
    }
}

}  // namespace
}  // namespace quelvarin
