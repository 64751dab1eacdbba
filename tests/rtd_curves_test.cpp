#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curves/curve_text.h"
#include "curves/lead_wires.h"
#include "curves/rtd_curves.h"

namespace quelvarin {
namespace {

struct CheckValue {
    const char* curve;
    double r0;
    double celsius;
    const char* ohms;  // as published (or computed from the equation), at its printed digits
};

int DecimalsOf(const std::string& figure) {
    const auto dot = figure.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(figure.size() - dot - 1);
}

// Every check value of the published tables, at the digits it is printed
// with; both ways: the resistance from the temperature, and the printed
// resistance back to the temperature within what its last digit spans.
TEST(RtdCurves, PublishedCheckValuesBothWays) {
    const CheckValue cases[] = {
        // SAMA, the Acromag table's 0.00392 column; 139.20 also in Minco's FAQ.
        {"pt392", 100, -200, "17.079"},
        {"pt392", 100, -100, "59.543"},
        {"pt392", 100, -50, "79.952"},
        {"pt392", 100, 100, "139.200"},
        {"pt392", 100, 300, "214.079"},
        {"pt392", 100, 500, "284.263"},
        {"pt392", 100, 850, "395.788"},
        {"pt392", 100, 100, "139.20"},
        // US industrial, Acromag DT335 and TT231.
        {"pt3911", 100, -200, "17.260"},
        {"pt3911", 100, -100, "59.638"},
        {"pt3911", 100, -50, "80.000"},
        {"pt3911", 100, 100, "139.107"},
        {"pt3911", 100, 200, "177.044"},
        {"pt3911", 100, 500, "283.836"},
        {"pt3911", 100, 850, "395.119"},
        {"pt3911", 100, -200, "17.26"},
        {"pt3911", 100, 100, "139.11"},
        {"pt3911", 100, 200, "177.04"},
        {"pt3911", 100, 500, "283.84"},
        // GOST platinum 100П (eng_unit_converter), and 50П from the equation.
        {"pt-gost", 100, -200, "17.24"},
        {"pt-gost", 100, -100, "59.64"},
        {"pt-gost", 100, 50, "119.70"},
        {"pt-gost", 100, 100, "139.11"},
        {"pt-gost", 100, 150, "158.22"},
        {"pt-gost", 100, 200, "177.04"},
        {"pt-gost", 100, 500, "283.85"},
        {"pt-gost", 100, 850, "395.16"},
        {"pt-gost", 50, -200, "8.622"},
        {"pt-gost", 50, 100, "69.553"},
        {"pt-gost", 50, 850, "197.582"},
        // 0.003902, the Acromag table's "0.00390" column.
        {"pt3902", 100, -200, "17.396"},
        {"pt3902", 100, -100, "59.721"},
        {"pt3902", 100, 100, "139.007"},
        {"pt3902", 100, 200, "176.828"},
        {"pt3902", 100, 500, "283.175"},
        {"pt3902", 100, 850, "393.756"},
        // DIN nickel: the TE Ni1000SOT table; Ni100 at the DL7 range limits.
        {"ni-din", 1000, -60, "695.2"},
        {"ni-din", 1000, -20, "893.0"},
        {"ni-din", 1000, 0, "1000.0"},
        {"ni-din", 1000, 20, "1112.4"},
        {"ni-din", 1000, 50, "1291.1"},
        {"ni-din", 1000, 100, "1617.8"},
        {"ni-din", 100, -60, "69.52"},
        {"ni-din", 100, 250, "289.16"},
        // GOST nickel 100Н (eng_unit_converter): 150 and 180 °C need the C term.
        {"ni-gost", 100, -60, "69.45"},
        {"ni-gost", 100, 50, "129.17"},
        {"ni-gost", 100, 100, "161.72"},
        {"ni-gost", 100, 150, "198.68"},
        {"ni-gost", 100, 180, "223.21"},
        // Ni120, the Pyromation table.
        {"ni120", 120, -80, "66.60"},
        {"ni120", 120, -50, "86.16"},
        {"ni120", 120, 0, "120.00"},
        {"ni120", 120, 50, "157.75"},
        {"ni120", 120, 100, "200.64"},
        {"ni120", 120, 150, "248.95"},
        {"ni120", 120, 200, "303.45"},
        {"ni120", 120, 250, "366.53"},
        {"ni120", 120, 260, "380.31"},
        // Ni1000 TK5000, the E+E table; Beckhoff's 1500 Ω at 100 °C.
        {"ni-tk5000", 1000, -60, "751.79"},
        {"ni-tk5000", 1000, -20, "913.48"},
        {"ni-tk5000", 1000, 0, "1000.00"},
        {"ni-tk5000", 1000, 50, "1234.98"},
        {"ni-tk5000", 1000, 100, "1500.00"},
        {"ni-tk5000", 1000, 150, "1799.27"},
        {"ni-tk5000", 1000, 200, "2136.96"},
        {"ni-tk5000", 1000, 250, "2517.27"},
        // GOST copper 100М (eng_unit_converter) and 50М (DL7's range limits).
        {"cu-gost", 100, -180, "20.53"},
        {"cu-gost", 100, -100, "56.54"},
        {"cu-gost", 100, 50, "121.40"},
        {"cu-gost", 100, 100, "142.80"},
        {"cu-gost", 100, 150, "164.20"},
        {"cu-gost", 100, 200, "185.60"},
        {"cu-gost", 50, -180, "10.264"},
        {"cu-gost", 50, 200, "92.800"},
        // Computed from each equation by the sheet the coefficients come
        // from (three decimals), and the Beckhoff limits of Ni1000 functions.
        {"pt392", 100, 25, "109.910"},
        {"pt392", 100, 200, "177.226"},
        {"pt392", 100, 400, "249.758"},
        {"pt392", 100, 600, "317.594"},
        {"pt3911", 100, 25, "109.886"},
        {"pt3911", 100, 400, "249.409"},
        {"pt3911", 100, 600, "317.094"},
        {"jpt", 100, -200, "17.118"},
        {"jpt", 100, -100, "59.586"},
        {"jpt", 100, -50, "79.976"},
        {"jpt", 100, 25, "109.898"},
        {"jpt", 100, 100, "139.152"},
        {"jpt", 100, 200, "177.130"},
        {"jpt", 100, 400, "249.564"},
        {"jpt", 100, 500, "284.020"},
        {"pt-gost", 100, -200, "17.244"},
        {"pt-gost", 100, -50, "80.001"},
        {"pt-gost", 100, 25, "109.886"},
        {"pt-gost", 100, 100, "139.106"},
        {"pt-gost", 100, 400, "249.414"},
        {"pt-gost", 100, 600, "317.112"},
        {"pt-gost", 100, 850, "395.164"},
        {"pt3902", 100, -50, "80.044"},
        {"pt3902", 100, 25, "109.863"},
        {"pt3902", 100, 400, "248.912"},
        {"pt3902", 100, 600, "316.252"},
        {"ni-din", 100, -60, "69.520"},
        {"ni-din", 100, 50, "129.105"},
        {"ni-din", 100, 100, "161.779"},
        {"ni-din", 100, 180, "223.153"},
        {"ni-din", 100, 250, "289.156"},
        {"ni-din", 1000, -25, "867.04"},
        {"ni-din", 1000, 95, "1583.36"},
        {"ni-gost", 100, -60, "69.454"},
        {"ni-gost", 100, 50, "129.170"},
        {"ni-gost", 100, 100, "161.719"},
        {"ni-gost", 100, 150, "198.680"},
        {"ni-gost", 100, 180, "223.206"},
        {"ni-tk5000", 1000, -30, "871.69"},
        {"ni-tk5000", 1000, 115, "1586.00"},
        {"cu-gost", 50, -50, "39.228"},
        {"cu-gost", 50, 100, "71.400"},
        {"cu-gost", 100, -180, "20.528"},
        {"cu-gost", 100, -100, "56.536"},
        {"cu-gost", 100, -50, "78.455"},
        // Cu10: 9.035 Ω at 0 °C, 10 Ω at 25 °C; the Acromag table.
        {"cu10", 9.035, 0, "9.035"},
        {"cu10", 9.035, 25, "10.000"},
        {"cu10", 9.035, 100, "12.897"},
        {"cu10", 9.035, -50, "7.104"},
    };
    for (const CheckValue& c : cases) {
        const auto id = RtdCurveFromName(c.curve);
        ASSERT_TRUE(id) << c.curve;
        const auto curve = MakeRtdCurve(*id, c.r0);
        const std::string printed = c.ohms;
        const int decimals = DecimalsOf(printed);
        // Within half the last printed digit, a tie included: the TE table
        // prints 1291.1 for DIN nickel's 1291.0500 Ω at 50 °C.
        EXPECT_LE(std::fabs(curve->Value(c.celsius) - std::stod(printed)), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9))
            << c.curve << " at " << c.celsius << ": " << FixedText(curve->Value(c.celsius), decimals + 1);
        // Back: the printed figure is the resistance of a temperature within
        // half its last digit divided by the slope (where it lies in range:
        // 17.24 Ω is below GOST platinum's 17.244 Ω at -200 °C).
        const double half = 0.5 * std::pow(10.0, -curve->resolution().valueDecimals);
        if (std::stod(printed) < curve->Value(curve->range().lowest) - half ||
            std::stod(printed) > curve->Value(curve->range().highest) + half) {
            EXPECT_NE(curve->Temperature(std::stod(printed)).failure, CurveFailure::None);
            continue;
        }
        const CurveInverse back = curve->Temperature(std::stod(printed));
        ASSERT_TRUE(back.celsius) << c.curve << " " << printed;
        const double span = 0.5 * std::pow(10.0, -decimals) / curve->Slope(c.celsius);
        EXPECT_NEAR(*back.celsius, c.celsius, span * 1.0001) << c.curve << " " << printed;
    }
}

// JPt100's CVD fit approximates the JIS table: within 0.01 Ω of the
// Thermo Sensors table (0 °C and above; its negative side is garbled).
TEST(RtdCurves, JptFitWithinAHundredthOfTheJisTable) {
    const std::pair<double, double> table[] = {{100, 139.16}, {200, 177.13}, {300, 213.93}, {400, 249.56},
                                               {500, 284.02}, {10, 103.97},  {110, 143.01}};
    const auto curve = MakeRtdCurve(RtdCurveId::Jpt, 100.0);
    for (const auto& [t, ohms] : table) EXPECT_NEAR(curve->Value(t), ohms, 0.01 + 1e-9) << t;
}

// Cu10's table bends by a few thousandths across 150 °C; the linear law
// stays within 0.001 Ω of it there.
TEST(RtdCurves, Cu10WithinAThousandthOfItsTableAt150) {
    EXPECT_NEAR(MakeRtdCurve(RtdCurveId::Cu10, 9.035)->Value(150.0), 14.828, 0.001);
}

// The curves' own α (R100 − R0)/(100 R0) agrees with the nominal one to
// its printed digits, except where the sheet says the nominal value is a
// label (JPt100's fit gives 0.0039152; 0.003902's rounded set 0.0039007).
TEST(RtdCurves, AlphaOfEachCurve) {
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        const double alpha = (RtdRatio(id, 100.0) - 1.0) / 100.0;
        const std::string nominal(info.alpha);
        const double tolerance = id == RtdCurveId::Jpt || id == RtdCurveId::Pt3902
                                     ? 2e-6
                                     : 0.5 * std::pow(10.0, -DecimalsOf(nominal)) + 1e-12;
        EXPECT_NEAR(alpha, std::stod(nominal), tolerance) << info.name;
        EXPECT_EQ(RtdRatio(id, 0.0), 1.0) << info.name;
    }
}

