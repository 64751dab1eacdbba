// The Calibrated Sensors window's model: forms that give back exactly the
// profile they show, and thermocouple conversions against a reference
// junction.
#include <gtest/gtest.h>

#include "window/sensors_editor.h"

namespace quelvarin {
namespace {

// A form made from a profile gives that profile back, bit for bit, so an
// edit that changes nothing changes no line of the file.
TEST(ProfileFormTest, GivesBackExactlyTheProfileItShows) {
    const std::vector<Profile> profiles = {
        {"PRT 1", "Lab 1, no. 7", TemperatureRange{-50.0, 0.1 + 0.2}, CvdCoefficients{100.0 / 3.0, kIecAbc}},
        {"PRT 2", "", std::nullopt, CvdCoefficients{99.99, CvdAlphaDeltaBeta{0.00385055, 1.49979, 0.10863}}},
        {"SPRT 1", "", std::nullopt,
         Its90Coefficients{25.54327, {{7, -2.982376094e-4, -2.347216137e-5, 5.058518333e-6, 0.0}, {4, 1e-5, -2e-6}}}},
        {"TC 1", "", TemperatureRange{0.0, 1000.0}, ThermocoupleDeviation{SensorType::N, {1.5, 0.04, -1e-5}}},
        {"NTC 1", "", std::nullopt, SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8}},
        {"NTC 2", "", TemperatureRange{-20.0, 80.0}, BetaModel{10000.0, 25.0, 3950.0}},
    };
    for (const Profile& p : profiles) {
        const auto back = ProfileForm(p).profile();
        ASSERT_TRUE(back) << p.name;
        EXPECT_TRUE(*back == p) << p.name;
        EXPECT_TRUE(ProfileForm(p).problems({}).empty()) << p.name;
    }
}

TEST(ProfileFormTest, CvdFormsFollowEachOtherAndTheTypedOneIsKept) {
    ProfileForm form(CurveKind::Cvd);
    form.SetText({"name"}, "PRT 3");
    // The nominal A, B, C give IEC 60751's α, δ, β.
    EXPECT_EQ(form.text({"alpha"}), "0.00385055");
    EXPECT_EQ(form.text({"delta"}), "1.49978574489359");
    form.SetText({"delta"}, "1.5");
    EXPECT_FALSE(form.cvdAsAbc());
    EXPECT_EQ(form.text({"B"}), "-5.775825e-07");
    form.SetText({"delta"}, "1.5x");  // the other side waits for a number
    EXPECT_EQ(form.text({"A"}), "");
    EXPECT_EQ(form.problems({}).at({"delta"}), "delta must be a number");
    form.SetText({"delta"}, "1.5");
    const auto p = form.profile();
    ASSERT_TRUE(p);
    const auto* given = std::get_if<CvdAlphaDeltaBeta>(&std::get<CvdCoefficients>(p->calibration).given);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->alpha, 0.00385055);
    EXPECT_EQ(given->delta, 1.5);
}

TEST(ProfileFormTest, KindsKeepWhatWasTypedAndSubRangesShift) {
    ProfileForm form(CurveKind::Beta);
    form.SetText({"beta"}, "3977");
    form.SetKind(CurveKind::Its90);
    ASSERT_EQ(form.subrangeCount(), 2);  // 4 and 7
    EXPECT_TRUE(form.AddSubrange());     // the lowest number not in use
    EXPECT_EQ(form.text({"number", 2}), "5");
    EXPECT_EQ(form.SubrangeLetters(2), "ab");
    form.SetText({"a", 2}, "1e-5");
    form.RemoveSubrange(0);
    EXPECT_EQ(form.subrangeCount(), 2);
    EXPECT_EQ(form.text({"number", 0}), "7");
    EXPECT_EQ(form.text({"number", 1}), "5");
    EXPECT_EQ(form.text({"a", 1}), "1e-5");
    EXPECT_EQ(form.text({"number", 2}), "");
    form.SetKind(CurveKind::Beta);
    EXPECT_EQ(form.text({"beta"}), "3977");
    form.SetKind(CurveKind::Its90);
    EXPECT_EQ(form.subrangeCount(), 2);
}

