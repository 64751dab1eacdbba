/*
 * Tests for reading, checking and writing a TOML file of calibrated sensor profiles.
 * ParseSensorsText and ReadSensorsFile give a SensorsRead that holds either the parsed SensorsFile
 * or FileProblems, each with a path, a 1-based line and column, and a message that text() joins as
 * "path:line:column: message". A SensorsFile keeps its source text and, for each profile, a span
 * of 0-based line indices, and the writers depend on those spans: SlotsOf pairs each profile with
 * the text typed for its values, and SensorsFileText and the TextWithProfile functions rebuild the
 * file from them. SaveSensorsFile writes that text to disk, or throws SaveError and leaves the
 * file as it was.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "explain/why_error.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"
#include "values/text_number.h"

namespace quelvarin {
namespace {

// Reads a file from the test data folder in binary mode, so CRLF and other bytes reach the parser
// unchanged.
std::string ReadData(const std::string& name) {
    std::ifstream in(std::string(QUELVARIN_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits text after each '\n' and keeps the '\n' (and any '\r' before it) in its piece, so joining
// the pieces gives back the text exactly. A last line without a newline is still a piece, and
// empty text gives no pieces.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        // next - at also covers the final piece that has no newline, where next is text.size().
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

// The sample file must parse with no problems. Each problem is reported as a failure that quotes
// it, and the parsed file is then returned.
SensorsFile Sample() {
    SensorsRead read = ParseSensorsText(ReadData("sensors.toml"), "sensors.toml");
    for (const FileProblem& p : read.problems) ADD_FAILURE() << p.text();
    return *read.file;
}

// The sample holds six profiles: CVD given as A, B, C; CVD given as alpha, delta, beta; ITS-90
// with two sub-ranges; a thermocouple deviation; one whose range starts at -55; and a beta model.
// Several later tests depend on these indices.
TEST(Profiles, TheSampleFileReadsEveryKind) {
    const SensorsFile file = Sample();
    ASSERT_EQ(file.profiles.size(), 6u);
    const Profile& prt = file.profiles[0];
    EXPECT_EQ(prt.name, "PRT-4411");
    EXPECT_EQ(prt.certificate, "Cal lab 17, cert. 2024-0311, 11 March 2024");
    EXPECT_EQ(prt.range->lowest, -80.0);
    EXPECT_EQ(std::get<CvdCoefficients>(prt.calibration).abc().b, -5.8019e-7);
    EXPECT_TRUE(
        std::holds_alternative<CvdAlphaDeltaBeta>(std::get<CvdCoefficients>(file.profiles[1].calibration).given));
    const auto& sprt = std::get<Its90Coefficients>(file.profiles[2].calibration);
    ASSERT_EQ(sprt.subranges.size(), 2u);
    EXPECT_EQ(sprt.subranges[1].c, 5.058518333e-6);
    // Without a range of its own, the ITS-90 profile's effective range comes from its sub-ranges.
    EXPECT_EQ(EffectiveRange(file.profiles[2]).lowest, -189.3442);
    EXPECT_EQ(EffectiveRange(file.profiles[2]).highest, 660.323);
    EXPECT_EQ(std::get<ThermocoupleDeviation>(file.profiles[3].calibration).deviation,
              (std::vector<double>{0.0, 0.04}));
    EXPECT_EQ(EffectiveRange(file.profiles[4]).lowest, -55.0);
    EXPECT_EQ(std::get<BetaModel>(file.profiles[5].calibration).t0, 25.0);
    // From [[sensor]] to the last value, comments above and below left out.
    EXPECT_EQ(file.spans[0].first, 4u);
    // Spans are 0-based line indices with an inclusive last line, which is how the later tests
    // index into Lines().
    EXPECT_EQ(file.spans[0].last, 12u);
    EXPECT_EQ(file.spans[2].first, 23u);
    EXPECT_EQ(file.spans[2].last, 38u);
    EXPECT_EQ(file.spans[5].last, 58u);
}

// One file the parser must refuse. line and column are 1-based and give where the first problem
// must point. message only has to occur inside the problem's message, so an empty message matches
// any text and checks only the position.
struct Refusal {
    const char* what;
    const char* text;
    int line;
    int column;
    const char* message;  // a part of it
};

// clang-format off
const Refusal kRefusals[] = {
    {"syntax", "[[sensor]]\nname = \"x\nkind = \"cvd\"\n", 2, 10, ""},
    {"key outside a sensor", "colour = \"red\"\n", 1, 1, "unknown key \"colour\""},
    {"inline sensor", "sensor = [{name = \"x\"}]\n", 1, 11, "not inline"},
    {"missing kind", "[[sensor]]\nname = \"x\"\n", 1, 1, "missing kind"},
    {"unknown kind", "[[sensor]]\nname = \"x\"\nkind = \"rtd\"\n", 3, 8, "unknown kind \"rtd\""},
    {"unknown key", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nR0 = 1\n", 6, 1,
     "unknown key \"R0\"; beta takes"},
    {"missing name", "[[sensor]]\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 1, 1, "missing name"},
    {"missing coefficient", "\n[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nr0 = 100\nA = 3.9e-3\nB = -5.8e-7\n", 2, 1,
     "missing C"},
    {"both CVD forms", "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nr0 = 100\nA = 1\nB = 0\nC = 0\nalpha = 1\n", 8, 9,
     "not both"},
    {"not a number", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = \"10k\"\nbeta = 3950\n", 4, 6,
     "r0 must be a number"},
    {"not finite", "[[sensor]]\nname = \"x\"\nkind = \"steinhart-hart\"\nA = 1e-3\nB = nan\nC = 1e-7\n", 5, 5,
     "B must be a finite number"},
    {"infinite", "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nr0 = inf\nA = 3.9e-3\nB = -5.8e-7\nC = 0\n", 4, 6,
     "r0 must be a finite number"},
    {"r0 not above 0", "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nr0 = 0\nA = 3.9e-3\nB = -5.8e-7\nC = 0\n", 4, 6,
     "r0 must be above 0"},
    {"rtpw below 0", "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = -25\n[[sensor.subrange]]\nnumber = 11\na = 0\n",
     4, 8, "rtpw must be above 0"},
    {"sub-range number", "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = 25\n[[sensor.subrange]]\nnumber = 12\n", 6,
     10, "from 4 to 11"},
    {"sub-range twice",
     "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = 25\n[[sensor.subrange]]\nnumber = 11\na = 0\n"
     "[[sensor.subrange]]\nnumber = 11\na = 1e-5\n", 9, 10, "sub-range 11 is given twice"},
    {"sub-range coefficient missing",
     "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = 25\n[[sensor.subrange]]\nnumber = 7\na = 0\nb = 0\n", 5, 1,
     "missing c"},
    {"sub-range coefficient it does not use",
     "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = 25\n[[sensor.subrange]]\nnumber = 10\na = 0\nb = 0\n", 8, 1,
     "sub-range 10 takes number and a"},
    {"no sub-range", "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = 25\n", 1, 1, "missing subrange"},
    {"same name in another case",
     "[[sensor]]\nname = \"Bath\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n\n"
     "[[sensor]]\nname = \"BATH\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 8, 8, "already the name of the sensor on line 1"},
    {"built-in name", "[[sensor]]\nname = \"pt-100\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 2, 8, "built-in sensor PT-100"},
    {"built-in name spelled out", "[[sensor]]\nname = \"Type K\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 2, 8,
     "built-in sensor type K"},
    {"CVD range too wide", "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nrange = [-250, 100]\nr0 = 100\nA = 3.9083e-3\n"
     "B = -5.775e-7\nC = -4.183e-12\n", 4, 9, "within -200 to 850 \u00B0C for cvd"},
    {"thermocouple range beyond its type",
     "[[sensor]]\nname = \"x\"\nkind = \"thermocouple\"\ntype = \"K\"\nrange = [0, 1400]\ndeviation = [0]\n", 5, 9,
     "within -270 to 1372 \u00B0C for type K"},
    {"SPRT range beyond its sub-ranges",
     "[[sensor]]\nname = \"x\"\nkind = \"its90\"\nrtpw = 25\nrange = [0, 200]\n[[sensor.subrange]]\nnumber = 10\na = 0\n",
     5, 9, "the sub-ranges given (10)"},
    {"range upside down", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nrange = [50, 0]\n", 6, 9,
     "from a lower to a higher"},
    {"range not two numbers", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nrange = [0]\n", 6, 9,
     "[lowest, highest]"},
    {"not monotonic over its range",
     "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nrange = [0, 60]\nr0 = 100\nA = 0.01\nB = -1e-4\nC = 0\n", 4, 9,
     "not monotonic over the range: it falls near 50"},
    {"not monotonic over the kind's range",
     "[[sensor]]\nname = \"x\"\nkind = \"thermocouple\"\ntype = \"K\"\ndeviation = [0, -5]\n", 1, 1, "not monotonic"},
    {"deviation of degree 5",
     "[[sensor]]\nname = \"x\"\nkind = \"thermocouple\"\ntype = \"K\"\ndeviation = [0, 0, 0, 0, 0, 1e-15]\n", 5, 13,
     "1 to 5 coefficients"},
    {"not a thermocouple type",
     "[[sensor]]\nname = \"x\"\nkind = \"thermocouple\"\ntype = \"PT100\"\ndeviation = [0]\n", 4, 8, "thermocouple type"},
    {"beta of 0", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 0\n", 5, 8, "beta must not be 0"},
    // Keys of many parts and deep nesting stop before the parser recurses.
    {"a key of 65 parts", "[[sensor]]\nname = \"x\"\n  a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a."
     "a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a = 1\n", 3, 3, "more than 64 dotted parts"},
    {"a header of 65 parts", "[\u00E9.\"b\" . a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a."
     "a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a]\n", 1, 2, "more than 64 dotted parts"},
    {"arrays 33 deep", "\u00C4 = 1\nx = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]\n", 2, 37,
     "nested more than 32 deep"},
    {"inline tables 33 deep", "x = {a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a={a="
     "{a={a=1}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}\n", 1, 101, "nested more than 32 deep"},
    {"an unknown key is quoted short",
     "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz = 1\n",
     6, 1, "unknown key \"abcdefghijklmnopqrstuvwxyzabcdef...\"; beta takes"},
    // Names: control and format characters, in any Unicode spelling.
    {"C1 control in a name", "[[sensor]]\nname = \"bath\u009B2J\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 2, 8,
     "control characters (U+0080 to U+009F): it holds U+009B"},
    {"DEL in a name", "[[sensor]]\nname = \"bath\\u007F\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 2, 8,
     "control characters (tabs, line breaks): it holds U+007F"},
    {"zero width space in a name", "[[sensor]]\nname = \"K\u200B\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 2, 8,
     "format characters (as U+200B, zero width space): it holds U+200B"},
    {"a control in a certificate",
     "[[sensor]]\nname = \"x\"\ncertificate = \"lab\\u009b\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 3, 15,
     "certificate must not hold control characters"},
    {"the kelvin sign is K", "[[sensor]]\nname = \"\u212A\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 2, 8,
     "is the built-in sensor type K"},
    {"same name in another Unicode form",
     "[[sensor]]\nname = \"Ofen-\u00C4\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n\n"
     "[[sensor]]\nname = \"ofen-a\u0308\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 8, 8,
     "already the name of the sensor on line 1"},
    {"same name after full case folding",
     "[[sensor]]\nname = \"Stra\u00DFe\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n\n"
     "[[sensor]]\nname = \"STRASSE\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n", 8, 8,
     "already the name of the sensor on line 1"},
    // Ranges and coefficients that say nothing, each said as it is.
    {"thermistor range beyond its kind", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nrange = [0, 1e12]\n",
     6, 9, "within -100 to 300 \u00B0C for thermistors"},
    {"thermistor range below its kind",
     "[[sensor]]\nname = \"x\"\nkind = \"steinhart-hart\"\nA = 1.1e-3\nB = 2.4e-4\nC = 7e-8\nrange = [-150, 0]\n", 7, 9,
     "within -100 to 300 \u00B0C for thermistors"},
    {"a range of no width", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nrange = [0, 1e-300]\n", 6,
     9, "is narrower than 0.01 \u00B0C"},
    {"a subnormal r0", "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nr0 = 1e-320\nA = 3.9e-3\nB = -5.8e-7\nC = 0\n", 4, 6,
     "r0 must be at least 1E-300"},
};
// clang-format on

TEST(Profiles, EveryRefusalSaysWhereAndWhy) {
    // Only the first problem of each refusal is checked, and it must carry the path passed in, the
    // expected position, and the expected message part.
    for (const Refusal& r : kRefusals) {
        const SensorsRead read = ParseSensorsText(r.text, "lab.toml");
        EXPECT_FALSE(read.file) << r.what;
        ASSERT_FALSE(read.problems.empty()) << r.what;
        const FileProblem& p = read.problems.front();
        EXPECT_EQ(p.path, "lab.toml") << r.what;
        EXPECT_EQ(p.line, r.line) << r.what << ": " << p.text();
        EXPECT_EQ(p.column, r.column) << r.what << ": " << p.text();
        EXPECT_NE(p.message.find(r.message), std::string::npos) << r.what << ": " << p.text();
        // rfind with position 0 tests whether text() starts with "lab.toml:line:column: ".
        EXPECT_EQ(p.text().rfind("lab.toml:" + std::to_string(r.line) + ":" + std::to_string(r.column) + ": ", 0), 0u)
            << p.text();
    }
}

// A large file is read in pieces. Whatever stands where, it means what the
// same tables mean in a small file: each refusal, set amid many good
// profiles, is found at its own place moved down by the lines before it.
std::string GoodProfiles(int count, const std::string& prefix) {
    // Each profile takes six lines, blank line included, and the prefix plus the index keeps every
    // name distinct. For example GoodProfiles(2, "a ") names "a 0" and "a 1".
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[[sensor]]\nname = \"" + prefix + std::to_string(i) + "\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n\n";
    return text;
}

TEST(Profiles, ALargeFileMeansWhatItsTablesMeanAlone) {
    // The two fillers use different prefixes, so their 6000 names never clash with each other or
    // with the refusal's "x".
    const std::string before = GoodProfiles(3000, "before ");
    const std::string after = GoodProfiles(3000, "after ");
    // With six newlines per profile, shift is 3000 * 6 = 18000 lines.
    const int shift = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    for (const Refusal& r : kRefusals) {
        // A text that does not start with a table header is skipped. After the filler its opening
        // keys would belong to the last good table under TOML rules and would no longer mean what
        // they meant alone. This also skips the entry that begins with a blank line.
        if (std::string_view(r.text).rfind("[[sensor]]\n", 0) != 0) continue;  // a table's own text only
        const SensorsRead alone = ParseSensorsText(r.text, "lab.toml");
        std::string text = before;
        text += r.text;
        // A blank line separates the refusal from the filler after it. Lines after the refusal do
        // not change where its problems lie.
        text += "\n";
        text += after;
        const SensorsRead amid = ParseSensorsText(text, "lab.toml");
        EXPECT_FALSE(amid.file) << r.what;
        // The same number of problems must be found. A large file read in pieces must neither drop
        // problems nor add any of its own.
        ASSERT_EQ(amid.problems.size(), alone.problems.size()) << r.what;
        for (std::size_t i = 0; i < alone.problems.size(); ++i) {
            EXPECT_EQ(amid.problems[i].line, alone.problems[i].line + shift)
                << r.what << ": " << amid.problems[i].text();
            EXPECT_EQ(amid.problems[i].column, alone.problems[i].column) << r.what;
            // A message that names another table's line names it moved down too.
            std::string message = alone.problems[i].message;
            if (const std::size_t on = message.find("on line "); on != std::string::npos) {
                // "on line " is eight characters, so the digits start eight past the match.
                const std::size_t digits = on + 8;
                const std::size_t end = message.find_first_not_of("0123456789", digits);
                message.replace(digits, end - digits, std::to_string(std::stoi(message.substr(digits)) + shift));
            }
            EXPECT_EQ(amid.problems[i].message, message) << r.what;
        }
    }

    // Cut points that are not a table's start: a certificate's text holding
    // "[[sensor]]" lines, a key before the first table, a name given twice
    // far apart, and a syntax error near the end.
    std::string certificate =
        "[[sensor]]\nname = \"lab cert\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\ncertificate = \"\"\"\n";
    // Each of the 4000 certificate lines starts with "[[sensor]]" inside a multi-line string.
    // Cutting the file at such a line would be wrong, so the file must still read as 6001 tables.
    for (int i = 0; i < 4000; ++i) certificate += "[[sensor]]\nline " + std::to_string(i) + " of the certificate\n";
    certificate += "\"\"\"\n\n";
    const SensorsRead long_certificate = ParseSensorsText(before + certificate + after, "lab.toml");
    ASSERT_TRUE(long_certificate.file) << long_certificate.problems.front().text();
    EXPECT_EQ(long_certificate.file->profiles.size(), 6001U);
    // The certificate table starts right after the 18000 filler lines, at 0-based index shift.
    EXPECT_EQ(long_certificate.file->spans[3000].first, static_cast<std::size_t>(shift));
    // The next table starts 8008 lines after the certificate table's start: the six lines up to
    // the opening quotes, 4000 * 2 certificate lines, the closing quotes and a blank line.
    EXPECT_EQ(long_certificate.file->spans[3001].first, static_cast<std::size_t>(shift + 8008));

    // A key before the first table is one problem at 1:1, even though 6000 good tables follow it.
    const SensorsRead keyFirst = ParseSensorsText("title = \"lab\"\n" + before + after, "lab.toml");
    ASSERT_EQ(keyFirst.problems.size(), 1U);
    EXPECT_EQ(keyFirst.problems[0].text(),
              "lab.toml:1:1: unknown key \"title\"; the file holds [[sensor]] tables only");

    const SensorsRead twice = ParseSensorsText(before + GoodProfiles(1, "before "), "lab.toml");
    ASSERT_EQ(twice.problems.size(), 1U);
    EXPECT_EQ(twice.problems[0].text(), "lab.toml:" + std::to_string(shift + 2) +
                                            ":8: name \"before 0\" is already the name of the sensor on line 1 (names "
                                            "are the same in any case and Unicode form)");

    const SensorsRead syntax = ParseSensorsText(before + after + "[[sensor]]\nname = \"x\n", "lab.toml");
    ASSERT_EQ(syntax.problems.size(), 1U);
    EXPECT_EQ(syntax.problems[0].line, 2 * shift + 2) << syntax.problems[0].text();
}

// A curve that cannot serve is refused when the file is read, the pole of a
// Steinhart-Hart fit among them; a step where two ITS-90 sub-ranges do not
// meet is stated with its size.
TEST(Profiles, CurvesThatCannotServeAreRefusedAndStepsAreStated) {
    // A Steinhart-Hart fit whose slope has a pole within its range is refused when the file is
    // read, not when the curve is used.
    const SensorsRead pole = ParseSensorsText(
        "[[sensor]]\nname = \"PTC\"\nkind = \"steinhart-hart\"\n"
        "A = 0.007865281983\nB = -0.0006024252478\nC = 1.327613726e-06\n",
        "lab.toml");
    EXPECT_FALSE(pole.file);
    ASSERT_FALSE(pole.problems.empty());
    EXPECT_NE(pole.problems.front().message.find("pole in its slope near 68."), std::string::npos)
        << pole.problems.front().text();

    // Two ITS-90 profiles with the same sub-ranges 10 and 11. The first gives the two sub-ranges
    // different a coefficients and the second gives them equal ones. Both profiles read without
    // problems.
    const SensorsRead steps = ParseSensorsText(
        "[[sensor]]\nname = \"tenEleven\"\nkind = \"its90\"\nrtpw = 25.5\n"
        "[[sensor.subrange]]\nnumber = 10\na = -1.3e-4\n"
        "[[sensor.subrange]]\nnumber = 11\na = -1.2e-4\n"
        "[[sensor]]\nname = \"met\"\nkind = \"its90\"\nrtpw = 25.5\n"
        "[[sensor.subrange]]\nnumber = 10\na = -1.3e-4\n"
        "[[sensor.subrange]]\nnumber = 11\na = -1.3e-4\n",
        "lab.toml");
    ASSERT_TRUE(steps.file) << steps.problems.front().text();
    // A step between sub-ranges does not refuse the profile. It becomes a note that states the
    // step's size in mK and the W where it occurs.
    const std::vector<std::string> notes = ProfileNotes(steps.file->profiles[0]);
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_EQ(notes[0].rfind("sub-ranges 11 and 10 do not meet at 29.7646 \u00B0C: a step of -", 0), 0U) << notes[0];
    EXPECT_NE(notes[0].find(" mK; a W from 1.118"), std::string::npos) << notes[0];
    // Sub-ranges with equal coefficients meet, so they give no note.
    EXPECT_TRUE(ProfileNotes(steps.file->profiles[1]).empty());
}

// The files that crashed every reader (the parser recursed once per part
// or level): each is refused at the place it goes too deep.
TEST(Profiles, FilesThatWouldExhaustTheStackAreRefused) {
    // Each file in the hostile folder must give exactly one problem, and its text must start with
    // the path exactly as it was passed to ReadSensorsFile.
    const struct {
        const char* file;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"dotted_key.toml", 2, 1, "a key of more than 64 dotted parts; a sensors file needs two at most"},
        {"table_header.toml", 2, 2, "a key of more than 64 dotted parts; a sensors file needs two at most"},
        {"quoted_key_parts.toml", 3, 1, "a key of more than 64 dotted parts; a sensors file needs two at most"},
        {"nested_arrays.toml", 2, 101,
         "arrays or tables nested more than 32 deep; a sensors file needs two levels at most"},
    };
    for (const auto& c : cases) {
        const std::string path = std::string(QUELVARIN_TEST_DATA) + "/hostile/" + c.file;
        const SensorsRead read = ReadSensorsFile(path);
        EXPECT_FALSE(read.file) << c.file;
        ASSERT_EQ(read.problems.size(), 1u) << c.file;
        EXPECT_EQ(read.problems[0].text(),
                  path + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " + c.message);
    }
}

// Dots, brackets and braces inside strings and comments are no parts or
// levels: only the text the parser reads as keys and values counts.
TEST(Profiles, StringsAndCommentsDoNotCountTowardsTheBounds) {
    // Two hundred dots and two hundred opening brackets are placed in a comment, in a basic string
    // after an escaped quote, in a multi-line literal string (triple single quotes), and in a
    // trailing comment. None of them may count towards the limits of 64 parts or 32 levels.
    const std::string dots(200, '.');
    const std::string brackets(200, '[');
    const std::string triple(3, '\'');
    const std::string text = "# " + dots + brackets + "\n[[sensor]]\nname = \"x" + dots + "\\\"" + brackets +
                             "\"\ncertificate = " + triple + "{" + dots + "'" + brackets + triple +
                             "\nkind = \"beta\" # {{{{" + brackets + "\nr0 = 1.0e4\nbeta = 3950.0\n";
    const SensorsRead read = ParseSensorsText(text, "f");
    for (const FileProblem& p : read.problems) ADD_FAILURE() << p.text();
    ASSERT_TRUE(read.file);
    // The escaped quote in the name reads back as a plain '"'.
    EXPECT_EQ(read.file->profiles[0].name, "x" + dots + "\"" + brackets);
}

// Names compare as a person reads them: in any case and either Unicode form.
TEST(Profiles, NamesCompareAfterNormalisationAndCaseFolding) {
    // SameName and equality of NameKey must agree in every case, so a name found by key is also
    // the same name when compared directly.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Bath", "BATH", true},
        {"Ofen-\u00C4", "ofen-\u00E4", true},
        {"\u00E9t\u00E9", "e\u0301te\u0301", true},
        {"Stra\u00DFe", "STRASSE", true},
        {"\u03A3\u03B9\u03C2", "\u03C3\u03B9\u03C3", true},  // final sigma folds as sigma
        {"bath 1", "bath 2", false},
        {"Ofen-\u00C4", "Ofen-A", false},
        {"\u00E9", "e", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(NameKey(c.a) == NameKey(c.b), c.same) << c.a << " / " << c.b;
    }
    // A single profile named with a precomposed Ä.
    const std::vector<Profile> profiles = {{"Ofen-\u00C4", "", std::nullopt, DefaultCalibration(CurveKind::Beta)}};
    // An uppercase A followed by a combining diaeresis finds the Ä at index 0. A plain 'a' with no
    // diaeresis finds nothing.
    EXPECT_EQ(FindProfile(profiles, "OFEN-A\u0308"), 0u);
    EXPECT_FALSE(FindProfile(profiles, "ofen-a"));
}

TEST(Profiles, EveryProblemOfAFileIsReported) {
    const SensorsRead read = ParseSensorsText(
        "[[sensor]]\nname = \"bath\"\nkind = \"beta\"\nr0 = -1\nbeta = 3950\n\n"
        "[[sensor]]\nname = \"oven\"\nkind = \"cvd\"\nr0 = 100\n",
        "f");
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_EQ(read.problems[0].line, 4);
    EXPECT_EQ(read.problems[1].line, 7);
}

// A value missing or unread in one table hides none of the others' or its
// own other problems: a file is corrected in one round.
TEST(Profiles, AFilesProblemsComeInOneRound) {
    const SensorsRead read = ParseSensorsText(
        "[[sensor]]\nname = \"K\"\nkind = \"cvd\"\nr0 = -100\nA = 3.9e-3\nB = -5.7e-7\n\n"
        "[[sensor]]\nname = \"S1\"\nkind = \"its90\"\nrtpw = 25\n[[sensor.subrange]]\nnumber = 12\na = 0\n\n"
        "[[sensor]]\nname = \"s1\"\nkind = \"beta\"\nr0 = 10000\nt0 = 25\nbeta = 3950\n\n"
        "[[sensor]]\nname = \"x\"\nkind = \"cvd\"\nr0 = \"abc\"\nA = 3.9e-3\nB = -5.7e-7\nC = 0\n",
        "f");
    std::vector<std::string> texts;
    for (const FileProblem& p : read.problems) texts.push_back(p.text());
    // Each text only has to contain its part, as in EveryRefusalSaysWhereAndWhy.
    const std::vector<std::string> expected = {"missing C",
                                               "built-in sensor type K",
                                               "r0 must be above 0",
                                               "from 4 to 11",
                                               "already the name of the sensor on line 8",
                                               "r0 must be a number"};
    ASSERT_EQ(texts.size(), expected.size()) << ::testing::PrintToString(texts);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(texts[i].find(expected[i]), std::string::npos) << texts[i];
    }
}

TEST(Profiles, EveryKindStartsFromCoefficientsThatServe) {
    // For every kind, the default calibration must pass CheckProfile, keep its kind, and read back
    // equal after ProfileText.
    for (CurveKind kind : kCurveKinds) {
        const Profile p{"new", "", std::nullopt, DefaultCalibration(kind)};
        EXPECT_EQ(KindOf(p), kind);
        const auto problems = CheckProfile(p);
        EXPECT_TRUE(problems.empty()) << KindName(kind) << ": " << problems.front().message;
        const SensorsRead back = ParseSensorsText(ProfileText(p), "f");
        ASSERT_TRUE(back.file) << KindName(kind);
        EXPECT_EQ(back.file->profiles[0], p);
    }
}

// NameProblem is truthy for a refused name. Spellings of built-in sensors, with any separators and
// the kelvin sign, are refused.
TEST(Profiles, NamesOfBuiltInSensorsAreTakenInAnySpelling) {
    // The kelvin sign folds to k; separators anywhere, as many as there are.
    for (const char* name : {"K", "k", "type K", "Type-k", "PT100", "pt-1000", "PT 500", "pt_200", "\u212A",
                             "Type \u212A", "p.t-1_0 0 0", "T-Y-P-E-K", "-- pt 1000 --"}) {
        EXPECT_TRUE(NameProblem(name)) << name;
    }
    // A built-in name with more text around it is a different name and is accepted.
    for (const char* name : {"K1", "PT-100 bath", "Kiln", "Type KX"}) EXPECT_FALSE(NameProblem(name)) << name;
    // An empty name, a leading space and a tab inside a name are refused.
    EXPECT_TRUE(NameProblem(""));
    EXPECT_TRUE(NameProblem(" bath"));
    EXPECT_TRUE(NameProblem("bath\tone"));
    // Invisible or terminal-controlling characters, and text that is not UTF-8.
    for (const char* name :
         {"K\u200B", "\u200Dbath", "bath\u00AD", "\uFEFFbath", "bath\u0085", "bath\x7f", "bath\xff"}) {
        // EscapeText keeps the failure message readable when the name holds invisible characters
        // or bytes that are not UTF-8.
        EXPECT_TRUE(NameProblem(name)) << EscapeText(name);
    }
    // Letters outside ASCII and CJK characters are accepted.
    for (const char* name : {"Ofen-\u00C4", "\u6E29\u5EA6\u8BA1", "\u00DF-oven"})
        EXPECT_FALSE(NameProblem(name)) << name;
}

// Lines before and after the edited block stay byte for byte; the block is
// replaced where it stands.
TEST(Profiles, SavingAnEditChangesOnlyTheProfilesLines) {
    // The ITS-90 profile is edited, with a new rtpw and a certificate holding quotes, and the text
    // is rebuilt with only its span replaced.
    const SensorsFile file = Sample();
    const std::vector<std::string> before = Lines(file.text);
    Profile edited = file.profiles[2];
    std::get<Its90Coefficients>(edited.calibration).rtpw = 25.55481;
    edited.certificate = "NMI, 2025 \"recal\"";
    const std::string text = TextWithProfileReplaced(file, 2, edited);
    const std::vector<std::string> after = Lines(text);
    const LineSpan span = file.spans[2];
    // kept is the number of lines after the span. The edited block may grow or shrink, so those
    // lines are compared counting back from the end.
    const std::size_t kept = before.size() - span.last - 1;
    ASSERT_GE(after.size(), span.first + kept);
    for (std::size_t i = 0; i < span.first; ++i) EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    for (std::size_t i = 0; i < kept; ++i) {
        EXPECT_EQ(after[after.size() - kept + i], before[span.last + 1 + i]) << "line " << span.last + 2 + i;
    }
    // The rebuilt file must still parse, with the edited profile changed and the other five equal
    // to before.
    const SensorsRead back = ParseSensorsText(text, "sensors.toml");
    ASSERT_TRUE(back.file);
    ASSERT_EQ(back.file->profiles.size(), 6u);
    EXPECT_EQ(back.file->profiles[2], edited);
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(back.file->profiles[i], file.profiles[i]);
}

TEST(Profiles, SavingWithoutChangesKeepsEveryByte) {
    const SensorsFile file = Sample();
    // Rebuilding from unchanged slots must reproduce the text byte for byte, comments and number
    // spellings included.
    EXPECT_EQ(SensorsFileText(file, SlotsOf(file)), file.text);
}

TEST(Profiles, RemovingAProfileRemovesExactlyItsLines) {
    const SensorsFile file = Sample();
    std::vector<std::string> expected = Lines(file.text);
    const LineSpan span = file.spans[1];
    // The span's last line is inclusive, so the erase ends at last + 1.
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(span.first),
                   expected.begin() + static_cast<std::ptrdiff_t>(span.last + 1));
    EXPECT_EQ(Lines(TextWithProfileRemoved(file, 1)), expected);
}

TEST(Profiles, AddedProfilesGoAtTheEnd) {
    const SensorsFile file = Sample();
    // A new profile given as alpha, delta, beta keeps that form when written.
    Profile added{"Bath 2", "", TemperatureRange{-40.0, 120.0},
                  CvdCoefficients{100.0, CvdAlphaDeltaBeta{0.00385, 1.5, 0.1}}};
    const std::string text = TextWithProfileAdded(file, added);
    ASSERT_EQ(text.substr(0, file.text.size()), file.text);
    // The added table follows a blank line, and whole numbers are written with ".0" so that TOML
    // reads them as floats.
    EXPECT_EQ(text.substr(file.text.size()),
              "\n[[sensor]]\nname = \"Bath 2\"\nkind = \"cvd\"\nrange = [-40.0, 120.0]\nr0 = 100.0\n"
              "alpha = 0.00385\ndelta = 1.5\nbeta = 0.1\n");
    const SensorsRead back = ParseSensorsText(text, "f");
    ASSERT_TRUE(back.file);
    EXPECT_EQ(back.file->profiles.back(), added);
    // A duplicate of a profile (same origin twice) is added, not lost.
    std::vector<ProfileSlot> slots = SlotsOf(file);
    slots.push_back(slots[0]);
    slots.back().profile.name = "PRT-4411 copy";
    const SensorsRead twice = ParseSensorsText(SensorsFileText(file, slots), "f");
    ASSERT_TRUE(twice.file);
    EXPECT_EQ(twice.file->profiles.size(), 7u);
}

TEST(Profiles, NewLinesFollowTheFilesLineEndings) {
    // Every line of this file ends in CRLF.
    const std::string crlf = "# lab\r\n[[sensor]]\r\nname = \"bath\"\r\nkind = \"beta\"\r\nr0 = 1e4\r\nbeta = 3950\r\n";
    const SensorsRead read = ParseSensorsText(crlf, "f");
    ASSERT_TRUE(read.file);
    Profile p = read.file->profiles[0];
    std::get<BetaModel>(p.calibration).beta = 3977.0;
    p.certificate = "C-7";
    const std::string text = TextWithProfileReplaced(*read.file, 0, p);
    // The new certificate line goes after the kind line and ends in CRLF like the rest. The
    // untouched "r0 = 1e4" keeps its spelling, and the changed beta is written afresh as "3977.0".
    EXPECT_EQ(text,
              "# lab\r\n[[sensor]]\r\nname = \"bath\"\r\nkind = \"beta\"\r\ncertificate = \"C-7\"\r\nr0 = 1e4\r\n"
              "beta = 3977.0\r\n");
}

// Editing a profile keeps every line and value not edited byte for byte,
// inline comments and the way numbers are written included; a changed value
// is written as typed, else afresh.
TEST(Profiles, EditsKeepEveryUntouchedLineAndValue) {
    const SensorsFile file = Sample();
    const CvdAbc abc = ToAbc({0.00385055, 1.49979, 0.10863});
    // what labels the case; index selects the profile; edit changes it; typed maps a key (with a
    // list position or sub-range index where one applies) to the text the user typed; and changes
    // are the replacements, each applied once at its first match, that turn the sample text into
    // the expected text.
    struct Case {
        const char* what;
        std::size_t index;
        std::function<void(Profile&)> edit;
        TypedValues typed;
        std::vector<std::pair<std::string, std::string>> changes;  // text before, after
    };
    // The cases show the typed-text rule. Typed text that reads as the new value is written as
    // typed, with its surrounding spaces dropped. A value edited without typed text is written
    // afresh, as "5.1e-06" is. A value that was typed but not edited stays untouched when its
    // typed text is the text already in the file.
    const Case cases[] = {
        {"one coefficient, as typed",
         0,
         [](Profile& p) { std::get<CvdAbc>(std::get<CvdCoefficients>(p.calibration).given).c = -4.2736e-12; },
         {{{"C"}, " -4.27360e-12 "}},
         {{"C = -4.2735e-12", "C = -4.27360e-12"}}},
        {"a value typed with more digits, the same number",
         2,
         [](Profile&) {},
         {{{"rtpw"}, "25.554720"}, {{"a", 0}, "-1.5e-4"}},
         {{"rtpw = 25.55472", "rtpw = 25.554720"}}},
        {"a coefficient of the second sub-range, not typed",
         2,
         [](Profile& p) { std::get<Its90Coefficients>(p.calibration).subranges[1].c = 5.1e-6; },
         {},
         {{"c = 5.058518333e-6", "c = 5.1e-06"}}},
        {"one term of a list, its comment kept",
         3,
         [](Profile& p) { std::get<ThermocoupleDeviation>(p.calibration).deviation[1] = 0.041; },
         {{{"deviation", 1}, "0.0410"}},
         {{"deviation = [0.0, 0.04]   #", "deviation = [0.0, 0.0410]   #"}}},
        {"one end of the range, its comment kept",
         0,
         [](Profile& p) { p.range->lowest = -90; },
         {{{"range", 0}, "-90"}},
         {{"range = [-80, 300]", "range = [-90, 300]"}}},
        {"no certificate and no range: their lines go",
         0,
         [](Profile& p) {
             p.certificate.clear();
             p.range.reset();
         },
         {},
         {{"certificate = \"Cal lab 17, cert. 2024-0311, 11 March 2024\"\nrange = [-80, 300]   # where it was "
           "calibrated\n",
           ""}}},
        {"a certificate added after the kind",
         1,
         [](Profile& p) { p.certificate = "C-9"; },
         {},
         {{"kind = \"cvd\"\nr0 = 1000.041", "kind = \"cvd\"\ncertificate = \"C-9\"\nr0 = 1000.041"}}},
        {"alpha, delta, beta written as A, B, C",
         1,
         [&abc](Profile& p) { std::get<CvdCoefficients>(p.calibration).given = abc; },
         {},
         {{"alpha = 0.00385055\ndelta = 1.49979\nbeta = 0.10863\n",
           "A = " + TomlNumber(abc.a) + "\nB = " + TomlNumber(abc.b) + "\nC = " + TomlNumber(abc.c) + "\n"}}},
        {"a sub-range removed, with the comment above it",
         2,
         [](Profile& p) {
             auto& s = std::get<Its90Coefficients>(p.calibration).subranges;
             s.erase(s.begin());
         },
         {},
         {{"# Below 0 \u00B0C: argon, mercury, water.\n[[sensor.subrange]]\nnumber = 4\na = -1.5e-4\nb = -1.2e-5\n",
           ""}}},
        {"a sub-range added after the others, as typed",
         2,
         [](Profile& p) {
             std::get<Its90Coefficients>(p.calibration).subranges.push_back({11, 0, 0, 0, 0});
         },
         {{{"a", 2}, "0.00"}},
         {{"c = 5.058518333e-6\n", "c = 5.058518333e-6\n[[sensor.subrange]]\nnumber = 11\na = 0.00\n"}}},
    };
    for (const Case& c : cases) {
        std::vector<ProfileSlot> slots = SlotsOf(file);
        // The typed values are set after the edit, the way an editor records what was entered.
        c.edit(slots[c.index].profile);
        slots[c.index].typed = c.typed;
        std::string expected = file.text;
        for (const auto& [before, after] : c.changes) {
            const std::size_t at = expected.find(before);
            ASSERT_NE(at, std::string::npos) << c.what;
            expected.replace(at, before.size(), after);
        }
        const std::string text = SensorsFileText(file, slots);
        EXPECT_EQ(text, expected) << c.what;
        const SensorsRead back = ParseSensorsText(text, "f");
        ASSERT_TRUE(back.file) << c.what;
        // Beyond the exact text, the saved file must read back as the edited profile.
        EXPECT_EQ(back.file->profiles[c.index], slots[c.index].profile) << c.what;
    }
}

// Another kind, or typed text that is no TOML number or not the value, is
// written afresh: what is saved always reads back as the profile.
TEST(Profiles, ATypedTextThatIsNotTheValueIsNotWritten) {
    const SensorsFile file = Sample();
    // Each typed text is refused, and "A = 0.0011" is written afresh instead. "1,5e-3" uses a
    // comma, ".0011" lacks the leading digit TOML requires, one text carries a comment, "0.0012"
    // is another value, "nan" is not the value, and "0x10" is a hexadecimal integer.
    for (const char* typed : {"1,5e-3", ".0011", "0.0011 # x", "0.0012", "nan", "0x10"}) {
        std::vector<ProfileSlot> slots = SlotsOf(file);
        std::get<SteinhartHart>(slots[4].profile.calibration).a = 0.0011;
        slots[4].typed[{"A"}] = typed;
        const std::string text = SensorsFileText(file, slots);
        EXPECT_NE(text.find("\nA = 0.0011\n"), std::string::npos) << typed;
    }
    std::vector<ProfileSlot> slots = SlotsOf(file);
    // Changing profile 5 from a beta model to Steinhart-Hart writes a table of the new kind, and
    // it reads back equal.
    slots[5].profile.calibration = SteinhartHart{1.129148e-3, 2.34125e-4, 8.76741e-8};
    const SensorsRead back = ParseSensorsText(SensorsFileText(file, slots), "f");
    ASSERT_TRUE(back.file);
    EXPECT_EQ(back.file->profiles[5], slots[5].profile);
}

// Coefficients are written so they read back as the same doubles, and
// with fewer digits when asked; TOML always sees a float.
TEST(Profiles, CoefficientsReadBackExactly) {
    // These values test the round trip: the smallest normal double, the smallest subnormal, the
    // largest double, and integers beyond 2^53. 9007199254740993.0 already rounds to 2^53 as a
    // literal.
    const double awkward[] = {0.1,
                              1.0 / 3.0,
                              -4.183e-12,
                              2.2250738585072014e-308,
                              5e-324,
                              1.7976931348623157e308,
                              123456789012345678.0,
                              1e22,
                              100.0,
                              9007199254740993.0};
    for (double x : awkward) {
        const std::string text = TomlNumber(x);
        EXPECT_EQ(TextToNumber(text), x) << text;
        // Every text holds '.' or 'e'. A TOML number written as "100" would read as an integer,
        // not a float.
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
    EXPECT_EQ(TomlNumber(100.0), "100.0");
    EXPECT_EQ(TomlNumber(3.90802e-3), "0.00390802");
    // The second argument is a count of significant digits. With three digits, 1234567 becomes
    // "1.23e+06".
    EXPECT_EQ(TomlNumber(1.0 / 3.0, 10), "0.3333333333");
    EXPECT_EQ(TomlNumber(-4.183e-12, 10), "-4.183e-12");
    EXPECT_EQ(TomlNumber(1234567.0, 3), "1.23e+06");
    // Through the file, strings with quotes and line breaks included.
    const Profile p{"Bath \"1\"", "line one\nline two\t\\ \u00B5", TemperatureRange{-50.0 + 1e-13, 100.0 / 3.0},
                    CvdCoefficients{100.0 + 1e-12, CvdAbc{3.9083e-3 * (1 + 1e-15), -5.775e-7 / 3.0, -4.183e-12}}};
    const SensorsRead back = ParseSensorsText(ProfileText(p), "f");
    ASSERT_TRUE(back.file) << back.problems.front().text();
    EXPECT_EQ(back.file->profiles[0], p);
}

// A folder of its own under the test's temporary folder.
class SavedFile : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in the pattern in place, so the pattern then holds the folder's
    // name.
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quelvarin-profiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/sensors.toml";
    }
    // remove_all removes the folder and everything saved into it.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    static void Write(const std::string& path, const std::string& text) {
        // Binary mode writes the bytes without newline translation, so the saved text can be
        // compared exactly.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder_;
    std::string path_;
};

// The file is given mode 0640 before it is read, so the test can check that saving keeps that
// mode.
TEST_F(SavedFile, SavingWritesTheEditAndKeepsTheFilesMode) {
    Write(path_, ReadData("sensors.toml"));
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    const SensorsRead read = ReadSensorsFile(path_);
    ASSERT_TRUE(read.file);
    std::vector<ProfileSlot> slots = SlotsOf(*read.file);
    std::get<SteinhartHart>(slots[4].profile.calibration).c = 8.8e-8;
    // The SensorsFile returned by the save holds the new text and profiles, so a later save can
    // compare against them.
    const SensorsFile saved = SaveSensorsFile(*read.file, slots);
    EXPECT_EQ(Read(path_), SensorsFileText(*read.file, slots));
    EXPECT_EQ(saved.text, Read(path_));
    EXPECT_EQ(saved.profiles[4], slots[4].profile);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SavedFile, ANewFileAndItsFolderAreCreated) {
    const std::string path = folder_ + "/config/quelvarin/sensors.toml";
    // The second argument accepts a missing file as an empty one. Saving it must create the
    // missing folders config/quelvarin.
    const SensorsRead read = ReadSensorsFile(path, true);
    ASSERT_TRUE(read.file);
    EXPECT_TRUE(read.file->profiles.empty());
    const Profile p{"Bath", "", std::nullopt, BetaModel{10000.0, 25.0, 3950.0}};
    // The slot's second member is left empty, so the profile is saved as a new table.
    SaveSensorsFile(*read.file, std::vector<ProfileSlot>{{p, std::nullopt}});
    const SensorsRead back = ReadSensorsFile(path);
    ASSERT_TRUE(back.file);
    EXPECT_EQ(back.file->profiles.at(0), p);
    EXPECT_FALSE(ReadSensorsFile(folder_ + "/none.toml").file);  // unless it is the default file
}

TEST_F(SavedFile, RefusedSavesLeaveTheFileAsItWas) {
    const std::string original = ReadData("sensors.toml");
    Write(path_, original);
    const SensorsRead read = ReadSensorsFile(path_);
    ASSERT_TRUE(read.file);
    std::vector<ProfileSlot> slots = SlotsOf(*read.file);
    // Returns the SaveError message, or an empty string when the save succeeds.
    auto refusal = [&](const std::vector<ProfileSlot>& s) {
        try {
            SaveSensorsFile(*read.file, s);
        } catch (const SaveError& e) {
            return e.message;
        }
        return std::string();
    };
    std::vector<ProfileSlot> bad = slots;
    std::get<CvdCoefficients>(bad[0].profile.calibration).r0 = -1.0;
    // The refusal names the sensor, then states the same problem that reading would report.
    EXPECT_EQ(refusal(bad), "sensor \"PRT-4411\": r0 must be above 0");
    std::vector<ProfileSlot> twice = slots;
    twice[1].profile.name = "prt-4411";
    // A second name that differs only in case is refused at save time as well as at read time.
    EXPECT_NE(refusal(twice).find("two sensors are named"), std::string::npos);
    EXPECT_EQ(Read(path_), original);
    // Edited elsewhere since it was read: not overwritten.
    Write(path_, original + "# a note\n");
    EXPECT_NE(refusal(slots).find("changed since it was read"), std::string::npos);
    EXPECT_EQ(Read(path_), original + "# a note\n");
}

// Another program that holds the file locked while it appends a profile:
// the save waits for it, then finds the file changed and leaves it as that
// program wrote it.
TEST_F(SavedFile, ASaveWaitsForTheLockAndKeepsTheOtherWritersChange) {
    const std::string original = ReadData("sensors.toml");
    Write(path_, original);
    const SensorsRead read = ReadSensorsFile(path_);
    ASSERT_TRUE(read.file);
    std::vector<ProfileSlot> slots = SlotsOf(*read.file);
    std::get<SteinhartHart>(slots[4].profile.calibration).c = 8.8e-8;
    const std::string appended = "\n[[sensor]]\nname = \"other\"\nkind = \"beta\"\nr0 = 5000\nbeta = 3900\n";
    // flock locks belong to this open descriptor and are advisory. The thread's append through a
    // separate stream goes ahead, and closing fd releases the lock.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::promise<void> saving;
    std::thread other([&] {
        saving.get_future().wait();
        // The pause gives the save time to reach the lock and wait on it before the file changes.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(path_, std::ios::binary | std::ios::app) << appended;
        ::close(fd);  // lets the lock go
    });
    std::string refusal;
    // The thread is released just before the save, so the append happens while the save waits on
    // the lock.
    saving.set_value();
    try {
        SaveSensorsFile(*read.file, slots);
    } catch (const SaveError& e) {
        refusal = e.message;
    }
    other.join();
    EXPECT_NE(refusal.find("changed since it was read"), std::string::npos) << refusal;
    // The file must hold exactly what the other program wrote, with the edit not applied.
    EXPECT_EQ(Read(path_), original + appended);
}

}  // namespace
}  // namespace quelvarin