// Every whole degree of every curve, at its usual R0 and at a different
// one, solves back to within 1e-9 °C.
TEST(RtdCurves, EveryWholeDegreeSolvesBack) {
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        for (double r0 : {info.defaultR0, 1000.0}) {
            const auto curve = MakeRtdCurve(id, r0);
            for (double t = info.range.lowest; t <= info.range.highest; t += 1.0) {
                const CurveInverse back = curve->Temperature(curve->Value(t));
                ASSERT_TRUE(back.celsius) << info.name << " at " << t;
                // Ni120's printed segments step down 0.00115 Ω at 120 °C: a
                // value there belongs to the segment below too.
                const double tolerance = id == RtdCurveId::Ni120 ? 2e-3 : 1e-9;
                EXPECT_NEAR(*back.celsius, t, tolerance) << info.name << " R0 " << r0;
            }
        }
    }
}

// The slope is the derivative of the value inside each piece.
TEST(RtdCurves, SlopeIsTheDerivativeOfTheValue) {
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        const auto curve = MakeRtdCurve(id, 100.0);
        for (int i = 1; i < 40; ++i) {
            const double t = info.range.lowest + (info.range.highest - info.range.lowest) * i / 40.0 + 0.37;
            if (t + 1e-4 > info.range.highest) continue;
            const double h = 1e-4;
            const double numeric = (curve->Value(t + h) - curve->Value(t - h)) / (2 * h);
            EXPECT_NEAR(curve->Slope(t), numeric, 1e-6 * std::fabs(numeric)) << info.name << " at " << t;
        }
    }
}

// The joints, from both sides: GOST nickel at 100 °C, GOST copper at 0 °C,
// Ni120's segment edges (within the printed coefficients' steps), and the
// platinum curves at 0 °C.
TEST(RtdCurves, JointsFromBothSides) {
    struct Joint {
        RtdCurveId id;
        double celsius;
        double step;  // Ω per R0 = 100 Ω the two sides may differ by
    };
    const Joint joints[] = {
        {RtdCurveId::NiGost, 100.0, 1e-12}, {RtdCurveId::CuGost, 0.0, 0.0},      {RtdCurveId::Pt392, 0.0, 0.0},
        {RtdCurveId::PtGost, 0.0, 0.0},     {RtdCurveId::Ni120, -60.0, 1e-6},    {RtdCurveId::Ni120, -30.0, 1e-6},
        {RtdCurveId::Ni120, 0.0, 0.0},      {RtdCurveId::Ni120, 30.0, 1e-6},     {RtdCurveId::Ni120, 60.0, 1e-6},
        {RtdCurveId::Ni120, 90.0, 0.00075}, {RtdCurveId::Ni120, 120.0, 0.00097}, {RtdCurveId::Ni120, 150.0, 1e-5},
        {RtdCurveId::Ni120, 180.0, 1e-5},   {RtdCurveId::Ni120, 210.0, 0.00026}, {RtdCurveId::Ni120, 240.0, 0.00038},
    };
    for (const Joint& j : joints) {
        const auto curve = MakeRtdCurve(j.id, 100.0);
        const double below = curve->Value(std::nextafter(j.celsius, -1e9));
        const double at = curve->Value(j.celsius);
        const double above = curve->Value(std::nextafter(j.celsius, 1e9));
        EXPECT_NEAR(below, at, j.step + 1e-9) << InfoOf(j.id).name << " at " << j.celsius;
        EXPECT_NEAR(above, at, 1e-9) << InfoOf(j.id).name << " at " << j.celsius;
        // Both sides solve back to the joint.
        for (double r : {below, at, above}) {
            const CurveInverse back = curve->Temperature(r);
            ASSERT_TRUE(back.celsius);
            EXPECT_NEAR(*back.celsius, j.celsius, j.step > 0.0 ? 2e-3 : 1e-9) << InfoOf(j.id).name;
        }
        // GOST nickel's C term acts above 100 °C only: its slope there.
        if (j.id == RtdCurveId::NiGost) {
            EXPECT_NEAR(RtdRatioSlope(j.id, 100.0), 5.4963e-3 + 2 * 6.7556e-6 * 100, 1e-15);
            EXPECT_NEAR(RtdRatioSlope(j.id, 150.0), 5.4963e-3 + 2 * 6.7556e-6 * 150 + 9.2004e-9 * (450 - 200) * 150,
                        1e-15);
        }
    }
}

