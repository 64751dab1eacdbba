#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "curves/calibrated.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"

namespace quelvarin {
namespace {

std::string Fixed(double x, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, *RoundHalfEven(x, decimals));
    return text;
}

// A certificate's sub-range 7 (published with its check below) and a
// sub-range 4 of the size SPRTs show.
const Its90Subrange kSubrange7{7, -2.982376094e-4, -2.347216137e-5, 5.058518333e-6, 0.0};
const Its90Subrange kSubrange4{4, -1.5e-4, -1.2e-5, 0.0, 0.0};
const Its90Coefficients kSprt{25.54321, {kSubrange4, kSubrange7}};

std::unique_ptr<Curve> Make(const Calibration& c, std::optional<Quantity> q = std::nullopt) {
    return MakeCalibratedCurve("test", c, DefaultRange(c), q);
}

const CvdCoefficients kIecPt100{100.0, kIecAbc};

TEST(CalibratedCurves, CallendarVanDusenWithIecCoefficientsGivesThePublishedResistances) {
    const auto pt = Make(kIecPt100);
    EXPECT_EQ(Fixed(pt->Value(100.0), 4), "138.5055");
    EXPECT_EQ(Fixed(pt->Value(-100.0), 4), "60.2558");
    EXPECT_EQ(Fixed(*pt->Temperature(138.5055).celsius, 3), "100.000");
    EXPECT_EQ(Fixed(*pt->Temperature(60.2558).celsius, 3), "-100.000");
    EXPECT_EQ(pt->resolution().temperatureDecimals, 3);
    EXPECT_EQ(pt->resolution().valueDecimals, 4);
}

struct FormCase {
    CvdAbc abc;
    CvdAlphaDeltaBeta published;  // to the decimals given
    int alphaDecimals, deltaDecimals, betaDecimals;
};

TEST(CalibratedCurves, AlphaDeltaBetaAndAbcConvertBothWays) {
    const FormCase cases[] = {
        {kIecAbc, {0.00385055, 1.49979, 0.10863}, 8, 5, 5},
        // α = 0.003926, δ = 1.4985, β = 0.1102 (an SPRT-grade wire).
        {{0.003926 * (1 + 1.4985 / 100), -0.003926 * 1.4985e-4, -0.003926 * 0.1102e-8},
         {0.003926, 1.4985, 0.1102},
         6,
         4,
         4},
    };
    for (const FormCase& c : cases) {
        const CvdAlphaDeltaBeta f = ToAlphaDeltaBeta(c.abc);
        EXPECT_EQ(Fixed(f.alpha, c.alphaDecimals), Fixed(c.published.alpha, c.alphaDecimals));
        EXPECT_EQ(Fixed(f.delta, c.deltaDecimals), Fixed(c.published.delta, c.deltaDecimals));
        EXPECT_EQ(Fixed(f.beta, c.betaDecimals), Fixed(c.published.beta, c.betaDecimals));
        const CvdAbc back = ToAbc(f);
        EXPECT_NEAR(back.a, c.abc.a, 1e-15 * std::fabs(c.abc.a));
        EXPECT_NEAR(back.b, c.abc.b, 1e-14 * std::fabs(c.abc.b));
        EXPECT_NEAR(back.c, c.abc.c, 1e-14 * std::fabs(c.abc.c));
    }
}

struct FixedPoint {
    double t90;
    const char* wr;  // ITS-90 Table 1
};

TEST(CalibratedCurves, ReferenceFunctionGivesTable1AtEveryFixedPoint) {
    const FixedPoint points[] = {
        {-189.3442, "0.21585975"}, {-38.8344, "0.84414211"}, {0.01, "1.00000000"},
        {29.7646, "1.11813889"},   {156.5985, "1.60980185"}, {231.928, "1.89279768"},
        {419.527, "2.56891730"},   {660.323, "3.37600860"},  {961.78, "4.28642053"},
    };
    for (const FixedPoint& p : points) {
        EXPECT_EQ(Fixed(ReferenceRatio(p.t90), 8), p.wr) << p.t90;
        // The inverse solves the function itself, not its approximation.
        EXPECT_NEAR(*ReferenceTemperature(ReferenceRatio(p.t90)), p.t90, 1e-9) << p.t90;
        EXPECT_NEAR(*ReferenceTemperature(*TextToNumber(p.wr)), p.t90, 2e-6) << p.t90;
    }
}

// The range check of ITS-90 profiles rests on bounds of dW_r/dt over every
// sub-range's span: they hold with room at every millidegree, and the slope
// is the reference function's own (against a central difference).
TEST(CalibratedCurves, ReferenceSlopeBoundsHoldOverEverySubrange) {
    double least = std::numeric_limits<double>::infinity();
    double most = 0.0;
    for (long i = 0;; ++i) {
        const double t = -189.3442 + 0.001 * static_cast<double>(i);
        if (t > 961.78) break;
        const double slope = ReferenceRatioSlope(t);
        least = std::min(least, slope);
        most = std::max(most, slope);
        if (i % 10007 == 0 && t > -189.3 && t < 961.7) {
            const double h = 1e-3;
            const double difference = (ReferenceRatio(t + h) - ReferenceRatio(t - h)) / (2.0 * h);
            EXPECT_NEAR(slope, difference, 1e-9 * slope) << t;
        }
    }
    least = std::min(least, ReferenceRatioSlope(961.78));
    // One millidegree moves the slope by far less than the room left.
    EXPECT_GT(least, kReferenceSlopeLeast * 1.01);
    EXPECT_LT(most, kReferenceSlopeMost * 0.99);
    EXPECT_NEAR(least, 0.00284, 0.00001);
    EXPECT_NEAR(most, 0.00434, 0.00001);
}

TEST(CalibratedCurves, SprtCertificateGivesItsPublishedTemperature) {
    const Its90Coefficients only7{25.0, {kSubrange7}};
    const auto w = Make(only7, Quantity::Ratio);
    EXPECT_EQ(Fixed(*w->Temperature(1.8925127).celsius, 4), "231.9270");
    EXPECT_EQ(w->resolution().temperatureDecimals, 4);
    EXPECT_EQ(w->resolution().valueDecimals, 8);
    const auto ohms = Make(only7);
    EXPECT_EQ(ohms->resolution().valueDecimals, 5);
    EXPECT_NEAR(ohms->Value(231.927), 25.0 * w->Value(231.927), 1e-12);
    EXPECT_EQ(Fixed(*ohms->Temperature(1.8925127 * 25.0).celsius, 4), "231.9270");
    // At the triple point every deviation function vanishes.
    EXPECT_EQ(Fixed(w->Value(0.01), 8), "1.00000000");
}

TEST(CalibratedCurves, ThermocoupleDeviationShiftsTheTemperature) {
    const ThermocoupleDeviation k{SensorType::K, {0.0, 0.04}};
    const auto tc = Make(k);
    const double reference = ReferenceEmf(SensorType::K, 500.0).value();
    EXPECT_EQ(Fixed(tc->Value(500.0) - reference, 2), "20.00");
    EXPECT_EQ(Fixed(*tc->Temperature(reference).celsius, 3), "499.531");
    EXPECT_EQ(tc->resolution().valueDecimals, 2);
    // c0 cancels against the reference junction.
    const ThermocoupleDeviation shifted{SensorType::K, {7.5, 0.04}};
    const auto tc0 = Make(shifted);
    EXPECT_NEAR(Reading(*tc0, 300.0, 23.0), Reading(*tc, 300.0, 23.0), 1e-9);
    EXPECT_EQ(Reading(*tc0, 23.0, 23.0), 0.0);
    EXPECT_NEAR(*TemperatureOfReading(*tc0, Reading(*tc, 300.0, 23.0), 23.0).celsius, 300.0, 1e-9);
}

TEST(CalibratedCurves, SteinhartHartAndBetaHaveClosedForms) {
    const SteinhartHart sh{1.129148e-3, 2.34125e-4, 8.76741e-8};
    EXPECT_EQ(Fixed(SteinhartHartCelsius(sh, 10000.0), 2), "25.00");
    const auto curve = Make(sh);
    EXPECT_EQ(Fixed(*curve->Temperature(10000.0).celsius, 2), "25.00");
    EXPECT_NEAR(curve->Value(*curve->Temperature(10000.0).celsius), 10000.0, 1e-9);
    const BetaModel beta{10000.0, 25.0, 3950.0};
    const auto b = Make(beta);
    EXPECT_EQ(Fixed(b->Value(25.0), 4), "10000.0000");
    EXPECT_EQ(Fixed(*b->Temperature(10000.0).celsius, 3), "25.000");
    // R falls as T rises: a larger resistance lies below the range.
    EXPECT_EQ(b->Temperature(1e9).failure, CurveFailure::Below);
    EXPECT_EQ(b->Temperature(1.0).failure, CurveFailure::Above);
}

struct KindCase {
    const char* what;
    Calibration calibration;
    std::optional<Quantity> quantity;
};

const KindCase kKinds[] = {
    {"cvd", kIecPt100, {}},
    {"cvd alpha form", CvdCoefficients{1000.0, CvdAlphaDeltaBeta{0.003926, 1.4985, 0.1102}}, {}},
    {"its90 ohms", kSprt, {}},
    {"its90 W", kSprt, Quantity::Ratio},
    {"its90 sub-ranges 4, 5, 6, 11",
     Its90Coefficients{100.0, {{6, -1.2e-4, -2.1e-5, 4.8e-6, 1.1e-6}, kSubrange4, {5, -1.4e-4, 1.3e-5}, {11, -1.3e-4}}},
     {}},
    {"type K", ThermocoupleDeviation{SensorType::K, {1.0, 0.04, -2e-5}}, {}},
    {"type B", ThermocoupleDeviation{SensorType::B, {0.0, 0.01}}, {}},
    {"type D", ThermocoupleDeviation{SensorType::D, {0.0, -0.02}}, {}},
    {"type T", ThermocoupleDeviation{SensorType::T, {0.0, 0.0, 1e-5}}, {}},
    {"steinhart-hart", SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8}, {}},
    {"beta", BetaModel{10000.0, 25.0, 3950.0}, {}},
};

