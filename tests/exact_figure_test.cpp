// Every figure is its exact value rounded half to even. Each expectation here
// is worked out in the test itself, in GMP's rational arithmetic from the
// decimals the user and the standards write, independently of the program's
// exact twins: ties first (the cases that went wrong), then sweeps over random
// decimal entries that must find no figure other than the exact one.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/results.h"
#include "calibration/run.h"
#include "cli_support.h"
#include "curves/calibrated.h"
#include "curves/curve_text.h"
#include "curves/lead_wires.h"
#include "curves/rtd_curves.h"
#include "loop/loop_check.h"
#include "loop/sensitivity.h"
#include "loop/uncertainty.h"
#include "profiles/profile.h"
#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/emf_to_temp.h"
#include "values/exact_figure.h"
#include "window/frm_temp.h"
#include "window/loop_signal.h"

namespace quelvarin {
namespace {

using testing_support::Cli;

// ---- exact arithmetic of the test's own --------------------------------------

mpz_class Pow10(int e) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(e));
    return p;
}

// A plain decimal ("-12.345") or mantissa-and-exponent ("-3.2858906784e-4").
mpq_class Q(std::string_view text) {
    std::string digits;
    int scale = 0;
    bool point = false;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') negative = text[i++] == '-';
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            point = true;
        } else {
            digits += text[i];
            if (point) ++scale;
        }
    }
    if (i < text.size()) scale -= std::stoi(std::string(text.substr(i + 1)));
    mpq_class q{mpz_class(digits, 10)};
    if (scale > 0) q /= Pow10(scale);
    if (scale < 0) q *= Pow10(-scale);
    q.canonicalize();
    return negative ? mpq_class(-q) : q;
}

mpq_class Q(double x) { return Q(NumberToText(x)); }

// q rounded half to even to `decimals`, written with exactly that many, and
// no "-" before a zero figure (as FixedText writes it).
std::string Fixed(const mpq_class& q, int decimals) {
    const mpq_class scaled = q * Pow10(decimals);
    mpz_class n = scaled.get_num() / scaled.get_den();                   // toward zero
    if (scaled < 0 && n * scaled.get_den() != scaled.get_num()) n -= 1;  // floor
    const mpq_class rest = scaled - n;
    if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && n % 2 != 0)) n += 1;
    const bool negative = n < 0;
    std::string digits = mpz_class(abs(n)).get_str();
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    }
    return (negative ? "-" : "") + digits;
}

// The same figure as the window and the command line write it: its number's
// shortest text, no trailing zeros.
std::string Shown(const mpq_class& q, int decimals) { return NumberToText(*TextToNumber(Fixed(q, decimals))); }

// Whether q lies exactly halfway between two figures of `decimals`.
bool IsTie(const mpq_class& q, int decimals) {
    const mpq_class twice = q * Pow10(decimals) * 2;
    return twice.get_den() == 1 && twice.get_num() % 2 != 0;
}

// A coefficient set's E(t), from the standard's decimals (no exponential term).
mpq_class SetEmf(SetLabel label, const mpq_class& t) {
    const CoefficientSet& set = GetSet(label);
    mpq_class sum = 0;
    for (const Term& term : set.terms) {
        mpq_class power = 1;
        for (int i = 0; i < term.power; ++i) power *= t;
        sum += Q(std::string(term.mantissa) + "e" + std::to_string(term.exponent)) * power;
    }
    return set.unit == EmfUnit::Millivolt ? mpq_class(sum * 1000) : sum;
}

// Callendar-Van Dusen with R0, A, B, C as decimals; C below 0 °C only.
mpq_class Cvd(const mpq_class& r0, const mpq_class& a, const mpq_class& b, const mpq_class& c, const mpq_class& t) {
    mpq_class w = 1 + a * t + b * t * t;
    if (t < 0) w += c * (t - 100) * t * t * t;
    return r0 * w;
}

const mpq_class kIecA = Q("3.9083e-3");
const mpq_class kIecB = Q("-5.775e-7");
const mpq_class kIecC = Q("-4.183e-12");

// The window model on one sensor and mode, as the command line drives it.
struct Window {
    Window(ConversionMode mode, SensorType sensor, TemperatureUnit unit = TemperatureUnit::Celsius) {
        w.Load();
        w.ClickMode(mode);
        w.ClickSensor(sensor);
        w.ClickUnit(unit);
    }
    std::string operator()(const std::string& entry) {
        w.WriteEntry(entry);
        w.Convert();
        return w.outputField().text();
    }
    FrmTemp w;
};

// ---- the rounding itself -----------------------------------------------------

TEST(ExactFigure, RoundsTheExactValueHalfToEven) {
    struct Case {
        const char* exact;
        int decimals;
        const char* figure;
    };
    // The doubles of the first four lie below their halves, of the fifth above.
    for (const Case& c : {Case{"2.195", 2, "2.20"}, Case{"0.275", 2, "0.28"}, Case{"-0.025", 2, "-0.02"},
                          Case{"2102.81325", 4, "2102.8132"}, Case{"231.775", 2, "231.78"}, Case{"2.185", 2, "2.18"},
                          Case{"1.5", 0, "2"}, Case{"-2.5", 0, "-2"}, Case{"0.0005", 3, "0.000"}}) {
        SCOPED_TRACE(c.exact);
        const double x = *TextToNumber(c.exact);
        const auto figure = RoundFigure(x, c.decimals, [&] { return DecimalOf(std::string_view(c.exact)); });
        ASSERT_TRUE(figure);
        EXPECT_EQ(FixedText(*figure, c.decimals), c.figure);
        EXPECT_EQ(Fixed(Q(c.exact), c.decimals), c.figure);
    }
    // Away from a half the double decides and the exact twin is never asked.
    bool asked = false;
    EXPECT_EQ(RoundFigure(2.19, 2,
                          [&] {
                              asked = true;
                              return NoExactTwin();
                          }),
              2.19);
    EXPECT_FALSE(asked);
    // A twin that has none (an exponential term) leaves the double's rounding.
    EXPECT_EQ(RoundFigure(0.275, 2, NoExactTwin), RoundHalfEven(0.275, 2));
    EXPECT_EQ(*DecimalOf(std::string_view(" -1.25E-3 ")), mpq_class(-1, 800));
    EXPECT_FALSE(DecimalOf(std::string_view("1..2")));
}

// ---- the cases, one per kind of figure -------------------------------

TEST(ExactFigure, LoopErrorTiesAndVerdicts) {
    LoopSetup setup;
    setup.curve = &BuiltInCurve(SensorType::K);
    setup.lrv = 0;
    setup.urv = 500;
    auto planned = LoopCheck::Plan(setup, WindowSignal(SensorType::K, setup.units, 0.0));
    ASSERT_TRUE(planned.check);
    LoopCheck& check = *planned.check;
    check.SetLimit(0.27);
    const char* measured[] = {"4.044", "8.044", "12.044", "16.044", "20.044"};
    for (std::size_t i = 0; i < 5; ++i) {
        check.SetMeasured(i, measured[i]);
        const mpq_class error = (Q(measured[i]) - 4 - 16 * Q(check.rows()[i].percent) / 100) / 16 * 100;
        EXPECT_EQ(error, Q("0.275"));
        EXPECT_EQ(check.rows()[i].errorText, Fixed(error, 2));
        EXPECT_EQ(check.rows()[i].errorText, "0.28");
        EXPECT_EQ(check.rows()[i].resultText, "FAIL");
    }
    check.SetMeasured(0, "3.996");
    EXPECT_EQ(check.rows()[0].errorText, "-0.02");
    EXPECT_EQ(check.rows()[0].resultText, "pass");

    // The command line prints the same rows.
    const auto run = Cli({"loop", "K", "--span", "0:500", "--points", "0,25,50,75,100", "--measured",
                          "4.044,8.044,12.044,16.044,20.044", "--limit", "0.27"});
    std::size_t fails = 0;
    for (auto at = run.out.find("0.28"); at != std::string::npos; at = run.out.find("0.28", at + 1)) ++fails;
    EXPECT_EQ(fails, 5u) << run.out;
    EXPECT_EQ(run.out.find("pass"), std::string::npos) << run.out;
}

