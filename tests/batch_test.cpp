// The whole-array paths give, bit for bit, what the one-value paths give.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "curves/curve.h"
#include "thermocouple/coefficients.h"
#include "thermocouple/exact_inverse.h"
#include "values/degree_table.h"
#include "values/power_sum.h"

namespace quelvarin {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t Bits(double x) {
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// NaN is NaN, whatever its payload; everything else bit for bit.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// Where two arrays first differ, or -1.
std::ptrdiff_t FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!Same(a[i], b[i])) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// `n` values spread at random over lo..hi, and the awkward ones.
std::vector<double> Spread(double lo, double hi, std::size_t n, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(lo, hi);
    std::vector<double> v(n);
    for (double& x : v) x = uniform(random);
    for (double x : {lo,
                     hi,
                     std::nextafter(lo, -kInf),
                     std::nextafter(hi, kInf),
                     0.0,
                     -0.0,
                     1.0,
                     -1.0,
                     0.5,
                     2.0,
                     1e-7,
                     -1e-7,
                     1e-300,
                     4.9e-324,
                     5000.0,
                     -5000.0,
                     1e300,
                     kNaN,
                     kInf,
                     -kInf}) {
        v.push_back(x);
    }
    return v;
}

// The running sum as written, with std::pow for every power.
double SumByPow(double t, const std::array<double, 15>& c, int last) {
    double sum = c[0];
    for (int i = 1; i <= last; ++i) sum += (i == 1 ? t : std::pow(t, i)) * c[static_cast<std::size_t>(i)];
    return sum;
}

// With one coefficient 1 and the others 0 the sum is that power alone, so
// every power of many arguments is checked against std::pow itself: where
// the double-double power is trusted, and where std::pow decides.
TEST(PowerSums, EveryPowerIsWhatStdPowGives) {
    const std::vector<double> t = Spread(-3000.0, 3000.0, 1 << 17, 1);
    std::vector<double> sum(t.size());
    for (int i = 2; i <= 14; ++i) {
        std::array<double, 15> c{};
        c[static_cast<std::size_t>(i)] = 1.0;
        PowerSums(t, c, 0, i, sum);
        for (std::size_t j = 0; j < t.size(); ++j) {
            const double written = SumByPow(t[j], c, i);
            ASSERT_TRUE(Same(sum[j], written)) << t[j] << "^" << i;
            ASSERT_TRUE(Same(PowerSum(t[j], c, 0, i), written)) << t[j] << "^" << i << " alone";
        }
    }
    // The square alone (type K's exponential term, the platinum curves),
    // around 0 too, is the double nearest the exact square: also where the
    // library's pow rounds it the other way (the last three).
    std::vector<double> d = Spread(-1e-3, 1e-3, 1 << 14, 2);
    d.insert(d.end(), t.begin(), t.end());
    d.insert(d.end(), {-710.87955582197537, 596.70556349855622, 424.19159381270862});
    for (const double x : d) {
        const double s = Square(x);
        if (!std::isfinite(s)) continue;
        const mpq_class exact = mpq_class(x) * mpq_class(x);
        for (const double beside : {std::nextafter(s, -kInf), std::nextafter(s, kInf)}) {
            if (std::isfinite(beside)) ASSERT_LE(abs(mpq_class(s) - exact), abs(mpq_class(beside) - exact)) << x;
        }
    }
}

// Every coefficient set over its interval and beyond: millions of values,
// many at once and one by one, each as the written sum with std::pow gives it.
TEST(PowerSums, EverySetOfManyIsEachEvaluatedAlone) {
    for (int label = 0; label < kSetCount; ++label) {
        const CoefficientSet& set = GetSet(static_cast<SetLabel>(label));
        const double width = set.upper - set.lower;
        const std::vector<double> t =
            Spread(set.lower - 0.1 * width, set.upper + 0.1 * width, 1 << 17, static_cast<std::uint64_t>(label) + 10);
        std::vector<double> many(t.size());
        EvaluateSet(set, t, many);
        std::vector<double> alone(t.size());
        std::vector<double> written(t.size());
        for (std::size_t j = 0; j < t.size(); ++j) {
            alone[j] = EvaluateSet(set, t[j]);
            written[j] = EvaluateSetWithPow(set, t[j]);
        }
        for (const auto* result : {&many, &alone}) {
            const auto at = FirstDifference(*result, written);
            EXPECT_EQ(at, -1) << set.name << (result == &many ? " many" : " alone") << " at "
                              << (at >= 0 ? t[static_cast<std::size_t>(at)] : 0.0);
        }
    }
}

TEST(CurveArrays, ValuesOfManyAreEachValue) {
    for (SensorType s : kAllSensors) {
        const Curve& curve = BuiltInCurve(s);
        const TemperatureRange r = curve.range();
        std::vector<double> t = Spread(r.lowest - 30.0, r.highest + 30.0, 1 << 15, 20);
        t.insert(t.end(), {0.0, -0.0, std::nextafter(0.0, kInf), std::nextafter(0.0, -kInf), kNaN});  // PT's two forms
        // The library's pow rounds t² the other way here, and the resistance with it.
        t.push_back(596.70556349855622);
        for (SetLabel label : SetsOf(s)) {  // where one set hands over to the next
            for (double end : {GetSet(label).lower, GetSet(label).upper}) {
                t.insert(t.end(), {end, std::nextafter(end, -kInf), std::nextafter(end, kInf)});
            }
        }
        std::vector<double> many(t.size());
        curve.Values(t, many);
        std::vector<double> alone(t.size());
        for (std::size_t j = 0; j < t.size(); ++j) {
            alone[j] = t[j] >= r.lowest && t[j] <= r.highest ? curve.Value(t[j]) : kNaN;
        }
        const auto at = FirstDifference(many, alone);
        EXPECT_EQ(at, -1) << curve.name() << " at " << (at >= 0 ? t[static_cast<std::size_t>(at)] : 0.0);
    }
}

// The searches of a block step side by side and still end where each ends
// alone: every type, over its whole EMF range and past it, type D's gap and
// type B below 0 µV included.
TEST(CurveArrays, TemperaturesOfManyAreEachTemperature) {
    for (SensorType s : kAllSensors) {
        const Curve& curve = BuiltInCurve(s);
        const TemperatureRange r = curve.range();
        const double lo = curve.Value(r.lowest);
        const double hi = curve.Value(r.highest);
        std::vector<double> x = Spread(lo - 0.05 * (hi - lo), hi + 0.05 * (hi - lo), 1 << 15, 30);
        for (double t = r.lowest; t <= r.highest; t += 1.0) x.push_back(curve.Value(t));  // whole degrees
        for (double e = 13810.0; e <= 13825.0; e += 0.25) x.push_back(e);                 // type D's gap
        std::vector<double> many(x.size());
        curve.Temperatures(x, many);
        std::vector<double> alone(x.size());
        for (std::size_t j = 0; j < x.size(); ++j) {
            alone[j] = std::isnan(x[j]) ? kNaN : curve.Temperature(x[j]).celsius.value_or(kNaN);
        }
        const auto at = FirstDifference(many, alone);
        EXPECT_EQ(at, -1) << curve.name() << " at " << (at >= 0 ? x[static_cast<std::size_t>(at)] : 0.0);
    }
}

// Type K over its whole EMF range at a million random EMFs, and at every
// multiple of 4 µV (the first guesses are pieces over cells of EMF, so this
// meets each cell's ends): many at once give what the command line's
// one-value inverse gives.
TEST(CurveArrays, TypeKExactInverseOfAMillionIsEachAlone) {
    std::vector<double> x = Spread(-6458.0, 54887.0, 1000000, 31);
    for (double e = -6460.0; e <= 54888.0; e += 4.0) x.push_back(e);
    std::vector<double> many(x.size());
    ExactTemperatures(SensorType::K, x, many);
    std::ptrdiff_t first = -1;
    for (std::size_t j = 0; j < x.size() && first < 0; ++j) {
        if (!Same(many[j], ExactTemperature(SensorType::K, x[j]).celsius.value_or(kNaN)))
            first = static_cast<std::ptrdiff_t>(j);
    }
    EXPECT_EQ(first, -1) << "at " << (first >= 0 ? x[static_cast<std::size_t>(first)] : 0.0);
}

// The bucketed search finds what std::lower_bound finds, flat runs and
// repeated values included.
TEST(DegreeTableSearch, BucketsFindWhatAFullSearchFinds) {
    const DegreeTable table = Tabulate(0, 40, [](int t) {
        static constexpr std::array<double, 41> v = {
            -50, -50, -49, -49, -49, -48, -10, -10, 0,   0,   0,   1,   2,   2,   2,   3,   4,   5,   50,  51, 52,
            52,  52,  60,  61,  62,  62,  100, 101, 102, 103, 200, 200, 200, 200, 201, 300, 300, 301, 302, 400};
        return v[static_cast<std::size_t>(t)];
    });
    ASSERT_FALSE(table.bucketStart.empty());
    std::vector<double> x = Spread(-60.0, 410.0, 4000, 40);
    x.insert(x.end(), table.values.begin(), table.values.end());
    for (double v : table.values) {
        x.push_back(std::nextafter(v, -kInf));
        x.push_back(std::nextafter(v, kInf));
    }
    const std::vector<double>& v = table.values;
    for (double xi : x) {
        const DegreeSearch found = Search(table, xi, 100.0);
        const auto at = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), xi) - v.begin());
        DegreeSearch expected;
        if (at < v.size() && v[at] == xi) {
            expected.match = at;
        } else {
            if (at < v.size() && v[at] - xi < 100.0) expected.above = at;
            if (at > 0 && v[at - 1] - xi > -100.0) {
                expected.below = static_cast<std::size_t>(std::lower_bound(v.begin(), v.end(), v[at - 1]) - v.begin());
            }
        }
        EXPECT_EQ(found.match, expected.match) << xi;
        EXPECT_EQ(found.above, expected.above) << xi;
        EXPECT_EQ(found.below, expected.below) << xi;
    }
}

}  // namespace
}  // namespace quelvarin
