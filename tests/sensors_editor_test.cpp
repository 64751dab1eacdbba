// The Calibrated Sensors window's model: forms that give back exactly the
// profile they show, and thermocouple conversions against a reference
// junction.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// Messages name a field by its label on the form, and a number beyond a
// double's range is said to be too large, not no number.
TEST(ProfileFormTest, MessagesUseTheFormsLabels) {
    struct Case {
        CurveKind kind;
        FieldId field;
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{CurveKind::Cvd, {"r0"}, "0", "R0 must be above 0"},
                          Case{CurveKind::Cvd, {"r0"}, "1e999", "R0 is too large (at most about 1.8e308)"},
                          Case{CurveKind::Cvd, {"A"}, "-1e999", "A is too large (at most about 1.8e308)"},
                          Case{CurveKind::Cvd, {"alpha"}, "0", "\u03B1 must not be 0"},
                          Case{CurveKind::Cvd, {"beta"}, "x", "\u03B2 must be a number"},
                          Case{CurveKind::Its90, {"rtpw"}, "-25", "Rtpw must be above 0"},
                          Case{CurveKind::Beta, {"beta"}, "0", "\u03B2 must not be 0"},
                          Case{CurveKind::Beta, {"r0"}, "abc", "R0 must be a number"}}) {
        ProfileForm form(c.kind);
        form.SetText({"name"}, "P");
        form.SetText(c.field, c.text);
        const FieldProblems problems = form.problems({});
        ASSERT_TRUE(problems.contains(c.field)) << c.text;
        EXPECT_EQ(problems.at(c.field), c.message);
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
    EXPECT_EQ(form.problems({}).at({"delta"}), "\u03B4 must be a number");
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

// Editing one field and saving changes that value alone, written as typed;
// every other line and value of the profile keeps its bytes.
TEST(SensorsEditorSave, OneFieldEditedChangesOneValueAsTyped) {
    std::string folder = ::testing::TempDir() + "quelvarin-editor-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/sensors.toml";
    const std::string original =
        "# The SPRT.\n[[sensor]]\nname = \"SPRT 5187\"   # in the bath\nkind = \"its90\"\nrange = [-80, 0]\n"
        "rtpw = 25.5548\n[[sensor.subrange]]\nnumber = 4  # argon point to TPW\na = -1.5e-4\nb = -1.2e-5\n";
    auto read = [&path] {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    struct Case {
        const char* what;
        const char* key;
        int index;
        std::string typed;
        std::string before, after;  // the text replaced
    };
    const Case cases[] = {
        {"a value changed", "rtpw", -1, "25.55480", "rtpw = 25.5548", "rtpw = 25.55480"},
        {"the same value with the certificate's digits", "b", 0, "-1.20e-5", "b = -1.2e-5", "b = -1.20e-5"},
        {"one end of the range", "range", 1, "-0.50", "[-80, 0]", "[-80, -0.50]"},
        // A decimal comma is typed as a person writes it; TOML takes the point.
        {"a decimal comma", "rtpw", -1, "25,55480", "rtpw = 25.5548", "rtpw = 25.55480"},
        {"a decimal comma in the range", "range", 0, "-80,5", "[-80, 0]", "[-80.5, 0]"},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << original;
        SensorsEditor editor(path, false);
        ASSERT_TRUE(editor.readable()) << c.what << ": " << editor.fileProblems().front().text();
        editor.Select(0);
        ASSERT_TRUE(editor.Edit()) << c.what;
        editor.editForm()->SetText(FieldId{c.key, c.index}, c.typed);
        EXPECT_TRUE(editor.canSave()) << c.what;
        const SensorsEditor::SaveOutcome outcome = editor.Save();
        EXPECT_TRUE(outcome.saved) << c.what << ": " << outcome.message;
        std::string expected = original;
        expected.replace(expected.find(c.before), c.before.size(), c.after);
        EXPECT_EQ(read(), expected) << c.what;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quelvarin