TEST(ExactFigure, LoopTemperatureTieAndItsSignal) {
    LoopSetup setup;
    setup.curve = &BuiltInCurve(SensorType::T);
    setup.lrv = 178.0;
    setup.urv = 249.7;
    setup.points = {75.0};
    auto planned = LoopCheck::Plan(setup, WindowSignal(SensorType::T, setup.units, 0.0));
    ASSERT_TRUE(planned.check);
    const LoopRow& row = planned.check->rows()[0];
    const mpq_class t = Q("178.0") + (Q("249.7") - Q("178.0")) * 75 / 100;
    EXPECT_EQ(row.temperatureText, Fixed(t, 2));
    EXPECT_EQ(row.temperatureText, "231.78");
    // The signal is the one of the figure shown, from T's polynomial.
    EXPECT_EQ(row.signalText, Window(ConversionMode::TempToMV, SensorType::T)("231.78"));
    // 11005.05… µV: two decimals would not fit the 7-character field, one does.
    EXPECT_EQ(row.signalText, Shown(SetEmf(SetLabel::T2, Q("231.78")), 1));
}

TEST(ExactFigure, CalibratedCvdTies) {
    struct Case {
        const char* r0;
        const char* a;
        const char* b;
        const char* t;
        const char* figure;
    };
    for (const Case& c : {Case{"25.00005", "3.9083e-3", "-5.775e-7", "0", "25.0000"},
                          Case{"1000", "0.0039065", "-5.7e-7", "295", "2102.8132"}}) {
        SCOPED_TRACE(c.figure);
        const auto curve = MakeCalibratedCurve(
            "c", CvdCoefficients{*TextToNumber(c.r0), CvdAbc{*TextToNumber(c.a), *TextToNumber(c.b), -4.183e-12}},
            kCvdRange);
        const mpq_class exact = Cvd(Q(c.r0), Q(c.a), Q(c.b), kIecC, Q(c.t));
        EXPECT_TRUE(IsTie(exact, 4));
        EXPECT_EQ(Fixed(exact, 4), c.figure);
        EXPECT_EQ(CurveValue(*curve, std::string_view(c.t), CurveUnits{}).text, c.figure);
    }
    // The inverse lands on the tie R(0.0005 °C) = 100.000199999985 Ω exactly,
    // and on either side of it.
    const auto pt = MakeCalibratedCurve("p", CvdCoefficients{100.0, CvdAbc{0.004, -6e-7, -4.183e-12}}, kCvdRange);
    const mpq_class r = Cvd(100, Q("0.004"), Q("-6e-7"), kIecC, Q("0.0005"));
    EXPECT_EQ(r, Q("100.000199999985"));
    EXPECT_EQ(CurveTemperature(*pt, std::string_view("100.000199999985"), CurveUnits{}).text, "0.000");
    EXPECT_EQ(CurveTemperature(*pt, std::string_view("100.000199999986"), CurveUnits{}).text, "0.001");
    EXPECT_EQ(CurveTemperature(*pt, std::string_view("100.000599999865"), CurveUnits{}).text, "0.002");
}

TEST(ExactFigure, SensitivityOfAPolynomial) {
    const mpq_class slope = 1000 * (kIecA + 2 * kIecB * 850);
    EXPECT_TRUE(IsTie(slope, 4));
    EXPECT_EQ(SensitivityAt(BuiltInCurve(SensorType::PT1000), 850.0, Units{}).text, Fixed(slope, 4));
    EXPECT_EQ(SensitivityAt(BuiltInCurve(SensorType::PT1000), 850.0, Units{}).text, "2.9266");
    EXPECT_EQ(Cli({"sensitivity", "PT1000", "850"}).out.find("2.9265"), std::string::npos);
}

TEST(ExactFigure, TableMethodInterpolation) {
    EXPECT_EQ(Window(ConversionMode::MVToTemp, SensorType::K)("86.8"), "2.2");
    EXPECT_EQ(Cli({"convert", "mv-to-temp", "K", "86.8"}).out, "2.2\n");
    // 2 °C and 3 °C read 79 and 119 µV in K's table: 2 + 7.8/40 = 2.195.
    EXPECT_EQ(TabulatedText(GetSet(SetLabel::K2), 2), "79");
    EXPECT_EQ(TabulatedText(GetSet(SetLabel::K2), 3), "119");
}

// The interpolation's rounding in whole numbers of 64 bits gives what the
// rationals give, on both sides of zero, at halves and beside them.
TEST(ExactFigureSweep, InterpolationRoundedInWholeNumbers) {
    std::mt19937_64 rng(8086);
    std::uniform_int_distribution<int> degree(-270, 1800);
    std::uniform_int_distribution<int> places(0, 6);
    std::uniform_int_distribution<long long> start(-50000, 50000);
    std::uniform_int_distribution<long long> width(1, 64);  // small widths make halves common
    int checked = 0;
    int halves = 0;
    for (int i = 0; i < 200000; ++i) {
        const double tAbove = degree(rng);
        const double tBelow = tAbove + 1.0;
        const double scale = std::pow(10.0, places(rng));
        const long long a = start(rng);
        const long long b = a + width(rng);
        const long long at = a * 10 + std::uniform_int_distribution<long long>(1, (b - a) * 10 - 1)(rng);
        const double vAbove = static_cast<double>(a) / scale;
        const double vBelow = static_cast<double>(b) / scale;
        const double x = static_cast<double>(at) / (scale * 10.0);
        const ExactRecipe recipe = InterpolationRecipe(x, tAbove, vAbove, tBelow, vBelow);
        const Exact exact = recipe();
        ASSERT_TRUE(exact);
        for (int decimals : {0, 1, 2, 3}) {
            const std::optional<double> rounded = recipe.Rounded(decimals);
            if (!rounded) continue;
            ++checked;
            if (IsTie(*exact, decimals)) ++halves;
            ASSERT_EQ(*rounded, RoundExactly(*exact, decimals)) << x << " " << tAbove << " " << vAbove << " " << vBelow;
            ASSERT_EQ(std::signbit(*rounded), std::signbit(RoundExactly(*exact, decimals))) << x;
        }
    }
    EXPECT_GT(checked, 700000);
    EXPECT_GT(halves, 1000);
}

TEST(ExactFigure, PlatinumTiesStayDecided) {
    Window pt1000(ConversionMode::TempToOhms, SensorType::PT1000);
    for (const char* t : {"20", "100", "420"}) {
        SCOPED_TRACE(t);
        const mpq_class r = Cvd(1000, kIecA, kIecB, kIecC, Q(t));
        EXPECT_TRUE(IsTie(r, 2));
        EXPECT_EQ(pt1000(t), Shown(r, 2));
    }
}

// ---- sweeps over random decimal entries -------------------------------------

// A random decimal m / 10^d with m in [lo, hi] (in units of 10^-d), as text.
std::string RandomDecimal(std::mt19937_64& rng, std::int64_t lo, std::int64_t hi, int d) {
    const std::int64_t m = std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    return NumberToText(static_cast<double>(m) / std::pow(10.0, d));
}

