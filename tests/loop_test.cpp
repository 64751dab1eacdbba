#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "loop/figures.h"
#include "loop/loop_check.h"
#include "loop/sensitivity.h"
#include "loop/uncertainty.h"
#include "tolerance/tolerance.h"
#include "window/frm_temp.h"
#include "window/loop_form.h"
#include "window/loop_signal.h"
#include "window_support.h"

namespace quelvarin {
namespace {

using S = SensorType;
constexpr Units kCelsius{};

LoopSetup Span(SensorType sensor, double lrv, double urv, double junction = 0.0, Units units = kCelsius) {
    LoopSetup s;
    s.curve = &BuiltInCurve(sensor);
    s.units = units;
    s.junction = junction;
    s.lrv = lrv;
    s.urv = urv;
    return s;
}

LoopCheck Planned(const LoopSetup& setup, SensorType sensor) {
    LoopCheck::Planned p = LoopCheck::Plan(setup, WindowSignal(sensor, setup.units, setup.junction));
    EXPECT_EQ(p.problem, "");
    return std::move(p.check.value());  // throws, failing the test, when refused
}

// ---- The loop table

TEST(LoopCheck, RowsAtTheMainWindowsFigures) {
    struct Case {
        const char* what;
        SensorType sensor;
        double lrv, urv, junction;
        Units units;
        std::size_t row;  // of 0, 25, 50, 75, 100 %
        const char* temperature;
        const char* signal;
        const char* expected;
    };
    const Units fahrenheitMillivolts{TemperatureUnit::Fahrenheit, EmfScale::Millivolt};
    for (const Case& c : {
             Case{"K at 25 %", S::K, 0, 500, 0, kCelsius, 1, "125.00", "5124.44", "8.000"},
             Case{"K, Tr 23 °C", S::K, 0, 500, 23, kCelsius, 1, "125.00", "4205.16", "8.000"},
             Case{"K at 0 %, Tr 23 °C", S::K, 0, 500, 23, kCelsius, 0, "0.00", "-919.28", "4.000"},
             Case{"PT-100 at 25 %", S::PT100, 0, 500, 0, kCelsius, 1, "125.00", "147.95", "8.000"},
             Case{"PT-100 at 100 %", S::PT100, 0, 500, 0, kCelsius, 4, "500.00", "280.98", "20.000"},
             Case{"K in °F and mV", S::K, 32, 932, 0, fahrenheitMillivolts, 1, "257.00", "5.124", "8.000"},
             Case{"J at 75 % of -40 to 60", S::J, -40, 60, 0, kCelsius, 3, "35.00", "1797.19", "16.000"},
         }) {
        const LoopCheck check = Planned(Span(c.sensor, c.lrv, c.urv, c.junction, c.units), c.sensor);
        ASSERT_EQ(check.rows().size(), 5U) << c.what;
        const LoopRow& row = check.rows()[c.row];
        EXPECT_EQ(row.temperatureText, c.temperature) << c.what;
        EXPECT_EQ(row.signalText, c.signal) << c.what;
        EXPECT_EQ(row.expectedText, c.expected) << c.what;
        // The figure is the one the main window shows for that temperature.
        FrmTemp w = testing_support::StartedIn(
            IsThermocouple(c.sensor) ? ConversionMode::TempToMV : ConversionMode::TempToOhms, c.sensor);
        w.ClickUnit(c.units.temperature);
        w.SetEmfInMillivolts(c.units.emf == EmfScale::Millivolt);
        w.SetReferenceJunction(c.junction);
        w.WriteEntry(row.temperatureText);
        w.Convert();
        EXPECT_EQ(w.outputField().text(), row.signalText) << c.what;
    }
}

TEST(LoopCheck, PointsUpAndDownInTheOrderGiven) {
    LoopSetup setup = Span(S::K, 0, 500);
    const PointList list = ParsePoints("0, 25,50,75,100,75,50,25,0");
    ASSERT_EQ(list.problem, "");
    setup.points = list.points;
    const LoopCheck check = Planned(setup, S::K);
    std::vector<std::string> percents;
    for (const LoopRow& row : check.rows()) percents.push_back(row.percentText);
    EXPECT_EQ(percents, (std::vector<std::string>{"0", "25", "50", "75", "100", "75", "50", "25", "0"}));
    // A point between whole temperatures: 12.5 % of 0..100 is 12.50; 1/3 is rounded.
    setup.urv = 100;
    setup.points = {12.5, 100.0 / 3.0};
    const LoopCheck fine = Planned(setup, S::K);
    EXPECT_EQ(fine.rows()[0].temperatureText, "12.50");
    EXPECT_EQ(fine.rows()[0].expectedText, "6.000");
    EXPECT_EQ(fine.rows()[1].temperatureText, "33.33");
    EXPECT_EQ(fine.rows()[1].expectedText, "9.333");
}

// The same words wherever the check is planned: the command line, the window.
TEST(LoopCheck, RefusalsSayWhich) {
    struct Case {
        const char* what;
        LoopSetup setup;
        std::string problem;
    };
    LoopSetup emptyPoints = Span(S::K, 0, 500);
    emptyPoints.points.clear();
    LoopSetup above = Span(S::K, 0, 500);
    above.points = {0, 120};
    LoopSetup below = Span(S::K, 0, 500);
    below.points = {-1};
    for (const Case& c : {
             Case{"LRV = URV", Span(S::K, 500, 500), "the span is empty: LRV 500 °C must lie below URV 500 °C"},
             Case{"LRV > URV", Span(S::K, 500, 0), "the span is empty: LRV 500 °C must lie below URV 0 °C"},
             Case{"below the range", Span(S::K, -300, 500),
                  "the span -300 to 500 °C reaches outside type K's range, -270 to 1372 °C"},
             Case{"above the range", Span(S::PT100, 0, 900),
                  "the span 0 to 900 °C reaches outside PT-100's range, -200 to 850 °C"},
             Case{"no points", emptyPoints, "no points to check"},
             Case{"a point above 100 %", above, "point 120 % lies outside 0 to 100 % of the span"},
             Case{"a point below 0 %", below, "point -1 % lies outside 0 to 100 % of the span"},
             Case{"junction outside type B", Span(S::B, 600, 1200, -10),
                  "the reference junction -10 °C lies outside type B's range, 0 to 1820 °C"},
         }) {
        const SensorType sensor = c.setup.curve == &BuiltInCurve(S::B) ? S::B : S::K;
        const LoopCheck::Planned p = LoopCheck::Plan(c.setup, WindowSignal(sensor, c.setup.units, c.setup.junction));
        EXPECT_FALSE(p.check) << c.what;
        EXPECT_EQ(p.problem, c.problem) << c.what;
    }
    // The range's ends typed in °F are inside it.
    const Units fahrenheit{TemperatureUnit::Fahrenheit, EmfScale::Microvolt};
    EXPECT_TRUE(LoopCheck::Plan(Span(S::K, -454, 2501.6, 0, fahrenheit), WindowSignal(S::K, fahrenheit, 0)).check);
}

TEST(LoopCheck, PointsAndLimitsAsTyped) {
    struct Case {
        const char* text;
        std::vector<double> points;
        std::string problem;
    };
    for (const Case& c : {
             Case{"0,50,100", {0, 50, 100}, ""},
             Case{" 10 , 90 ", {10, 90}, ""},
             Case{"", {}, "point 1 is empty"},
             Case{"0,,100", {}, "point 2 is empty"},
             Case{"0,abc", {}, "point 2 'abc' is not a number"},
             Case{"0,100.5", {}, "point 100.5 % lies outside 0 to 100 % of the span"},
         }) {
        const PointList list = ParsePoints(c.text);
        EXPECT_EQ(list.points, c.points) << c.text;
        EXPECT_EQ(list.problem, c.problem) << c.text;
    }
    EXPECT_EQ(ParseLimit("0.25").percent, 0.25);
    EXPECT_EQ(ParseLimit("\u00B10.25 %").percent, 0.25);
    EXPECT_EQ(ParseLimit("0,5").percent, 0.5);
    EXPECT_FALSE(ParseLimit("").percent);
    EXPECT_EQ(ParseLimit("").problem, "");
    EXPECT_EQ(ParseLimit("-1").problem, "the limit must be 0 % of span or more");
    EXPECT_EQ(ParseLimit("x").problem, "the limit 'x' is not a number");
}

// ---- Measured currents

TEST(LoopCheck, Ne43Thresholds) {
    using C = CurrentState;
    for (auto [milliamps, state] : {std::pair{-1.0, C::FailureSignal},
                                    {3.6, C::FailureSignal},
                                    {3.61, C::OutOfMeasuringRange},
                                    {3.79, C::OutOfMeasuringRange},
                                    {3.8, C::Reading},
                                    {12.0, C::Reading},
                                    {20.5, C::Reading},
                                    {20.51, C::OutOfMeasuringRange},
                                    {20.99, C::OutOfMeasuringRange},
                                    {21.0, C::FailureSignal},
                                    {24.0, C::FailureSignal}}) {
        EXPECT_EQ(Ne43State(milliamps), state) << milliamps;
    }
}

TEST(LoopCheck, ErrorAndVerdictPerRow) {
    struct Case {
        const char* measured;
        std::optional<double> limit;
        const char* error;
        Verdict verdict;
        const char* result;
    };
    // Row 1 expects 8.000 mA.
    for (const Case& c : {
             Case{"8.04", 0.25, "0.25", Verdict::Pass, "pass"},
             Case{"8.0401", 0.25, "0.25", Verdict::Pass, "pass"},  // judged on the figure shown
             Case{"8.0409", 0.25, "0.26", Verdict::Fail, "FAIL"},
             Case{"7.96", 0.25, "-0.25", Verdict::Pass, "pass"},
             Case{"8", 0.0, "0.00", Verdict::Pass, "pass"},
             Case{"8.1", std::nullopt, "0.62", Verdict::None, ""},  // 0.625, half to even
             Case{"8,02", 0.1, "0.12", Verdict::Fail, "FAIL"},      // a comma as the decimal point
             Case{"3.7", 0.25, "", Verdict::Fail, "FAIL: out of measuring range (NAMUR NE 43)"},
             Case{"3.6", std::nullopt, "", Verdict::Fail, "FAIL: failure signal (NAMUR NE 43)"},
             Case{"22", 0.25, "", Verdict::Fail, "FAIL: failure signal (NAMUR NE 43)"},
             Case{"8.0.1", 0.25, "", Verdict::None, "'8.0.1' is not a number"},
             Case{"  ", 0.25, "", Verdict::None, ""},
         }) {
        LoopCheck check = Planned(Span(S::K, 0, 500), S::K);
        check.SetLimit(c.limit);
        check.SetMeasured(1, c.measured);
        const LoopRow& row = check.rows()[1];
        EXPECT_EQ(row.errorText, c.error) << c.measured;
        EXPECT_EQ(row.verdict, c.verdict) << c.measured;
        EXPECT_EQ(row.resultText, c.result) << c.measured;
    }
}

TEST(LoopCheck, OverallResult) {
    struct Case {
        const char* what;
        std::vector<const char*> measured;  // of five rows
        std::optional<double> limit;
        Verdict verdict;
        const char* text;
    };
    for (const Case& c : {
             Case{"nothing measured", {"", "", "", "", ""}, 0.25, Verdict::None, ""},
             Case{"all within", {"4", "8.01", "12", "16", "19.99"}, 0.25, Verdict::Pass, "pass"},
             Case{"one out", {"4", "8.1", "12", "16", "20"}, 0.25, Verdict::Fail, "FAIL: 1 of 5 rows"},
             Case{"no limit", {"4", "8.1", "12", "16", "20"}, std::nullopt, Verdict::None, "not judged: no limit"},
             Case{"part measured", {"4", "8", "", "x", ""}, 0.25, Verdict::None, "incomplete: 2 of 5 rows measured"},
             Case{"a failure signal without a limit",
                  {"4", "8", "3.5", "", ""},
                  std::nullopt,
                  Verdict::Fail,
                  "FAIL: 1 of 5 rows"},
         }) {
        LoopCheck check = Planned(Span(S::PT100, 0, 500), S::PT100);
        check.SetLimit(c.limit);
        for (std::size_t i = 0; i < c.measured.size(); ++i) check.SetMeasured(i, c.measured[i]);
        EXPECT_EQ(check.Overall().verdict, c.verdict) << c.what;
        EXPECT_EQ(check.Overall().text, c.text) << c.what;
    }
}

TEST(LoopCheck, TableTextAndRecordHeader) {
    LoopCheck check = Planned(Span(S::K, 0, 500, 23), S::K);
    check.SetLimit(0.5);
    check.SetMeasured(0, "4");
    check.SetMeasured(1, "1,2.3");  // not a number, with a comma CSV must quote
    EXPECT_EQ(LoopTableText(check, ','),
              "Point (%),Temperature (°C),Signal (µV),Expected (mA),Measured (mA),Error (% of span),Result\n"
              "0,0.00,-919.28,4.000,4.000,0.00,pass\n"
              "25,125.00,4205.16,8.000,\"1,2.3\",,\"'1,2.3' is not a number\"\n"
              "50,250.00,9234.09,12.000,,,\n"
              "75,375.00,14423.8,16.000,,,\n"
              "100,500.00,19725,20.000,,,\n"
              "Overall,,,,,,incomplete: 1 of 5 rows measured\n");
    EXPECT_EQ(LoopRecordHeader(check, {"TT-101", "2024-05-02", "as found"}),
              (std::vector<std::string>{"Loop check", "Tag: TT-101", "Date: 2024-05-02", "Sensor: type K",
                                        "Span: 0 to 500 °C = 4 to 20 mA", "Reference junction: 23 °C",
                                        "Limit: \u00B10.5 % of span", "Notes: as found"}));
    // A curve of its own takes its own figures at its resolution.
    LoopSetup setup = Span(S::K, 0, 500, 23);
    const LoopCheck::Planned own = LoopCheck::Plan(setup, CurveSignal(*setup.curve, setup.units, 23));
    ASSERT_TRUE(own.check);
    EXPECT_EQ(own.check->rows()[3].signalText, "14423.77");
}

// The window's form: fields as typed, refusals in sentences, and currents
// kept by row while the points are retyped.
TEST(LoopForm, FieldsAsTypedAndCurrentsKeptByRow) {
    LoopForm form(S::K, kCelsius, 23.0);
    EXPECT_EQ(form.junction(), "23");
    form.SetUrv("500");
    form.SetLimit("0,25");
    ASSERT_TRUE(form.check());
    form.SetMeasured(3, "16.1");
    form.SetMeasured(4, "20");
    EXPECT_EQ(form.overallLine(), "Overall: FAIL: 1 of 5 rows");
    form.SetPoints("0,");  // half typed: no table, the currents stay
    EXPECT_FALSE(form.check());
    EXPECT_EQ(form.problem(), "Points: point 2 is empty");
    form.SetPoints("0,2");
    EXPECT_EQ(form.check()->rows().size(), 2U);
    form.SetPoints("0,25,50,75,100");
    // (16.1 - 16) / 16 = 0.625 % exactly: half to even.
    EXPECT_EQ(form.check()->rows()[3].errorText, "0.62");
    EXPECT_EQ(form.check()->rows()[4].resultText, "pass");
    EXPECT_EQ(form.CsvText().substr(0, 9), "Point (%)");

    for (auto [field, text, problem] :
         {std::tuple{&LoopForm::SetLrv, "x", "LRV 'x' is not a number"},
          {&LoopForm::SetLrv, "600", "The span is empty: LRV 600 °C must lie below URV 500 °C"},
          {&LoopForm::SetJunction, "101",
           "Reference junction: 101 °C is outside the range: enter a temperature from "
           "-50 to 100 °C, to 0.1 °C"},
          {&LoopForm::SetLimit, "-2", "Limit: the limit must be 0 % of span or more"}}) {
        LoopForm f(S::K, kCelsius, 0.0);
        f.SetUrv("500");
        (f.*field)(text);
        EXPECT_FALSE(f.check()) << text;
        EXPECT_EQ(f.problem(), problem) << text;
    }
    LoopForm rtd(S::PT100, kCelsius, 23.0);
    EXPECT_FALSE(rtd.junctionApplies());
    rtd.SetJunction("nonsense");  // a platinum sensor ignores it
    EXPECT_TRUE(rtd.check());
}

// ---- Sensitivity

TEST(Sensitivity, FiveSignificantDigits) {
    struct Case {
        SensorType sensor;
        double temperature;
        Units units;
        const char* text;
    };
    const Units mV{TemperatureUnit::Celsius, EmfScale::Millivolt};
    const Units fahrenheit{TemperatureUnit::Fahrenheit, EmfScale::Microvolt};
    const Units kelvin{TemperatureUnit::Kelvin, EmfScale::Microvolt};
    for (const Case& c : {
             Case{S::K, 0, kCelsius, "39.450"},  // the set below 0 °C ends there
             Case{S::K, 500, kCelsius, "42.628"}, Case{S::N, 0, kCelsius, "26.159"},
             Case{S::N, 1e-9, kCelsius, "25.929"}, Case{S::PT100, 0, kCelsius, "0.39083"},
             Case{S::PT1000, 0, kCelsius, "3.9083"}, Case{S::K, 0, mV, "0.039450"},
             Case{S::K, 32, fahrenheit, "21.917"}, Case{S::K, 273.15, kelvin, "39.450"},
             Case{S::K, -454, fahrenheit, "0.40830"},  // the range's end typed in °F
         }) {
        const SensitivityResult r = SensitivityAt(BuiltInCurve(c.sensor), c.temperature, c.units);
        EXPECT_EQ(r.text, c.text) << SensorName(c.sensor) << " at " << c.temperature;
        EXPECT_EQ(r.problem, "");
    }
    EXPECT_EQ(SensitivityUnit(BuiltInCurve(S::K), mV), "mV/°C");
    EXPECT_EQ(SensitivityUnit(BuiltInCurve(S::PT100), fahrenheit), "Ω/°F");
    const SensitivityResult outside = SensitivityAt(BuiltInCurve(S::K), 1400, kCelsius);
    EXPECT_FALSE(outside.value);
    EXPECT_EQ(outside.problem, "1400 °C lies outside type K's range, -270 to 1372 °C");
    EXPECT_EQ(SensitivityAt(BuiltInCurve(S::PT100), 0, kelvin).problem,
              "0 K lies outside PT-100's range, 73.15 to 1123.15 K");
}

TEST(Sensitivity, SignificantFigures) {
    for (auto [x, text] : {std::pair{39.4501, "39.450"},
                           {9.99996, "10.000"},
                           {-0.0012345678, "-0.0012346"},
                           {123456.7, "123457"},
                           {0.0, "0"},
                           {1.5e-17, "1.5000e-17"}}) {
        EXPECT_EQ(SignificantText(x, 5), text) << x;
    }
}

// The main window's status bar, after each temperature.
TEST(Sensitivity, WindowLine) {
    FrmTemp w = testing_support::StartedIn(ConversionMode::MVToTemp, S::K);
    EXPECT_EQ(w.sensitivityLine(), "");
    w.WriteEntry("20644");
    w.Convert();
    EXPECT_EQ(w.txtResult().text(), "500");
    EXPECT_EQ(w.sensitivityLine(), "dE/dt 42.628 \u00B5V/\u00B0C");
    w.SetEmfInMillivolts(true);
    w.WriteEntry("20.644");
    w.Convert();
    EXPECT_EQ(w.sensitivityLine(), "dE/dt 0.042628 mV/\u00B0C");
    w.WriteEntry("99999");
    w.Convert();
    EXPECT_EQ(w.sensitivityLine(), "");  // "Error" holds no temperature

    FrmTemp rtd = testing_support::StartedIn(ConversionMode::TempToOhms, S::PT100);
    rtd.ClickUnit(TemperatureUnit::Fahrenheit);
    rtd.WriteEntry("32");
    rtd.Convert();
    EXPECT_EQ(rtd.sensitivityLine(), "dR/dt 0.21713 \u03A9/\u00B0F");
}

// ---- Uncertainty

UncertaintySetup ReadingOf(SensorType sensor, double reading, Units units = kCelsius) {
    UncertaintySetup s;
    s.curve = &BuiltInCurve(sensor);
    s.units = units;
    s.reading = reading;
    return s;
}

// Two significant digits in plain notation (GUM 7.2.6), however small or
// large; a rounding that reaches the next power of ten keeps two digits.
TEST(Uncertainty, TwoSignificantDigitsInPlainNotation) {
    const std::pair<double, const char*> cases[] = {
        {0.000213, "0.00021"}, {0.00021, "0.00021"}, {2.5e-9, "0.0000000025"}, {0.0996, "0.10"}, {9.96, "10"},
        {0.151, "0.15"},       {0.125, "0.12"},      {123.4, "120"},           {0.0, "0"},       {1.0, "1.0"},
    };
    for (const auto& [u, text] : cases) EXPECT_EQ(UncertaintyText(u), text) << u;
}

TEST(Uncertainty, PublishedChecks) {
    UncertaintySetup k = ReadingOf(S::K, 19725.01);
    k.readingUncertainty = 5.0;
    k.junction = 23.0;
    k.junctionUncertainty = 0.1;
    const UncertaintyResult r = Uncertainty(k);
    ASSERT_TRUE(r.budget) << r.problem;
    EXPECT_EQ(UncertaintyLines(*r.budget), (std::vector<std::string>{
                                               "t\t500.00 °C",
                                               "u(E) = 5 µV\tS(t) = 42.628 µV/°C\t0.12 °C",
                                               "u(Tr) = 0.1 °C\tS(Tr)/S(t) = 0.94876\t0.095 °C",
                                               "u(t)\t0.15 °C",
                                               "U = k·u, k = 2\t0.30 °C",
                                           }));

    UncertaintySetup pt = ReadingOf(S::PT100, 138.51);
    pt.readingUncertainty = 0.01;
    const UncertaintyResult p = Uncertainty(pt);
    ASSERT_TRUE(p.budget);
    EXPECT_EQ(FixedText(p.budget->u, 3), "0.026");
    EXPECT_EQ(UncertaintyLines(*p.budget)[1], "u(R) = 0.01 Ω\tS(t) = 0.37928 Ω/°C\t0.026 °C");
}

TEST(Uncertainty, UnitsClassAndCoverage) {
    // The same reading in mV and °F: the same budget, in °F.
    UncertaintySetup k = ReadingOf(S::K, 19.72501, {TemperatureUnit::Fahrenheit, EmfScale::Millivolt});
    k.readingUncertainty = 0.005;
    k.junction = 23.0;
    k.junctionUncertainty = 0.18;  // °F, 0.1 °C
    k.k = 3.0;
    const UncertaintyResult f = Uncertainty(k);
    ASSERT_TRUE(f.budget) << f.problem;
    EXPECT_NEAR(f.budget->u, 0.150861, 5e-7);
    EXPECT_EQ(UncertaintyLines(*f.budget).front(), "t\t932.00 °F");
    EXPECT_EQ(UncertaintyLines(*f.budget)[1], "u(E) = 0.005 mV\tS(t) = 0.023682 mV/°F\t0.21 °F");
    EXPECT_EQ(UncertaintyLines(*f.budget).back(), "U = k·u, k = 3\t0.81 °F");

    // A class adds its tolerance as a rectangular contribution.
    UncertaintySetup c = ReadingOf(S::K, 20644.0);
    c.readingUncertainty = 5.0;
    c.tolerance = BuiltInClass(S::K, "1").tolerance;
    const UncertaintyResult withClass = Uncertainty(c);
    ASSERT_TRUE(withClass.budget);
    const double tolerance = *Tolerance(S::K, "Class 1", withClass.budget->celsius) / std::sqrt(3.0);
    const double reading = 5.0 / BuiltInCurve(S::K).Slope(withClass.budget->celsius);
    EXPECT_DOUBLE_EQ(withClass.budget->u, std::sqrt(reading * reading + tolerance * tolerance));
    EXPECT_EQ(UncertaintyLines(*withClass.budget)[2], "Class 1 \u00B12.00 °C\trectangular, /\u221A3\t1.2 °C");
}

TEST(Uncertainty, RefusalsSayWhy) {
    struct Case {
        const char* what;
        UncertaintySetup setup;
        std::string problem;
    };
    UncertaintySetup negative = ReadingOf(S::K, 1000);
    negative.readingUncertainty = -1;
    UncertaintySetup negativeJunction = ReadingOf(S::K, 1000);
    negativeJunction.junctionUncertainty = -0.1;
    UncertaintySetup noCoverage = ReadingOf(S::K, 1000);
    noCoverage.k = 0;
    UncertaintySetup junction = ReadingOf(S::B, 1000);
    junction.junction = -10;
    UncertaintySetup noClassThere = ReadingOf(S::K, 49000);
    noClassThere.tolerance = BuiltInClass(S::K, "Class 1").tolerance;
    for (const Case& c : {
             Case{"negative u(E)", negative, "the uncertainty of the reading must not be negative"},
             Case{"negative u(Tr)", negativeJunction, "the uncertainty of the reference junction must not be negative"},
             Case{"k = 0", noCoverage, "the coverage factor k must lie above 0"},
             Case{"above", ReadingOf(S::K, 60000), "60000 µV lies above type K's range, -6457.74 to 54886.36 µV"},
             Case{"below", ReadingOf(S::PT100, 10), "10 Ω lies below PT-100's range, 18.52 to 390.48 Ω"},
             Case{"type B", ReadingOf(S::B, -1), "-1 µV lies where type B has two temperatures for each value"},
             Case{"type D", ReadingOf(S::D, 13818),
                  "13818 µV falls between type D's two sets, where no temperature has that value"},
             Case{"junction", junction, "the reference junction -10 °C lies outside type B's range, 0 to 1820 °C"},
             Case{"class", noClassThere, "Class 1 of type K has no tolerance at 1204.44 °C"},
         }) {
        const UncertaintyResult r = Uncertainty(c.setup);
        EXPECT_FALSE(r.budget) << c.what;
        EXPECT_EQ(r.problem, c.problem) << c.what;
    }
    EXPECT_EQ(BuiltInClass(S::K, "Class 4").problem,
              "type K has no class 'Class 4'; choose one of: Class 1, Class 2, Class 3");
    EXPECT_EQ(BuiltInClass(S::D, "1").problem, "no tolerance class is published for type D");
    EXPECT_EQ(BuiltInClass(S::PT100, "class aa").tolerance->name, "Class AA");
}

}  // namespace
}  // namespace quelvarin
