/*
 * Tests of the fit command, run through Cli, which returns the exit status, standard output and
 * standard error of one run. The first group checks what is printed: the exact block for an its90
 * fit, that each kind's block parses back with ParseSensorsText, and which refusals exit with
 * kExitUsage, print nothing and name their reason. The CliFitSave fixture gives every save test a
 * new temporary folder holding a copy of the sample sensors file, read once into sample_. The save
 * tests can then compare the file after the run with that copy, byte for byte or line by line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_support.h"
#include "fit/fit.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"

namespace quelvarin {
namespace {

using testing_support::Cli;
using testing_support::CliRun;

// Reads in binary mode so that the comparisons with sample_ see every byte, line ends included; a
// path that does not open gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on '\n' and drops it: "a\nb\n" and "a\nb" both give {"a", "b"}, so a final newline adds
// no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The printed block is the profile as saved, with one comment per point.
TEST(CliFit, PrintsTheProfileAndEachPointsResidual) {
    // Range 7 takes three coefficients, a, b and c, and three readings are given, so each printed
    // residual is zero.
    const CliRun r = Cli({"fit", "its90", "--range", "7", "--rtpw", "2.5534637", "--name", "SPRT 1", "Sn=1.89259628",
                          "zn=2.56855103", "660.323=3.37543469"});
    // The error text is streamed into the failure message so that a refused run shows its reason.
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "[[sensor]]\n"
              "name = \"SPRT 1\"\n"
              "kind = \"its90\"\n"
              "rtpw = 2.5534637\n"
              "[[sensor.subrange]]\n"
              "number = 7\n"
              "a = -0.0002137153754\n"
              "b = -1.432517893e-05\n"
              "c = 1.088497705e-06\n"
              "# Sn (231.928 \u00B0C): W = 1.89259628, fitted 1.8925962800, residual 0.0000000000 (0.000 mK)\n"
              "# Zn (419.527 \u00B0C): W = 2.56855103, fitted 2.5685510300, residual 0.0000000000 (0.000 mK)\n"
              "# 660.323 \u00B0C: W = 3.37543469, fitted 3.3754346900, residual 0.0000000000 (0.000 mK)\n"
              "# a last-digit change of any reading moves the curve by at most 0.0032 mK over 0 \u00B0C to 660.323 "
              "\u00B0C\n");
    EXPECT_EQ(r.err, "");
}

// points is the number of T=VALUE readings in args, and kind is what KindOf should report for the
// parsed profile.
struct KindCase {
    std::vector<std::string_view> args;
    CurveKind kind;
    std::size_t points;
};

// One example per kind, as the README gives them: each prints a block that
// reads back as a profile with the coefficients the fit found.
TEST(CliFit, EveryKindPrintsAProfileThatReadsBack) {
    // Each case's expected comment count is points + 1; for the cvd case, 5 readings give 6 lines
    // starting with "# ".
    const KindCase cases[] = {
        {{"fit", "cvd", "0=100.0000", "100=138.5055", "200=175.8560", "-100=60.2558", "400=247.0920"},
         CurveKind::Cvd,
         5},
        {{"fit", "its90", "--range", "11", "--rtpw", "25.5", "--resistance", "Ga=28.51235"}, CurveKind::Its90, 1},
        {{"fit", "steinhart-hart", "--unit", "F", "32=32650", "77=10000", "212=678.4"}, CurveKind::SteinhartHart, 3},
        {{"fit", "beta", "--t0", "25", "0=32650", "50=3601", "85=1451"}, CurveKind::Beta, 3},
        {{"fit", "thermocouple", "--type", "K", "--ref-junction", "23", "--degree", "2", "200=7228", "500=19707",
          "800=32361", "1000=40463"},
         CurveKind::Thermocouple,
         4},
        {{"fit", "curve", "--curve", "NI-DIN", "--r0", "1000", "0=1000.5000", "100=1618.4850", "200=2407.5000"},
         CurveKind::NamedCurve,
         3},
    };
    for (const KindCase& c : cases) {
        const CliRun r = Cli(c.args);
        ASSERT_EQ(r.status, kExitOk) << c.args[1] << ": " << r.err;
        // "output" is the name given to the text being parsed; when parsing fails, back.file is
        // empty and problems holds at least the first problem, which the next assertion prints.
        const SensorsRead back = ParseSensorsText(r.out, "output");
        ASSERT_TRUE(back.file) << c.args[1] << ": " << back.problems.front().text() << "\n" << r.out;
        ASSERT_EQ(back.file->profiles.size(), 1U);
        EXPECT_EQ(KindOf(back.file->profiles[0]), c.kind);
        std::size_t comments = 0;
        // Only lines starting with "# " are counted, so table headers and key lines such as
        // "[[sensor]]" or "a = ..." never add to the count.
        for (const std::string& line : Lines(r.out)) comments += line.starts_with("# ") ? 1 : 0;
        // One a point, and what a last-digit change does.
        EXPECT_EQ(comments, c.points + 1) << r.out;
    }
}

// says is searched for inside standard error, so it can be just the part of the message that names
// the reason.
struct RefusalCase {
    std::vector<std::string_view> args;
    std::string says;
};

TEST(CliFit, RefusalsExitWithStatus2AndSayWhy) {
    const RefusalCase cases[] = {
        {{"fit", "spline", "0=1"}, "unknown kind 'spline'; choose one of: cvd its90 thermocouple steinhart-hart beta"},
        {{"fit", "cvd", "0=100", "100=138.5"}, "cvd needs at least 3 points for R0, A and B; 2 given"},
        {{"fit", "cvd", "0=100", "100=138.5", "100=138.6"}, "two points at the same temperature"},
        {{"fit", "cvd", "0=100", "100=138.5", "900=400"}, "900 \u00B0C lies outside the range of cvd"},
        {{"fit", "cvd", "0=100", "0.001=100.0004", "0.002=100.0008"}, "ill-conditioned"},
        {{"fit", "cvd", "0=100", "100=138.5", "200=165"}, "not monotonic"},
        {{"fit", "cvd", "0=100", "100"}, "a point is T=VALUE, not '100'"},
        {{"fit", "its90", "--range", "7", "--rtpw", "25", "Sn=1.89", "Zn=2.56", "Xe=3"}, "unknown fixed point 'Xe'"},
        {{"fit", "its90", "--range", "8", "--rtpw", "25", "Sn=1.89", "Al=3.37"},
         "Al (660.323 \u00B0C) belongs to another"},
        {{"fit", "its90", "--rtpw", "25", "Sn=1.89"}, "its90 needs --range N"},
        {{"fit", "its90", "--range", "12", "--rtpw", "25", "Sn=1.89"}, "--range takes a whole number from 4 to 11"},
        {{"fit", "its90", "--range", "9", "Sn=1.89"}, "its90 needs --rtpw R"},
        {{"fit", "cvd", "--type", "K", "0=100"}, "--type applies to thermocouple fits only"},
        {{"fit", "thermocouple", "--type", "PT100", "0=0"}, "--type takes a thermocouple type"},
        {{"fit", "thermocouple", "--type", "K", "--degree", "5", "0=0"}, "--degree takes a whole number from 1 to 4"},
        {{"fit", "cvd", "--save", "pt-100", "0=100", "100=138.5", "200=175.8"}, "built-in sensor"},
        {{"fit", "cvd", "--name", "a", "--save", "b", "0=100"}, "give one name"},
        {{"fit", "steinhart-hart", "0=3602.1", "25=10000.4", "50=32651.2"}, "pole in its slope"},
        {{"fit", "cvd", "--valid-range", "-200:850", "--", "0=100.0000", "0.5=100.1954", "1=100.3908"},
         "last digit of the readings at 0 \u00B0C, 0.5 \u00B0C or 1 \u00B0C"},
        {{"fit", "cvd", "--valid-range", "300", "0=100.0000", "100=138.5055", "200=175.8560"},
         "--valid-range takes LO:HI"},
        {{"fit", "cvd", "--valid-range", "50:400", "0=100.0000", "100=138.5055", "200=175.8560"},
         "must hold every point"},
        {{"fit", "cvd", "0=1e-320", "100=138.5055", "200=175.8560"}, "below 1e-307"},
        {{"fit", "curve", "0=100"}, "curve needs --curve NAME, one of pt392"},
        {{"fit", "curve", "--curve", "ni-foo", "0=100"}, "--curve takes one of pt392"},
        {{"fit", "curve", "--curve", "ni-din", "--r0", "0", "0=100"}, "--r0: R0 must be a resistance above 0"},
        {{"fit", "curve", "--curve", "ni-din", "--degree", "5", "0=100"}, "--degree takes a whole number from 0 to 4"},
        {{"fit", "cvd", "--curve", "ni-din", "0=100"}, "--curve applies to curve fits only"},
        {{"fit", "beta", "--r0", "100", "0=100"}, "--r0 applies to curve fits only"},
        {{"fit", "cvd", "--degree", "2", "0=100"}, "--degree applies to thermocouple and curve fits only"},
        {{"fit", "curve", "--curve", "cu10", "0=9.035", "300=20"}, "300 \u00B0C lies outside the range of curve cu10"},
    };
    // Each refusal must exit with kExitUsage and leave standard output empty, so no partial
    // profile block is printed before the error.
    for (const RefusalCase& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.says;
        EXPECT_EQ(r.out, "") << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A folder of its own holding a copy of the sample sensors file.
class CliFitSave : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from an unmodified copy of the sample in a
    // folder no other test uses.
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quelvarin-fit-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX inside pattern's own buffer, so afterwards pattern
        // holds the name of the folder it created; nullptr means no folder was made, and the
        // ASSERT ends the test there.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/sensors.toml";
        sample_ = ReadFile(std::string(QUELVARIN_TEST_DATA) + "/sensors.toml");
        // An empty sample would make every starts_with(sample_) check pass trivially, so a missing
        // or unreadable sample file stops the test here.
        ASSERT_FALSE(sample_.empty());
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before any Cli run reads it.
        std::ofstream(path_, std::ios::binary) << sample_;
    }
    // Removes the folder and everything in it, including any file a save wrote.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
    std::string path_;
    std::string sample_;
};

// A new name is added to the file: the saved file must start with every byte of the sample, so the
// new block can only have been added after it.
TEST_F(CliFitSave, AddingAProfileKeepsEveryLineOfTheFile) {
    const CliRun r = Cli({"fit", "cvd", "--sensors", path_, "--save", "PRT 77", "0=100.0021", "100=138.5102",
                          "200=175.8611", "-100=60.2561"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string saved = ReadFile(path_);
    ASSERT_TRUE(saved.starts_with(sample_));  // every byte of the file as it was
    const SensorsRead back = ReadSensorsFile(path_);
    ASSERT_TRUE(back.file) << back.problems.front().text();
    // The lookup spells the name in lower case while the save used "PRT 77", so this test relies
    // on FindProfile matching names without regard to case.
    const auto index = FindProfile(back.file->profiles, "prt 77");
    ASSERT_TRUE(index);
    // The printed block is what was saved.
    const SensorsRead printed = ParseSensorsText(r.out, "output");
    ASSERT_TRUE(printed.file) << r.out;
    // The block printed to standard output and the profile read back from the file must compare
    // equal as Profile values.
    EXPECT_EQ(printed.file->profiles.at(0), back.file->profiles[*index]);
}

// A curve fit saved, then fitted again over it: the second replaces the
// first's deviation and keeps its curve's name as the file spells it.
TEST_F(CliFitSave, ACurveFitIsSavedAndRefitted) {
    // The first save adds a new curve profile, and the unchanged prefix shows the sample's lines
    // were kept.
    const CliRun first = Cli({"fit", "curve", "--curve", "ni-din", "--r0", "1000", "--sensors", path_, "--save",
                              "Ni bath", "0=1000.5000", "100=1618.4850", "200=2407.5000"});
    ASSERT_EQ(first.status, kExitOk) << first.err;
    EXPECT_TRUE(ReadFile(path_).starts_with(sample_));
    // The refit uses another case of the same name and --degree 1, and it must replace the profile
    // rather than add a second one.
    const CliRun again = Cli({"fit", "curve", "--curve", "ni-din", "--r0", "1000", "--degree", "1", "--sensors", path_,
                              "--save", "ni BATH", "0=1000.4000", "100=1618.3900", "200=2407.4000"});
    ASSERT_EQ(again.status, kExitOk) << again.err;
    EXPECT_NE(again.out.find("replaced the curve profile of that name"), std::string::npos) << again.out;
    const SensorsRead back = ReadSensorsFile(path_);
    ASSERT_TRUE(back.file) << back.problems.front().text();
    const auto index = FindProfile(back.file->profiles, "Ni bath");
    ASSERT_TRUE(index);
    const Profile& p = back.file->profiles[*index];
    // The name keeps the spelling written by the first save, not the "ni BATH" of the refit.
    EXPECT_EQ(p.name, "Ni bath");
    const auto& k = std::get<RtdCurveDeviation>(p.calibration);
    EXPECT_EQ(k.curve, RtdCurveId::NiDin);
    // A degree 1 deviation has two coefficients: a constant and a slope.
    ASSERT_EQ(k.deviation.size(), 2U);
    // The refit reads 1000.4 at 0 °C against an R0 of 1000, so the constant term of the deviation
    // is about 0.4 Ω.
    EXPECT_NEAR(k.deviation[0], 0.4, 0.01);
    ASSERT_TRUE(p.range);
    // With no --valid-range given, the range ends at the highest fitted point, 200 °C.
    EXPECT_EQ(p.range->highest, 200.0);
    // Another kind's profile is replaced only when asked.
    const CliRun other = Cli({"fit", "beta", "--sensors", path_, "--save", "Ni bath", "0=32650", "50=3601"});
    EXPECT_EQ(other.status, kExitUsage);
    EXPECT_NE(other.err.find("of another kind (curve)"), std::string::npos) << other.err;
}

TEST_F(CliFitSave, ReplacingAProfileChangesOnlyItsLines) {
    const SensorsRead before = ReadSensorsFile(path_);
    ASSERT_TRUE(before.file);
    const auto index = FindProfile(before.file->profiles, "PRT-4411");
    ASSERT_TRUE(index);
    // Holds the profile's first and last line as zero-based, inclusive indices into
    // Lines(sample_), taken before the refit rewrites the file.
    const LineSpan span = before.file->spans[*index];

    // The fit serves the points' span unless --valid-range widens it; here
    // it keeps the span the certificate states.
    const CliRun r = Cli({"fit", "cvd", "--sensors", path_, "--save", "prt-4411", "--valid-range", "-80:300",
                          "0=100.0123", "100=138.5110", "200=175.8622"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> was = Lines(sample_);
    const std::vector<std::string> now = Lines(ReadFile(path_));
    // The lines before and after the profile's block, byte for byte.
    const std::size_t oldLength = span.last - span.first + 1;
    // The sizes are unsigned, so this check comes first; without it a shorter result would wrap
    // newLength around to a huge value.
    ASSERT_GE(now.size() + oldLength, was.size());
    const std::size_t newLength = now.size() + oldLength - was.size();
    for (std::size_t i = 0; i < span.first; ++i) EXPECT_EQ(now[i], was[i]) << "line " << i + 1;
    for (std::size_t i = span.last + 1; i < was.size(); ++i) {
        EXPECT_EQ(now[i - oldLength + newLength], was[i]) << "line " << i + 1;
    }
    const SensorsRead after = ReadSensorsFile(path_);
    ASSERT_TRUE(after.file) << after.problems.front().text();
    ASSERT_EQ(after.file->profiles.size(), before.file->profiles.size());
    const Profile& fitted = after.file->profiles[*index];
    EXPECT_EQ(fitted.name, "PRT-4411");  // as the file spells it
    // The cvd R0 equals the 0 °C reading exactly, 100.0123.
    EXPECT_EQ(std::get<CvdCoefficients>(fitted.calibration).r0, 100.0123);
    // A refit of the same kind keeps the certificate, and a range that stays
    // the same keeps its line (and comment); it says it replaced the profile.
    EXPECT_EQ(fitted.certificate, before.file->profiles[*index].certificate);
    ASSERT_TRUE(fitted.range);
    EXPECT_EQ(fitted.range->lowest, -80.0);
    EXPECT_EQ(fitted.range->highest, 300.0);
    // The range line is checked as raw text, trailing comment included, because a parsed range
    // cannot show whether its comment was kept.
    EXPECT_NE(ReadFile(path_).find("range = [-80, 300]   # where it was calibrated\n"), std::string::npos);
    EXPECT_NE(r.out.find("# saved as 'PRT-4411' in " + path_ + ": replaced the cvd profile of that name\n"),
              std::string::npos)
        << r.out;
    // Every other profile, compared field by field, must be unchanged by the refit.
    for (std::size_t i = 0; i < before.file->profiles.size(); ++i) {
        if (i != *index) {
            EXPECT_EQ(after.file->profiles[i], before.file->profiles[i]);
        }
    }
}

// A profile of another kind is replaced only with --replace; a file in a
// folder that does not exist is refused as --output refuses it.
TEST_F(CliFitSave, SavesThatWouldLoseMoreAreRefused) {
    // Index 3 is the value of --sensors and is filled in by each case; the last three entries are
    // the readings.
    const std::vector<std::string> beta = {"fit",       "beta",       "--sensors", "",         "--save",
                                           "sprt 5187", "25=10000.4", "50=3602.1", "85=1096.2"};
    // changed says whether the file should differ from the sample after the run.
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::string sensors;  // "" for the sample's copy
        int status;
        std::string says;  // in standard error
        bool changed;
    };
    const Case cases[] = {
        {"another kind",
         {},
         "",
         kExitUsage,
         "already has a profile named 'SPRT 5187' of another kind (its90); --replace replaces it",
         false},
        {"another kind, --replace", {"--replace"}, "", kExitOk, "", true},
        {"a missing folder",
         {},
         "no/sensors.toml",
         kExitIo,
         "nothing saved: " + folder_ + "/no/sensors.toml: No such file or directory",
         false},
    };
    for (const Case& c : cases) {
        // Each case starts from the sample again, because the --replace case rewrites the file.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << sample_;
        std::vector<std::string> args = beta;
        // A case's sensors path is relative to the test folder; "no/sensors.toml" names a folder
        // that does not exist.
        args[3] = c.sensors.empty() ? path_ : folder_ + "/" + c.sensors;
        // Extra options go just before the three readings, after the --save name.
        args.insert(args.end() - 3, c.extra.begin(), c.extra.end());
        // The views point into args, which lives until the end of this iteration and so outlasts
        // the Cli call.
        std::vector<std::string_view> views(args.begin(), args.end());
        const CliRun r = Cli(views);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        if (c.says.empty()) {
            EXPECT_EQ(r.err, "") << c.what;
        } else {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        }
        EXPECT_EQ(ReadFile(path_) != sample_, c.changed) << c.what;
        // No case may create the missing folder, including the failing save.
        EXPECT_FALSE(std::filesystem::exists(folder_ + "/no")) << c.what;
        if (!c.changed) continue;
        const SensorsRead back = ReadSensorsFile(path_);
        ASSERT_TRUE(back.file);
        const auto index = FindProfile(back.file->profiles, "SPRT 5187");
        ASSERT_TRUE(index);
        EXPECT_EQ(KindOf(back.file->profiles[*index]), CurveKind::Beta);
        // The beta profile that replaced the its90 one does not keep the certificate of the
        // profile it replaced.
        EXPECT_EQ(back.file->profiles[*index].certificate, "");  // another sensor's certificate does not stay
        EXPECT_NE(r.out.find("replaced the its90 profile of that name"), std::string::npos) << r.out;
    }
}

TEST_F(CliFitSave, AFileThatDoesNotReadIsLeftAsItWas) {
    // An unterminated string is appended, so the file as a whole does not parse even though its
    // first part is the valid sample.
    const std::string broken = sample_ + "[[sensor]]\nname = \"half\n";
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << broken;
    const CliRun r =
        Cli({"fit", "cvd", "--sensors", path_, "--save", "PRT 77", "0=100.0000", "100=138.5055", "200=175.8560"});
    // A file that does not parse is refused with kExitUsage and no output, and the error names the
    // file and says nothing was saved.
    EXPECT_EQ(r.status, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(path_ + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing saved"), std::string::npos) << r.err;
    // The broken file is left exactly as it was written, so the save did not write the file at
    // all.
    EXPECT_EQ(ReadFile(path_), broken);
}

}  // namespace
}  // namespace quelvarin