TEST(ExactFigureSweep, LoopErrorsTemperaturesAndVerdicts) {
    std::mt19937_64 rng(29);
    int ties = 0;
    int temperatureTies = 0;
    for (int round = 0; round < 40; ++round) {
        LoopSetup setup;
        setup.curve = &BuiltInCurve(SensorType::T);
        setup.lrv = *TextToNumber(RandomDecimal(rng, -2000, 1000, 1));
        setup.urv = *TextToNumber(NumberToText(setup.lrv + *TextToNumber(RandomDecimal(rng, 10, 2000, 1))));
        setup.points.clear();
        // Whole points make temperature ties common; some with two decimals.
        for (int i = 0; i < 25; ++i)
            setup.points.push_back(
                *TextToNumber(i % 5 == 0 ? RandomDecimal(rng, 0, 10000, 2) : RandomDecimal(rng, 0, 100, 0)));
        auto planned = LoopCheck::Plan(setup, CurveSignal(*setup.curve, setup.units, 0.0));
        ASSERT_TRUE(planned.check) << planned.problem;
        LoopCheck& check = *planned.check;
        const double limit = *TextToNumber(RandomDecimal(rng, 0, 60, 2));
        check.SetLimit(limit);
        for (std::size_t i = 0; i < check.rows().size(); ++i) {
            const LoopRow& row = check.rows()[i];
            const mpq_class p = Q(row.percent);
            const mpq_class t = Q(setup.lrv) + (Q(setup.urv) - Q(setup.lrv)) * p / 100;
            if (IsTie(t, 2)) ++temperatureTies;
            ASSERT_EQ(row.temperatureText, Fixed(t, 2))
                << NumberToText(setup.lrv) << ":" << NumberToText(setup.urv) << " at " << row.percentText;
            const mpq_class expected = 4 + 16 * p / 100;
            ASSERT_EQ(row.expectedText, Fixed(expected, 3));
            const std::string measured = RandomDecimal(rng, 3900, 20400, 3);
            check.SetMeasured(i, measured);
            const mpq_class error = (Q(measured) - expected) / 16 * 100;
            if (IsTie(error, 2)) ++ties;
            ASSERT_EQ(check.rows()[i].errorText, Fixed(error, 2)) << measured << " at " << row.percentText;
            const bool passes = abs(Q(Fixed(error, 2))) <= Q(limit);
            ASSERT_EQ(check.rows()[i].resultText, passes ? "pass" : "FAIL");
        }
    }
    EXPECT_GT(ties, 10);
    EXPECT_GT(temperatureTies, 10);
}

TEST(ExactFigureSweep, TableMethodInCelsiusFahrenheitAndKelvin) {
    std::mt19937_64 rng(2195);
    Window celsius(ConversionMode::MVToTemp, SensorType::K);
    Window fahrenheit(ConversionMode::MVToTemp, SensorType::K, TemperatureUnit::Fahrenheit);
    Window kelvin(ConversionMode::MVToTemp, SensorType::K, TemperatureUnit::Kelvin);
    const CoefficientSet& k2 = GetSet(SetLabel::K2);
    std::vector<mpq_class> table;
    for (int t = 0; t <= 1372; ++t) table.push_back(Q(TabulatedText(k2, t)));
    int ties = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string entry = RandomDecimal(rng, 1, 548000, 1);
        const mpq_class x = Q(entry);
        const auto above = std::upper_bound(table.begin(), table.end(), x);
        ASSERT_NE(above, table.end());
        const auto d = static_cast<int>(above - table.begin()) - 1;
        if (table[static_cast<std::size_t>(d)] == x) continue;  // a whole degree
        const mpq_class t =
            d + (x - table[static_cast<std::size_t>(d)]) / (*above - table[static_cast<std::size_t>(d)]);
        if (IsTie(t, 2)) ++ties;
        ASSERT_EQ(celsius(entry), Shown(t, 2)) << entry;
        ASSERT_EQ(fahrenheit(entry), Shown(t * mpq_class(9, 5) + 32, 2)) << entry;
        ASSERT_EQ(kelvin(entry), Shown(t + Q("273.15"), 2)) << entry;
    }
    EXPECT_GT(ties, 5);
}

TEST(ExactFigureSweep, PlatinumTableMethodAndResistance) {
    std::mt19937_64 rng(60751);
    Window toTemp(ConversionMode::OhmsToTemp, SensorType::PT100);
    Window toOhms(ConversionMode::TempToOhms, SensorType::PT1000);
    std::vector<mpq_class> table;  // PT-100 from 0 °C, in milliohms as the tables hold them
    for (int t = 0; t <= 850; ++t) table.push_back(Q(Fixed(Cvd(100, kIecA, kIecB, kIecC, t), 2)) * 1000);
    int ties = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string entry = RandomDecimal(rng, 100001, 390000, 3);
        const mpq_class x = Q(entry) * 1000;
        const auto above = std::upper_bound(table.begin(), table.end(), x);
        ASSERT_NE(above, table.end());
        const auto d = static_cast<int>(above - table.begin()) - 1;
        if (table[static_cast<std::size_t>(d)] == x) continue;
        const mpq_class t =
            d + (x - table[static_cast<std::size_t>(d)]) / (*above - table[static_cast<std::size_t>(d)]);
        if (IsTie(t, 2)) ++ties;
        ASSERT_EQ(toTemp(entry), Shown(t, 2)) << entry;
    }
    EXPECT_GT(ties, 3);
    for (int i = 0; i < 3000; ++i) {
        const std::string t = RandomDecimal(rng, -20000, 85000, 2);
        const mpq_class r = Cvd(1000, kIecA, kIecB, kIecC, Q(t));
        // A figure wider than the field loses decimals there; compare those that fit.
        if (Fixed(r, 2).size() <= 7) {
            ASSERT_EQ(toOhms(t), Shown(r, 2)) << t;
        }
    }
}

TEST(ExactFigureSweep, CalibratedCvdValuesAndSensitivities) {
    std::mt19937_64 rng(1000);
    int ties = 0;
    for (int i = 0; i < 3000; ++i) {
        // Short decimals, so that exact ties are common.
        const std::string r0 = RandomDecimal(rng, 10, 2000, 0);
        const std::string a = RandomDecimal(rng, 38500, 39500, 7);
        const std::string b = RandomDecimal(rng, -60, -50, 8);
        const std::string t = RandomDecimal(rng, -20, 85, 0) + "0";
        const auto curve = MakeCalibratedCurve(
            "c", CvdCoefficients{*TextToNumber(r0), CvdAbc{*TextToNumber(a), *TextToNumber(b), -4.183e-12}}, kCvdRange);
        const mpq_class exact = Cvd(Q(r0), Q(a), Q(b), kIecC, Q(t));
        if (IsTie(exact, 4)) ++ties;
        ASSERT_EQ(CurveValue(*curve, std::string_view(t), CurveUnits{}).text, Fixed(exact, 4))
            << r0 << " " << a << " " << b << " at " << t;
    }
    EXPECT_GT(ties, 10);
    // Sensitivities of PT-100 and PT-1000, five significant digits.
    int slopeTies = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string t = RandomDecimal(rng, -200, 850, 0);
        const bool big = i % 2 == 0;
        const mpq_class x = Q(t);
        mpq_class slope = kIecA + 2 * kIecB * x;
        if (x <= 0) slope += kIecC * (4 * x * x * x - 300 * x * x);
        slope *= big ? 1000 : 100;
        const int decimals = slope >= 1 ? 4 : 5;
        if (IsTie(slope, decimals)) ++slopeTies;
        ASSERT_EQ(
            SensitivityAt(BuiltInCurve(big ? SensorType::PT1000 : SensorType::PT100), *TextToNumber(t), Units{}).text,
            Fixed(slope, decimals))
            << t;
    }
    EXPECT_GT(slopeTies, 10);
}

TEST(ExactFigureSweep, ThermocouplePolynomials) {
    // Types T, J and E: polynomials alone. No tie turns up; every figure must
    // still be the exact value's.
    std::mt19937_64 rng(584);
    for (SensorType sensor : {SensorType::T, SensorType::J, SensorType::E}) {
        Window w(ConversionMode::TempToMV, sensor);
        for (int i = 0; i < 1500; ++i) {
            const std::string t = RandomDecimal(rng, -20000, 40000, 2);
            const mpq_class exact = SetEmf(SelectSet(sensor, *TextToNumber(t))->label, Q(t));
            if (Fixed(exact, 2).size() <= 7) {
                ASSERT_EQ(w(t), Shown(exact, 2)) << SensorName(sensor) << " " << t;
            }
        }
    }
}

// ---- resistance thermometers of other curves, and leads ----------------------

// The curves' coefficients as their standards and makers print them, and the
// forms they are written in ('c' Callendar-Van Dusen, C below 0 °C; 'p' a
// cubic; 'd' DIN 43760's t⁴ and t⁶; 'g' GOST nickel; 'k' GOST copper below 0).
struct TestPiece {
    double lowest;
    double highest;
    char form;
    std::array<const char*, 4> k;
};
struct TestCurve {
    RtdCurveId id;
    std::vector<TestPiece> pieces;
};