// Every whole degree of each kind's range converts back to itself, far
// within the resolution, except where two temperatures share a value.
TEST(CalibratedCurves, EveryWholeDegreeConvertsBack) {
    for (const KindCase& k : kKinds) {
        const TemperatureRange r = DefaultRange(k.calibration);
        EXPECT_FALSE(CurveProblem(k.calibration, r)) << k.what << ": " << CurveProblem(k.calibration, r).value_or("");
        const auto curve = Make(k.calibration, k.quantity);
        const double half = 0.5 * std::pow(10.0, -curve->resolution().temperatureDecimals);
        const bool thermocouple = curve->quantity() == Quantity::Emf;
        for (double t = std::ceil(r.lowest); t <= r.highest; t += 1.0) {
            const CurveInverse back = curve->Temperature(curve->Value(t));
            if (back.failure == CurveFailure::DoubleValued) continue;  // type B at its cold end
            ASSERT_TRUE(back.celsius) << k.what << " at " << t << " failure " << static_cast<int>(back.failure);
            // The reference polynomials' own rounding, where a thermocouple
            // is flattest, is worth a few 1e-9 °C (as for the built-ins).
            EXPECT_NEAR(*back.celsius, t, thermocouple ? 5e-8 : 1e-9) << k.what;
            EXPECT_LT(std::fabs(*back.celsius - t), half);
        }
    }
}

