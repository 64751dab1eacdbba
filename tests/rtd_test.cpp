/*
 * Checks the platinum RTD conversions in both directions, temperature to ohms and ohms to
 * temperature, mostly through the helper Converted, which takes a mode, a sensor and the typed
 * text and returns the text the result field shows. Parameterised cases pin range edges, malformed
 * entries and half-to-even ties. Resistance is checked against exact whole-number arithmetic over
 * the whole range, and whole degrees must survive a round trip through the shown ohms. The
 * tabulated ohms-to-temperature path must leave both the result and the input field exactly as the
 * step-by-step scan does.
 */
#include <cstdint>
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

// One parameterised case: the text typed into the entry field, the conversion direction and
// sensor, and the exact result text expected, where "Error" marks an entry the conversion refuses.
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

// Both ends of the range, -200 and 850, convert, but -200.5 and 850.1 do not. Empty text and a
// lone sign or point are refused. The shown text drops trailing zeros, so 0 °C on a PT100 reads
// "100" and not "100.00".
INSTANTIATE_TEST_SUITE_P(
    TemperatureToResistance, RtdConvert,
    ::testing::Values(RtdCase{kToOhms, kPt100, "-200", "18.52"}, RtdCase{kToOhms, kPt100, "0", "100"},
                      RtdCase{kToOhms, kPt100, "25", "109.73"}, RtdCase{kToOhms, kPt100, "100", "138.51"},
                      RtdCase{kToOhms, kPt100, "850", "390.48"}, RtdCase{kToOhms, kPt100, "-200.5", "Error"},
                      RtdCase{kToOhms, kPt100, "850.1", "Error"}, RtdCase{kToOhms, kPt100, "", "Error"},
                      RtdCase{kToOhms, kPt100, "-", "Error"}, RtdCase{kToOhms, kPt100, ".", "Error"},
                      RtdCase{kToOhms, kPt200, "0", "200"}, RtdCase{kToOhms, kPt200, "100", "277.01"},
                      RtdCase{kToOhms, kPt200, "850", "780.96"}, RtdCase{kToOhms, kPt200, "-200", "37.04"},
                      // Exact decimal ties, half to even: PT-1000 at 100 °C is 1385.055 Ω exactly.
                      RtdCase{kToOhms, SensorType::PT1000, "100", "1385.06"},
                      RtdCase{kToOhms, SensorType::PT1000, "20", "1077.94"},
                      RtdCase{kToOhms, SensorType::PT1000, "420", "2539.62"},
                      RtdCase{kToOhms, SensorType::PT1000, "820", "3816.5"}, RtdCase{kToOhms, kPt200, "220", "366.38"},
                      RtdCase{kToOhms, kPt200, "500", "561.96"}));

// The reverse direction accepts exactly the ohms that the forward cases show at -200 and 850. One
// hundredth of an ohm beyond either end, as in 18.51 or 390.49, is refused. "100.0" and "100" give
// the same result.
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

