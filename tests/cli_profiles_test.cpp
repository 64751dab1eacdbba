#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_support.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"

namespace quelvarin {
namespace {

const std::string kPublished = std::string(QUELVARIN_TEST_DATA) + "/published.toml";

using testing_support::Cli;
using testing_support::CliRun;

// convert with the published profiles: args after "convert --sensors FILE".
CliRun Convert(std::vector<std::string_view> args, const std::string& input = "") {
    std::vector<std::string_view> all = {"convert", "--sensors", kPublished};
    all.insert(all.end(), args.begin(), args.end());
    return Cli(all, input);
}

struct ConvertCase {
    std::vector<std::string_view> args;
    const char* out;
};

// The published checks, each kind both ways, at each profile's resolution.
TEST(CliProfiles, ConvertsWithTheProfilesResolution) {
    const std::string kReference = NumberToText(ReferenceEmf(SensorType::K, 500.0).value());
    const ConvertCase cases[] = {
        {{"temp-to-ohms", "iec pt-100", "100", "-100", "0"}, "138.5055\n60.2558\n100.0000\n"},
        {{"ohms-to-temp", "IEC PT-100", "138.5055", "60.2558", "18.52008", "390.481"},
         "100.000\n-100.000\n-200.000\n850.000\n"},
        {{"w-to-temp", "sprt", "1.8925127"}, "231.9270\n"},
        {{"temp-to-w", "sprt", "231.927"}, "1.89251269\n"},
        {{"temp-to-ohms", "sprt", "231.927"}, "47.31282\n"},
        {{"ohms-to-temp", "sprt", "47.31282"}, "231.9270\n"},
        {{"mv-to-temp", "K cal", kReference}, "499.531\n"},
        {{"temp-to-mv", "K cal", "500", "0"}, "20664.29\n0.00\n"},
        {{"ohms-to-temp", "NTC", "10000"}, "25.000\n"},
        {{"temp-to-ohms", "ntc beta", "25", "-40", "125"}, "10000.0000\n401859.7246\n358.8339\n"},
        // Units: temperatures in °F or K, EMF in mV to 0.00001 mV.
        {{"--unit", "F", "ohms-to-temp", "IEC PT-100", "138.5055"}, "212.000\n"},
        {{"--unit", "K", "temp-to-ohms", "IEC PT-100", "373.15"}, "138.5055\n"},
        {{"--emf-unit", "mV", "temp-to-mv", "K cal", "500"}, "20.66429\n"},
        // The same wire at both junctions: t = Tr reads 0.
        {{"--ref-junction", "23", "temp-to-mv", "K cal", "23"}, "0.00\n"},
        {{"--ref-junction", "73.4", "--unit", "F", "mv-to-temp", "K cal", "0"}, "73.400\n"},
    };
    for (const ConvertCase& c : cases) {
        const CliRun r = Convert(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
}

TEST(CliProfiles, ValuesWithoutAFigureSayWhy) {
    const CliRun r = Convert({"temp-to-ohms", "NTC beta", "-41", "x", "126"});
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.out, "Error\nError\nError\n");
    EXPECT_EQ(r.err,
              "quelvarin-cli: value 1: -41 \u00B0C lies below NTC beta's range, -40 to 125 \u00B0C\n"
              "quelvarin-cli: value 2: 'x' is not a number\n"
              "quelvarin-cli: value 3: 126 \u00B0C lies above NTC beta's range, -40 to 125 \u00B0C\n");
    const CliRun w = Convert({"w-to-temp", "SPRT", "0.9", "4"});
    EXPECT_NE(w.err.find("value 1: 0.9 lies below SPRT's range, 0.99996012 to 3.37523558"), std::string::npos) << w.err;
    const CliRun j = Convert({"--ref-junction", "2000", "mv-to-temp", "K cal", "100"});
    EXPECT_NE(j.err.find("the reference junction 2000 \u00B0C lies outside K cal's range"), std::string::npos) << j.err;
    EXPECT_EQ(Convert({"--quiet", "temp-to-ohms", "NTC beta", "-41"}).err, "");
}

TEST(CliProfiles, ReadsStandardInput) {
    const CliRun r = Convert({"ohms-to-temp", "IEC PT-100"}, "138.5055\r\n\n100\n");
    EXPECT_EQ(r.out, "100.000\nError\n0.000\n");
    EXPECT_EQ(r.err, "quelvarin-cli: line 2: no value to convert\n");
}

TEST(CliProfiles, UsageErrors) {
    struct Case {
        std::vector<std::string_view> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--method", "exact", "ohms-to-temp", "NTC", "1"}, "always solves its equation exactly"},
        {{"--emf-unit", "mV", "ohms-to-temp", "NTC", "1"}, "--emf-unit applies to thermocouples only, not 'NTC'"},
        {{"--ref-junction", "20", "ohms-to-temp", "NTC", "1"}, "--ref-junction applies to thermocouples only"},
        {{"mv-to-temp", "NTC", "1"}, "choose one of: ohms-to-temp temp-to-ohms"},
        {{"w-to-temp", "IEC PT-100", "1"}, "choose one of: ohms-to-temp temp-to-ohms"},
        {{"ohms-to-temp", "SPRT", "25"}, ""},
        {{"ohms-to-temp", "K cal", "1"}, "choose one of: mv-to-temp temp-to-mv"},
        {{"volts", "NTC", "1"}, "choose one of: mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms w-to-temp temp-to-w"},
        {{"ohms-to-temp", "PRT-9", "1"}, "unknown sensor 'PRT-9'"},
    };
    for (const Case& c : cases) {
        const CliRun r = Convert(c.args);
        if (std::string_view(c.mentions).empty()) {
            EXPECT_EQ(r.status, kExitOk) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, kExitUsage) << c.mentions;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

TEST(CliProfiles, ListsAndChecksTheSensorsFile) {
    const CliRun r = Cli({"sensors", "--sensors", kPublished});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out,
              "IEC PT-100\tcvd\t-200 to 850 \u00B0C\t\n"
              "SPRT\tits90\t0 to 660.323 \u00B0C\tsub-range 7 of a published certificate\n"
              "K cal\tthermocouple\t-270 to 1372 \u00B0C\t\n"
              "NTC\tsteinhart-hart\t-55 to 150 \u00B0C\t\n"
              "NTC beta\tbeta\t-40 to 125 \u00B0C\t\n");
    EXPECT_EQ(r.err, "");
}

// A profile's own end figures convert back, and the step between two
// sub-ranges is stated beside the listing.
TEST(CliProfiles, EndFiguresConvertBackAndStepsAreStated) {
    const std::string path = ::testing::TempDir() + "quelvarin-ends.toml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "[[sensor]]\nname = \"PRT-4411\"\nkind = \"cvd\"\nrange = [-80, 300]\nr0 = 100.0123\n"
           "A = 3.90802e-3\nB = -5.8019e-7\nC = -4.2735e-12\n"
           "[[sensor]]\nname = \"tenEleven\"\nkind = \"its90\"\nrtpw = 25.5\n"
           "[[sensor.subrange]]\nnumber = 10\na = -1.3e-4\n[[sensor.subrange]]\nnumber = 11\na = -1.2e-4\n";
    const CliRun low = Cli({"convert", "--sensors", path, "temp-to-ohms", "PRT-4411", "--", "-80", "300"});
    ASSERT_EQ(low.status, kExitOk) << low.err;
    std::vector<std::string_view> back = {"convert", "--sensors", path, "ohms-to-temp", "PRT-4411"};
    std::istringstream figures(low.out);
    std::vector<std::string> shown;
    for (std::string line; std::getline(figures, line);) shown.push_back(line);
    for (const std::string& figure : shown) back.push_back(figure);
    const CliRun ends = Cli(back);
    EXPECT_EQ(ends.status, kExitOk) << ends.err;
    EXPECT_EQ(ends.out, "-80.000\n300.000\n");

    const CliRun listed = Cli({"sensors", "--sensors", path});
    EXPECT_EQ(listed.status, kExitOk);
    EXPECT_EQ(listed.out.find("note"), std::string::npos) << listed.out;
    EXPECT_NE(listed.err.find("quelvarin-cli: note: tenEleven: sub-ranges 11 and 10 do not meet at 29.7646"),
              std::string::npos)
        << listed.err;
    std::filesystem::remove(path);
}

// A folder of its own for files the tests write.
class CliProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quelvarin-cli-profiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder_;
};

TEST_F(CliProfileFiles, ABrokenSensorsFileIsStatus2WithEveryProblem) {
    const std::string path = Write("bad.toml",
                                   "[[sensor]]\nname = \"bath\"\nkind = \"cvd\"\nr0 = 0\nA = 3.9e-3\nB = 0\nC = 0\n\n"
                                   "[[sensor]]\nname = \"K\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n");
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"sensors", "--sensors", path},
          std::vector<std::string_view>{"convert", "--sensors", path, "ohms-to-temp", "bath", "100"},
          std::vector<std::string_view>{"table", "--sensors", path, "bath"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitUsage) << args[0];
        EXPECT_EQ(r.out, "");
        std::string expected = "quelvarin-cli: " + path + ":4:6: r0 must be above 0\n";
        expected += "quelvarin-cli: " + path + ":10:8: name \"K\" is the built-in sensor type K; choose another\n";
        EXPECT_EQ(r.err, expected);
    }
    const CliRun missing = Cli({"sensors", "--sensors", folder_ + "/none.toml"});
    EXPECT_EQ(missing.status, kExitUsage);
    EXPECT_EQ(missing.err, "quelvarin-cli: " + folder_ + "/none.toml: cannot read: No such file or directory\n");
    // A built-in sensor does not read the file.
    EXPECT_EQ(Cli({"convert", "--sensors", path, "temp-to-ohms", "PT100", "0"}).out, "100\n");
}

TEST_F(CliProfileFiles, TheDefaultFileIsInTheConfigFolder) {
    const std::string config = folder_ + "/config";
    std::filesystem::create_directories(config + "/quelvarin");
    std::filesystem::copy_file(kPublished, config + "/quelvarin/sensors.toml");
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const CliRun r = Cli({"convert", "ohms-to-temp", "ntc", "10000"});
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/empty").c_str(), 1);
    const CliRun none = Cli({"sensors"});
    if (before) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(r.out, "25.000\n");
    EXPECT_EQ(none.status, kExitOk);  // no file: no profiles
    EXPECT_EQ(none.out, "");
}

TEST_F(CliProfileFiles, TablesAtTheProfilesResolution) {
    const CliRun degrees = Cli({"table", "--sensors", kPublished, "IEC PT-100", "--from", "-1", "--to", "1"});
    EXPECT_EQ(degrees.status, kExitOk);
    EXPECT_EQ(degrees.out, "Centigrade\tOhms\n-1\t99.6091\n0\t100.0000\n1\t100.3908\n");
    const CliRun csv = Cli({"table", "--sensors", kPublished, "K cal", "--emf-unit", "mV", "--unit", "K", "--format",
                            "csv", "--from", "273", "--to", "274"});
    EXPECT_EQ(csv.out, "Kelvin,Millivolt\n273,-0.00592\n274,0.03358\n");
    const std::string path = folder_ + "/table.txt";
    const CliRun rows =
        Cli({"table", "--sensors", kPublished, "SPRT", "--layout", "rows", "--to", "3", "--output", path});
    EXPECT_EQ(rows.status, kExitOk) << rows.err;
    EXPECT_EQ(rows.out, "");
    EXPECT_EQ(Read(path),
              "SPRT: calibrated ITS-90 SPRT\n"
              "Certificate: sub-range 7 of a published certificate\n"
              "Range: 0 to 660.323 \u00B0C; shown: 0 to 3 \u00B0C\n"
              "Resistance in ohms against temperature in \u00B0C\n"
              "\n"
              "   \u00B0C        0        1        2        3        4        5        6        7        8        9\n"
              "     0 24.99900 25.09867 25.19831 25.29792" +
                  std::string(54, ' ') + "\n");
    const CliRun junction = Cli({"table", "--sensors", kPublished, "K cal", "--ref-junction", "1400", "--to", "-269"});
    EXPECT_EQ(junction.status, kExitError);
    EXPECT_NE(junction.err.find("the reference junction 1400 \u00B0C lies outside"), std::string::npos);
    const CliRun bound = Cli({"table", "--sensors", kPublished, "NTC beta", "--from", "-41"});
    EXPECT_EQ(bound.status, kExitUsage);
    EXPECT_NE(bound.err.find("--from must be a whole degree from -40 to 125 \u00B0C for 'NTC beta'"),
              std::string::npos);
}

// Files that crashed every command (the parser recursed once per key part)
// are refused with their place, as any other problem of the file.
TEST(CliProfiles, FilesBeyondTheParsersBoundsAreRefused) {
    const std::string hostile = std::string(QUELVARIN_TEST_DATA) + "/hostile/";
    for (const char* file : {"dotted_key.toml", "table_header.toml", "quoted_key_parts.toml", "nested_arrays.toml"}) {
        const std::string path = hostile + file;
        for (const std::vector<std::string_view>& args :
             {std::vector<std::string_view>{"sensors", "--sensors", path},
              std::vector<std::string_view>{"convert", "--sensors", path, "ohms-to-temp", "bath", "100"},
              std::vector<std::string_view>{"loop", "--sensors", path, "bath", "--span", "0:100"}}) {
            const CliRun r = Cli(args);
            EXPECT_EQ(r.status, kExitUsage) << file << " " << args[0];
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind("quelvarin-cli: " + path + ":", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(file[0] == 'n' ? "nested more than 32 deep" : "more than 64 dotted parts"),
                      std::string::npos)
                << r.err;
        }
    }
}

TEST_F(CliProfileFiles, NamesAreFoundInAnyCaseAndUnicodeForm) {
    const std::string path = Write("names.toml",
                                   "[[sensor]]\nname = \"Ofen-\u00C4\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n\n"
                                   "[[sensor]]\nname = \"Caf\u00E9\"\nkind = \"beta\"\nr0 = 2e4\nbeta = 3950\n");
    for (const char* name : {"Ofen-\u00C4", "ofen-\u00E4", "OFEN-A\u0308", "ofen-a\u0308"}) {
        const CliRun r = Cli({"convert", "--sensors", path, "temp-to-ohms", name, "25"});
        EXPECT_EQ(r.out, "10000.0000\n") << name << ": " << r.err;
    }
    EXPECT_EQ(Cli({"convert", "--sensors", path, "temp-to-ohms", "CAFE\u0301", "25"}).out, "20000.0000\n");
    const CliRun other = Cli({"convert", "--sensors", path, "temp-to-ohms", "ofen-a", "25"});
    EXPECT_EQ(other.status, kExitUsage);
    EXPECT_NE(other.err.find("unknown sensor 'ofen-a'"), std::string::npos) << other.err;
}

// Characters a terminal acts on or that cannot be seen are refused in names,
// and escaped in every message that repeats what was written.
TEST_F(CliProfileFiles, ControlAndFormatCharactersAreRefusedAndEscaped) {
    struct Case {
        const char* file;
        const char* err;  // after "quelvarin-cli: PATH:"
    };
    const Case cases[] = {
        {"[[sensor]]\nname = \"bath\u009B2J\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n",
         "2:8: name must not hold control characters (U+0080 to U+009F): it holds U+009B\n"},
        {"[[sensor]]\nname = \"K\u200B\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n",
         "2:8: name must not hold invisible format characters (as U+200B, zero width space): it holds U+200B\n"},
        {"[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n\"a\u009B\u200Db\" = 1\n",
         "6:1: unknown key \"a\\u{9b}\\u{200d}b\"; beta takes name, kind, certificate, range, r0, t0 and beta\n"},
        {"[[sensor]]\nname = \"x\"\nkind = \"\u00AD\u0085cvd\"\n",
         "3:8: unknown kind \"\\u{ad}\\u{85}cvd\"; kind is cvd, its90, thermocouple, steinhart-hart, beta or curve\n"},
    };
    for (const Case& c : cases) {
        const std::string path = Write("chars.toml", c.file);
        const CliRun r = Cli({"sensors", "--sensors", path});
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.err, "quelvarin-cli: " + path + ":" + c.err);
    }
    const std::string path = Write("good.toml", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\n");
    const CliRun typed = Cli({"convert", "--sensors", path, "temp-to-ohms", "bath\u009B2J\u200B", "25"});
    EXPECT_EQ(typed.status, kExitUsage);
    EXPECT_NE(typed.err.find("unknown sensor 'bath\\u{9b}2J\\u{200b}'"), std::string::npos) << typed.err;
}

TEST_F(CliProfileFiles, StatusesOfTheSensorsFile) {
    // A file that is there but cannot be read is a failure of input, status 3.
    const CliRun folder = Cli({"sensors", "--sensors", folder_});
    EXPECT_EQ(folder.status, kExitIo);
    EXPECT_EQ(folder.err, "quelvarin-cli: " + folder_ + ": cannot read: Is a directory\n");
    const CliRun convert = Cli({"convert", "--sensors", folder_, "ohms-to-temp", "bath", "100"});
    EXPECT_EQ(convert.status, kExitIo);
    EXPECT_EQ(Cli({"uncertainty", "--sensors", folder_, "bath", "100", "--u-ohms", "1"}).status, kExitIo);
    const CliRun fit =
        Cli({"fit", "cvd", "--sensors", folder_, "--save", "bath", "0=100.0000", "100=138.5055", "200=175.8560"});
    EXPECT_EQ(fit.status, kExitIo) << fit.err;
    EXPECT_EQ(fit.out, "");
    // No name at all is a usage error, for the file read as for the one written.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"sensors", "--sensors", ""},
          std::vector<std::string_view>{"table", "K", "--output", ""},
          std::vector<std::string_view>{"table", "--sensors", kPublished, "NTC", "--output="},
          std::vector<std::string_view>{"loop", "K", "--span", "0:100", "--output", ""}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitUsage) << args[0];
        EXPECT_EQ(r.err.rfind("quelvarin-cli: --", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(" needs a file name\n"), std::string::npos) << r.err;
    }
    // A thermistor's range stays within what thermistors serve, so a table
    // of it is never millions of rows.
    const std::string wide =
        Write("wide.toml", "[[sensor]]\nname = \"x\"\nkind = \"beta\"\nr0 = 1e4\nbeta = 3950\nrange = [0, 1e12]\n");
    const CliRun table = Cli({"table", "--sensors", wide, "x"});
    EXPECT_EQ(table.status, kExitUsage);
    EXPECT_EQ(table.err, "quelvarin-cli: " + wide +
                             ":6:9: range 0 to 1000000000000 \u00B0C must lie within -100 to 300 \u00B0C for "
                             "thermistors\n");
}