// The ends of each range convert both ways; past them, values have no
// temperature and say on which side.
TEST(CalibratedCurves, RangeEnds) {
    for (const KindCase& k : kKinds) {
        const auto curve = Make(k.calibration, k.quantity);
        const TemperatureRange r = curve->range();
        for (double end : {r.lowest, r.highest}) {
            const double v = curve->Value(end);
            ASSERT_TRUE(std::isfinite(v)) << k.what << " at " << end;
            const CurveInverse back = curve->Temperature(v);
            if (back.failure == CurveFailure::DoubleValued) continue;
            ASSERT_TRUE(back.celsius) << k.what << " at " << end;
            EXPECT_NEAR(*back.celsius, end, 1e-9) << k.what;
        }
        EXPECT_TRUE(std::isnan(curve->Value(r.lowest - 0.001))) << k.what;
        EXPECT_TRUE(std::isnan(curve->Value(r.highest + 0.001))) << k.what;
        const double lo = curve->Value(r.lowest);
        const double hi = curve->Value(r.highest);
        const double past = std::fabs(hi - lo) * 1e-3;
        const double beyondHigh = hi + (hi > lo ? past : -past);
        EXPECT_EQ(curve->Temperature(beyondHigh).failure, CurveFailure::Above) << k.what;
        if (k.what != std::string("type B")) {
            const double beyondLow = lo - (hi > lo ? past : -past);
            EXPECT_EQ(curve->Temperature(beyondLow).failure, CurveFailure::Below) << k.what;
        }
    }
}