// R(t) = R0 W(t) to hundredths of an ohm, rounded half to even as a decimal:
// against whole-number arithmetic on t = m / 100, for every hundredth of a
// degree above 0 °C and every whole degree below (where the C term needs more
// digits than 64 bits hold at hundredths).
TEST(Rtd, ResistanceRoundsItsExactDecimalHalfToEven) {
    // W(t) 10^n for t = m / 10^d; n = 10 + 2d, or 15 + 4d with the C term.
    auto scaledRatio = [](std::int64_t m, int d, bool belowZero) {
        std::int64_t p = 1;
        for (int i = 0; i < d; ++i) p *= 10;
        // Worked number: for 100.00 °C, m = 10000 and p = 100, which gives 10^14 + 39083·10^9 −
        // 5775·10^8 = 138505500000000, so W(t)·10^14 = 1.385055 exactly.
        if (!belowZero) return (p * p * 10000000000 + 39083 * m * 1000 * p) - 5775 * m * m;
        return p * p * p * p * 1000000000000000 + 39083 * m * 100000000 * p * p * p - 5775 * m * m * 100000 * p * p -
               4183 * m * m * m * (m - 100 * p);
    };
    // x / 10^e rounded half to even, x >= 0.
    auto roundHalfEven = [](std::int64_t x, int e) {
        std::int64_t p = 1;
        for (int i = 0; i < e; ++i) p *= 10;
        const std::int64_t q = x / p;
        const std::int64_t r = x % p;
        // Rounds up when the remainder is over half, or exactly half with an odd quotient. For
        // example, x = 1385055000000000 and e = 10 give q = 138505 and r = half of p; q is odd, so
        // the result is 138506.
        return 2 * r > p || (2 * r == p && q % 2 != 0) ? q + 1 : q;
    };
    for (SensorType sensor : {kPt100, kPt200, SensorType::PT500, SensorType::PT1000}) {
        // By the formula below, R = 100·k·W(t), so R0 is 100·k ohms for each sensor.
        const int k = SensorFactor(sensor);
        auto check = [&](std::int64_t m, int d, bool belowZero) {
            const int n = belowZero ? 15 + 4 * d : 10 + 2 * d;
            // R * 100 = k W 10^4 = k (W 10^n) / 10^(n - 4).
            const std::int64_t hundredths = roundHalfEven(k * scaledRatio(m, d, belowZero), n - 4);
            const double t = m / (d == 0 ? 1.0 : 100.0);
            // The comparison is exact, not approximate, so Resistance must produce the very double
            // that dividing the rounded whole number of hundredths by 100 gives.
            ASSERT_EQ(Resistance(t, belowZero, k).value(), static_cast<double>(hundredths) / 100.0)
                << SensorCode(sensor) << " " << t;
        };
        // The below-zero formula includes 0 °C itself, so t = 0 is checked with the C term as
        // well. Above zero every hundredth from 0.01 °C up to kRtdHighest is checked.
        for (std::int64_t t = kRtdLowest; t <= 0; ++t) check(t, 0, true);
        for (std::int64_t m = 1; m <= std::int64_t{kRtdHighest} * 100; ++m) check(m, 2, false);
    }
}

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

// For each whole degree the ohms text shown, which is already rounded to hundredths, must convert
// back to exactly that integer text. This requires the hundredths rounding never to push a reading
// across to a neighbouring degree.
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
    // W(0) must be exactly 1, even when the below-zero branch is chosen.
    EXPECT_NEAR(ResistanceRatio(-100.0, true).value() * 100, 60.2558, 5e-5);
    EXPECT_EQ(ResistanceRatio(0.0, true).value(), 1.0);
}

// The tabulated search shows what the step-by-step scan shows.
TEST(OhmsToTempFastPath, ShowsWhatTheScanShows) {
    // The fixed entries hold malformed text, signs, exponents, trailing points and zeros, and the
    // values just inside and just outside both the PT100 and the PT200 ranges.
    std::vector<std::string> entries = {"",       "-",      ".",      "Error",   "0",      "-0",      "1e2", "18.52",
                                        "18.519", "18.5",   "37.04",  "100.",    "100.00", "199.99",  "200", "390.48",
                                        "390.49", "780.96", "780.97", "1234567", "-18.52", "0.00001", "9e9"};
    // This adds 800 readings from 15 to about 804 ohms in steps of 0.9873, rounded to 0 to 3
    // decimals in turn, so both sensors' ranges and every digit count are covered.
    for (int i = 0; i < 800; ++i) {
        entries.push_back(NumberToText(*RoundHalfEven(15.0 + i * 0.9873, i % 4)));
    }
    for (SensorType sensor : {SensorType::PT100, SensorType::PT200}) {
        for (const std::string& entry : entries) {
            ConversionFields fast, scan;
            fast.txtMicrovolt.set(entry);
            scan.txtMicrovolt.set(entry);
            // Both functions receive the same text in their own fields. The input field is
            // compared as well, because each path may rewrite the entry it read.
            ConvertOhmsToTemp(fast, ConversionSelection{true, sensor});
            ConvertOhmsToTempByScan(scan, ConversionSelection{true, sensor});
            ASSERT_EQ(fast.txtResult.text(), scan.txtResult.text()) << SensorCode(sensor) << " " << entry;
            ASSERT_EQ(fast.txtMicrovolt.text(), scan.txtMicrovolt.text()) << SensorCode(sensor) << " " << entry;
        }
    }
}

}  // namespace
}  // namespace quelvarin
