/*
 * Tests the fitting library end to end. Points computed from known calibrations must give those
 * calibrations back with residuals near zero, and over-determined fits must satisfy the
 * least-squares normal equations. Bad requests must be refused with messages that contain given
 * phrases. Further tests cover reading typed and pasted points, rounding coefficients to their
 * printed digits, the check that no reading's last digit decides the curve, the range a profile
 * gets, and printing very wide figures. Most tests are table-driven: a case array is looped, and
 * each failure streams the case's name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curves/calibrated.h"
#include "curves/curve.h"
#include "fit/fit.h"
#include "profiles/profile.h"
#include "values/text_number.h"

namespace quelvarin {
namespace {

// Every coefficient of a calibration, in a fixed order.
std::vector<double> Coefficients(const Calibration& c) {
    // std::visit over the calibration variant: the if constexpr chain picks one branch per
    // alternative at compile time, and the final else takes the alternative read as r0, t0 and
    // beta.
    return std::visit(
        [](const auto& k) -> std::vector<double> {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, CvdCoefficients>) {
                // C is listed even when it is zero, so a truth without C and its fit produce
                // vectors of the same size.
                const CvdAbc abc = k.abc();
                return {k.r0, abc.a, abc.b, abc.c};
            } else if constexpr (std::is_same_v<K, Its90Coefficients>) {
                std::vector<double> all = {k.rtpw};
                // rtpw comes first, then exactly four numbers per sub-range, whatever the
                // sub-range uses, so truth and fit always line up index by index.
                for (const Its90Subrange& s : k.subranges) all.insert(all.end(), {s.a, s.b, s.c, s.d});
                return all;
            } else if constexpr (std::is_same_v<K, ThermocoupleDeviation>) {
                return k.deviation;
            } else if constexpr (std::is_same_v<K, SteinhartHart>) {
                return {k.a, k.b, k.c};
            } else if constexpr (std::is_same_v<K, RtdCurveDeviation>) {
                std::vector<double> all = {k.r0};
                all.insert(all.end(), k.deviation.begin(), k.deviation.end());
                return all;
            } else {
                return {k.r0, k.t0, k.beta};
            }
        },
        c);
}

// One recovery case: the true calibration, the temperatures at which its readings are taken, and
// the fit options.
struct RecoveryCase {
    std::string what;
    Calibration truth;
    std::vector<double> celsius;  // where the points are taken
    FitRequest options;           // kind and its options; points filled in
    // The bound is tolerance times the coefficient's magnitude, so a coefficient that is exactly 0
    // in the truth, such as C or c0 below, must come back exactly 0.
    double tolerance = 1e-9;      // relative, per coefficient
};

// Only the kind is set; every other request field keeps its default.
FitRequest Options(CurveKind kind) {
    FitRequest r;
    r.kind = kind;
    return r;
}

// With resistance set, the points are ohms rather than W ratios, as the recovery loop's choice of
// quantity shows.
FitRequest Its90Options(int subrange, double rtpw, bool resistance = false) {
    FitRequest r = Options(CurveKind::Its90);
    r.subrange = subrange;
    r.rtpw = rtpw;
    r.resistance = resistance;
    return r;
}

// When the degree is left empty, the fit decides it.
FitRequest ThermocoupleOptions(SensorType type, double junction, std::optional<int> degree = std::nullopt) {
    FitRequest r = Options(CurveKind::Thermocouple);
    r.type = type;
    r.junction = junction;
    r.degree = degree;
    return r;
}

FitRequest BetaOptions(double t0) {
    FitRequest r = Options(CurveKind::Beta);
    r.t0 = t0;
    return r;
}

// An ITS-90 calibration with a single sub-range.
Its90Coefficients Sprt(double rtpw, Its90Subrange s) { return {rtpw, {s}}; }

// Points computed with the coefficients give the coefficients back.
TEST(Fit, EachKindRecoversTheCoefficientsItsPointsCameFrom) {
    const CvdAbc iec = kIecAbc;
    // Ten temperatures 111.2 °C apart, from -200 to 800.
    const std::vector<double> tenAcross1000 = {-200, -88.8, 22.4, 133.6, 244.8, 356, 467.2, 578.4, 689.6, 800};
    const RecoveryCase cases[] = {
        {"cvd from three points above 0",
         CvdCoefficients{100.0, CvdAbc{iec.a, iec.b, 0.0}},
         {0, 100, 200},
         Options(CurveKind::Cvd)},
        {"cvd with C", CvdCoefficients{100.0, iec}, {-100, 0, 100, 200}, Options(CurveKind::Cvd)},
        {"cvd, ten points across 1000 degrees", CvdCoefficients{1000.0123, CvdAbc{3.9069e-3, -5.81e-7, -4.3e-12}},
         tenAcross1000, Options(CurveKind::Cvd)},
        {"its90 4", Sprt(25.5, {4, -1.2e-4, -1.5e-5}), {-189.3442, -38.8344}, Its90Options(4, 25.5)},
        {"its90 5", Sprt(25.5, {5, -1.5e-4, 2e-5}), {-38.8344, 29.7646}, Its90Options(5, 25.5)},
        {"its90 6",
         Sprt(2.5534637, {6, -2.982376094e-4, -2.347216137e-5, 5.058518333e-6, 1.2e-5}),
         {231.928, 419.527, 660.323, 961.78},
         Its90Options(6, 2.5534637)},
        {"its90 7",
         Sprt(2.5534637, {7, -2.982376094e-4, -2.347216137e-5, 5.058518333e-6}),
         {231.928, 419.527, 660.323},
         Its90Options(7, 2.5534637)},
        {"its90 7 from resistances",
         Sprt(25.54, {7, -2.982376094e-4, -2.347216137e-5, 5.058518333e-6}),
         {231.928, 419.527, 660.323},
         Its90Options(7, 25.54, true)},
        {"its90 8", Sprt(25.5, {8, -2.1e-4, -1.7e-5}), {231.928, 419.527}, Its90Options(8, 25.5)},
        {"its90 9", Sprt(25.5, {9, -2.0e-4, -5e-5}), {156.5985, 231.928}, Its90Options(9, 25.5)},
        {"its90 10", Sprt(25.5, {10, -2.2e-4}), {156.5985}, Its90Options(10, 25.5)},
        {"its90 11", Sprt(25.5, {11, -2.1e-4}), {29.7646}, Its90Options(11, 25.5)},
        {"steinhart-hart",
         SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8},
         {0, 25, 100},
         Options(CurveKind::SteinhartHart)},
        {"beta", BetaModel{10000.0, 25.0, 3950.0}, {0, 50}, BetaOptions(25.0)},
        {"beta at another t0", BetaModel{4700.0, 0.0, 3380.0}, {-20, 85, 120}, BetaOptions(0.0)},
        // c0 cancels at every junction, 0 °C too: it is fitted as 0.
        {"thermocouple K, junction at 0",
         ThermocoupleDeviation{SensorType::K, {0.0, 0.01, -2e-5, 3e-9}},
         {-200, 300, 800, 1300},
         ThermocoupleOptions(SensorType::K, 0.0)},
        {"thermocouple S, junction at 23",
         ThermocoupleDeviation{SensorType::S, {0.0, 0.02, -1e-5}},
         {400, 1000},
         ThermocoupleOptions(SensorType::S, 23.0)},
        {"thermocouple B, degree 1",
         ThermocoupleDeviation{SensorType::B, {0.0, -0.003}},
         {600, 1000, 1500},
         ThermocoupleOptions(SensorType::B, 0.0, 1)},
    };
    for (const RecoveryCase& c : cases) {
        const CurveKind kind = KindOf(c.truth);
        // Points are in ohms for every kind except its90 without the resistance flag, which takes
        // W ratios; the truth curve is built in that same quantity, so Reading returns what the
        // fit expects.
        const bool ohms = kind != CurveKind::Its90 || c.options.resistance;
        const auto curve =
            MakeCalibratedCurve("truth", c.truth, WidestRange(c.truth),
                                kind == CurveKind::Its90 && !ohms ? Quantity::Ratio : NaturalQuantity(kind));
        FitRequest request = c.options;
        // Each reading comes from the truth curve at t. The request's junction is passed, so
        // thermocouple readings are taken against the same reference junction the fit will assume.
        // Labels stay empty.
        for (double t : c.celsius) request.points.push_back({t, Reading(*curve, t, request.junction), ""});
        const FitResult fit = Fit(request);
        ASSERT_TRUE(fit.calibration) << c.what << ": " << fit.problem;
        const std::vector<double> want = Coefficients(c.truth);
        const std::vector<double> got = Coefficients(*fit.calibration);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (std::size_t i = 0; i < want.size(); ++i) {
            // For example, an A of 3.9083e-3 at tolerance 1e-9 must come back within about
            // 3.9e-12.
            EXPECT_NEAR(got[i], want[i], c.tolerance * std::fabs(want[i])) << c.what << ", coefficient " << i;
        }
        ASSERT_EQ(fit.points.size(), c.celsius.size());
        for (const PointFit& p : fit.points) {
            // Residuals are in the reading's own unit, so the bound scales with the reading; the
            // 1e-12 floor keeps the check from demanding exact equality for tiny readings.
            EXPECT_NEAR(p.residual, 0.0, 1e-11 * std::fabs(p.point.value) + 1e-12)
                << c.what << " at " << p.point.celsius;
            // The residual expressed as temperature must stay within a millionth of a mK.
            EXPECT_NEAR(p.residualMilliKelvin, 0.0, 1e-6) << c.what << " at " << p.point.celsius;
        }
    }
}

// The published worked example: the sub-range 7 coefficients fitted from
// three fixed points convert those W back to the fixed points' temperatures.
TEST(Fit, Its90WorkedExample) {
    FitRequest r = Its90Options(7, 2.5534637);
    r.points = {{231.928, 1.89259628, "Sn"}, {419.527, 2.56855103, "Zn"}, {660.323, 3.37543469, "Al"}};
    // Ten significant digits: the coefficients are rounded to the text that gets printed.
    r.significantDigits = 10;
    const FitResult fit = FitIts90(r);
    ASSERT_TRUE(fit.calibration) << fit.problem;
    // The curve spans 0 °C to the aluminium point, which holds all three points; it is then
    // inverted from W back to temperature.
    const auto curve = MakeCalibratedCurve("SPRT", *fit.calibration, {0.0, kAluminiumCelsius}, Quantity::Ratio);
    for (const FitPoint& p : r.points) {
        const CurveInverse back = curve->Temperature(p.value);
        ASSERT_TRUE(back.celsius) << p.label;
        // Each fixed point must come back within 0.1 mK.
        EXPECT_NEAR(*back.celsius, p.celsius, 1e-4) << p.label;
    }
}

// More points than coefficients: the residuals are the points' distances
// from the fitted curve, and they are orthogonal to every term (the normal
// equations), so no other coefficients fit better.
TEST(Fit, LeastSquaresResiduals) {
    FitRequest r = Options(CurveKind::Cvd);
    // Small offsets push the points off the curve, so no three coefficients pass through all six.
    const double offsets[] = {0.004, -0.003, 0.0, 0.002, -0.005, 0.001};  // Ω
    for (int i = 0; i < 6; ++i) {
        // The points lie at 0, 80, …, 400 °C, all above 0 °C, so the fit has no C term.
        const double t = 80.0 * i;
        r.points.push_back({t, CvdResistance(100.0, kIecAbc, t) + offsets[i], ""});
    }
    const FitResult fit = FitCvd(r);
    ASSERT_TRUE(fit.calibration) << fit.problem;
    const auto& k = std::get<CvdCoefficients>(*fit.calibration);
    // Above 0 °C the cvd resistance is linear in R0, R0·A and R0·B, with terms 1, t and t². Least
    // squares therefore makes the residuals' sums against each term zero.
    double sums[3] = {0.0, 0.0, 0.0};
    double largest = 0.0;
    for (const PointFit& p : fit.points) {
        const double t = p.point.celsius;
        // The fitted value must equal the curve recomputed from the returned coefficients, so what
        // is reported is what is saved.
        EXPECT_DOUBLE_EQ(p.fitted, CvdResistance(k.r0, k.abc(), t));
        EXPECT_DOUBLE_EQ(p.residual, p.point.value - p.fitted);
        // In mK: the residual over the slope.
        EXPECT_NEAR(p.residualMilliKelvin, p.residual / CvdSlope(k.r0, k.abc(), t) * 1000.0, 1e-12);
        sums[0] += p.residual;
        sums[1] += p.residual * t;
        sums[2] += p.residual * t * t;
        largest = std::max(largest, std::fabs(p.residual));
    }
    EXPECT_GT(largest, 1e-3);  // the points do not lie on one curve
    EXPECT_NEAR(sums[0], 0.0, 1e-12);
    // The bounds widen with the term's scale: t reaches 400 and t² reaches 160000.
    EXPECT_NEAR(sums[1], 0.0, 1e-9);
    EXPECT_NEAR(sums[2], 0.0, 1e-6);
    // A residual of 1 mΩ at 0 °C on a 100 Ω sensor is about 2.6 mK.
    EXPECT_NEAR(fit.points[0].residualMilliKelvin / fit.points[0].residual, 1000.0 / (100.0 * kIecAbc.a), 1.0);
}

// Rounded to the digits printed, the coefficients read back from that text
// exactly: what is printed is what is saved and what the residuals describe.
TEST(Fit, RoundedCoefficientsAreTheirPrintedText) {
    FitRequest r = Its90Options(7, 2.5534637);
    r.points = {{231.928, 1.89259628, "Sn"}, {419.527, 2.56855103, "Zn"}, {660.323, 3.37543469, "Al"}};
    r.significantDigits = 10;
    const FitResult fit = Fit(r);
    ASSERT_TRUE(fit.calibration) << fit.problem;
    // Each coefficient must survive a round trip through its ten-digit TOML text without change.
    for (double x : Coefficients(*fit.calibration)) EXPECT_EQ(TextToNumber(TomlNumber(x, 10)), x);
    // With 0 digits the coefficients are left unrounded; the comparison below confirms the
    // rounding had an effect.
    r.significantDigits = 0;
    const FitResult unrounded = Fit(r);
    ASSERT_TRUE(unrounded.calibration) << unrounded.problem;
    EXPECT_NE(Coefficients(*unrounded.calibration), Coefficients(*fit.calibration));
}

struct RefusalCase {
    std::string what;
    FitRequest request;
    // Each phrase is found by substring search, so a message may say more.
    std::vector<std::string> says;  // each must appear in the message
};

// r is taken by value, so every case owns its own copy of the options.
FitRequest WithPoints(FitRequest r, std::vector<FitPoint> points) {
    r.points = std::move(points);
    return r;
}

std::vector<FitPoint> CvdPoints(const std::vector<double>& celsius) {
    std::vector<FitPoint> points(celsius.size());
    for (std::size_t i = 0; i < celsius.size(); ++i)
        points[i] = {celsius[i], CvdResistance(100.0, kIecAbc, celsius[i]), ""};
    return points;
}

TEST(Fit, RefusalsSayWhatIsWrong) {
    const FitRequest cvd = Options(CurveKind::Cvd);
    std::vector<FitPoint> turning;
    for (double t : {0.0, 100.0, 200.0}) {
        // This B, far more negative than the IEC one, makes the resistance curve turn inside the
        // cvd range; the refusal is expected to name where it falls.
        turning.push_back({t, CvdResistance(100.0, CvdAbc{3.9083e-3, -3e-6, 0.0}, t), ""});
    }
    // Each case's request is built to trip one check, and the phrases pin the count, temperature,
    // labels or reason the message gives.
    const RefusalCase cases[] = {
        {"too few", WithPoints(cvd, CvdPoints({0, 100})), {"cvd needs at least 3 points for R0, A and B; 2 given"}},
        {"too few with C",
         WithPoints(cvd, CvdPoints({-50, 0, 100})),
         {"at least 4 points for R0, A, B and C once a point lies below 0 \u00B0C; 3 given"}},
        {"same temperature",
         WithPoints(cvd, CvdPoints({0, 100, 50, 100})),
         {"two points at the same temperature, 100 \u00B0C (points 2 and 4)"}},
        {"outside the range", WithPoints(cvd, CvdPoints({0, 100, 900})), {"900 \u00B0C lies outside the range of cvd"}},
        {"ill-conditioned",
         WithPoints(cvd, CvdPoints({0, 0.001, 0.002})),
         {"the points at 0.001 \u00B0C and 0.002 \u00B0C cannot determine B", "ill-conditioned"}},
        {"not monotonic", WithPoints(cvd, turning), {"not monotonic", "falls near 651"}},
        {"resistance not above 0", WithPoints(cvd, {{0, 100, ""}, {100, 138, ""}, {200, -1, ""}}), {"above 0"}},
        {"another sub-range",
         WithPoints(Its90Options(8, 25.5), {{231.928, 1.89, "Sn"}, {660.323, 3.37, "Al"}}),
         {"Al (660.323 \u00B0C) belongs to another sub-range: sub-range 8 runs from 0 \u00B0C to 419.527 \u00B0C"}},
        {"outside the sub-range",
         WithPoints(Its90Options(10, 25.5), {{200.0, 1.77, ""}}),
         {"200 \u00B0C lies outside sub-range 10"}},
        {"too few for the sub-range",
         WithPoints(Its90Options(7, 25.5), {{231.928, 1.89, "Sn"}, {419.527, 2.56, "Zn"}}),
         {"sub-range 7 needs at least 3 points for a, b and c; 2 given"}},
        {"singular",
         WithPoints(Its90Options(5, 25.5), {{-38.8344, 1.0, "Hg"}, {29.7646, 1.118, "Ga"}}),
         {"the point at Ga (29.7646 \u00B0C) cannot tell a and b apart (the system is singular); the point at Hg "
          "(-38.8344 \u00B0C) gives no equation"}},
        {"sub-range 6 without a point above Al",
         WithPoints(Its90Options(6, 25.5),
                    {{156.5985, 1.6, "In"}, {231.928, 1.89, "Sn"}, {419.527, 2.56, "Zn"}, {660.323, 3.37, "Al"}}),
         {"a point above Al (660.323 \u00B0C) for d"}},
        {"d from a point a hair above Al",
         WithPoints(
             Its90Options(6, 25.5),
             {{231.928, 1.8925, "Sn"}, {419.527, 2.5685, "Zn"}, {660.323, 3.3754, "Al"}, {660.3231, 3.37544, ""}}),
         {"the point at 660.3231 \u00B0C cannot determine d (the system is ill-conditioned"}},
        {"the triple point of water", WithPoints(Its90Options(11, 25.5), {{0.01, 1.0, ""}}), {"1 by definition"}},
        {"no Rtpw", WithPoints(Its90Options(11, 0.0), {{29.7646, 1.118, "Ga"}}), {"Rtpw must be above 0"}},
        {"thermistor outside its range",
         WithPoints(Options(CurveKind::SteinhartHart), {{0, 30000, ""}, {25, 10000, ""}, {200, 100, ""}}),
         {"200 \u00B0C lies outside the range of steinhart-hart (-55 \u00B0C to 150 \u00B0C)"}},
        {"beta from one point",
         WithPoints(BetaOptions(25.0), {{0, 30000, ""}}),
         {"beta needs at least 2 points for R0 and beta; 1 given"}},
        {"degree too high",
         WithPoints(ThermocoupleOptions(SensorType::K, 0.0, 5), {{100, 4100, ""}}),
         {"the degree must be 1 to 4, not 5"}},
        {"degree above the points",
         WithPoints(ThermocoupleOptions(SensorType::K, 0.0, 3), {{100, 4100, ""}, {200, 8140, ""}}),
         {"thermocouple needs at least 3 points for c1, c2 and c3; 2 given"}},
        {"a point at the junction",
         WithPoints(ThermocoupleOptions(SensorType::K, 25.0), {{25, 0, ""}, {200, 7140, ""}}),
         {"lies at the reference junction"}},
        {"outside the type's range",
         WithPoints(ThermocoupleOptions(SensorType::T, 0.0), {{500, 20000, ""}}),
         {"500 \u00B0C lies outside the range of type T"}},
    };
    // A refusal must leave calibration empty and say every listed phrase.
    for (const RefusalCase& c : cases) {
        const FitResult fit = Fit(c.request);
        EXPECT_FALSE(fit.calibration) << c.what;
        for (const std::string& s : c.says)
            EXPECT_NE(fit.problem.find(s), std::string::npos) << c.what << ": " << fit.problem;
    }
}

// Messages show temperatures in the unit the points came in.
TEST(Fit, RefusalsSpeakTheUnit) {
    // 900 °C is 1652 °F; the cvd range bounds in the message are converted too.
    FitRequest r = WithPoints(Options(CurveKind::Cvd), CvdPoints({0, 100, 900}));
    r.unit = TemperatureUnit::Fahrenheit;
    // Fit is called a second time only to print the message when the check fails.
    EXPECT_NE(Fit(r).problem.find("1652 \u00B0F lies outside the range of cvd (-328 \u00B0F to 1562 \u00B0F)"),
              std::string::npos)
        << Fit(r).problem;
}

struct PointCase {
    std::string where;
    std::string value;
    CurveKind kind;
    TemperatureUnit unit;
    std::optional<FitPoint> point;
    std::string problem;
};

TEST(Fit, ReadsPointsByTemperatureOrFixedPoint) {
    // where holds the temperature text or a fixed-point name, and value holds the reading text.
    const PointCase cases[] = {
        {"100", "138.5055", CurveKind::Cvd, TemperatureUnit::Celsius, FitPoint{100.0, 138.5055, ""}, ""},
        {" 212 ", "138.5055", CurveKind::Cvd, TemperatureUnit::Fahrenheit, FitPoint{100.0, 138.5055, ""}, ""},
        {"Sn", "1.89259628", CurveKind::Its90, TemperatureUnit::Celsius, FitPoint{231.928, 1.89259628, "Sn"}, ""},
        {"aG", "4.28", CurveKind::Its90, TemperatureUnit::Kelvin, FitPoint{961.78, 4.28, "Ag"}, ""},
        {"Xe", "1.2", CurveKind::Its90, TemperatureUnit::Celsius, std::nullopt,
         "unknown fixed point 'Xe'; give one of Ar, Hg, Ga, In, Sn, Zn, Al or Ag, or a temperature"},
        {"TPW", "1", CurveKind::Its90, TemperatureUnit::Celsius, std::nullopt, "1 by definition"},
        {"zn", "3449.12", CurveKind::Thermocouple, TemperatureUnit::Celsius, FitPoint{419.527, 3449.12, "Zn"}, ""},
        {"1OO", "138.5", CurveKind::Cvd, TemperatureUnit::Celsius, std::nullopt, "'1OO' is not a temperature"},
        {"TPW", "100", CurveKind::Cvd, TemperatureUnit::Celsius, std::nullopt, "unknown fixed point 'TPW'"},
        {"100", "abc", CurveKind::Cvd, TemperatureUnit::Celsius, std::nullopt, "'abc' is not a number"},
    };
    for (const PointCase& c : cases) {
        const PointRead read = ReadFitPoint(c.where, c.value, c.kind, c.unit);
        if (c.point) {
            ASSERT_TRUE(read.point) << c.where << ": " << read.problem;
            // Temperatures allow 1e-12 for unit conversion; readings and labels must match
            // exactly.
            EXPECT_NEAR(read.point->celsius, c.point->celsius, 1e-12) << c.where;
            EXPECT_EQ(read.point->value, c.point->value) << c.where;
            EXPECT_EQ(read.point->label, c.point->label) << c.where;
        } else {
            EXPECT_FALSE(read.point) << c.where;
            EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.where << ": " << read.problem;
        }
    }
}

TEST(Fit, PastedRowsSplitAtTabsAndLines) {
    using Rows = std::vector<std::vector<std::string>>;
    // CRLF line ends are split, and blank lines yield no row.
    EXPECT_EQ(PastedRows("0\t100\r\n100\t138.5055\r\n\r\n"), (Rows{{"0", "100"}, {"100", "138.5055"}}));
    // Cells are trimmed, and an empty trailing cell is kept as an empty string.
    EXPECT_EQ(PastedRows("Sn\t 1.89259628 \nZn\t\n"), (Rows{{"Sn", "1.89259628"}, {"Zn", ""}}));
    // Without tabs, runs of spaces separate the cells and leading spaces are dropped.
    EXPECT_EQ(PastedRows("  -50   80.306\n"), (Rows{{"-50", "80.306"}}));
    EXPECT_EQ(PastedRows(""), Rows{});
}

}  // namespace
}  // namespace quelvarin

namespace quelvarin {
namespace {

// Points as the command line reads them, so that each knows its last digit.
FitResult FitTyped(FitRequest request, const std::vector<std::pair<std::string, std::string>>& points) {
    // Reading each point from text sets its lastDigit, which the last-digit check needs; points
    // built directly would lack it.
    for (const auto& [where, value] : points) {
        PointRead read = ReadFitPoint(where, value, request.kind, request.unit);
        EXPECT_TRUE(read.point) << read.problem;
        // An unreadable point is reported as a test failure and left out of the request.
        if (read.point) request.points.push_back(*read.point);
    }
    // These fits always round their coefficients to ten significant digits.
    request.significantDigits = 10;
    return Fit(request);
}

std::string Fixed4(double x) {
    char text[64];
    // The value is rounded half-even to four decimals before printf formats it, so the printed
    // text follows that rounding.
    std::snprintf(text, sizeof text, "%.4f", *RoundHalfEven(x, 4));
    return text;
}

std::string Fixed1(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", *RoundHalfEven(x, 1));
    return text;
}

struct LastDigitCase {
    std::string what;
    FitRequest options;
    std::vector<std::pair<std::string, std::string>> points;
    // A refusal of nullptr means the fit must be accepted.
    const char* refusal;  // nullptr: accepted, moving the curve by at most 0.1 K
};

// Realistic point sets stay accepted and say how little their last digits
// move the curve; sets whose last digit decides it are refused, naming the
// points.
TEST(Fit, LastDigitOfAReadingMustNotDecideTheCurve) {
    std::vector<std::pair<std::string, std::string>> iec9;
    // Nine IEC points from -200 to 850 °C, written to four decimals of an ohm.
    for (double t : {-200.0, -100.0, 0.0, 100.0, 200.0, 400.0, 600.0, 800.0, 850.0}) {
        iec9.emplace_back(NumberToText(t), Fixed4(CvdResistance(100.0, kIecAbc, t)));
    }
    const SteinhartHart ntc{1.129148e-3, 2.34125e-4, 8.76741e-8};
    std::vector<std::pair<std::string, std::string>> thermistor;
    // Six thermistor readings written to a tenth of an ohm.
    for (double t : {-40.0, 0.0, 25.0, 50.0, 100.0, 150.0}) {
        thermistor.emplace_back(NumberToText(t), Fixed1(SteinhartHartOhms(ntc, t)));
    }
    FitRequest wide = Options(CurveKind::Cvd);
    // The same kind, but the profile is asked to serve -200 to 850 °C.
    wide.validRange = TemperatureRange{-200.0, 850.0};
    // The three points 1 °C apart pass when the profile serves only their own span, but the same
    // points are refused over -200 to 850 °C, where a last-digit change moves the curve far from
    // them.
    const LastDigitCase cases[] = {
        {"9-point cvd", Options(CurveKind::Cvd), iec9, nullptr},
        {"steinhart-hart -40..150", Options(CurveKind::SteinhartHart), thermistor, nullptr},
        {"beta -40..150", BetaOptions(25.0), thermistor, nullptr},
        {"its90 worked example",
         Its90Options(7, 2.5534637),
         {{"Sn", "1.89259628"}, {"Zn", "2.56855103"}, {"Al", "3.37543469"}},
         nullptr},
        {"thermocouple S at Zn, Al, Ag",
         ThermocoupleOptions(SensorType::S, 0.0),
         {{"Zn", "3449.12"}, {"Al", "5863.87"}, {"Ag", "9153.02"}},
         nullptr},
        {"cvd from 1 °C of points, over its own span",
         Options(CurveKind::Cvd),
         {{"0", "100.0000"}, {"0.5", "100.1954"}, {"1", "100.3908"}},
         nullptr},
        {"the same over -200..850",
         wide,
         {{"0", "100.0000"}, {"0.5", "100.1954"}, {"1", "100.3908"}},
         "the readings at 0 \u00B0C, 0.5 \u00B0C or 1 \u00B0C"},
        {"cvd read to whole and tenth ohms",
         Options(CurveKind::Cvd),
         {{"0", "100"}, {"100", "138.5"}, {"200", "175.8"}},
         "moves the curve by up to"},
    };
    for (const LastDigitCase& c : cases) {
        const FitResult fit = FitTyped(c.options, c.points);
        if (!c.refusal) {
            ASSERT_TRUE(fit.calibration) << c.what << ": " << fit.problem;
            // An accepted fit reports a move that is above zero and no larger than
            // kMaxLastDigitMove.
            EXPECT_LE(fit.lastDigitMove, kMaxLastDigitMove) << c.what;
            EXPECT_GT(fit.lastDigitMove, 0.0) << c.what;
            // The residual text states the largest move.
            EXPECT_NE(
                ResidualLines(c.options, fit).find("# a last-digit change of any reading moves the curve by at most"),
                std::string::npos)
                << c.what;
            continue;
        }
        EXPECT_FALSE(fit.calibration) << c.what;
        EXPECT_NE(fit.problem.find(c.refusal), std::string::npos) << c.what << ": " << fit.problem;
        // Every refusal of this kind mentions the last digit, along with its own phrase.
        EXPECT_NE(fit.problem.find("last digit"), std::string::npos) << c.what << ": " << fit.problem;
    }
}

struct RangeCase {
    std::string what;
    FitRequest options;
    std::vector<std::pair<std::string, std::string>> points;
    std::optional<TemperatureRange> range;  // the profile's, when accepted
    const char* refusal;
};

// A fit serves the span of its points, or the valid range given when that
// holds them all within the kind's range.
TEST(Fit, TheProfilesRangeIsThePointsSpanUnlessWidened) {
    // Four Pt100 readings from 0 to 300 °C, written to four decimals.
    const std::vector<std::pair<std::string, std::string>> pt100 = {
        {"0", "100.0000"}, {"100", "138.5055"}, {"200", "175.8560"}, {"300", "212.0515"}};
    // Builds a cvd request whose profile is asked to serve lo to hi.
    auto valid = [](double lo, double hi) {
        FitRequest r = Options(CurveKind::Cvd);
        r.validRange = TemperatureRange{lo, hi};
        return r;
    };
    // A widened range must hold every point and lie inside the kind's range. Asking for the kind's
    // whole range leaves the profile without a range, as does an its90 fit over all its fixed
    // points; one below its top point keeps the points' span.
    const RangeCase cases[] = {
        {"span", Options(CurveKind::Cvd), pt100, TemperatureRange{0.0, 300.0}, nullptr},
        {"widened", valid(-50.0, 400.0), pt100, TemperatureRange{-50.0, 400.0}, nullptr},
        // Three coefficients from 0 to 300 °C hold to 850 °C well enough;
        // the kind's whole range is what a profile without `range` has.
        {"the kind's whole range", valid(-200.0, 850.0), pt100, std::nullopt, nullptr},
        {"not holding the points", valid(10.0, 400.0), pt100, std::nullopt, "must hold every point"},
        {"beyond the kind", valid(0.0, 900.0), pt100, std::nullopt, "must lie within"},
        {"its90 at all its fixed points",
         Its90Options(7, 2.5534637),
         {{"Sn", "1.89259628"}, {"Zn", "2.56855103"}, {"Al", "3.37543469"}},
         std::nullopt,
         nullptr},
        {"its90 below its top point",
         Its90Options(8, 25.0),
         {{"Sn", "1.89259628"}, {"300", "2.14259000"}},
         TemperatureRange{0.0, 300.0},
         nullptr},
    };
    for (const RangeCase& c : cases) {
        const FitResult fit = FitTyped(c.options, c.points);
        if (c.refusal) {
            EXPECT_FALSE(fit.calibration) << c.what;
            EXPECT_NE(fit.problem.find(c.refusal), std::string::npos) << c.what << ": " << fit.problem;
            continue;
        }
        ASSERT_TRUE(fit.calibration) << c.what << ": " << fit.problem;
        // Accepted cases must agree on whether a range is present and, when it is, on both ends
        // exactly.
        ASSERT_EQ(fit.range.has_value(), c.range.has_value()) << c.what;
        if (c.range) {
            EXPECT_EQ(fit.range->lowest, c.range->lowest) << c.what;
            EXPECT_EQ(fit.range->highest, c.range->highest) << c.what;
        }
    }
}

// Curves that are wrong are refused whatever made them: a pole, a curve
// that misses its own points, readings no sensor gives.
TEST(Fit, WrongCurvesAndAbsurdReadingsAreRefused) {
    // The points here give lastDigit directly, as the fourth field, instead of reading it from
    // text.
    struct Case {
        std::string what;
        FitRequest options;
        std::vector<FitPoint> points;
        const char* says;
    };
    // Three significant digits round the coefficients too coarsely for the curve to pass within a
    // reading's last digit of the points.
    FitRequest threeDigits = Options(CurveKind::Cvd);
    threeDigits.significantDigits = 3;
    const Case cases[] = {
        {"a pole in range",
         Options(CurveKind::SteinhartHart),
         {{0.0, 3602.1, "", 0.1}, {25.0, 10000.4, "", 0.1}, {50.0, 32651.2, "", 0.1}},
         "pole"},
        {"coefficients too short to pass through the points",
         threeDigits,
         {{0.0, 100.0, "", 1e-4}, {100.0, 138.5055, "", 1e-4}, {200.0, 175.856, "", 1e-4}},
         "more than its last digit"},
        {"a subnormal reading",
         Options(CurveKind::Cvd),
         {{0.0, 1e-320, "", 0.0}, {100.0, 138.5055, "", 1e-4}, {200.0, 175.856, "", 1e-4}},
         "below 1e-307"},
        {"an infinite reading",
         Options(CurveKind::Cvd),
         {{0.0, HUGE_VAL, "", 0.0}, {100.0, 138.5055, "", 1e-4}, {200.0, 175.856, "", 1e-4}},
         "no finite reading"},
    };
    for (const Case& c : cases) {
        FitRequest r = c.options;
        r.points = c.points;
        // A request that leaves significantDigits at 0 gets 10 here; only threeDigits keeps its
        // own value.
        if (r.significantDigits == 0) r.significantDigits = 10;
        const FitResult fit = Fit(r);
        EXPECT_FALSE(fit.calibration) << c.what;
        EXPECT_NE(fit.problem.find(c.says), std::string::npos) << c.what << ": " << fit.problem;
    }
    // The text inf does not read as a reading.
    EXPECT_FALSE(ReadFitPoint("0", "inf", CurveKind::Cvd, TemperatureUnit::Celsius).point);
    // lastDigit is the place value of the last written digit: 100.0000 gives 1e-4, and in 1.25e3
    // the 5 stands for tens, so it gives 10.
    EXPECT_EQ(ReadFitPoint("0", "100.0000", CurveKind::Cvd, TemperatureUnit::Celsius).point->lastDigit, 1e-4);
    EXPECT_EQ(ReadFitPoint("0", "1.25e3", CurveKind::Cvd, TemperatureUnit::Celsius).point->lastDigit, 10.0);
}

// However many digits a figure has, all are printed.
TEST(Fit, NoFigureIsCut) {
    // Readings near 1e300, written to sixteen significant digits.
    const FitResult fit =
        FitTyped(Options(CurveKind::Cvd),
                 {{"0", "1.000000000000000e300"}, {"100", "1.385055000000000e300"}, {"200", "1.758560000000000e300"}});
    ASSERT_TRUE(fit.calibration) << fit.problem;
    const std::string lines = ResidualLines(Options(CurveKind::Cvd), fit);
    // The position just past "fitted " in the first point's line.
    const std::size_t fitted = lines.find("fitted ") + 7;
    const std::size_t point = lines.find('.', fitted);
    // The fitted value near 1e300 is printed in full positional form, so 301 digits stand before
    // its decimal point.
    EXPECT_EQ(point - fitted, 301U) << lines;
}

}  // namespace
}  // namespace quelvarin