// Type B falls at its cold end: values there have two temperatures; type
// D's sets leave a gap whose values have none.
TEST(CalibratedCurves, ThermocouplesKeepTheirTypesPeculiarities) {
    const auto b = Make(ThermocoupleDeviation{SensorType::B, {0.0}});
    EXPECT_EQ(b->Temperature(-1.0).failure, CurveFailure::DoubleValued);
    EXPECT_EQ(b->Temperature(-10.0).failure, CurveFailure::Below);
    EXPECT_NEAR(*b->Temperature(b->Value(100.0)).celsius, 100.0, 1e-9);
    // Restricted to the fall alone, B converts one way again.
    const auto cold = MakeCalibratedCurve("cold", ThermocoupleDeviation{SensorType::B, {0.0}}, {0.0, 15.0});
    EXPECT_NEAR(*cold->Temperature(cold->Value(10.0)).celsius, 10.0, 1e-9);
    const auto d = Make(ThermocoupleDeviation{SensorType::D, {0.0}});
    EXPECT_EQ(d->Temperature(13818.0).failure, CurveFailure::BetweenSets);
}

TEST(CalibratedCurves, NarrowestSubrangeServesAndSixUsesDAboveAluminium) {
    const Its90Subrange six{6, -1.2e-4, -2.1e-5, 4.8e-6, 1.1e-6};
    const Its90Subrange eleven{11, -1.3e-4};
    const auto both = Make(Its90Coefficients{1.0, {six, eleven}}, Quantity::Ratio);
    const auto only11 = Make(Its90Coefficients{1.0, {eleven}}, Quantity::Ratio);
    const auto only6 = Make(Its90Coefficients{1.0, {six}}, Quantity::Ratio);
    EXPECT_EQ(both->Value(20.0), only11->Value(20.0));
    EXPECT_EQ(both->Value(30.0), only6->Value(30.0));
    // W(660.323 °C) solves the deviation without d; d acts only above it.
    const double wAl = AluminiumRatio(six);
    EXPECT_NEAR(only6->Value(660.323), wAl, 1e-15);
    Its90Subrange withoutD = six;
    withoutD.d = 0.0;
    const auto noD = Make(Its90Coefficients{1.0, {withoutD}}, Quantity::Ratio);
    EXPECT_EQ(only6->Value(600.0), noD->Value(600.0));
    const double w = only6->Value(900.0);
    EXPECT_GT(std::fabs(w - noD->Value(900.0)), 1e-7);
    EXPECT_NEAR(w - ReferenceRatio(900.0), Deviation(six, w, wAl), 1e-15);
}

// Every way a curve can fail over its range is found, for each kind; sound
// curves pass.
struct ProblemCase {
    const char* what;
    Calibration calibration;
    TemperatureRange range;
    const char* says;  // nullptr: the curve serves
};