const std::vector<TestCurve>& TestCurves() {
    static const std::vector<TestCurve> curves = {
        {RtdCurveId::Pt392, {{-200, 850, 'c', {"3.97869e-3", "-5.86863e-7", "-4.16696e-12", "0"}}}},
        {RtdCurveId::Pt3911, {{-200, 850, 'c', {"3.9692e-3", "-5.8495e-7", "-4.2325e-12", "0"}}}},
        {RtdCurveId::Jpt, {{-200, 500, 'c', {"3.9739e-3", "-5.870e-7", "-4.4e-12", "0"}}}},
        {RtdCurveId::PtGost, {{-200, 850, 'c', {"3.9690e-3", "-5.841e-7", "-4.330e-12", "0"}}}},
        {RtdCurveId::Pt3902, {{-200, 850, 'c', {"3.96e-3", "-5.93e-7", "-4.3e-12", "0"}}}},
        {RtdCurveId::NiDin, {{-60, 250, 'd', {"5.485e-3", "6.650e-6", "2.805e-11", "-2.000e-17"}}}},
        {RtdCurveId::NiGost,
         {{-60, 100, 'g', {"5.4963e-3", "6.7556e-6", "0", "0"}},
          {100, 180, 'g', {"5.4963e-3", "6.7556e-6", "9.2004e-9", "0"}}}},
        {RtdCurveId::Ni120,
         {{-80, -60, 'p', {"0.9980384367", "0.005779005438", "4.519218356e-6", "1.883007648e-8"}},
          {-60, -30, 'p', {"0.9995545058", "0.005854808892", "5.782609262e-6", "2.584891485e-8"}},
          {-30, 0, 'p', {"1", "0.005899358312", "7.267589932e-6", "4.234870007e-8"}},
          {0, 30, 'p', {"1", "0.005899358312", "7.267589932e-6", "1.154640832e-8"}},
          {30, 60, 'p', {"1.000118847", "0.005887473643", "7.663745572e-6", "7.144678985e-9"}},
          {60, 90, 'p', {"1.002329124", "0.005776959768", "9.50564349e-6", "-3.088087226e-9"}},
          {90, 120, 'p', {"0.9940315172", "0.006053466667", "6.432455728e-6", "8.294089672e-9"}},
          {120, 150, 'p', {"1.007022904", "0.005728761999", "9.138994624e-6", "7.7592607e-10"}},
          {150, 180, 'p', {"0.891859209", "0.008032035898", "-6.216164699e-6", "3.489850234e-8"}},
          {180, 210, 'p', {"0.9060247382", "0.007795943744", "-4.904541625e-6", "3.246957072e-8"}},
          {210, 240, 'p', {"1.103473241", "0.004975250849", "8.527329303e-6", "1.114941068e-8"}},
          {240, 260, 'p', {"1.437355995", "0.0008017164189", "2.59170561e-5", "-1.300325764e-8"}}}},
        {RtdCurveId::NiTk5000, {{-60, 250, 'p', {"1", "4.427e-3", "5.172e-6", "5.585e-9"}}}},
        {RtdCurveId::CuGost,
         {{-180, 0, 'k', {"4.28e-3", "-6.2032e-7", "8.5154e-10", "0"}}, {0, 200, 'p', {"1", "4.28e-3", "0", "0"}}}},
        {RtdCurveId::Cu10, {{-50, 150, 'p', {"1", "4.274e-3", "0", "0"}}}},
    };
    return curves;
}

const TestCurve& TestCurveOf(RtdCurveId id) {
    return *std::find_if(TestCurves().begin(), TestCurves().end(), [&](const TestCurve& c) { return c.id == id; });
}

// R0 · W(t) exactly; the piece is the one holding t (each its lower end).
mpq_class RtdOhms(RtdCurveId id, const mpq_class& r0, const mpq_class& t) {
    const auto& pieces = TestCurveOf(id).pieces;
    const TestPiece* p = &pieces.back();
    for (const TestPiece& piece : pieces) {
        if (t < piece.highest) {
            p = &piece;
            break;
        }
    }
    const mpq_class a = Q(p->k[0]), b = Q(p->k[1]), c = Q(p->k[2]), d = Q(p->k[3]);
    mpq_class w;
    switch (p->form) {
        case 'c': w = 1 + a * t + b * t * t + (t < 0 ? mpq_class(c * (t - 100) * t * t * t) : mpq_class(0)); break;
        case 'p': w = a + b * t + c * t * t + d * t * t * t; break;
        case 'd': w = 1 + a * t + b * t * t + c * t * t * t * t + d * t * t * t * t * t * t; break;
        case 'g': w = 1 + a * t + b * t * t + c * (t - 100) * t * t; break;
        default: w = 1 + a * t + b * t * (t + Q("6.7")) + c * t * t * t; break;
    }
    return r0 * w;
}

TEST(ExactFigure, RtdCurveAndLeadWireTies) {
    struct Case {
        RtdCurveId id;
        const char* r0;
        const char* t;
        LeadWires leads;
        const char* figure;
    };
    // The doubles of each lie on the other side of the half.
    for (const Case& c :
         {Case{RtdCurveId::NiDin, "100", "100", {}, "161.778"}, Case{RtdCurveId::NiTk5000, "100", "100", {}, "150.000"},
          Case{RtdCurveId::Pt3911, "1000", "300", {}, "2138.114"}, Case{RtdCurveId::Jpt, "1000", "150", {}, "1582.878"},
          Case{RtdCurveId::PtGost, "500", "100", {}, "695.530"}, Case{RtdCurveId::Pt3902, "50", "-100", {}, "29.860"},
          Case{RtdCurveId::Cu10, "10", "-47.5", {}, "7.9698"},
          Case{RtdCurveId::NiDin, "100", "100", {2, 0.25, 0.25}, "162.278"},
          Case{RtdCurveId::NiDin, "100", "100", {3, 0.5, 0.25}, "162.028"},
          Case{RtdCurveId::NiTk5000, "100", "100", {2, 0.2, 0.3}, "150.500"}}) {
        SCOPED_TRACE(std::string(InfoOf(c.id).name) + " " + c.r0 + " at " + c.t);
        const auto element = MakeRtdCurve(c.id, *TextToNumber(c.r0));
        const auto meter = ThroughLeads(*element, c.leads);
        const mpq_class leads = c.leads.wires == 2   ? Q(c.leads.r1) + Q(c.leads.r2)
                                : c.leads.wires == 3 ? Q(c.leads.r1) - Q(c.leads.r2)
                                                     : mpq_class(0);
        const mpq_class exact = RtdOhms(c.id, Q(c.r0), Q(c.t)) + leads;
        const int decimals = InfoOf(c.id).ohmsDecimals;
        EXPECT_TRUE(IsTie(exact, decimals));
        EXPECT_EQ(Fixed(exact, decimals), c.figure);
        EXPECT_EQ(CurveValue(*meter, std::string_view(c.t), CurveUnits{}).text, c.figure);
    }
    // Back: copper is linear, so a resistance can read exactly a half of
    // 0.01 °C; 10 Ω · (1 + 0.004274 · 0.005) = 10.0002137 Ω is 0.005 °C.
    struct Back {
        const char* ohms;
        LeadWires leads;
        const char* figure;
    };
    const auto cu = MakeRtdCurve(RtdCurveId::Cu10, 10.0);
    for (const Back& b : {Back{"10.0002137", {}, "0.00"}, Back{"10.0006411", {}, "0.02"},
                          Back{"10.0006410", {}, "0.01"}, Back{"11.0006411", {2, 0.5, 0.5}, "0.02"},
                          Back{"10.2506411", {3, 0.5, 0.25}, "0.02"}, Back{"9.9997863", {}, "0.00"}}) {
        SCOPED_TRACE(b.ohms);
        const auto meter = ThroughLeads(*cu, b.leads);
        const mpq_class leads = b.leads.wires == 2   ? Q(b.leads.r1) + Q(b.leads.r2)
                                : b.leads.wires == 3 ? Q(b.leads.r1) - Q(b.leads.r2)
                                                     : mpq_class(0);
        const mpq_class t = (Q(b.ohms) - leads - 10) / (10 * Q("4.274e-3"));
        EXPECT_EQ(Fixed(t, 2), b.figure);
        EXPECT_EQ(CurveTemperature(*meter, std::string_view(b.ohms), CurveUnits{}).text, b.figure);
    }
    // The command line prints the same figures.
    EXPECT_EQ(Cli({"convert", "temp-to-ohms", "ni-din", "100"}).out, "161.778\n");
    EXPECT_EQ(Cli({"convert", "ohms-to-temp", "cu10", "--r0", "10", "10.0002137", "10.0006411"}).out, "0.00\n0.02\n");
}

