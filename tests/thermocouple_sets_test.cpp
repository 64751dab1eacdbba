/*
 * Checks the thermocouple coefficient sets against reference figures. EvaluateSet on a set found
 * with GetSet must give tabulated EMFs: microvolts for most types, millivolts for type D. Sets
 * with no constant term must give exactly zero at zero, and neighbouring sets must agree at their
 * shared bound. SelectSet must give the colder set at a shared bound and none past a type's range.
 * The SelectSet-then-EvaluateSet path, rounded half to even to whole microvolts, must match
 * one-degree table entries given in millivolts.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "thermocouple/coefficients.h"

namespace quelvarin {
namespace {

// One expected evaluation. The set is chosen directly by label, so these cases test a set's own
// polynomial even at temperatures where SelectSet would pick its neighbour.
struct SetValue {
    SetLabel set;
    double t;
    double value;  // in the set's unit
    // Absolute tolerance for EXPECT_NEAR, in the same unit as value.
    double tolerance;
};

class EvaluateSetGives : public ::testing::TestWithParam<SetValue> {};

TEST_P(EvaluateSetGives, PublishedValue) {
    const SetValue& c = GetParam();
    // The set's name is streamed only when the check fails, to say which set and temperature
    // missed.
    EXPECT_NEAR(EvaluateSet(GetSet(c.set), c.t), c.value, c.tolerance) << GetSet(c.set).name << " at " << c.t;
}

// Each figure has three decimals, and a result within ±0.0005 of it reads as that figure.
constexpr double kUv = 0.0005;  // to 0.001 µV
using L = SetLabel;

// J1 and J2 at 760 differ by only 0.00008 µV, so the 5e-6 rows pin each set's own value at the
// bound. K2 at 0.0001 gives 0.0039, a slope of about 39 µV per degree, checked to 5e-5.
INSTANTIATE_TEST_SUITE_P(BaseMetal, EvaluateSetGives,
                         ::testing::Values(SetValue{L::K1, -270, -6457.738, kUv}, SetValue{L::K2, 1000, 41275.606, kUv},
                                           SetValue{L::K2, 1372, 54886.364, kUv}, SetValue{L::T1, -270, -6257.505, kUv},
                                           SetValue{L::T2, 400, 20871.970, kUv}, SetValue{L::J1, -210, -8095.380, kUv},
                                           SetValue{L::J1, 760, 42918.641, kUv}, SetValue{L::J2, 1200, 69553.180, kUv},
                                           SetValue{L::N1, -270, -4345.135, kUv}, SetValue{L::N2, 1300, 47512.772, kUv},
                                           SetValue{L::E1, -270, -9834.951, kUv}, SetValue{L::E2, 1000, 76372.826, kUv},
                                           SetValue{L::J1, 760, 42918.64133, 5e-6},
                                           SetValue{L::J2, 760, 42918.64141, 5e-6},
                                           SetValue{L::K2, 0.0001, 0.0039, 5e-5}));

// A1 at 0 gives 0.71564735 rather than zero, so A1 is left out of the zero test below. D1 and D2
// both at 783 give 13.814080 and 13.821689 mV, a gap of about 7.6 µV with no set covering it.
INSTANTIATE_TEST_SUITE_P(
    NobleAndRefractory, EvaluateSetGives,
    ::testing::Values(SetValue{L::R1, -50, -226.465, kUv}, SetValue{L::R1, 1064.18, 11363.745, kUv},
                      SetValue{L::R2, 1664.5, 19738.829, kUv}, SetValue{L::R3, 1768.1, 21102.702, kUv},
                      SetValue{L::S1, -50, -235.555, kUv}, SetValue{L::S1, 1064.18, 10334.204, kUv},
                      SetValue{L::S2, 1664.5, 17535.957, kUv}, SetValue{L::S3, 1768.1, 18693.541, kUv},
                      SetValue{L::B1, 630.615, 1978.374, kUv}, SetValue{L::B2, 1820, 13820.279, kUv},
                      SetValue{L::C1, 630.615, 11206.529, kUv}, SetValue{L::C2, 2315, 37069.844, kUv},
                      SetValue{L::A1, 2500, 33639.934, kUv}, SetValue{L::A1, 0, 0.71564735, 1e-12},
                      SetValue{L::L1, -200, -8166.543, kUv}, SetValue{L::L1, 900, 53147.249, kUv},
                      // type D in millivolts, to 0.000001 mV
                      SetValue{L::D1, 783, 13.814080, 5e-7}, SetValue{L::D2, 2315, 39.508389, 5e-7},
                      SetValue{L::D2, 783, 13.821689, 5e-7}, SetValue{L::D2, 783.01, 13.821894, 5e-7}));

// Exact equality, not near: each listed set must return exactly 0.0 at 0.0. The second sets and A1
// are left out.
TEST(EvaluateSet, SetsWithoutConstantTermAreExactlyZeroAtZero) {
    for (SetLabel s : {L::K1, L::T1, L::J1, L::N1, L::E1, L::R1, L::S1, L::B1, L::C1, L::D1, L::L1}) {
        EXPECT_EQ(EvaluateSet(GetSet(s), 0.0), 0.0) << GetSet(s).name;
    }
}

// Each pair is the set below a bound and the set above it. C1/C2 are allowed 2e-4 where the others
// get 1e-5.
TEST(EvaluateSet, NeighbouringSetsMeetAtTheirSharedBound) {
    struct Join {
        SetLabel below, above;
        double t, tolerance;
    };
    for (const Join& j :
         {Join{L::R1, L::R2, 1064.18, 1e-5}, Join{L::S1, L::S2, 1064.18, 1e-5}, Join{L::R2, L::R3, 1664.5, 1e-5},
          Join{L::S2, L::S3, 1664.5, 1e-5}, Join{L::B1, L::B2, 630.615, 1e-5}, Join{L::C1, L::C2, 630.615, 2e-4}}) {
        EXPECT_NEAR(EvaluateSet(GetSet(j.below), j.t), EvaluateSet(GetSet(j.above), j.t), j.tolerance)
            << GetSet(j.below).name;
    }
}

struct Selection {
    SensorType type;
    double t;
    const char* set;  // "" for none
};

// A shared bound goes to the colder set: K at 0 gives K1, R at 1064.18 gives R1, and D at 783
// gives D1 while 783.01 gives D2. The lowest bound is inclusive (L at -200 gives L1), and anything
// just past either end gives no set.
TEST(SelectSet, SharedBoundsBelongToTheColderSet) {
    for (const Selection& s : {Selection{SensorType::K, 0, "K1"}, Selection{SensorType::K, 1372, "K2"},
                               Selection{SensorType::K, 1372.01, ""}, Selection{SensorType::J, -210.5, ""},
                               Selection{SensorType::T, 400.01, ""}, Selection{SensorType::J, 760, "J1"},
                               Selection{SensorType::B, 0, "B1"}, Selection{SensorType::B, -0.01, ""},
                               Selection{SensorType::R, 1064.18, "R1"}, Selection{SensorType::R, 1664.5, "R2"},
                               Selection{SensorType::D, 783, "D1"}, Selection{SensorType::D, 783.01, "D2"},
                               Selection{SensorType::A, 2500.01, ""}, Selection{SensorType::L, -200, "L1"}}) {
        const CoefficientSet* set = SelectSet(s.type, s.t);
        // A null set compares as "", so the out-of-range rows expect the empty name.
        EXPECT_EQ(set ? set->name : "", std::string_view(s.set)) << SensorCode(s.type) << " " << s.t;
    }
}

// NIST ITS-90 one-degree tables (NIST Monograph 175), in mV.
struct NistValue {
    SensorType type;
    int t;
    double mv;
};

class NistTable : public ::testing::TestWithParam<NistValue> {};

// Both sides are whole microvolts. For example, K at 1000 evaluates to 41275.606 µV, which
// RoundHalfEven takes to 41276, and 41.276 mV times 1000, through std::round, gives the same
// 41276. The std::round only strips the floating error of the multiplication.
TEST_P(NistTable, AgreesToOneMicrovolt) {
    const NistValue& n = GetParam();
    const CoefficientSet* set = SelectSet(n.type, n.t);
    // ASSERT ends this instance when no set covers t, so the dereference below is never reached
    // with null.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(*RoundHalfEven(EvaluateSet(*set, n.t), 0), std::round(n.mv * 1000))
        << SensorCode(n.type) << " " << n.t << " °C";
}

using S = SensorType;
// Types K, T, J, N, E, R, S and B only, including both range ends where the table has them.
INSTANTIATE_TEST_SUITE_P(
    Published, NistTable,
    ::testing::Values(NistValue{S::K, -270, -6.458}, NistValue{S::K, -200, -5.891}, NistValue{S::K, -100, -3.554},
                      NistValue{S::K, 100, 4.096}, NistValue{S::K, 200, 8.138}, NistValue{S::K, 500, 20.644},
                      NistValue{S::K, 1000, 41.276}, NistValue{S::K, 1372, 54.886}, NistValue{S::T, -270, -6.258},
                      NistValue{S::T, -200, -5.603}, NistValue{S::T, -100, -3.379}, NistValue{S::T, 100, 4.279},
                      NistValue{S::T, 200, 9.288}, NistValue{S::T, 400, 20.872}, NistValue{S::J, -210, -8.095},
                      NistValue{S::J, -100, -4.633}, NistValue{S::J, 100, 5.269}, NistValue{S::J, 200, 10.779},
                      NistValue{S::J, 760, 42.919}, NistValue{S::J, 1000, 57.953}, NistValue{S::J, 1200, 69.553},
                      NistValue{S::N, -270, -4.345}, NistValue{S::N, -100, -2.407}, NistValue{S::N, 100, 2.774},
                      NistValue{S::N, 500, 16.748}, NistValue{S::N, 1000, 36.256}, NistValue{S::N, 1300, 47.513},
                      NistValue{S::E, -270, -9.835}, NistValue{S::E, -200, -8.825}, NistValue{S::E, -100, -5.237},
                      NistValue{S::E, 100, 6.319}, NistValue{S::E, 500, 37.005}, NistValue{S::E, 1000, 76.373},
                      NistValue{S::R, -50, -0.226}, NistValue{S::R, 100, 0.647}, NistValue{S::R, 500, 4.471},
                      NistValue{S::R, 1000, 10.506}, NistValue{S::R, 1500, 17.451}, NistValue{S::R, 1768, 21.101},
                      NistValue{S::S, -50, -0.236}, NistValue{S::S, 100, 0.646}, NistValue{S::S, 500, 4.233},
                      NistValue{S::S, 1000, 9.587}, NistValue{S::S, 1500, 15.582}, NistValue{S::S, 1768, 18.693},
                      NistValue{S::B, 100, 0.033}, NistValue{S::B, 500, 1.242}, NistValue{S::B, 1000, 4.834},
                      NistValue{S::B, 1500, 10.099}, NistValue{S::B, 1820, 13.820}));

}  // namespace
}  // namespace quelvarin