TEST(CalibratedCurves, TheRangeCheckFindsPolesJumpsAndTurns) {
    const ProblemCase cases[] = {
        // A Steinhart-Hart fit through points given the wrong way round:
        // R(T) rises to 304373 Ω at 68 °C, then drops to the equation's
        // other branch, near 0 Ω.
        {"pole", SteinhartHart{0.007865281983, -0.0006024252478, 1.327613726e-06}, kThermistorRange, "pole"},
        {"pole within 60..80", SteinhartHart{0.007865281983, -0.0006024252478, 1.327613726e-06}, {60.0, 80.0}, "pole"},
        {"pole beyond the range",
         SteinhartHart{0.007865281983, -0.0006024252478, 1.327613726e-06},
         {30.0, 60.0},
         nullptr},
        {"resistance below 0", CvdCoefficients{100.0, CvdAbc{0.01, 0.0, 0.0}}, kCvdRange, "must stay above 0"},
        {"cvd turning", CvdCoefficients{100.0, CvdAbc{0.01, -1e-4, 0.0}}, {0.0, 60.0}, "not monotonic"},
        {"beta overflowing", BetaModel{10000.0, 25.0, 1e6}, kThermistorRange, "no finite value"},
        {"its90 whose deviation outgrows W",
         Its90Coefficients{25.0, {{4, 2.0, 0.0}}},
         {-189.3442, 0.01},
         "not monotonic"},
        {"cvd falling", CvdCoefficients{100.0, CvdAbc{-3.9e-3, 0.0, 0.0}}, {0.0, 100.0}, "not monotonic"},
        {"thermocouple falling", ThermocoupleDeviation{SensorType::K, {0.0, -5.0}}, {-270.0, 0.0}, "not monotonic"},
        {"iec pt100", kIecPt100, kCvdRange, nullptr},
        {"sprt", kSprt, {-189.3442, 660.323}, nullptr},
        {"ntc", SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8}, kThermistorRange, nullptr},
        {"beta", BetaModel{10000.0, 25.0, 3950.0}, kThermistorRange, nullptr},
        {"type S with c0", ThermocoupleDeviation{SensorType::S, {5.0, 0.002}}, RangeOf(SensorType::S), nullptr},
    };
    for (const ProblemCase& c : cases) {
        const auto problem = CurveProblem(c.calibration, c.range);
        if (!c.says) {
            EXPECT_FALSE(problem) << c.what << ": " << problem.value_or("");
            continue;
        }
        ASSERT_TRUE(problem) << c.what;
        EXPECT_NE(problem->find(c.says), std::string::npos) << c.what << ": " << *problem;
    }
}

// The figure printed for an end converts back to that end; beyond it by
// more than half a unit of its last decimal, it lies outside.
struct EndCase {
    const char* what;
    Calibration calibration;
    TemperatureRange range;
    Quantity quantity;
    double value;  // as printed, or as ITS-90's Table 1 gives it
    double celsius;
};

TEST(CalibratedCurves, PrintedEndFiguresConvertBack) {
    const CvdCoefficients prt4411{100.0123, CvdAbc{3.90802e-3, -5.8019e-7, -4.2735e-12}};
    const Its90Coefficients zero6{25.5, {{6}}};
    const Its90Coefficients zero4{25.5, {{4}}};
    const EndCase cases[] = {
        {"PRT-4411 at -80", prt4411, {-80.0, 300.0}, Quantity::Resistance, 68.3335, -80.0},
        {"Ag for sub-range 6", zero6, {0.0, 961.78}, Quantity::Ratio, 4.28642053, 961.78},
        {"Ar for sub-range 4", zero4, {-189.3442, 0.01}, Quantity::Ratio, 0.21585975, -189.3442},
        {"W = 1 for sub-range 4", zero4, {-189.3442, 0.01}, Quantity::Ratio, 1.0, 0.01},
        {"R = Rtpw for sub-range 4", zero4, {-189.3442, 0.01}, Quantity::Resistance, 25.5, 0.01},
    };
    for (const EndCase& c : cases) {
        const auto curve = MakeCalibratedCurve("test", c.calibration, c.range, c.quantity);
        const CurveInverse back = curve->Temperature(c.value);
        ASSERT_TRUE(back.celsius) << c.what;
        EXPECT_NEAR(*back.celsius, c.celsius, 1e-6) << c.what;
    }
    // Each kind, each end: the figure at the profile's resolution reads back
    // as the end, and a unit beyond it does not.
    const Calibration kinds[] = {prt4411, kSprt, ThermocoupleDeviation{SensorType::K, {0.0, 0.04}},
                                 SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8}, BetaModel{10000.0, 25.0, 3950.0}};
    for (const Calibration& k : kinds) {
        const auto curve = MakeCalibratedCurve("test", k, DefaultRange(k));
        const int decimals = curve->resolution().valueDecimals;
        const double unit = std::pow(10.0, -decimals);
        for (double end : {curve->range().lowest, curve->range().highest}) {
            const double v = curve->Value(end);
            const double shown = *RoundHalfEven(v, decimals);
            const CurveInverse back = curve->Temperature(shown);
            ASSERT_TRUE(back.celsius) << KindName(KindOf(k)) << " at " << end << ": " << Fixed(shown, decimals);
            EXPECT_NEAR(*back.celsius, end, 0.1) << KindName(KindOf(k));
            const double past = end == curve->range().lowest ? -1.0 : 1.0;
            const double rising = curve->Slope(end) > 0.0 ? 1.0 : -1.0;
            EXPECT_FALSE(curve->Temperature(shown + past * rising * 2.0 * unit).celsius) << KindName(KindOf(k));
        }
    }
}