// Losing the messages (standard error closed or full) is no failure of the
// results: the status stays the command's.
TEST(CliProfiles, AFailingStandardErrorKeepsTheStatus) {
    struct Failing : Output {
        void Write(const char*, std::size_t) override { throw IoFailure{false, "Bad file descriptor"}; }
    };
    struct Case {
        std::vector<std::string_view> args;
        int status;
        const char* out;
    };
    for (const Case& c : {
             Case{{"convert", "mv-to-temp", "K", "1001", "x"}, kExitError, "25.02\nError\n"},
             Case{{"convert", "--sensors", kPublished, "temp-to-ohms", "NTC beta", "-41"}, kExitError, "Error\n"},
             Case{{"convert", "mv-to-temp", "Q", "1"}, kExitUsage, ""},
             Case{{"convert", "mv-to-temp", "K", "1001"}, kExitOk, "25.02\n"},
         }) {
        StringInput in("");
        StringOutput out;
        Failing err;
        EXPECT_EQ(RunCli(c.args, in, out, err), c.status) << c.args[2];
        EXPECT_EQ(out.text(), c.out);
    }
    // Both failing: the output's failure decides.
    StringInput in("");
    Failing out, err;
    EXPECT_EQ(RunCli(std::vector<std::string_view>{"convert", "mv-to-temp", "K", "x"}, in, out, err), kExitIo);
}

