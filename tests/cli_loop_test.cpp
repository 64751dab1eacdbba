// The loop, sensitivity and uncertainty commands as a script sees them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli_support.h"

namespace quelvarin {
namespace {

using testing_support::Cli;
using testing_support::CliRun;

constexpr const char* kHeadings =
    "Point (%)\tTemperature (°C)\tSignal (µV)\tExpected (mA)\tMeasured (mA)\tError (% of span)\tResult\n";

TEST(CliLoop, TheTableAtTheWindowsFigures) {
    const CliRun k = Cli({"loop", "K", "--span", "0:500"});
    EXPECT_EQ(k.status, kExitOk);
    EXPECT_EQ(k.out, std::string(kHeadings) +
                         "0\t0.00\t0\t4.000\t\t\t\n"
                         "25\t125.00\t5124.44\t8.000\t\t\t\n"
                         "50\t250.00\t10153.4\t12.000\t\t\t\n"
                         "75\t375.00\t15343.1\t16.000\t\t\t\n"
                         "100\t500.00\t20644.3\t20.000\t\t\t\n");
    const CliRun tr = Cli({"loop", "--ref-junction", "23", "K", "--span", "0:500", "--points", "25"});
    EXPECT_EQ(tr.out, std::string(kHeadings) + "25\t125.00\t4205.16\t8.000\t\t\t\n");
    const CliRun pt = Cli({"loop", "PT100", "--span", "0:500", "--points", "25", "--format", "csv"});
    EXPECT_EQ(pt.out,
              "Point (%),Temperature (°C),Signal (Ω),Expected (mA),Measured (mA),Error (% of span),Result\n"
              "25,125.00,147.95,8.000,,,\n");
    const CliRun mv = Cli({"loop", "K", "--unit", "F", "--emf-unit", "mV", "--span", "32:932", "--points", "25"});
    EXPECT_NE(mv.out.find("25\t257.00\t5.124\t8.000"), std::string::npos) << mv.out;
}

TEST(CliLoop, ExitStatusFollowsTheVerdict) {
    struct Case {
        const char* what;
        std::vector<std::string_view> extra;
        int status;
        const char* overall;
    };
    for (const Case& c : {
             Case{"all pass", {"--measured", "4,8.04,12,16,20", "--limit", "0.25"}, kExitOk, "pass"},
             Case{"one fails", {"--measured", "4,8.05,12,16,20", "--limit", "0.25"}, kExitError, "FAIL: 1 of 5 rows"},
             Case{"no limit", {"--measured", "4,8.5,12,16,20"}, kExitOk, "not judged: no limit"},
             Case{"failure signal, no limit", {"--measured", "4,8,12,16,21"}, kExitError, "FAIL: 1 of 5 rows"},
             Case{"out of measuring range",
                  {"--measured", "3.7,8,12,16,20", "--limit", "1"},
                  kExitError,
                  "FAIL: 1 of 5 rows"},
         }) {
        std::vector<std::string_view> args{"loop", "PT100", "--span", "0:500"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        EXPECT_NE(r.out.find(std::string("Overall\t\t\t\t\t\t") + c.overall + "\n"), std::string::npos)
            << c.what << "\n"
            << r.out;
    }
    const CliRun namur = Cli({"loop", "PT100", "--span", "0:500", "--measured", "3.6,3.7,12,20.6,21"});
    EXPECT_NE(namur.out.find("0\t0.00\t100\t4.000\t3.600\t\tFAIL: failure signal (NAMUR NE 43)\n"), std::string::npos)
        << namur.out;
    EXPECT_NE(namur.out.find("\t3.700\t\tFAIL: out of measuring range (NAMUR NE 43)\n"), std::string::npos);
    EXPECT_NE(namur.out.find("\t20.600\t\tFAIL: out of measuring range (NAMUR NE 43)\n"), std::string::npos);
    EXPECT_NE(namur.out.find("\t12.000\t0.00\t\n"), std::string::npos);
}

// Every refusal is a usage error that says which input and why, and prints nothing.
TEST(CliLoop, Refusals) {
    struct Case {
        std::vector<std::string_view> args;
        const char* message;
    };
    for (const Case& c : {
             Case{{"loop", "K"}, "loop needs --span LRV:URV"},
             Case{{"loop", "K", "--span", "0-500"}, "--span takes LRV:URV, two temperatures, not '0-500'"},
             Case{{"loop", "K", "--span", "500:0"}, "the span is empty: LRV 500 °C must lie below URV 0 °C"},
             Case{{"loop", "K", "--span", "0:1400"}, "the span 0 to 1400 °C reaches outside type K's range"},
             Case{{"loop", "K", "--span", "0:500", "--points", "0,101"}, "--points: point 101 % lies outside 0 to 100"},
             Case{{"loop", "K", "--span", "0:500", "--points", "0,x"}, "--points: point 2 'x' is not a number"},
             Case{{"loop", "K", "--span", "0:500", "--measured", "4,8,abc,16,20"},
                  "--measured: current 3 'abc' is not a number"},
             Case{{"loop", "K", "--span", "0:500", "--measured", "4,8"}, "--measured gives 2 currents for 5 points"},
             Case{{"loop", "K", "--span", "0:500", "--limit", "0.5"}, "--limit needs --measured"},
             Case{{"loop", "K", "--span", "0:500", "--measured", "4,8,12,16,20", "--limit", "-1"},
                  "--limit: the limit must be 0 % of span or more"},
             Case{{"loop", "PT100", "--span", "0:500", "--emf-unit", "mV"}, "--emf-unit applies to thermocouples only"},
             Case{{"loop", "PT100", "--span", "0:500", "--ref-junction", "20"},
                  "--ref-junction applies to thermocouples only"},
             Case{{"loop", "B", "--span", "600:1200", "--ref-junction", "-10"},
                  "the reference junction -10 °C lies outside type B's range, 0 to 1820 °C"},
             Case{{"loop", "K", "--span", "0:500", "7"}, "loop takes SENSOR and options, not '7'"},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

class CliLoopOutput : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "quelvarin-loop-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(CliLoopOutput, WritesTheFileWholeOrNotAtAll) {
    const std::string path = (dir_ / "loop.csv").string();
    const CliRun r = Cli({"loop", "K", "--span", "0:500", "--format", "csv", "--measured", "4,8,12,16,25", "--limit",
                          "0.1", "--output", path});
    EXPECT_EQ(r.status, kExitError);  // the table is written, and the check fails
    EXPECT_EQ(r.out, "");
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("100,500.00,20644.3,20.000,25.000,,FAIL: failure signal (NAMUR NE 43)\n"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("Overall,,,,,,FAIL: 1 of 5 rows\n"), std::string::npos);

    const std::string missing = (dir_ / "no-such-folder" / "loop.csv").string();
    const CliRun failed = Cli({"loop", "K", "--span", "0:500", "--output", missing});
    EXPECT_EQ(failed.status, kExitIo);
    EXPECT_NE(failed.err.find("cannot write output: " + missing), std::string::npos) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

TEST(CliSensitivity, FiveSignificantDigits) {
    const CliRun k = Cli({"sensitivity", "K", "0", "500"});
    EXPECT_EQ(k.status, kExitOk);
    EXPECT_EQ(k.out, "0\t39.450\tµV/°C\n500\t42.628\tµV/°C\n");
    EXPECT_EQ(Cli({"sensitivity", "N", "0", "1e-9"}).out, "0\t26.159\tµV/°C\n1e-9\t25.929\tµV/°C\n");
    EXPECT_EQ(Cli({"sensitivity", "pt100", "0"}).out, "0\t0.39083\tΩ/°C\n");
    EXPECT_EQ(Cli({"sensitivity", "--emf-unit", "mV", "--unit", "F", "K", "32"}).out, "32\t0.021917\tmV/°F\n");
    EXPECT_EQ(Cli({"sensitivity", "K", "--", "-200"}).out, "-200\t15.259\tµV/°C\n");

    // As tolerance and convert: a T without an answer prints "Error", says
    // why, and the others still print.
    const CliRun outside = Cli({"sensitivity", "K", "0", "1400", "hot", "500"});
    EXPECT_EQ(outside.status, kExitError);
    EXPECT_EQ(outside.out, "0\t39.450\tµV/°C\nError\nError\n500\t42.628\tµV/°C\n");
    EXPECT_EQ(outside.err,
              "quelvarin-cli: value 2: 1400 °C lies outside type K's range, -270 to 1372 °C\n"
              "quelvarin-cli: value 3: 'hot' is not a number\n");
    EXPECT_EQ(Cli({"sensitivity", "--quiet", "K", "1400"}).err, "");

    for (auto [args, message] : {
             std::pair{std::vector<std::string_view>{"sensitivity", "PT100", "--emf-unit", "mV", "0"},
                       "--emf-unit applies to thermocouples only"},
             {std::vector<std::string_view>{"sensitivity", "K"}, "sensitivity needs SENSOR and temperatures"},
         }) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitUsage) << message;
        EXPECT_EQ(r.out, "") << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

TEST(CliUncertainty, BudgetLineByLine) {
    const CliRun k =
        Cli({"uncertainty", "K", "19725.01", "--u-emf", "5", "--ref-junction", "23", "--u-ref-junction", "0.1"});
    EXPECT_EQ(k.status, kExitOk) << k.err;
    EXPECT_EQ(k.out,
              "t\t500.00 °C\n"
              "u(E) = 5 µV\tS(t) = 42.628 µV/°C\t0.12 °C\n"
              "u(Tr) = 0.1 °C\tS(Tr)/S(t) = 0.94876\t0.095 °C\n"
              "u(t)\t0.15 °C\n"
              "U = k·u, k = 2\t0.30 °C\n");
    const CliRun pt = Cli({"uncertainty", "PT100", "138.51", "--u-ohms", "0.01"});
    EXPECT_NE(pt.out.find("u(t)\t0.026 °C\n"), std::string::npos) << pt.out;
    const CliRun cls = Cli({"uncertainty", "PT100", "138.51", "--u-ohms", "0.01", "--class", "A", "--k", "3"});
    EXPECT_NE(cls.out.find("Class A ±0.35 °C\trectangular, /√3\t0.20 °C\n"), std::string::npos) << cls.out;
    EXPECT_NE(cls.out.find("U = k·u, k = 3\t0.61 °C\n"), std::string::npos) << cls.out;

    // A reading without an answer is status 1, as convert's "Error" is; what
    // the command line gave wrong is status 2. Neither prints a budget.
    struct Case {
        std::vector<std::string_view> args;
        int status;
        const char* message;
    };
    for (const Case& c : {
             Case{{"uncertainty", "K", "60000", "--u-emf", "5"}, kExitError, "60000 µV lies above type K's range"},
             Case{{"uncertainty", "K", "49000", "--class", "1"},
                  kExitError,
                  "Class 1 of type K has no tolerance at 1204.44 °C"},
             Case{{"uncertainty", "K", "1000"}, kExitUsage, "needs at least one of --u-emf"},
             Case{{"uncertainty", "K", "1000", "--u-ohms", "0.1"},
                  kExitUsage,
                  "--u-ohms applies to platinum sensors only, not K"},
             Case{{"uncertainty", "PT100", "100", "--u-emf", "1"},
                  kExitUsage,
                  "--u-emf applies to thermocouples only, not PT100"},
             Case{{"uncertainty", "K", "1000", "--u-emf", "x"}, kExitUsage, "--u-emf needs a number"},
             Case{{"uncertainty", "K", "1000", "--u-emf", "-5"},
                  kExitUsage,
                  "the uncertainty of the reading must not be negative"},
             Case{{"uncertainty", "K", "1000", "--u-emf", "5", "--k", "0"},
                  kExitUsage,
                  "the coverage factor k must lie above 0"},
             Case{{"uncertainty", "K", "1000", "--class", "9"}, kExitUsage, "type K has no class '9'"},
             // Figures no sensor gives, and budgets that come to no number.
             Case{{"uncertainty", "K", "19725.01", "--u-emf", "1e308"},
                  kExitUsage,
                  "is larger than type K's whole span of readings"},
             Case{{"uncertainty", "K", "19725.01", "--u-emf", "5", "--ref-junction", "23", "--u-ref-junction", "1e6"},
                  kExitUsage,
                  "is larger than type K's whole range"},
             Case{{"uncertainty", "PT100", "1e-320", "--u-ohms", "0.01"}, kExitUsage, "no sensor's reading"},
             Case{{"uncertainty", "K", "1000", "--u-emf", "100", "--k", "1e308"},
                  kExitUsage,
                  "comes to no finite number"},
             Case{{"uncertainty", "D", "1000", "--class", "1"},
                  kExitUsage,
                  "no tolerance class is published for type D"},
             Case{{"uncertainty", "K", "lots", "--u-emf", "5"}, kExitUsage, "'lots' is not a number"},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A calibrated sensor in place of a built-in one, from the published profiles.
const std::string kPublished = std::string(QUELVARIN_TEST_DATA) + "/published.toml";

CliRun WithProfiles(std::vector<std::string_view> args) {
    args.insert(args.begin() + 1, {"--sensors", kPublished});
    return Cli(args);
}

// A CVD profile with the IEC coefficients answers as PT-100 does (the loop's
// signal to the profile's 0.0001 Ω); the thermocouple profile adds its
// deviation, 0.04 µV/°C·t, to type K.
TEST(CliLoopProfiles, TheProfilesCurve) {
    struct Case {
        std::vector<std::string_view> args;
        const char* out;
    };
    const std::string pt =
        "Point (%)\tTemperature (°C)\tSignal (Ω)\tExpected (mA)\tMeasured (mA)\tError (% of "
        "span)\tResult\n";
    const std::string loopPt = pt + "0\t0.00\t100.0000\t4.000\t\t\t\n25\t125.00\t147.9514\t8.000\t\t\t\n";
    const std::string loopK = std::string(kHeadings) + "25\t125.00\t5129.44\t8.000\t\t\t\n";
    const std::string loopKJunction = std::string(kHeadings) + "25\t125.00\t4209.24\t8.000\t\t\t\n";
    for (const Case& c : {
             Case{{"loop", "iec pt-100", "--span", "0:500", "--points", "0,25"}, loopPt.c_str()},
             Case{{"loop", "K CAL", "--span", "0:500", "--points", "25"}, loopK.c_str()},
             Case{{"loop", "K cal", "--ref-junction", "23", "--span", "0:500", "--points", "25"},
                  loopKJunction.c_str()},
             Case{{"sensitivity", "IEC PT-100", "0", "-200", "850"},
                  "0\t0.39083\tΩ/°C\n-200\t0.43234\tΩ/°C\n850\t0.29266\tΩ/°C\n"},
             Case{{"sensitivity", "K cal", "--emf-unit", "mV", "500"}, "500\t0.042668\tmV/°C\n"},
             Case{{"uncertainty", "IEC PT-100", "138.5055", "--u-ohms", "0.01"},
                  "t\t100.000 °C\nu(R) = 0.01 Ω\tS(t) = 0.37928 Ω/°C\t0.026 °C\nu(t)\t0.026 °C\n"
                  "U = k·u, k = 2\t0.053 °C\n"},
             Case{{"uncertainty", "K cal", "20664.29", "--u-emf", "5"},
                  "t\t500.000 °C\nu(E) = 5 µV\tS(t) = 42.668 µV/°C\t0.12 °C\nu(t)\t0.12 °C\n"
                  "U = k·u, k = 2\t0.23 °C\n"},
         }) {
        const CliRun r = WithProfiles(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
    // The IEC profile's sensitivity and budget are PT-100's.
    EXPECT_EQ(WithProfiles({"sensitivity", "IEC PT-100", "0", "-200", "850"}).out,
              Cli({"sensitivity", "PT100", "0", "-200", "850"}).out);
    // The temperature at each one's resolution (three decimals for the
    // profile, two for PT100), the contributions alike.
    const std::string profile = WithProfiles({"uncertainty", "IEC PT-100", "138.51", "--u-ohms", "0.01"}).out;
    const std::string builtIn = Cli({"uncertainty", "PT100", "138.51", "--u-ohms", "0.01"}).out;
    EXPECT_EQ(profile.substr(profile.find('\n')), builtIn.substr(builtIn.find('\n')));
    EXPECT_EQ(profile.substr(0, profile.find('\n')), "t\t100.012 \u00B0C");
}

// GUM 7.2.6: an uncertainty to two significant digits in plain notation,
// however small; the temperature at the sensor's resolution; what was typed
// repeated as typed.
TEST(CliLoopProfiles, UncertaintiesToTwoSignificantDigits) {
    struct Case {
        std::vector<std::string_view> args;
        const char* out;
    };
    for (const Case& c : {
             Case{{"uncertainty", "SPRT", "29.77833", "--u-ohms", "0.00002"},
                  "t\t48.3000 °C\nu(R) = 0.00002 Ω\tS(t) = 0.098221 Ω/°C\t0.00020 °C\nu(t)\t0.00020 °C\n"
                  "U = k·u, k = 2\t0.00041 °C\n"},
             Case{{"uncertainty", "SPRT", "29.778330", "--u-ohms", "2.0e-5", "--k", "2.00"},
                  "t\t48.3000 °C\nu(R) = 2.0e-5 Ω\tS(t) = 0.098221 Ω/°C\t0.00020 °C\nu(t)\t0.00020 °C\n"
                  "U = k·u, k = 2.00\t0.00041 °C\n"},
             Case{{"uncertainty", "--unit", "K", "IEC PT-100", "138.5055", "--u-ohms", "3"},
                  "t\t373.150 K\nu(R) = 3 Ω\tS(t) = 0.37928 Ω/K\t7.9 K\nu(t)\t7.9 K\nU = k·u, k = 2\t16 K\n"},
         }) {
        const CliRun r = WithProfiles(c.args);
        EXPECT_EQ(r.out, c.out) << c.args[1] << ": " << r.err;
        EXPECT_EQ(r.status, kExitOk) << r.err;
    }
}

TEST(CliLoopProfiles, Refusals) {
    const std::string missing = std::string(QUELVARIN_TEST_DATA) + "/no-such-sensors.toml";
    struct Case {
        std::vector<std::string_view> args;
        const char* message;
    };
    for (const Case& c : {
             Case{{"loop", "--sensors", kPublished, "PRT-9", "--span", "0:100"},
                  "unknown sensor 'PRT-9': it is no built-in sensor (K T J N E R S B C D A L PT100"},
             Case{{"sensitivity", "--sensors", kPublished, "PRT-9", "0"}, "unknown sensor 'PRT-9'"},
             Case{{"uncertainty", "--sensors", kPublished, "PRT-9", "100", "--u-ohms", "0.1"},
                  "unknown sensor 'PRT-9'"},
             Case{{"loop", "--sensors", missing, "K cal", "--span", "0:100"}, "no-such-sensors.toml"},
             Case{{"loop", "--sensors", kPublished, "K cal", "--span", "0:1400"},
                  "the span 0 to 1400 °C reaches outside K cal's range"},
             Case{{"loop", "--sensors", kPublished, "IEC PT-100", "--span", "0:100", "--emf-unit", "mV"},
                  "--emf-unit applies to thermocouples only, not 'IEC PT-100'"},
             Case{{"sensitivity", "--sensors", kPublished, "NTC", "--emf-unit", "mV", "25"},
                  "--emf-unit applies to thermocouples only, not 'NTC'"},
             Case{{"uncertainty", "--sensors", kPublished, "K cal", "1000", "--u-ohms", "0.1"},
                  "--u-ohms applies to resistance sensors only, not 'K cal'"},
             Case{{"uncertainty", "--sensors", kPublished, "IEC PT-100", "100", "--class", "A"},
                  "--class applies to the built-in sensors only, not 'IEC PT-100'"},
             Case{{"uncertainty", "--sensors", kPublished, "NTC", "10000"}, "needs at least one of --u-ohms\n"},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quelvarin