// At a joint the narrowest sub-range serves both ways; where two sub-ranges
// do not meet, a W inside the step reads as the joint, and every other W
// and every temperature convert back.
TEST(CalibratedCurves, SubrangeJointsServeOneWayAndStepsReadAsTheJoint) {
    const Its90Subrange four{4, -1.5e-4, -1.2e-5};
    const Its90Subrange five{5, -1.4e-4, 1.3e-5};
    const Its90Subrange ten{10, -1.3e-4};
    const Its90Subrange eleven{11, -1.2e-4};
    struct JointCase {
        Its90Coefficients both;
        Its90Coefficients narrowest;
        double joint;
    };
    const JointCase joints[] = {
        {{1.0, {five, eleven}}, {1.0, {eleven}}, 0.0},
        {{1.0, {four, five}}, {1.0, {five}}, -38.8344},
    };
    for (const JointCase& c : joints) {
        const auto both = Make(c.both, Quantity::Ratio);
        const auto one = Make(c.narrowest, Quantity::Ratio);
        EXPECT_EQ(both->Value(c.joint), one->Value(c.joint)) << c.joint;
        EXPECT_EQ(*both->Temperature(one->Value(c.joint)).celsius, c.joint);
    }

    // 10 and 11 disagree at the gallium point by W 1.2e-6: 11's curve ends
    // above where 10's begins, so without the rule some W would have two
    // temperatures.
    const Its90Coefficients tenEleven{1.0, {ten, eleven}};
    const auto steps = SubrangeSteps(tenEleven, SubrangeUnion(tenEleven.subranges));
    ASSERT_EQ(steps.size(), 1U);
    EXPECT_EQ(steps[0].celsius, 29.7646);
    EXPECT_EQ(steps[0].below, 11);
    EXPECT_EQ(steps[0].above, 10);
    EXPECT_LT(steps[0].milliKelvin, 0.0);
    const auto curve = Make(tenEleven, Quantity::Ratio);
    const double inside = 0.5 * (steps[0].wBelow + steps[0].wAbove);
    EXPECT_EQ(*curve->Temperature(inside).celsius, 29.7646);
    const double stepKelvin = std::fabs(steps[0].milliKelvin) / 1000.0;
    for (double t = 0.0; t <= 156.5985; t += 0.0137) {
        const CurveInverse back = curve->Temperature(curve->Value(t));
        ASSERT_TRUE(back.celsius) << t;
        EXPECT_NEAR(*back.celsius, t, std::fabs(t - 29.7646) <= stepKelvin ? stepKelvin : 1e-8) << t;
    }
    // W across the whole curve: one temperature each, rising with W.
    double previous = -1.0;
    for (double w = curve->Value(0.0); w <= curve->Value(156.5985); w += 1.1e-4) {
        const CurveInverse t = curve->Temperature(w);
        ASSERT_TRUE(t.celsius) << w;
        EXPECT_GE(*t.celsius, previous) << w;
        previous = *t.celsius;
    }
}

