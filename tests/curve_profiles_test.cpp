// Profiles of kind curve: a standard curve (ni-din, cu10, …) at the sensor's
// own R0 plus a deviation polynomial in ohms, read, refused, saved, converted
// and fitted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curves/calibrated.h"
#include "curves/rtd_curves.h"
#include "fit/fit.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"
#include "window/sensors_editor.h"

namespace quelvarin {
namespace {

Profile NiBath() {
    return {"Ni bath", "cert 7", TemperatureRange{-50.0, 150.0},
            RtdCurveDeviation{RtdCurveId::NiDin, 1000.2, {0.05, 0.001, -2e-6}}};
}

TEST(CurveProfiles, ReadsAnyCaseAndWritesBackTheSameProfile) {
    // Two sensors: the first spells the curve "NI-Din" and must still equal NiBath(); the second
    // has neither deviation nor range.
    const SensorsRead read = ParseSensorsText(
        "[[sensor]]\nname = \"Ni bath\"\nkind = \"curve\"\ncertificate = \"cert 7\"\n"
        "curve = \"NI-Din\"\nr0 = 1000.2\ndeviation = [0.05, 0.001, -2e-6]\nrange = [-50, 150]\n\n"
        "[[sensor]]\nname = \"Winding\"\nkind = \"curve\"\ncurve = \"cu10\"\nr0 = 9.035\n",
        "lab.toml");
    // Streams the first problem's text, so a failed parse shows its reason.
    ASSERT_TRUE(read.file) << read.problems.front().text();
    ASSERT_EQ(read.file->profiles.size(), 2U);
    EXPECT_EQ(read.file->profiles[0], NiBath());
    const Profile& plain = read.file->profiles[1];
    // A sensor without a deviation key reads as an empty deviation list, not as zeros.
    EXPECT_TRUE(std::get<RtdCurveDeviation>(plain.calibration).deviation.empty());
    // Without a range of its own it serves over the curve's.
    EXPECT_EQ(EffectiveRange(plain).lowest, InfoOf(RtdCurveId::Cu10).range.lowest);
    EXPECT_EQ(EffectiveRange(plain).highest, InfoOf(RtdCurveId::Cu10).range.highest);
    // Each profile is written alone and read back, so the written text holds one sensor and
    // profiles[0] must equal the original.
    for (const Profile& p : read.file->profiles) {
        const std::string text = ProfileText(p);
        const SensorsRead back = ParseSensorsText(text, "f");
        ASSERT_TRUE(back.file) << text;
        EXPECT_EQ(back.file->profiles[0], p) << text;
    }
    // The curve is written by its own name; no deviation, no deviation key.
    EXPECT_NE(ProfileText(NiBath()).find("curve = \"ni-din\"\n"), std::string::npos);
    EXPECT_EQ(ProfileText(plain).find("deviation"), std::string::npos);
}

struct Refusal {
    const char* what;
    const char* keys;  // the lines after name and kind
    int line;
    // Columns point at the value, one past "key = ": for example "curve = " is 8 characters, so
    // the curve's value is column 9, r0's is 6 and deviation's is 13; an unknown key points at its
    // own column 1.
    int column;
    // Only a fragment of the message is checked, so the rest of its wording may change freely.
    const char* message;  // a part of it
};

TEST(CurveProfiles, EveryRefusalSaysWhereAndWhy) {
    // clang-format off
    const Refusal refusals[] = {
        {"unknown curve", "curve = \"ni-foo\"\nr0 = 100\n", 4, 9, "unknown curve \"ni-foo\"; curve is one of pt392"},
        {"curve not a string", "curve = 100\nr0 = 100\n", 4, 9, "curve must be a string"},
        {"missing curve", "r0 = 100\n", 1, 1, "missing curve: one of pt392"},
        {"missing r0", "curve = \"ni-din\"\n", 1, 1, "missing r0"},
        {"r0 of 0", "curve = \"ni-din\"\nr0 = 0\n", 5, 6, "r0 must be above 0"},
        {"r0 not finite", "curve = \"ni-din\"\nr0 = inf\n", 5, 6, "r0 must be a finite number"},
        {"deviation not finite", "curve = \"ni-din\"\nr0 = 100\ndeviation = [0, nan]\n", 6, 13,
         "deviation must hold finite numbers"},
        {"deviation of six terms", "curve = \"ni-din\"\nr0 = 100\ndeviation = [0, 0, 0, 0, 0, 1e-15]\n", 6, 13,
         "at most 5 coefficients"},
        {"deviation not numbers", "curve = \"ni-din\"\nr0 = 100\ndeviation = [\"a\"]\n", 6, 13,
         "deviation must be a list of numbers"},
        {"key of another kind", "curve = \"ni-din\"\nr0 = 100\ntype = \"K\"\n", 6, 1,
         "unknown key \"type\"; curve takes"},
        {"range beyond the curve's", "curve = \"ni-din\"\nr0 = 100\nrange = [-100, 150]\n", 6, 9,
         "within -60 to 250 \u00B0C, the range of curve ni-din"},
        {"resistance below 0", "curve = \"ni-din\"\nr0 = 100\ndeviation = [-80]\nrange = [-60, 0]\n", 7, 9,
         "must stay above 0"},
        {"slope turns", "curve = \"cu-gost\"\nr0 = 100\ndeviation = [0, -0.2, 0.002]\n", 1, 1,
         "not monotonic over the range"},
    };
    // clang-format on
    for (const Refusal& r : refusals) {
        const std::string text = std::string("[[sensor]]\nname = \"x\"\nkind = \"curve\"\n") + r.keys;
        const SensorsRead read = ParseSensorsText(text, "lab.toml");
        EXPECT_FALSE(read.file) << r.what;
        // ASSERT rather than EXPECT, because front() on an empty list must not run.
        ASSERT_FALSE(read.problems.empty()) << r.what;
        const FileProblem& p = read.problems.front();
        EXPECT_EQ(p.line, r.line) << r.what << ": " << p.text();
        EXPECT_EQ(p.column, r.column) << r.what << ": " << p.text();
        EXPECT_NE(p.message.find(r.message), std::string::npos) << r.what << ": " << p.text();
    }
    // A curve's name is no profile's name.
    const SensorsRead named =
        ParseSensorsText("[[sensor]]\nname = \"CU10\"\nkind = \"curve\"\ncurve = \"cu10\"\nr0 = 9\n", "f");
    ASSERT_FALSE(named.problems.empty());
    EXPECT_NE(named.problems.front().message.find("is the curve cu10"), std::string::npos);
}

TEST(CurveProfiles, EditingAValueKeepsEveryOtherByte) {
    const std::string text =
        "# bench sensors\n[[sensor]]\nname = \"Ni bath\"   # the big one\nkind = \"curve\"\ncurve = \"Ni-DIN\"\n"
        "r0 = 1000.20\ndeviation = [0.05, 1.0e-3]  # 2024\n\n# end\n";
    const SensorsRead read = ParseSensorsText(text, "f");
    ASSERT_TRUE(read.file) << read.problems.front().text();
    // SlotsOf pairs each profile with the texts typed for its values; the writer takes both the
    // edited profile and that map.
    std::vector<ProfileSlot> slots = SlotsOf(*read.file);
    auto& k = std::get<RtdCurveDeviation>(slots[0].profile.calibration);
    k.deviation[1] = 1.5e-3;
    // The typed text, "1.50e-3", is what gets written, while untouched values keep their original
    // bytes, such as "1000.20" and "Ni-DIN", along with the comments and spacing.
    slots[0].typed[{"deviation", 1}] = "1.50e-3";
    EXPECT_EQ(SensorsFileText(*read.file, slots),
              "# bench sensors\n[[sensor]]\nname = \"Ni bath\"   # the big one\nkind = \"curve\"\ncurve = \"Ni-DIN\"\n"
              "r0 = 1000.20\ndeviation = [0.05, 1.50e-3]  # 2024\n\n# end\n");
    // Another curve is written in its own spelling; no deviation drops the line.
    k.curve = RtdCurveId::NiTk5000;
    k.deviation.clear();
    // Clears the typed texts so that no stale spelling of the old deviation remains.
    slots[0].typed.clear();
    // The deviation line goes away together with its trailing comment; every other line is
    // unchanged.
    EXPECT_EQ(SensorsFileText(*read.file, slots),
              "# bench sensors\n[[sensor]]\nname = \"Ni bath\"   # the big one\nkind = \"curve\"\n"
              "curve = \"ni-tk5000\"\nr0 = 1000.20\n\n# end\n");
}

TEST(CurveProfiles, ConvertsBothWaysOverEveryCurve) {
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        const double r0 = info.defaultR0;
        // Without deviation it is the curve itself, bit for bit.
        const auto bare = MakeCalibratedCurve("bare", RtdCurveDeviation{id, r0, {}}, info.range);
        const auto reference = MakeRtdCurve(id, r0);
        // The deviation is scaled by R0, so it has the same relative size on a 10 Ω copper curve
        // as on a 1000 Ω nickel one.
        const std::vector<double> d = {0.001 * r0, 2e-5 * r0, -1e-8 * r0};
        const auto curve = MakeCalibratedCurve("cal", RtdCurveDeviation{id, r0, d}, info.range);
        ASSERT_EQ(curve->quantity(), Quantity::Resistance);
        // Walks the whole degrees from ceil(lowest) to highest, so a range with a fractional lower
        // end starts at its first whole degree.
        for (int t = static_cast<int>(std::ceil(info.range.lowest)); t <= static_cast<int>(info.range.highest); ++t) {
            const double c = t;
            EXPECT_EQ(bare->Value(c), reference->Value(c)) << info.name << " " << t;
            // The deviation adds to the scaled ratio: R = R0·W(t) + d0 + d1·t + d2·t².
            EXPECT_DOUBLE_EQ(curve->Value(c), r0 * RtdRatio(id, c) + d[0] + d[1] * c + d[2] * c * c)
                << info.name << " " << t;
            const CurveInverse back = curve->Temperature(curve->Value(c));
            ASSERT_TRUE(back.celsius) << info.name << " " << t;
            // Ni120's printed segments step down at some joints (0.00086 ohm
            // at 90 °C): a value there belongs to the segment below too, and
            // the lower temperature answers.
            const double tolerance = id == RtdCurveId::Ni120 ? 2e-3 : 1e-9;
            EXPECT_NEAR(*back.celsius, c, tolerance) << info.name << " " << t;
        }
        // Half a unit of the last decimal (0.0001 ohm) beyond an end reads as
        // the end; more is outside, on its side.
        const double lo = curve->Value(info.range.lowest);
        const double hi = curve->Value(info.range.highest);
        // 0.00004 Ω is under half of 0.0001 Ω, so it snaps to the end exactly; 0.001 Ω is past
        // that half and fails on its own side.
        EXPECT_EQ(curve->Temperature(lo - 0.00004).celsius, info.range.lowest) << info.name;
        EXPECT_EQ(curve->Temperature(hi + 0.00004).celsius, info.range.highest) << info.name;
        EXPECT_EQ(curve->Temperature(lo - 0.001).failure, CurveFailure::Below) << info.name;
        EXPECT_EQ(curve->Temperature(hi + 0.001).failure, CurveFailure::Above) << info.name;
        // 0.01 °C past the top gives NaN rather than an extrapolated value.
        EXPECT_TRUE(std::isnan(curve->Value(info.range.highest + 0.01))) << info.name;
    }
}

// Where Ni120's printed segments step up (120 °C) a value in the step reads
// as the joint; where they step down (90 °C) the segment below answers first.
TEST(CurveProfiles, JointsOfPrintedSegmentsAnswerOneTemperature) {
    // An R0 of 120 with d0 = 0.01 over -80 to 260 °C.
    const auto curve = MakeCalibratedCurve("", RtdCurveDeviation{RtdCurveId::Ni120, 120.0, {0.01}}, {-80.0, 260.0});
    // RtdRatioEndingAt takes the segment that ends at the joint, so below120 is the lower
    // segment's value at 120 °C and above120 is the upper segment's.
    const double below120 = 120.0 * RtdRatioEndingAt(RtdCurveId::Ni120, 120.0) + 0.01;
    const double above120 = curve->Value(120.0);
    ASSERT_LT(below120, above120);
    // A value inside the step, here its midpoint, has no root in either segment and reads as the
    // joint itself.
    EXPECT_EQ(curve->Temperature(0.5 * (below120 + above120)).celsius, 120.0);
    EXPECT_EQ(curve->Temperature(above120).celsius, 120.0);
    // At 90 °C the segments step down, so the upper segment's value there is already reached by
    // the lower segment just below 90 °C; that lower temperature is the answer.
    const auto at90 = curve->Temperature(curve->Value(90.0)).celsius;
    ASSERT_TRUE(at90);
    EXPECT_LT(*at90, 90.0);
    EXPECT_GT(*at90, 89.998);
    // Confirms that the answer solves the lower segment's equation.
    EXPECT_NEAR(120.0 * RtdRatioEndingAt(RtdCurveId::Ni120, *at90) + 0.01, curve->Value(90.0), 1e-9);
}

TEST(CurveProfiles, FitReproducesAKnownDeviation) {
    struct Case {
        RtdCurveId curve;
        double r0;
        std::vector<double> deviation;
        std::vector<double> at;
    };
    const Case cases[] = {
        {RtdCurveId::NiDin, 1000.0, {0.35, 0.0021, -3e-6}, {-50, 0, 100, 200}},
        {RtdCurveId::Cu10, 9.035, {0.004, 1.2e-5}, {-20, 40, 120}},
        {RtdCurveId::Ni120, 120.0, {-0.02}, {25}},
        {RtdCurveId::Pt392, 500.0, {0.11, -4e-4, 2e-7, -1e-10}, {-150, 0, 150, 400, 700}},
    };
    for (const Case& c : cases) {
        const RtdCurveDeviation known{c.curve, c.r0, c.deviation};
        const auto curve = MakeCalibratedCurve("", known, InfoOf(c.curve).range);
        FitRequest request;
        request.kind = CurveKind::NamedCurve;
        request.curve = c.curve;
        request.r0 = c.r0;
        // The degree is one less than the number of terms; Cu10 gets three points for two terms,
        // while Ni120 gets exactly one point for its single term.
        request.degree = static_cast<int>(c.deviation.size()) - 1;
        for (double t : c.at) request.points.push_back({t, curve->Value(t), "", 0.0});
        const FitResult fit = Fit(request);
        ASSERT_TRUE(fit.calibration) << InfoOf(c.curve).name << ": " << fit.problem;
        const auto& got = std::get<RtdCurveDeviation>(*fit.calibration);
        EXPECT_EQ(got.curve, c.curve);
        EXPECT_EQ(got.r0, c.r0);
        ASSERT_EQ(got.deviation.size(), c.deviation.size());
        for (std::size_t i = 0; i < c.deviation.size(); ++i) {
            // The tolerance shrinks a hundredfold per power, because dᵢ multiplies tⁱ with t in
            // the hundreds: about 1e-9 for d0 and 1.1e-11 for d1, down to a floor of 1e-12.
            EXPECT_NEAR(got.deviation[i], c.deviation[i], 1e-9 * std::pow(10.0, -2.0 * static_cast<double>(i)) + 1e-12)
                << InfoOf(c.curve).name << " d" << i;
        }
        for (const PointFit& p : fit.points) EXPECT_NEAR(p.residual, 0.0, 1e-9);
        // The range is the points' span.
        if (c.at.size() > 1) {
            ASSERT_TRUE(fit.range);
            // The points are listed in rising order, so front() and back() are the ends of the
            // span.
            EXPECT_EQ(fit.range->lowest, c.at.front());
            EXPECT_EQ(fit.range->highest, c.at.back());
        }
    }
}

TEST(CurveProfiles, FitRefusalsSayWhatIsWrong) {
    // Builds a ni-din request from the given points alone, leaving degree, R0 and range at their
    // defaults.
    auto request = [](std::vector<FitPoint> points) {
        FitRequest r;
        r.kind = CurveKind::NamedCurve;
        r.curve = RtdCurveId::NiDin;
        r.points = std::move(points);
        return r;
    };
    struct Case {
        FitRequest request;
        const char* says;
    };
    // 300 °C lies beyond ni-din's range of -60 to 250 °C.
    FitRequest outside = request({{0, 100.0, "", 0}, {300, 250.0, "", 0}});
    FitRequest negative = request({{0, -1.0, "", 0}});
    FitRequest degree = request({{0, 100.0, "", 0}});
    degree.degree = 5;
    // Degree 2 has three terms, d0 to d2, and two points cannot fix them.
    FitRequest few = request({{0, 100.0, "", 0}, {100, 161.8, "", 0}});
    few.degree = 2;
    FitRequest r0 = request({{0, 100.0, "", 0}});
    r0.r0 = -5.0;
    // Two readings 0.0001 ohm apart across 0.001 °C cannot fix a slope.
    FitRequest close = request({{20.0, 111.2345, "", 0}, {20.001, 111.2351, "", 0}});
    close.validRange = TemperatureRange{-60.0, 250.0};
    const Case cases[] = {
        {outside, "300 \u00B0C lies outside the range of curve ni-din"},
        {negative, "must be above 0"},
        {degree, "the degree must be 0 to 4, not 5"},
        {few, "curve needs at least 3 points for d0, d1 and d2; 2 given"},
        {r0, "R0 must be a resistance above 0"},
        {close, "last digit"},
    };
    for (const Case& c : cases) {
        const FitResult fit = Fit(c.request);
        // Each case must yield no calibration and a problem containing its phrase.
        EXPECT_FALSE(fit.calibration) << c.says;
        EXPECT_NE(fit.problem.find(c.says), std::string::npos) << fit.problem;
    }
}

TEST(CurveProfiles, TheFormEditsACurveProfile) {
    ProfileForm form(CurveKind::NamedCurve);
    const std::vector<FieldId> fields = form.fields();
    EXPECT_NE(std::find(fields.begin(), fields.end(), FieldId{"curve"}), fields.end());
    // A new form starts on ni-din with an R0 of 100.
    EXPECT_EQ(form.text({"curve"}), "ni-din");
    EXPECT_EQ(form.text({"r0"}), "100");
    form.SetText({"name"}, "Winding");
    form.SetText({"curve"}, "CU10");
    form.SetText({"r0"}, "9,035");
    // Only d1 is typed, which leaves d0 blank ahead of a filled term.
    form.SetText({"deviation", 1}, "1.2e-5");
    // A blank term before one typed is refused; 0 is a term.
    EXPECT_EQ(form.problems({}).at({"deviation"}), "d0 is empty: enter 0 for no term");
    // Typing 0 makes d0 a real term, which clears the problem.
    form.SetText({"deviation", 0}, "0");
    EXPECT_TRUE(form.problems({}).empty());
    const auto p = form.profile();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->calibration, Calibration(RtdCurveDeviation{RtdCurveId::Cu10, 9.035, {0.0, 1.2e-5}}));
    EXPECT_EQ(form.typed().at({"r0"}), "9.035");
    // With no range of its own, the form offers the chosen curve's range.
    EXPECT_EQ(form.defaultRange()->lowest, InfoOf(RtdCurveId::Cu10).range.lowest);

    form.SetText({"curve"}, "cu11");
    EXPECT_NE(form.problems({}).at({"curve"}).find("curve must be one of pt392"), std::string::npos);
    form.SetText({"curve"}, "cu10");
    // A range beyond cu10's own is refused, and the message names the curve.
    form.SetText({"range", 0}, "-100");
    form.SetText({"range", 1}, "100");
    EXPECT_NE(form.problems({}).at({"range"}).find("the range of curve cu10"), std::string::npos);

    // A profile shown again gives back its own texts.
    const ProfileForm shown(NiBath());
    EXPECT_EQ(shown.text({"curve"}), "ni-din");
    // NiBath's third term, -2e-6, is shown as "-2e-06".
    EXPECT_EQ(shown.text({"deviation", 2}), "-2e-06");
    // The form built from a profile gives back an equal profile.
    EXPECT_EQ(shown.profile(), NiBath());
}

}  // namespace
}  // namespace quelvarin