// The figure `shown` of a temperature read from `ohms` is the exact root's:
// the root lies between the halves on either side of it, on the even side
// of one it equals.
void ExpectRootFigure(RtdCurveId id, const mpq_class& r0, const mpq_class& ohms, const std::string& shown) {
    const mpq_class f = Q(shown);
    const mpq_class below = RtdOhms(id, r0, f - mpq_class(1, 200));
    const mpq_class above = RtdOhms(id, r0, f + mpq_class(1, 200));
    const mpq_class hundredths = f * 100;
    const bool even = hundredths.get_num() % 2 == 0;
    EXPECT_TRUE(even ? below <= ohms : below < ohms) << shown;
    EXPECT_TRUE(even ? ohms <= above : ohms < above) << shown;
}

// Whether q's decimal has at most 15 significant digits: an entry that
// stands for it exactly.
std::optional<std::string> EnterableText(const mpq_class& q) {
    for (int d = 0; d <= 12; ++d) {
        const mpq_class scaled = q * Pow10(d);
        if (scaled.get_den() != 1) continue;
        const std::string text = Fixed(q, d);
        if (scaled.get_num().get_str().size() > 15 + (q < 0 ? 1 : 0)) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

TEST(ExactFigureSweep, RtdCurvesThroughLeads) {
    std::mt19937_64 rng(4376);
    int ties = 0;
    int rootTies = 0;
    for (const TestCurve& curve : TestCurves()) {
        const RtdCurveInfo& info = InfoOf(curve.id);
        const int decimals = info.ohmsDecimals;
        for (int i = 0; i < 400; ++i) {
            // Round R0s and temperatures of one decimal make ties common.
            const std::string r0 = RandomDecimal(rng, 1, 200, 0) + (i % 3 == 0 ? "0" : i % 3 == 1 ? ".5" : "");
            LeadWires leads;
            if (i % 4 == 1) leads = {2, *TextToNumber(RandomDecimal(rng, 0, 200, 2)), 0.0};
            if (i % 4 == 2) leads = {3, *TextToNumber(RandomDecimal(rng, 0, 200, 3)), 0.125};
            if (leads.wires == 2) leads.r2 = leads.r1;
            const mpq_class offset = leads.wires == 2   ? Q(leads.r1) + Q(leads.r2)
                                     : leads.wires == 3 ? Q(leads.r1) - Q(leads.r2)
                                                        : mpq_class(0);
            const auto element = MakeRtdCurve(curve.id, *TextToNumber(r0));
            const auto meter = ThroughLeads(*element, leads);
            const auto lo = static_cast<std::int64_t>(info.range.lowest * 10);
            const auto hi = static_cast<std::int64_t>(info.range.highest * 10);
            // Whole tens of degrees half the time: ties are rarer elsewhere.
            const std::string t =
                i % 2 == 0 ? NumberToText(10.0 * static_cast<double>(std::uniform_int_distribution<std::int64_t>(
                                                     (lo + 99) / 100, hi / 100)(rng)))
                           : RandomDecimal(rng, lo, hi, 1);
            const mpq_class exact = RtdOhms(curve.id, Q(r0), Q(t)) + offset;
            if (IsTie(exact, decimals)) ++ties;
            ASSERT_EQ(CurveValue(*meter, std::string_view(t), CurveUnits{}).text, Fixed(exact, decimals))
                << info.name << " R0 " << r0 << " at " << t;
            // Back from the exact value at a half of 0.01 °C, where it is
            // an entry of its own, and from a random reading.
            const mpq_class half = Q(RandomDecimal(rng, lo * 10, hi * 10 - 1, 2)) + mpq_class(1, 200);
            if (const auto entry = EnterableText(RtdOhms(curve.id, Q(r0), half) + offset)) {
                ++rootTies;
                ASSERT_EQ(CurveTemperature(*meter, std::string_view(*entry), CurveUnits{}).text, Fixed(half, 2))
                    << info.name << " R0 " << r0 << " reading " << *entry;
            }
            const std::string reading = Fixed(exact + Q(RandomDecimal(rng, -999, 999, 3)), decimals);
            const CurveResult back = CurveTemperature(*meter, std::string_view(reading), CurveUnits{});
            if (back.text != "Error" && curve.id != RtdCurveId::Ni120) {
                SCOPED_TRACE(std::string(info.name).append(" R0 ").append(r0).append(" reading ").append(reading));
                ExpectRootFigure(curve.id, Q(r0), Q(reading) - offset, back.text);
            }
        }
    }
    std::printf("ties: %d of the resistances, %d of the temperatures read back\n", ties, rootTies);
    EXPECT_GT(ties, 10);
    EXPECT_GT(rootTies, 20);
}

// ---- the exact inverse shown in °F and K ------------------------------------

// A temperature in `unit` in °C, exactly.
mpq_class CelsiusOf(const mpq_class& value, TemperatureUnit unit) {
    if (unit == TemperatureUnit::Fahrenheit) return (value - 32) * mpq_class(5, 9);
    if (unit == TemperatureUnit::Kelvin) return value - Q("273.15");
    return value;
}

// The window's field holds 7 characters, too few for an entry whose root
// lies exactly on a half of 0.01 °F or K (PT-100's R(0.125 °C) has 17
// digits): every figure must still be the exact root's, in every unit. The
// root of each figure f lies between the halves beside it, f ± 0.005 in
// the unit, put back into the equation exactly.
TEST(ExactFigureSweep, ExactInverseInEveryUnit) {
    std::mt19937_64 rng(1125);
    for (const SensorType sensor : {SensorType::PT100, SensorType::T}) {
        const bool platinum = sensor == SensorType::PT100;
        const ConversionMode mode = platinum ? ConversionMode::OhmsToTemp : ConversionMode::MVToTemp;
        auto exactAt = [&](const mpq_class& celsius) {
            return platinum ? Cvd(100, kIecA, kIecB, kIecC, celsius)
                            : SetEmf(SelectSet(sensor, celsius.get_d())->label, celsius);
        };
        for (const TemperatureUnit unit :
             {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit, TemperatureUnit::Kelvin}) {
            Window w(mode, sensor, unit);
            w.w.SetExactInverse(true);
            for (int i = 0; i < 1500; ++i) {
                const std::string entry =
                    platinum ? RandomDecimal(rng, 20000, 390000, 3) : RandomDecimal(rng, -5000, 20000, 1);
                const std::string shown = w(entry);
                ASSERT_NE(shown, "Error") << entry;
                const mpq_class f = Q(shown);
                const mpq_class below = exactAt(CelsiusOf(f - mpq_class(1, 200), unit));
                const mpq_class above = exactAt(CelsiusOf(f + mpq_class(1, 200), unit));
                ASSERT_LE(below, Q(entry)) << SensorName(sensor) << " " << entry << " in " << UnitSymbol(unit);
                ASSERT_LE(Q(entry), above) << SensorName(sensor) << " " << entry << " in " << UnitSymbol(unit);
            }
        }
    }
}

// ---- the uncertainty budget's temperature and tolerance ----------------------

// PT-100's budget with one class: its lines "t" and the class's.
std::vector<std::string> PlatinumBudget(const std::string& ohms, const char* className, TemperatureUnit unit) {
    UncertaintySetup setup;
    setup.curve = &BuiltInCurve(SensorType::PT100);
    setup.units.temperature = unit;
    setup.reading = *TextToNumber(ohms);
    setup.readingText = ohms;
    setup.tolerance = BuiltInClass(SensorType::PT100, className).tolerance;
    const UncertaintyResult r = Uncertainty(setup);
    if (!r.budget) return {r.problem};
    return UncertaintyLines(*r.budget);
}

// |t| · fraction + constant of IEC 60751's classes (no offset).
mpq_class ClassDeviation(const char* className, const mpq_class& t) {
    const mpq_class magnitude = abs(t);
    if (std::string_view(className) == "A") return Q("0.15") + Q("0.002") * magnitude;
    if (std::string_view(className) == "B") return Q("0.3") + Q("0.005") * magnitude;
    return Q("0.6") + Q("0.01") * magnitude;
}

TEST(ExactFigure, UncertaintyTemperatureAndToleranceTies) {
    // R(7.5 °C) = 102.9279765625 Ω exactly: class A there is ±0.165 °C,
    // class C ±0.675 °C; R(0.125 °C) = 100.04885284765625 Ω reads 0.125 °C,
    // 273.275 K.
    struct Case {
        const char* ohms;
        const char* className;
        TemperatureUnit unit;
        const char* t;
        const char* tolerance;
    };
    for (const Case& c : {Case{"102.9279765625", "A", TemperatureUnit::Celsius, "7.5", "0.165"},
                          Case{"102.9279765625", "C", TemperatureUnit::Celsius, "7.5", "0.675"},
                          Case{"100.04885284765625", "B", TemperatureUnit::Celsius, "0.125", "0.300625"},
                          Case{"100.04885284765625", "B", TemperatureUnit::Kelvin, "273.275", "0.300625"}}) {
        SCOPED_TRACE(std::string(c.ohms) + " class " + c.className);
        const mpq_class t = CelsiusOf(Q(c.t), c.unit);
        EXPECT_EQ(Cvd(100, kIecA, kIecB, kIecC, t), Q(c.ohms));
        EXPECT_EQ(ClassDeviation(c.className, t), Q(c.tolerance));
        const auto lines = PlatinumBudget(c.ohms, c.className, c.unit);
        ASSERT_EQ(lines.size(), 4u) << lines.front();
        EXPECT_EQ(lines[0], "t\t" + Fixed(Q(c.t), 2) + " " + std::string(UnitSymbol(c.unit)));
        EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), "Class " + std::string(c.className) + " \u00B1" +
                                                               Fixed(Q(c.tolerance), 2) + " " +
                                                               std::string(UnitSymbol(c.unit)));
    }
    EXPECT_EQ(Cli({"uncertainty", "PT100", "102.9279765625", "--class", "A"}).out.substr(0, 25),
              "t\t7.50 \u00B0C\nClass A \u00B10.16");
}