TEST(CalibratedCurves, NotMonotonicCurvesAreFound) {
    // A K deviation that makes the curve fall at its cold end.
    EXPECT_TRUE(CurveProblem(ThermocoupleDeviation{SensorType::K, {0.0, -5.0}}, {-270.0, 0.0}));
    // R0 = 100 with A = 0.01, B = −1e-4 turns at 50 °C.
    const auto problem = CurveProblem(CvdCoefficients{100.0, CvdAbc{0.01, -1e-4, 0.0}}, {0.0, 60.0});
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("not monotonic"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("50"), std::string::npos) << *problem;
    EXPECT_FALSE(CurveProblem(CvdCoefficients{100.0, CvdAbc{0.01, -1e-4, 0.0}}, {0.0, 45.0}));
}

// The form's bounds decide for the certificates of real sensors (the file
// reads fast), and leave to sampling what they cannot show: type B's fall
// at its cold end, type D's two sets that do not meet.
TEST(CalibratedCurves, FormShowsRealCertificatesServe) {
    for (const KindCase& k : kKinds) {
        const bool left = std::string(k.what) == "type B" || std::string(k.what) == "type D";
        EXPECT_EQ(FormShowsMonotonic(k.calibration, DefaultRange(k.calibration)), !left) << k.what;
    }
    const struct {
        const char* what;
        Calibration calibration;
        TemperatureRange range;
    } narrow[] = {
        {"cvd around 0", kIecPt100, {-0.005, 0.005}},
        {"cvd cold end", kIecPt100, {-200.0, -199.99}},
        {"its90 across the triple point", kSprt, {0.0, 0.02}},
        {"its90 sub-range 4 alone", Its90Coefficients{25.0, {kSubrange4}}, {-189.3442, 0.01}},
        {"type K cold end", ThermocoupleDeviation{SensorType::K, {0.0, 0.04}}, {-270.0, -260.0}},
        {"type R hot end", ThermocoupleDeviation{SensorType::R, {0.0, 0.01}}, {1700.0, 1768.1}},
        {"type B above its turn", ThermocoupleDeviation{SensorType::B, {0.0}}, {100.0, 1820.0}},
        {"ntc widest", SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8}, kThermistorWidestRange},
        {"ptc beta", BetaModel{1000.0, 25.0, -2000.0}, kThermistorWidestRange},
    };
    for (const auto& c : narrow) EXPECT_TRUE(FormShowsMonotonic(c.calibration, c.range)) << c.what;
}

// Coefficient sets from a certificate's to absurd: each kind's figures
// scattered over many orders of magnitude, either sign, over random ranges
// within the kind's widest.
class RandomSets {
public:
    explicit RandomSets(unsigned seed) : random_(seed) {}

    Calibration Next(CurveKind kind) {
        switch (kind) {
            case CurveKind::Cvd: {
                const bool real = Chance(0.5);
                const double r0 = Chance(0.05) ? 1e-320 : Magnitude(-3.0, 4.0);
                if (real)
                    return CvdCoefficients{
                        r0, CvdAbc{kIecAbc.a * Near(0.2), kIecAbc.b * Near(3.0), Pick(kIecAbc.c * Near(3.0))}};
                return CvdCoefficients{r0, CvdAbc{Signed(-6.0, -1.0), Signed(-9.0, -3.0), Pick(Signed(-15.0, -8.0))}};
            }
            case CurveKind::Its90: {
                static const std::vector<std::vector<int>> kSets = {
                    {4}, {4, 7}, {4, 5, 11}, {6}, {7}, {8}, {9}, {10}, {11}, {5}, {4, 6, 11}, {4, 8, 9}};
                Its90Coefficients k{Magnitude(-1.0, 3.0), {}};
                const double top = Chance(0.5) ? -4.0 : 0.5;
                for (int number : kSets[Index(kSets.size())]) {
                    Its90Subrange s{number};
                    const std::string_view used = SubrangeCoefficients(number);
                    double* fields[] = {&s.a, &s.b, &s.c, &s.d};
                    for (std::size_t i = 0; i < used.size(); ++i)
                        *fields[i] = Signed(-8.0 - 2.0 * static_cast<double>(i), top);
                    k.subranges.push_back(s);
                }
                return k;
            }
            case CurveKind::Thermocouple: {
                ThermocoupleDeviation k{kThermocouples[Index(kThermocouples.size())], {Signed(-2.0, 2.0)}};
                const double scale = Chance(0.5) ? 0.0 : 3.0;  // realistic, or far beyond
                const double tops[] = {-1.0, -4.0, -7.0, -10.0};
                const std::size_t terms = Index(5);
                for (std::size_t i = 0; i < terms; ++i) k.deviation.push_back(Signed(tops[i] - 6.0, tops[i] + scale));
                return k;
            }
            case CurveKind::SteinhartHart:
                if (Chance(0.5))
                    return SteinhartHart{1.129148e-3 * Near(0.3), 2.34125e-4 * Near(1.0), Pick(8.76741e-8 * Near(3.0))};
                return SteinhartHart{Signed(-4.0, -2.0), Signed(-6.0, -2.0), Pick(Signed(-10.0, -5.0))};
            case CurveKind::NamedCurve: {
                RtdCurveDeviation k{kRtdCurves[Index(kRtdCurves.size())], Magnitude(-1.0, 4.0), {}};
                const double scale = Chance(0.5) ? 0.0 : 3.0;  // realistic, or far beyond
                const double tops[] = {-1.0, -3.0, -5.0, -7.0, -9.0};
                const std::size_t terms = Index(6);
                for (std::size_t i = 0; i < terms; ++i) k.deviation.push_back(Signed(tops[i] - 6.0, tops[i] + scale));
                return k;
            }
            case CurveKind::Beta: break;
        }
        return BetaModel{Magnitude(-2.0, 7.0), -50.0 + 150.0 * Uniform(), Signed(-3.0, 6.0)};
    }