// The range's ends: the end itself, within half a unit beyond it (an end),
// and a unit beyond (Error, with the side).
TEST(RtdCurves, RangeEnds) {
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        const auto curve = MakeRtdCurve(id, info.defaultR0);
        const double unit = std::pow(10.0, -info.ohmsDecimals);
        const double low = curve->Value(info.range.lowest);
        const double high = curve->Value(info.range.highest);
        EXPECT_EQ(curve->Temperature(low).celsius, info.range.lowest) << info.name;
        EXPECT_EQ(curve->Temperature(high).celsius, info.range.highest) << info.name;
        EXPECT_EQ(curve->Temperature(low - 0.45 * unit).celsius, info.range.lowest) << info.name;
        EXPECT_EQ(curve->Temperature(high + 0.45 * unit).celsius, info.range.highest) << info.name;
        EXPECT_EQ(curve->Temperature(low - 0.55 * unit).failure, CurveFailure::Below) << info.name;
        EXPECT_EQ(curve->Temperature(high + 0.55 * unit).failure, CurveFailure::Above) << info.name;
        EXPECT_TRUE(std::isnan(curve->Value(info.range.lowest - 0.01))) << info.name;
        EXPECT_TRUE(std::isnan(curve->Value(info.range.highest + 0.01))) << info.name;
    }
}