// A decimal q in full.
std::string ExactText(const mpq_class& q) {
    int d = 0;
    while (mpq_class(q * Pow10(d)).get_den() != 1) ++d;
    return Fixed(q, d);
}

TEST(ExactFigureSweep, UncertaintyAtAndBesideHalves) {
    std::mt19937_64 rng(3);
    int ties = 0;
    for (int i = 0; i < 1500; ++i) {
        const char* className = i % 3 == 0 ? "A" : i % 3 == 1 ? "B" : "C";
        // Halves of 0.01 °C, and whole and half degrees, where the classes'
        // deviations have their halves.
        const mpq_class t = i % 2 == 0 ? mpq_class(Q(RandomDecimal(rng, -9999, 44999, 2)) + mpq_class(1, 200))
                                       : mpq_class(Q(RandomDecimal(rng, -199, 899, 0)) / 2);
        const mpq_class exact = Cvd(100, kIecA, kIecB, kIecC, t);
        // At the exact reading, and at readings a hair beside it.
        for (int side : {0, -1, 1}) {
            const std::string ohms = side == 0 ? ExactText(exact) : Fixed(exact + mpq_class(side) / 1000000000000, 12);
            const int truth = cmp(Q(ohms), exact);
            const mpq_class root = t + mpq_class(truth) / 100000000000;  // as near as the hair
            const mpq_class deviation = ClassDeviation(className, root);
            if (side == 0 && (IsTie(t, 2) || IsTie(ClassDeviation(className, t), 2))) ++ties;
            const auto lines = PlatinumBudget(ohms, className, TemperatureUnit::Celsius);
            ASSERT_EQ(lines.size(), 4u) << ohms << ": " << lines.front();
            ASSERT_EQ(lines[0], "t\t" + Fixed(root, 2) + " \u00B0C") << ohms;
            ASSERT_EQ(lines[1].substr(0, lines[1].find('\t')),
                      "Class " + std::string(className) + " \u00B1" + Fixed(deviation, 2) + " \u00B0C")
                << ohms;
        }
    }
    EXPECT_GT(ties, 100);
}

// ---- a calibration run's mean readings ---------------------------------------

// The mean of `readings` (ohms) of a PT-100 under test, as the run shows it.
std::string MeanShown(const std::vector<std::string>& readings) {
    std::string list;
    for (const std::string& r : readings) list += (list.empty() ? "" : ", ") + r;
    RunRead read = ParseRunText(
        "[reference]\nsensor = \"PT100\"\nquantity = \"ohms\"\nU = 0\n[source]\n"
        "[[uut]]\nid = \"u\"\nsensor = \"PT100\"\nquantity = \"ohms\"\nlimit = 1\n"
        "[[point]]\nsetpoint = 0\nreference = [100]\nu = [" +
            list + "]\n",
        "run.toml");
    if (!read.run) return read.problems.empty() ? "no run" : read.problems.front().text();
    if (!ResolveSensors(*read.run, {}, "sensors.toml").empty()) return "no sensors";
    return Calibrate(*read.run, TemperatureUnit::Celsius).cells.at(0).meanText;
}

TEST(ExactFigure, CalibrationMeanReadingTies) {
    struct Case {
        std::vector<std::string> readings;
        const char* mean;
    };
    for (const Case& c : {Case{{"100.00001", "100.00002"}, "100.00002"}, Case{{"100.00002", "100.00003"}, "100.00002"},
                          Case{{"99.99997", "100.00002", "100.00002", "100.00001"}, "100.00000"}}) {
        mpq_class sum = 0;
        for (const std::string& r : c.readings) sum += Q(r);
        const mpq_class mean = sum / static_cast<unsigned long>(c.readings.size());
        EXPECT_TRUE(IsTie(mean, 5));
        EXPECT_EQ(Fixed(mean, 5), c.mean);
        EXPECT_EQ(MeanShown(c.readings), c.mean) << c.readings.front();
    }
}

TEST(ExactFigureSweep, CalibrationMeanReadings) {
    std::mt19937_64 rng(17);
    int ties = 0;
    for (int i = 0; i < 300; ++i) {
        std::vector<std::string> readings;
        mpq_class sum = 0;
        const int n = 2 + i % 3 * 2;  // 2, 4 or 6: halves of the fifth decimal
        for (int j = 0; j < n; ++j) {
            readings.push_back(RandomDecimal(rng, 9990000, 14000000, 5));
            sum += Q(readings.back());
        }
        const mpq_class mean = sum / n;
        if (IsTie(mean, 5)) ++ties;
        ASSERT_EQ(MeanShown(readings), Fixed(mean, 5)) << readings.front() << " " << readings.back();
    }
    EXPECT_GT(ties, 50);
}