    // Within `widest`, at least 0.01 °C wide, often narrow.
    TemperatureRange Within(TemperatureRange widest) {
        if (Chance(0.3)) return widest;
        const double width = std::min(widest.highest - widest.lowest, std::pow(10.0, -2.0 + 5.0 * Uniform()));
        const double lo = widest.lowest + (widest.highest - widest.lowest - width) * Uniform();
        return {lo, std::min(lo + width, widest.highest)};
    }

private:
    double Uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
    bool Chance(double p) { return Uniform() < p; }
    std::size_t Index(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
    double Magnitude(double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * Uniform()); }
    double Signed(double lo, double hi) { return (Chance(0.5) ? -1.0 : 1.0) * Magnitude(lo, hi); }
    // A factor that moves a figure by up to ±`spread` (times 100 %).
    double Near(double spread) { return 1.0 + spread * (2.0 * Uniform() - 1.0); }
    // The figure, or 0 (a certificate without C).
    double Pick(double x) { return Chance(0.2) ? 0.0 : x; }

    std::mt19937_64 random_;
};

// The form's bounds never let through what sampling refuses: over many
// sets, realistic and hostile, whatever they vouch for sampling finds
// sound, and the range check gives exactly what sampling gives.
TEST(CalibratedCurves, TheFormRefusesWhatSamplingRefuses) {
    RandomSets sets(20261213);
    for (CurveKind kind : kCurveKinds) {
        int vouched = 0;
        int refused = 0;
        for (int i = 0; i < 2000; ++i) {
            const Calibration c = sets.Next(kind);
            const TemperatureRange range = sets.Within(WidestRange(c));
            const auto sampled = SampledCurveProblem(c, range);
            const bool shown = FormShowsMonotonic(c, range);
            if (shown) {
                ++vouched;
                EXPECT_FALSE(sampled) << KindName(kind) << " set " << i << " over " << range.lowest << ".."
                                      << range.highest << ": " << sampled.value_or("");
            }
            if (sampled) ++refused;
            EXPECT_EQ(CurveProblem(c, range), sampled) << KindName(kind) << " set " << i;
        }
        // The sets reach both sides of the check.
        // A named curve's form vouches for nothing: sampling decides it.
        if (kind == CurveKind::NamedCurve) {
            EXPECT_EQ(vouched, 0);
        } else {
            EXPECT_GT(vouched, 200) << KindName(kind) << ", refused " << refused;
        }
        EXPECT_GT(refused, 50) << KindName(kind) << ", vouched " << vouched;
    }
}

}  // namespace
}  // namespace quelvarin