// As the user meets them: a temperature within half of 0.01 beyond an end
// reads as the end (in °F too), one further is Error with the range; a
// resistance past the end says which side and the range in ohms.
TEST(RtdCurves, EntriesPastTheEnds) {
    const auto ni = MakeRtdCurve(RtdCurveId::NiDin, 1000.0);
    const CurveUnits celsius;
    EXPECT_EQ(CurveValue(*ni, "250.004", celsius).text, "2891.562");
    EXPECT_EQ(CurveValue(*ni, "-60.005", celsius).text, "695.203");
    const CurveResult past = CurveValue(*ni, "250.006", celsius);
    EXPECT_EQ(past.text, "Error");
    EXPECT_EQ(past.reason, "250.006 \u00B0C lies above ni-din's range, -60 to 250 \u00B0C");
    CurveUnits fahrenheit;
    fahrenheit.temperature = TemperatureUnit::Fahrenheit;
    EXPECT_EQ(CurveValue(*ni, "482.004", fahrenheit).text, "2891.562");
    EXPECT_EQ(CurveValue(*ni, "482.006", fahrenheit).text, "Error");
    const CurveResult low = CurveTemperature(*ni, "695.1", celsius);
    EXPECT_EQ(low.reason, "695.1 \u03A9 lies below ni-din's range, 695.203 to 2891.562 \u03A9");
    EXPECT_EQ(CurveTemperature(*ni, "695.2022", celsius).text, "-60.00");
    // Cu10 at four decimals: half a unit is 0.00005 Ω.
    const auto cu = MakeRtdCurve(RtdCurveId::Cu10, 9.035);
    EXPECT_EQ(CurveValue(*cu, "25", celsius).text, "10.0004");
    EXPECT_EQ(CurveTemperature(*cu, "7.10418", celsius).text, "-50.00");
    EXPECT_EQ(CurveTemperature(*cu, "7.1041", celsius).text, "Error");
    EXPECT_EQ(CurveTemperature(*ni, "695.2020", celsius).text, "Error");
}

