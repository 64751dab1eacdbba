// The resistance-thermometer curves and lead wires as a script sees them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli_support.h"
#include "profiles/profile.h"

namespace quelvarin {
namespace {

using testing_support::Cli;
using testing_support::CliRun;

struct Case {
    std::vector<std::string_view> args;
    const char* out;
};

void ExpectOut(const Case& c, int status = kExitOk) {
    const CliRun r = Cli(c.args);
    std::string line;
    for (std::string_view a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(r.status, status) << line << r.err;
    EXPECT_EQ(r.out, c.out) << line;
}

// Any case, any R0, fixed decimals: 0.001 Ω (cu10 0.0001 Ω) and 0.01 °C.
TEST(CliCurves, ConvertBothWays) {
    for (const Case& c : {
             Case{{"convert", "--r0", "1000", "temp-to-ohms", "ni-din", "100"}, "1617.785\n"},
             Case{{"convert", "temp-to-ohms", "NI-DIN", "--r0=1000", "100"}, "1617.785\n"},
             Case{{"convert", "ohms-to-temp", "ni-din", "161.7785", "100"}, "100.00\n0.00\n"},
             Case{{"convert", "temp-to-ohms", "pt392", "100", "-200"}, "139.200\n17.079\n"},
             Case{{"convert", "temp-to-ohms", "Pt-Gost", "--r0", "50", "850"}, "197.582\n"},
             Case{{"convert", "temp-to-ohms", "cu10", "25", "0"}, "10.0004\n9.0350\n"},
             Case{{"convert", "ohms-to-temp", "cu10", "10.000"}, "24.99\n"},
             Case{{"convert", "temp-to-ohms", "ni120", "-80", "260"}, "66.600\n380.310\n"},
             Case{{"convert", "--unit", "F", "temp-to-ohms", "cu-gost", "32"}, "100.000\n"},
             Case{{"convert", "temp-to-ohms", "ni-tk5000", "100"}, "1500.005\n"},
             // Within half a unit beyond an end reads as the end.
             Case{{"convert", "temp-to-ohms", "jpt", "500.005"}, "284.020\n"},
         }) {
        ExpectOut(c);
    }
}

TEST(CliCurves, ErrorsSayWhy) {
    const CliRun past = Cli({"convert", "temp-to-ohms", "jpt", "500", "500.006"});
    EXPECT_EQ(past.status, kExitError);
    EXPECT_EQ(past.out, "284.020\nError\n");
    EXPECT_EQ(past.err, "quelvarin-cli: value 2: 500.006 \u00B0C lies above jpt's range, -200 to 500 \u00B0C\n");
    const CliRun below = Cli({"convert", "ohms-to-temp", "ni-din", "69.4"});
    EXPECT_EQ(below.out, "Error\n");
    EXPECT_EQ(below.err, "quelvarin-cli: value 1: 69.4 \u03A9 lies below ni-din's range, 69.52 to 289.156 \u03A9\n");
    struct Refusal {
        std::vector<std::string_view> args;
        const char* message;
    };
    for (const Refusal& c : {
             Refusal{{"convert", "--r0", "0", "temp-to-ohms", "ni-din", "1"},
                     "--r0: R0 must be a resistance above 0 ohms, not 0"},
             Refusal{{"convert", "--r0", "50", "temp-to-ohms", "PT100", "1"}, "--r0 applies to the curves"},
             Refusal{{"convert", "mv-to-temp", "cu10", "1"},
                     "mode mv-to-temp does not offer sensor cu10; choose one of: ohms-to-temp temp-to-ohms"},
             // A mode no sensor has is named with its control bytes escaped.
             Refusal{{"convert", "mv-t\x01o-temp", "cu10", "1"},
                     "mode mv-t\\x01o-temp does not offer sensor cu10; choose one of: ohms-to-temp temp-to-ohms"},
             Refusal{{"convert", "--method", "table", "temp-to-ohms", "ni-din", "1"}, "always solves its equation"},
             Refusal{{"convert", "--emf-unit", "mV", "temp-to-ohms", "ni-din", "1"},
                     "--emf-unit applies to thermocouples only, not ni-din"},
             Refusal{{"convert", "temp-to-ohms", "ni-dn", "1"}, "no curve (pt392 pt3911 jpt pt-gost pt3902 ni-din"},
             Refusal{{"table", "--r0", "50", "K"}, "--r0 applies to the curves"},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(CliCurves, ListTableToleranceSensitivity) {
    const CliRun list = Cli({"curves"});
    EXPECT_EQ(list.status, kExitOk);
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "Curve\tStandard\tAlpha\tR0\tRange");
    EXPECT_NE(list.out.find("\nni-din\tDIN 43760 nickel\t0.00618\t100 \u03A9\t-60 to 250 \u00B0C\n"),
              std::string::npos);
    EXPECT_NE(list.out.find("\ncu10\t"), std::string::npos);
    EXPECT_NE(list.out.find("\t0.00427\t9.035 \u03A9\t-50 to 150 \u00B0C\n"), std::string::npos);
    ExpectOut({{"table", "--from", "-1", "--to", "1", "--r0", "1000", "ni-din"},
               "Centigrade\tOhms\n-1\t994.522\n0\t1000.000\n1\t1005.492\n"});
    const CliRun rows = Cli({"table", "--layout", "rows", "--from", "0", "--to", "9", "cu10"});
    EXPECT_NE(rows.out.find("cu10: "), std::string::npos) << rows.out;
    EXPECT_NE(rows.out.find("9.0350 9.0736"), std::string::npos) << rows.out;
    ExpectOut({{"tolerance", "NI-GOST", "10", "100"}, "10\tnone\n100\tnone\n"});
    ExpectOut({{"sensitivity", "ni-din", "0"}, "0\t0.54850\t\u03A9/\u00B0C\n"});
    ExpectOut({{"sensitivity", "--r0", "1000", "ni-din", "0"}, "0\t5.4850\t\u03A9/\u00B0C\n"});
}

// Each connection both ways: temperature to what the meter reads, and the
// reading back through the leads.
TEST(CliCurves, LeadWiresEachConnectionBothWays) {
    for (const Case& c : {
             Case{{"convert", "--wires", "2", "--lead", "0.5", "ohms-to-temp", "PT100", "101"}, "0.00\n"},
             Case{{"convert", "--wires", "2", "--lead", "0.5", "temp-to-ohms", "pt100", "0"}, "101.00\n"},
             Case{{"convert", "--wires", "2", "--leads", "0.3,0.7", "temp-to-ohms", "ni120", "0"}, "121.000\n"},
             Case{{"convert", "--wires", "2", "--leads", "0.3,0.7", "ohms-to-temp", "ni120", "121"}, "0.00\n"},
             Case{{"convert", "--wires", "3", "--leads", "0.5,0.3", "temp-to-ohms", "ni120", "0"}, "120.200\n"},
             Case{{"convert", "--wires", "3", "--leads", "0.5,0.3", "ohms-to-temp", "ni120", "120.2"}, "0.00\n"},
             Case{{"convert", "--wires", "3", "--lead", "0.5", "ohms-to-temp", "ni120", "120"}, "0.00\n"},
             Case{{"convert", "--wires", "4", "ohms-to-temp", "ni120", "120"}, "0.00\n"},
             // What an uncorrected ohm costs a 2-wire PT-100: about 2.6 °C.
             Case{{"convert", "ohms-to-temp", "--method", "exact", "PT100", "101"}, "2.56\n"},
         }) {
        ExpectOut(c);
    }
    struct Refusal {
        std::vector<std::string_view> args;
        const char* message;
    };
    for (const Refusal& c : {
             Refusal{{"convert", "--wires", "4", "--lead", "1", "ohms-to-temp", "pt100", "100"},
                     "--wires 4 takes no lead resistance"},
             Refusal{{"convert", "--wires", "2", "ohms-to-temp", "pt100", "100"},
                     "--wires 2 needs --lead R or --leads"},
             Refusal{{"convert", "--lead", "1", "ohms-to-temp", "pt100", "100"}, "--lead needs --wires 2 or 3"},
             Refusal{{"convert", "--wires", "5", "--lead", "1", "ohms-to-temp", "pt100", "100"},
                     "--wires takes 2, 3 or 4, not '5'"},
             Refusal{{"convert", "--wires", "2", "--lead", "-1", "ohms-to-temp", "pt100", "100"},
                     "a lead's resistance must be 0 ohms or more"},
             Refusal{{"convert", "--wires", "2", "--leads", "1", "ohms-to-temp", "pt100", "100"},
                     "--leads takes R1,R2"},
             Refusal{{"convert", "--wires", "2", "--lead", "1", "--leads", "1,1", "ohms-to-temp", "pt100", "100"},
                     "give one"},
             Refusal{{"convert", "--wires", "2", "--lead", "1", "mv-to-temp", "K", "100"},
                     "--wires applies to resistance thermometers only, not K"},
             Refusal{{"convert", "--wires", "2", "--lead", "1", "temp-to-w", "PT100", "100"},
                     "--wires applies to ohms-to-temp and temp-to-ohms, not temp-to-w"},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A profile may not take a curve's name: the command line would read it as
// the curve.
TEST(CliCurves, AProfileNamedAsACurveIsRefused) {
    EXPECT_EQ(NameProblem("NI-DIN"), "name \"NI-DIN\" is the curve ni-din; choose another");
    EXPECT_FALSE(NameProblem("ni-din bath"));
}

// A resistance profile reads through leads too, at its own resolution.
TEST(CliCurves, LeadWiresOnAProfile) {
    const std::string file = std::string(QUELVARIN_TEST_DATA) + "/published.toml";
    ExpectOut({{"convert", "--sensors", file, "--wires", "2", "--lead", "0.5", "temp-to-ohms", "IEC PT-100", "0"},
               "101.0000\n"});
    ExpectOut(
        {{"convert", "--sensors", file, "--wires", "3", "--leads", "0.5,0.25", "ohms-to-temp", "IEC PT-100", "100.25"},
         "0.000\n"});
}

TEST(CliCurves, LeadWiresInLoopAndUncertainty) {
    ExpectOut({{"loop", "--wires", "2", "--lead", "0.4", "ni-tk5000", "--span", "0:100", "--points", "0,100"},
               "Point (%)\tTemperature (\u00B0C)\tSignal (\u03A9)\tExpected (mA)\tMeasured (mA)\tError (% of "
               "span)\tResult\n0\t0.00\t1000.800\t4.000\t\t\t\n100\t100.00\t1500.805\t20.000\t\t\t\n"});
    ExpectOut({{"loop", "pt100", "--wires", "2", "--lead", "0.4", "--span", "0:100", "--points", "0"},
               "Point (%)\tTemperature (\u00B0C)\tSignal (\u03A9)\tExpected (mA)\tMeasured (mA)\tError (% of "
               "span)\tResult\n0\t0.00\t100.80\t4.000\t\t\t\n"});
    const CliRun u =
        Cli({"uncertainty", "--wires", "2", "--lead", "0.4", "--u-lead", "0.01", "--u-ohms", "0.01", "pt100", "100.8"});
    EXPECT_EQ(u.status, kExitOk) << u.err;
    EXPECT_EQ(u.out,
              "t\t0.00 \u00B0C\n"
              "u(R) = 0.01 \u03A9\tS(t) = 0.39083 \u03A9/\u00B0C\t0.026 \u00B0C\n"
              "u(r) = 0.01 \u03A9 per lead, 2 leads\tS(t) = 0.39083 \u03A9/\u00B0C\t0.036 \u00B0C\n"
              "u(t)\t0.044 \u00B0C\n"
              "U = k\u00B7u, k = 2\t0.089 \u00B0C\n");
    const CliRun noLeads = Cli({"uncertainty", "--u-lead", "0.01", "pt100", "100"});
    EXPECT_EQ(noLeads.status, kExitUsage);
    EXPECT_NE(noLeads.err.find("--u-lead needs --wires 2 or 3"), std::string::npos) << noLeads.err;
    ExpectOut({{"uncertainty", "ni-din", "100", "--u-ohms", "0.01"},
               "t\t0.00 \u00B0C\nu(R) = 0.01 \u03A9\tS(t) = 0.54850 \u03A9/\u00B0C\t0.018 \u00B0C\nu(t)\t0.018 "
               "\u00B0C\nU = k\u00B7u, k = 2\t0.036 \u00B0C\n"});
}

}  // namespace
}  // namespace quelvarin
