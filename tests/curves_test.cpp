#include <gtest/gtest.h>

#include <cmath>

#include "curves/calibrated.h"
#include "curves/curve.h"
#include "thermocouple/coefficients.h"
#include "values/sensor.h"

namespace quelvarin {
namespace {

struct SlopeCase {
    SensorType sensor;
    double celsius;
    double slope;      // per °C
    double tolerance;  // of the published figure's last decimal
};

// Published sensitivities; at a joint the set that ends there is used.
TEST(Curves, SlopeAgreesWithPublishedSensitivities) {
    const SlopeCase cases[] = {
        {SensorType::K, 0.0, 39.450, 0.0005},    {SensorType::K, 500.0, 42.628, 0.0005},
        {SensorType::N, 0.0, 26.159, 0.0005},    {SensorType::N, 1e-9, 25.929, 0.0005},
        {SensorType::PT100, 0.0, 0.39083, 5e-6}, {SensorType::PT1000, 0.0, 3.9083, 5e-5},
    };
    for (const SlopeCase& c : cases) {
        EXPECT_NEAR(BuiltInCurve(c.sensor).Slope(c.celsius), c.slope, c.tolerance)
            << SensorName(c.sensor) << " at " << c.celsius;
    }
}

// The slope is the derivative of the value, inside every set of every sensor.
TEST(Curves, SlopeIsTheDerivativeOfTheValue) {
    for (SensorType s : kAllSensors) {
        const Curve& curve = BuiltInCurve(s);
        const TemperatureRange r = curve.range();
        for (int i = 1; i < 40; ++i) {
            const double t = r.lowest + (r.highest - r.lowest) * i / 40.0 + 0.37;
            const double h = 1e-4;
            const double numeric = (curve.Value(t + h) - curve.Value(t - h)) / (2 * h);
            EXPECT_NEAR(curve.Slope(t), numeric, 1e-5 * std::fabs(numeric) + 1e-6) << curve.name() << " at " << t;
        }
    }
}

// Every whole degree's value solves back to that degree (within what the
// EMF's double resolves where the curve is flattest), except where the
// curve is not one-to-one (type B up to its dip) or its sets do not meet.
TEST(Curves, EveryWholeDegreeSolvesBack) {
    for (SensorType s : kAllSensors) {
        const Curve& curve = BuiltInCurve(s);
        const TemperatureRange r = curve.range();
        for (double t = r.lowest; t <= r.highest; t += 1.0) {
            if (s == SensorType::B && curve.Value(t) <= 0.0) continue;
            const CurveInverse back = curve.Temperature(curve.Value(t));
            ASSERT_TRUE(back.celsius) << curve.name() << " at " << t;
            EXPECT_NEAR(*back.celsius, t, 5e-8) << curve.name();  // T is flattest at its cold end
        }
    }
}

TEST(Curves, ValuesAreTheReferenceEquations) {
    EXPECT_NEAR(BuiltInCurve(SensorType::PT100).Value(100.0), 138.5055, 1e-9);
    EXPECT_NEAR(BuiltInCurve(SensorType::PT100).Value(-100.0), 60.2558, 5e-5);
    EXPECT_NEAR(BuiltInCurve(SensorType::PT1000).Value(100.0), 1385.055, 1e-8);
    EXPECT_EQ(BuiltInCurve(SensorType::K).Value(500.0), ReferenceEmf(SensorType::K, 500.0).value());
    EXPECT_EQ(BuiltInCurve(SensorType::D).Value(1000.0), ReferenceEmf(SensorType::D, 1000.0).value());
    EXPECT_TRUE(std::isnan(BuiltInCurve(SensorType::K).Value(1373.0)));
    EXPECT_TRUE(std::isnan(BuiltInCurve(SensorType::PT100).Value(-201.0)));
}

struct FailureCase {
    SensorType sensor;
    double value;
    CurveFailure failure;
};

TEST(Curves, ValuesWithoutATemperatureSayWhy) {
    const FailureCase cases[] = {
        {SensorType::K, -7000.0, CurveFailure::Below},       {SensorType::K, 60000.0, CurveFailure::Above},
        {SensorType::B, 0.0, CurveFailure::DoubleValued},    {SensorType::B, -2.0, CurveFailure::DoubleValued},
        {SensorType::D, 13818.0, CurveFailure::BetweenSets}, {SensorType::PT100, 10.0, CurveFailure::Below},
        {SensorType::PT100, 400.0, CurveFailure::Above},
    };
    for (const FailureCase& c : cases) {
        const CurveInverse r = BuiltInCurve(c.sensor).Temperature(c.value);
        EXPECT_FALSE(r.celsius) << SensorName(c.sensor) << " " << c.value;
        EXPECT_EQ(r.failure, c.failure) << SensorName(c.sensor) << " " << c.value;
    }
}

// The same wire at both junctions: t = Tr reads 0, and a reading converts
// back through E(reading + E(Tr)).
TEST(Curves, ReferenceJunction) {
    const Curve& k = BuiltInCurve(SensorType::K);
    EXPECT_EQ(Reading(k, 23.0, 23.0), 0.0);
    EXPECT_NEAR(*TemperatureOfReading(k, Reading(k, 500.0, 23.0), 23.0).celsius, 500.0, 1e-9);
    EXPECT_EQ(TemperatureOfReading(k, 100.0, 2000.0).failure, CurveFailure::JunctionOutside);
    // Resistance ignores the junction.
    const Curve& pt = BuiltInCurve(SensorType::PT100);
    EXPECT_EQ(Reading(pt, 100.0, 23.0), pt.Value(100.0));
}

// A calibrated thermocouple's constant term cancels at any junction, 0 °C
// included, and the junction may lie outside the range the profile covers.
TEST(Curves, CalibratedThermocoupleReadsFromItsJunction) {
    const ThermocoupleDeviation k{SensorType::K, {5.0, 0.04}};
    const auto curve = MakeCalibratedCurve("K-cal", k, {100.0, 1000.0});
    for (double junction : {0.0, 23.0}) {
        const double reading = Reading(*curve, 500.0, junction);
        const double expected = BuiltInCurve(SensorType::K).Value(500.0) + 0.04 * 500.0 -
                                (junction == 0.0 ? 0.0 : BuiltInCurve(SensorType::K).Value(junction) + 0.04 * junction);
        EXPECT_NEAR(reading, expected, 1e-9) << junction;
        EXPECT_NEAR(*TemperatureOfReading(*curve, reading, junction).celsius, 500.0, 1e-9) << junction;
    }
    const auto full = MakeCalibratedCurve("K-cal", k, RangeOf(SensorType::K));
    EXPECT_EQ(Reading(*full, 0.0, 0.0), 0.0);
    EXPECT_EQ(Reading(*full, 23.0, 23.0), 0.0);
}

}  // namespace
}  // namespace quelvarin