// Indicators and transmitters: t_ref, t_uut, e and a stated limit are
// rational in the readings' decimals, so each can be a tie, and the verdict
// is decided on those figures.
TEST(ExactFigureSweep, CalibrationIndicatorAndTransmitterTemperatures) {
    std::mt19937_64 rng(31);
    int ties = 0;
    for (int i = 0; i < 240; ++i) {
        const bool transmitter = i % 2 == 1;
        const auto unit = static_cast<TemperatureUnit>(i / 2 % 3);
        auto list = [](const std::vector<std::string>& v) {
            std::string text;
            for (const std::string& r : v) text += (text.empty() ? "" : ", ") + r;
            return "[" + text + "]";
        };
        std::vector<std::string> ref, uut;
        mpq_class refSum = 0, uutSum = 0;
        for (int j = 0; j < 4; ++j) {
            ref.push_back(RandomDecimal(rng, 99000, 101000, 3));  // about 100 °C, to 0.001
            refSum += Q(ref.back());
            uut.push_back(transmitter ? RandomDecimal(rng, 119000, 121000, 4)  // about 12 mA, to 0.0001
                                      : RandomDecimal(rng, 99000, 101000, 3));
            uutSum += Q(uut.back());
        }
        const std::string limit = RandomDecimal(rng, 1000, 9999, 4);
        RunRead read = ParseRunText(
            "[reference]\nsensor = \"PT100\"\nquantity = \"celsius\"\nU = 0\n[source]\n"
            "[[uut]]\nid = \"u\"\nsensor = \"PT100\"\nquantity = \"" +
                std::string(transmitter ? "mA\"\nspan = [0, 200]" : "celsius\"") + "\nlimit = " + limit +
                "\n[[point]]\nsetpoint = 100\nreference = " + list(ref) + "\nu = " + list(uut) + "\n",
            "run.toml");
        ASSERT_TRUE(read.run) << read.problems.front().text();
        ASSERT_TRUE(ResolveSensors(*read.run, {}, "sensors.toml").empty());
        const CalibrationCell c = Calibrate(*read.run, unit).cells.at(0);
        const mpq_class tRef = refSum / 4;
        const mpq_class uutMean = uutSum / 4;
        const mpq_class tUut = transmitter ? mpq_class((uutMean - 4) / 16 * 200) : uutMean;
        auto inUnit = [&](const mpq_class& t) -> mpq_class {
            if (unit == TemperatureUnit::Fahrenheit) return t * 9 / 5 + 32;
            if (unit == TemperatureUnit::Kelvin) return t + mpq_class(27315, 100);
            return t;
        };
        const mpq_class scale = unit == TemperatureUnit::Fahrenheit ? mpq_class(9, 5) : mpq_class(1);
        const mpq_class e = (tUut - tRef) * scale;
        const mpq_class L = Q(limit) * scale;
        ties += IsTie(inUnit(tRef), 3) + IsTie(inUnit(tUut), 3) + IsTie(e, 3) + IsTie(L, 3);
        ASSERT_EQ(c.tRefText, Fixed(inUnit(tRef), 3)) << i;
        ASSERT_EQ(c.tUutText, Fixed(inUnit(tUut), 3)) << i;
        ASSERT_EQ(c.errorText, Fixed(e, 3)) << i;
        ASSERT_EQ(c.limitText, Fixed(L, 3)) << i;
        // The verdict is the shown figures': |e| <= L as shown.
        const mpq_class shownE = abs(Q(Fixed(e, 3))), shownL = Q(Fixed(L, 3));
        EXPECT_EQ(c.verdict, shownE <= shownL ? CellVerdict::Pass : CellVerdict::Fail) << i;
    }
    EXPECT_GT(ties, 60);
}

// ---- a calibration run's temperatures read through curves -----------------

// One cell of a run: `reference` and `uut` are the TOML of the two
// instruments' sections, the readings their arrays' contents.
CalibrationCell RunCell(const std::string& reference, const std::string& refReadings, const std::string& uut,
                        const std::string& uutReadings, TemperatureUnit unit = TemperatureUnit::Celsius,
                        const std::vector<Profile>& profiles = {}) {
    RunRead read =
        ParseRunText("[reference]\n" + reference + "U = 0\n[source]\n[[uut]]\nid = \"u\"\n" + uut +
                         "[[point]]\nsetpoint = 100\nreference = [" + refReadings + "]\nu = [" + uutReadings + "]\n",
                     "run.toml");
    if (!read.run) {
        ADD_FAILURE() << read.problems.front().text();
        return {};
    }
    const auto problems = ResolveSensors(*read.run, profiles, "sensors.toml");
    if (!problems.empty()) {
        ADD_FAILURE() << problems.front().text();
        return {};
    }
    return Calibrate(*read.run, unit).cells.at(0);
}

// A Callendar-Van Dusen profile whose R(t) above 0 °C keeps 12 decimals for
// t of 4: its readings at ties of 0.001 °C can be typed in full.
const mpq_class kShortA = Q("0.0039");
const mpq_class kShortB = Q("-6.4e-7");
std::vector<Profile> ShortCvd() {
    return {Profile{"short", "", std::nullopt, CvdCoefficients{100.0, CvdAbc{0.0039, -6.4e-7, -4.183e-12}}}};
}

// Class A of IEC 60751 and class 1 of IEC 60584 (type T) near 0 to 125 °C.
mpq_class ClassA(const mpq_class& t) { return Q("0.15") + Q("0.002") * abs(t); }

TEST(ExactFigure, CalibrationRootsErrorsAndLimitsAtTies) {
    const std::string pt100 = "sensor = \"PT100\"\nquantity = \"ohms\"\n";
    const std::string dial = "sensor = \"PT100\"\nquantity = \"celsius\"\n";
    struct Case {
        std::string what;
        std::string reference;
        mpq_class refReading;  // exact
        std::string uut;
        std::string uutReading;
        mpq_class tRef, tUut;  // exact, °C
        std::optional<mpq_class> limit;
        std::vector<Profile> profiles;
    };
    const std::vector<Case> cases = {
        // A reference typed from the table, R(100 °C) = 138.5055 Ω: its root is
        // 100 exactly, so the errors 0.0005 and 0.0015 are ties.
        {"e = 0.0005",
         pt100,
         Q("138.5055"),
         dial + "limit = 0.001\n",
         "100.0005",
         Q("100"),
         Q("100.0005"),
         Q("0.001"),
         {}},
        {"e = 0.0015",
         pt100,
         Q("138.5055"),
         dial + "limit = 0.001\n",
         "100.0015",
         Q("100"),
         Q("100.0015"),
         Q("0.001"),
         {}},
        {"e = -0.0025",
         pt100,
         Q("138.5055"),
         dial + "limit = 0.002\n",
         "99.9975",
         Q("100"),
         Q("99.9975"),
         Q("0.002"),
         {}},
        // Class A at R(100.25 °C) and R(100.75 °C): ±0.3505 and ±0.3515 °C.
        {"class A at 100.25",
         pt100,
         Cvd(100, kIecA, kIecB, kIecC, Q("100.25")),
         pt100 + "class = \"A\"\n",
         ExactText(Cvd(100, kIecA, kIecB, kIecC, Q("100.25"))),
         Q("100.25"),
         Q("100.25"),
         ClassA(Q("100.25")),
         {}},
        {"class A at 100.75",
         pt100,
         Cvd(100, kIecA, kIecB, kIecC, Q("100.75")),
         pt100 + "class = \"A\"\n",
         ExactText(Cvd(100, kIecA, kIecB, kIecC, Q("100.75"))),
         Q("100.75"),
         Q("100.75"),
         ClassA(Q("100.75")),
         {}},
        // A type T thermocouple reading 0 µV is at its junction's temperature:
        // 23.0005 °C, a tie, and so is its error against 23.000 °C.
        {"type T at its junction",
         dial,
         Q("23"),
         "sensor = \"T\"\nquantity = \"uV\"\nref_junction = 23.0005\nclass = \"1\"\n",
         "0",
         Q("23"),
         Q("23.0005"),
         Q("0.5"),
         {}},
        {"type J in mV at its junction",
         dial,
         Q("23"),
         "sensor = \"J\"\nquantity = \"mV\"\nref_junction = 23.0015\nlimit = 0.0015\n",
         "0",
         Q("23"),
         Q("23.0015"),
         Q("0.0015"),
         {}},
        // A profile's root on a tie of 0.001 °C, and an indicator a tie away.
        {"profile at 100.0005", "sensor = \"short\"\nquantity = \"ohms\"\n",
         Cvd(100, kShortA, kShortB, kIecC, Q("100.0005")), dial + "limit = 0.01\n", "100.0010", Q("100.0005"),
         Q("100.001"), Q("0.01"), ShortCvd()},
        {"profile at 0.0015", "sensor = \"short\"\nquantity = \"ohms\"\n",
         Cvd(100, kShortA, kShortB, kIecC, Q("0.0015")), dial + "class = \"A\"\n", "0", Q("0.0015"), Q("0"),
         ClassA(Q("0.0015")), ShortCvd()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto unit : {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit, TemperatureUnit::Kelvin}) {
            SCOPED_TRACE(std::string(UnitSymbol(unit)));
            const CalibrationCell cell =
                RunCell(c.reference, ExactText(c.refReading), c.uut, c.uutReading, unit, c.profiles);
            const mpq_class scale = unit == TemperatureUnit::Fahrenheit ? mpq_class(9, 5) : mpq_class(1);
            const auto inUnit = [&](const mpq_class& t) { return CelsiusIn(t, unit).value(); };
            EXPECT_EQ(cell.tRefText, Fixed(inUnit(c.tRef), 3));
            EXPECT_EQ(cell.tUutText, Fixed(inUnit(c.tUut), 3));
            const mpq_class e = (c.tUut - c.tRef) * scale;
            EXPECT_EQ(cell.errorText, Fixed(e, 3));
            ASSERT_TRUE(c.limit);
            EXPECT_EQ(cell.limitText, Fixed(*c.limit * scale, 3));
            // The verdict is the shown figures': |e| <= L as shown.
            const bool pass = abs(Q(Fixed(e, 3))) <= Q(Fixed(*c.limit * scale, 3));
            EXPECT_EQ(cell.verdict, pass ? CellVerdict::Pass : CellVerdict::Fail) << cell.reason;
            if (unit == TemperatureUnit::Celsius) {
                EXPECT_TRUE(IsTie(c.tRef, 3) || IsTie(c.tUut, 3) || IsTie(e, 3) || IsTie(*c.limit, 3));
            }
        }
    }
    // The tables' own figure at 100 °C is the equation's exactly.
    EXPECT_EQ(Cvd(100, kIecA, kIecB, kIecC, Q("100")), Q("138.5055"));
}