TEST(RtdCurves, NamesAndR0) {
    EXPECT_EQ(RtdCurveFromName("NI-DIN"), RtdCurveId::NiDin);
    EXPECT_EQ(RtdCurveFromName("Pt-Gost"), RtdCurveId::PtGost);
    EXPECT_EQ(RtdCurveFromName("pt100"), std::nullopt);
    EXPECT_EQ(RtdCurveNames(), "pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120 ni-tk5000 cu-gost cu10");
    EXPECT_FALSE(R0Problem(9.035));
    for (double bad : {0.0, -100.0, std::nan(""), static_cast<double>(INFINITY)}) EXPECT_TRUE(R0Problem(bad)) << bad;
    // W is the same at any R0.
    const auto ni100 = MakeRtdCurve(RtdCurveId::NiDin, 100.0);
    const auto ni1000 = MakeRtdCurve(RtdCurveId::NiDin, 1000.0);
    EXPECT_DOUBLE_EQ(ni1000->Value(123.4), 10.0 * ni100->Value(123.4));
}

struct LeadCase {
    LeadWires leads;
    double offset;  // Ω the meter reads above the element
    const char* text;
};

// Each connection both ways: temperature to what the meter reads (the
// element plus the leads it sees), and the meter's reading back.
TEST(LeadWires, EachConnectionBothWays) {
    const LeadCase cases[] = {
        {{2, 0.4, 0.4}, 0.8, "2-wire, 0.40 \u03A9 per lead"},
        {{2, 0.5, 0.3}, 0.8, "2-wire, leads 0.50 \u03A9 and 0.30 \u03A9"},
        {{3, 0.4, 0.4}, 0.0, "3-wire, 0.40 \u03A9 per lead"},
        {{3, 0.5, 0.3}, 0.2, "3-wire, leads 0.50 \u03A9 and 0.30 \u03A9"},
        {{3, 0.3, 0.5}, -0.2, "3-wire, leads 0.30 \u03A9 and 0.50 \u03A9"},
        {{4, 0.0, 0.0}, 0.0, "4-wire"},
    };
    const auto element = MakeRtdCurve(RtdCurveId::Ni120, 120.0);
    for (const LeadCase& c : cases) {
        EXPECT_FALSE(LeadProblem(c.leads));
        EXPECT_NEAR(LeadOffset(c.leads), c.offset, 1e-15);
        EXPECT_EQ(LeadWiresText(c.leads), c.text);
        const auto meter = ThroughLeads(*element, c.leads);
        EXPECT_DOUBLE_EQ(meter->Value(50.0), element->Value(50.0) + c.offset) << c.text;
        const CurveInverse back = meter->Temperature(element->Value(50.0) + c.offset);
        ASSERT_TRUE(back.celsius);
        EXPECT_NEAR(*back.celsius, 50.0, 1e-9) << c.text;
    }
}

// What an uncorrected lead costs: 1 Ω in a 2-wire PT-100 is about 2.6 °C
// at 0 °C; in Cu10 about 26 °C.
TEST(LeadWires, WhatAnUncorrectedOhmCosts) {
    const auto pt = MakeRtdCurve(RtdCurveId::Pt392, 100.0);
    const auto ptMeter = ThroughLeads(*pt, {2, 0.5, 0.5});
    EXPECT_NEAR(*ptMeter->Temperature(100.0).celsius, -2.5, 0.1);
    const auto cu = MakeRtdCurve(RtdCurveId::Cu10, 9.035);
    EXPECT_NEAR(*ThroughLeads(*cu, {2, 0.5, 0.5})->Temperature(9.035).celsius, -25.9, 0.1);
}

TEST(LeadWires, Problems) {
    EXPECT_TRUE(LeadProblem({5, 0, 0}));
    EXPECT_TRUE(LeadProblem({2, -0.1, 0}));
    EXPECT_TRUE(LeadProblem({2, std::nan(""), 0}));
    EXPECT_EQ(LeadProblem({4, 0.1, 0.1}), "a 4-wire connection takes no lead resistance: the meter reads none of it");
}

}  // namespace
}  // namespace quelvarin