// Each command's --help ends with its own statuses.
TEST(CliProfiles, EachCommandsHelpEndsWithItsOwnStatuses) {
    struct Case {
        const char* command;
        const char* ending;
    };
    for (const Case& c : {
             Case{"convert", "3 when reading the input or writing the output failed.\n"},
             Case{"table", "3 when reading the input or writing the output failed.\n"},
             Case{"fit",
                  "2 for\na usage error, points that give no serving curve or a sensors file with\n"
                  "problems, 3 when reading or saving the sensors file or writing the output\nfailed.\n"},
             Case{"sensors",
                  "2 for a usage error or a file with problems, 3 when the file\n"
                  "cannot be read or writing the output failed.\n"},
             Case{"sensitivity",
                  "1 when any printed \"Error\",\n2 for a usage error or a sensors file with problems, "
                  "3 when reading the\nsensors file or writing the output failed.\n"},
             Case{"loop", "3 when\nwriting the output failed.\n"},
             Case{"uncertainty", "3 when writing the output failed.\n"},
         }) {
        const CliRun r = Cli({c.command, "--help"});
        EXPECT_EQ(r.status, kExitOk);
        EXPECT_TRUE(r.out.ends_with(c.ending)) << c.command << ":\n" << r.out;
        EXPECT_EQ(r.out.find("loop: 1 when any row fails"), std::string::npos) << c.command;
    }
    const CliRun degree = Cli({"fit", "thermocouple", "--type", "K", "--degree", "5", "100=4096"});
    EXPECT_EQ(degree.status, kExitUsage);
    EXPECT_NE(degree.err.find("--degree takes a whole number from 1 to 4, not '5'"), std::string::npos) << degree.err;
    EXPECT_NE(Cli({"fit", "thermocouple", "--type", "K", "--degree", "0", "100=4096"}).err.find("from 1 to 4, not '0'"),
              std::string::npos);
}

}  // namespace
}  // namespace quelvarin