// Random readings R(t) of the profile at decimal t, written in full, and a
// hair (1e-12 Ω, the last of 15 digits) to either side: t_ref, e against an
// indicator (and the other way round) and class A at t_ref are each the
// exact value rounded half to even, and so is the verdict. Beside R(t) the
// root lies beside t, on the hair's side.
TEST(ExactFigureSweep, CalibrationRootsOfAProfile) {
    std::mt19937_64 rng(2029);
    int ties = 0;
    for (int i = 0; i < 300; ++i) {
        // Ties of t itself (a 5 in the fourth decimal), or of class A
        // (a quarter degree).
        const mpq_class t = i % 2 == 0 ? mpq_class(Q(RandomDecimal(rng, 0, 449989, 3)) + mpq_class(1, 2000))
                                       : mpq_class(Q(RandomDecimal(rng, 0, 1799, 0)) / 4);
        const mpq_class u = t + Q(RandomDecimal(rng, -2000, 2000, 4));  // e often a tie itself
        const mpq_class exact = Cvd(100, kShortA, kShortB, kIecC, t);
        const auto unit = static_cast<TemperatureUnit>(i % 3);
        const mpq_class scale = unit == TemperatureUnit::Fahrenheit ? mpq_class(9, 5) : mpq_class(1);
        for (int side : {0, -1, 1}) {
            const std::string reading =
                side == 0 ? ExactText(exact) : Fixed(exact + Q(std::to_string(side) + "e-12"), 12);
            const int truth = cmp(Q(reading), exact);
            const mpq_class root = t + Q(std::to_string(truth) + "e-12");  // as near as the hair
            const CalibrationCell cell =
                RunCell("sensor = \"short\"\nquantity = \"ohms\"\n", reading,
                        "sensor = \"PT100\"\nquantity = \"celsius\"\nclass = \"A\"\n", ExactText(u), unit, ShortCvd());
            const mpq_class tShown = CelsiusIn(root, unit).value();
            const mpq_class eShown = (u - root) * scale;
            const mpq_class limit = ClassA(root) * scale;
            if (side == 0) ties += IsTie(tShown, 3) + IsTie(eShown, 3) + IsTie(limit, 3);
            ASSERT_EQ(cell.tRefText, Fixed(tShown, 3)) << reading;
            ASSERT_EQ(cell.errorText, Fixed(eShown, 3)) << reading << " " << ExactText(u);
            ASSERT_EQ(cell.limitText, Fixed(limit, 3)) << reading;
            const bool pass = abs(Q(Fixed(eShown, 3))) <= Q(Fixed(limit, 3));
            ASSERT_EQ(cell.verdict, pass ? CellVerdict::Pass : CellVerdict::Fail) << reading;
            // The same readings the other way round: the root under test.
            const CalibrationCell mirrored =
                RunCell("sensor = \"PT100\"\nquantity = \"celsius\"\n", ExactText(u),
                        "sensor = \"short\"\nquantity = \"ohms\"\nlimit = 1\n", reading, unit, ShortCvd());
            ASSERT_EQ(mirrored.tUutText, Fixed(tShown, 3)) << reading;
            ASSERT_EQ(mirrored.errorText, Fixed(-eShown, 3)) << reading << " " << ExactText(u);
        }
    }
    std::printf("calibration roots: %d ties among t_ref, e and L\n", ties);
    EXPECT_GT(ties, 150);
}

// The built-in sensors' figures in the window change only where the exact
// value is a tie: every 0.01 °C of every sensor to EMF or resistance, and
// every whole µV (every 0.01 Ω) back by the table method. The counts are
// printed; the changed figures must each be the exact tie's.
TEST(ExactFigureSweep, BuiltInFiguresChangeOnlyAtTies) {
    for (std::size_t s = 0; s < kSensorCount; ++s) {
        const auto sensor = static_cast<SensorType>(s);
        const bool thermocouple = IsThermocouple(sensor);
        const TemperatureRange range = thermocouple ? RangeOf(sensor) : kRtdRange;
        Window forward(thermocouple ? ConversionMode::TempToMV : ConversionMode::TempToOhms, sensor);
        int changed = 0;
        const auto first = static_cast<long>(std::ceil(range.lowest * 100));
        const auto last = static_cast<long>(std::floor(range.highest * 100));
        for (long m = first; m <= last; ++m) {
            const std::string t = NumberToText(static_cast<double>(m) / 100.0);
            const double celsius = *TextToNumber(t);
            const double value =
                thermocouple ? ReferenceEmf(sensor, celsius).value()
                             : (ResistanceRatio(celsius, celsius <= 0.0).value() * 100.0 * SensorFactor(sensor));
            const int decimals = sensor == SensorType::D ? 0 : 2;
            const std::string plain = NumberToText(RoundToFit(value, decimals, kEmfFieldCapacity).value());
            const std::string shown = forward(t);
            if (shown == plain) continue;
            ++changed;
            const mpq_class exact = thermocouple ? SetEmf(SelectSet(sensor, celsius)->label, Q(t))
                                                 : Cvd(100 * SensorFactor(sensor), kIecA, kIecB, kIecC, Q(t));
            ASSERT_TRUE(IsTie(exact, decimals)) << SensorName(sensor) << " at " << t;
            ASSERT_EQ(shown, Shown(exact, decimals)) << SensorName(sensor) << " at " << t;
        }
        // Back by the table method: whole µV, or hundredths of an ohm.
        Window back(thermocouple ? ConversionMode::MVToTemp : ConversionMode::OhmsToTemp, sensor);
        int changedBack = 0;
        const double lo =
            forward(NumberToText(range.lowest)) == "Error" ? 0 : *TextToNumber(forward(NumberToText(range.lowest)));
        const double hi = *TextToNumber(forward(NumberToText(range.highest)));
        const double step = thermocouple ? 1.0 : 0.01;
        for (double x = std::ceil(lo / step); x * step <= hi; x += 1.0) {
            const std::string entry = NumberToText(x * step);
            const std::string shown = back(entry);
            const auto t = thermocouple ? TabulatedTemperature(sensor, *TextToNumber(entry))
                                        : TabulatedRtdTemperature(sensor, *TextToNumber(entry));
            if (!t || shown == "Error") continue;
            const double read = *TextToNumber(NumberToText(*t));  // through its text, as the window has it
            if (shown == NumberToText(RoundHalfEven(read, 2).value())) continue;
            ++changedBack;
            ASSERT_TRUE(IsTie(Q(read), 2)) << SensorName(sensor) << " at " << entry;
        }
        std::printf("%-8s changed at ties: %d forward, %d back by the table\n", SensorName(sensor).c_str(), changed,
                    changedBack);
    }
}

}  // namespace
}  // namespace quelvarin