TEST(ProfileFormTest, DeviationTermsMayNotLeaveGaps) {
    ProfileForm form(CurveKind::Thermocouple);
    form.SetText({"name"}, "TC 2");
    form.SetText({"deviation", 2}, "1e-5");
    EXPECT_EQ(form.problems({}).at({"deviation"}), "c1 is empty: enter 0 for no term");
    form.SetText({"deviation", 1}, "0");
    ASSERT_TRUE(form.profile());
    EXPECT_EQ(std::get<ThermocoupleDeviation>(form.profile()->calibration).deviation,
              (std::vector<double>{0.0, 0.0, 1e-5}));
}

// The form's name field says what the file reader says: one name in any
// case and Unicode form, no invisible or control characters.
TEST(ProfileFormTest, NamesAreCheckedAsTheFileChecksThem) {
    const std::vector<Profile> others = {{"Ofen-\u00C4", "", std::nullopt, BetaModel{10000.0, 25.0, 3950.0}}};
    struct Case {
        const char* name;
        const char* problem;  // a part of it; "" for none
    };
    for (const Case& c : {
             Case{"ofen-a\u0308", "another profile is named \"ofen-a\u0308\" (names are the same in any case and"},
             Case{"OFEN-\u00E4", "another profile is named"},
             Case{"Ofen\u200B", "format characters (as U+200B, zero width space): it holds U+200B"},
             Case{"Ofen\u009B", "control characters (U+0080 to U+009F)"},
             Case{"\u212A", "is the built-in sensor type K"},
             Case{"Ofen-B", ""},
         }) {
        ProfileForm form(CurveKind::Beta);
        form.SetText({"name"}, c.name);
        const FieldProblems problems = form.problems(others);
        const auto found = problems.find({"name"});
        if (std::string_view(c.problem).empty()) {
            EXPECT_EQ(found, problems.end()) << c.name;
            continue;
        }
        ASSERT_NE(found, problems.end()) << c.name;
        EXPECT_NE(found->second.find(c.problem), std::string::npos) << found->second;
    }
}

struct JunctionCase {
    const char* name;
    ProfileConversion conversion;
    const char* entry;
    Units units;
    double junction;
    const char* figure;
};

class ThermocoupleProfileTest : public ::testing::TestWithParam<JunctionCase> {};

// Type K with c0 = 5 µV and c1 = 0.04 µV/°C: the meter reads E(t) − E(Tr) of
// the same wire, so the constant term cancels at every junction, 0 °C too.
TEST_P(ThermocoupleProfileTest, ReadsAgainstTheReferenceJunction) {
    const Profile k{"TC 3", "", std::nullopt, ThermocoupleDeviation{SensorType::K, {5.0, 0.04}}};
    const JunctionCase& c = GetParam();
    const ConvertedFigure figure = ConvertWithProfile(k, c.conversion, c.entry, {c.units, c.junction});
    EXPECT_EQ(figure.figure, c.figure) << figure.reason;
}

constexpr ProfileConversion kToEmf{Quantity::Emf, false};
constexpr ProfileConversion kFromEmf{Quantity::Emf, true};
constexpr Units kMicrovolt{};
constexpr Units kMillivolt{TemperatureUnit::Celsius, EmfScale::Millivolt};

INSTANTIATE_TEST_SUITE_P(
    Cases, ThermocoupleProfileTest,
    ::testing::Values(JunctionCase{"at_the_junction_0", kToEmf, "0", kMicrovolt, 0.0, "0.00"},
                      JunctionCase{"at_the_junction_23", kToEmf, "23", kMicrovolt, 23.0, "0.00"},
                      JunctionCase{"zero_reading", kFromEmf, "0", kMicrovolt, 0.0, "0.000"},
                      JunctionCase{"reading_at_500", kToEmf, "500", kMicrovolt, 0.0, "20664.29"},
                      JunctionCase{"in_millivolts", kToEmf, "500", kMillivolt, 0.0, "20.66429"},
                      JunctionCase{"back_from_millivolts", kFromEmf, "20.66429", kMillivolt, 0.0, "500.000"},
                      JunctionCase{"junction_outside", kToEmf, "500", kMicrovolt, 2000.0, "Error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelvarin
