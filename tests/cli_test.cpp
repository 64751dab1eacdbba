#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"

namespace quelvarin {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun Cli(std::vector<std::string_view> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(CliConvert, PrintsOneLinePerValue) {
    const CliRun r = Cli({"convert", "temp-to-ohms", "pt-100", "0", " 100 ", "850"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "100\n138.51\n390.48\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliConvert, ReadsStandardInputWhenNoValueIsGiven) {
    const CliRun r = Cli({"convert", "ohms-to-temp", "PT200"}, "200\n\n277.01\r\n780.96");
    EXPECT_EQ(r.status, kExitError);  // the empty line is an empty entry
    EXPECT_EQ(r.out, "0\nError\n100\n850\n");
}

TEST(CliConvert, ServesTheThermocoupleModes) {
    EXPECT_EQ(Cli({"convert", "mv-to-temp", "k", "1001", "0."}).out, "25.02\n0\n");
    EXPECT_EQ(Cli({"convert", "temp-to-mv", "D", "783.01"}).out, "13822\n");
}

TEST(CliConvert, AValueTooLongForTheFieldIsAnErrorNotCut) {
    const CliRun r = Cli({"convert", "ohms-to-temp", "PT100", "100.00000", "100"});
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.out, "Error\n0\n");
    EXPECT_NE(r.err.find("100.00000"), std::string::npos);
    EXPECT_NE(r.err.find("txtMicrovolt"), std::string::npos);

    const CliRun t = Cli({"convert", "temp-to-mv", "K", "100.000000"});
    EXPECT_EQ(t.out, "Error\n");
    EXPECT_NE(t.err.find("txtResult"), std::string::npos);
}

TEST(CliUsage, ErrorsListTheValidChoices) {
    struct Case {
        std::vector<std::string_view> args;
        const char* mentions;
    };
    for (const Case& c : {Case{{"convert", "volts", "K", "1"}, "mv-to-temp temp-to-mv"},
                          Case{{"convert", "mv-to-temp", "X", "1"}, "K T J N E R S B C D A L PT100 PT200"},
                          Case{{"convert", "mv-to-temp", "PT100", "1"}, "K T J N E R S B C D A L"},
                          Case{{"convert", "ohms-to-temp", "K", "1"}, "PT100 PT200"},
                          Case{{"convert", "mv-to-temp"}, "MODE and SENSOR"},
                          Case{{"keys", "--mode", "mv-to-temp", "--sensor", "K", "1", "x"}, "+/-"},
                          Case{{"table", "K", "--from", "-271"}, "-270 to 1372"},
                          Case{{"table", "K", "--to", "1373"}, "-270 to 1372"},
                          Case{{"table", "R", "--from", "1.5"}, "whole degree"},
                          Case{{"table", "K", "--from", "10", "--to", "5"}, "--from"},
                          Case{{"frobnicate"}, "unknown command"},
                          Case{{}, "command"}}) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("quelvarin-cli convert [--ref-junction T] MODE SENSOR"), std::string::npos);
}

TEST(CliKeys, ReplaysKeysAndPrintsBothFields) {
    EXPECT_EQ(Cli({"keys", "--mode", "mv-to-temp", "--sensor", "K", "1", "0", "0", "1", "Convert"}).out,
              "1001\n25.02\n");
    EXPECT_EQ(Cli({"keys", "--mode", "temp-to-ohms", "--sensor", "PT200", "1", "0", "0", "Convert"}).out,
              "277.01\n100\n");
    EXPECT_EQ(Cli({"keys", "--sensor", "J", "--mode", "mv-to-temp", "2", "+/-", "<-", "CE", "."}).out, ".\n\n");
    EXPECT_EQ(Cli({"keys", "--mode", "temp-to-mv", "--sensor", "K", "1", "2", "3", "4", "5", "6", "7", "8",
                   "9"})
                  .out,
              "\n12345678\n");
}

TEST(CliTable, PrintsTheWholeDegreeTable) {
    const CliRun r = Cli({"table", "PT100", "--from", "-1", "--to", "1"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "Centigrade\tOhms\n-1\t99.61\n0\t100\n1\t100.39\n");

    const CliRun k = Cli({"table", "k", "--from", "1370"});
    EXPECT_EQ(k.out, "Centigrade\tMicrovolt\n1370\t54818.6\n1371\t54852.5\n1372\t54886.4\n");

    const CliRun s = Cli({"table", "S"});
    EXPECT_EQ(s.out.substr(0, s.out.find('\n', s.out.find('\n') + 1) + 1), "Centigrade\tMicrovolt\n-50\t-235.56\n");
}

}  // namespace
}  // namespace quelvarin

namespace quelvarin {
namespace {

TEST(CliReferenceJunction, CompensatesThermocouplesOnly) {
    EXPECT_EQ(Cli({"convert", "--ref-junction", "23", "mv-to-temp", "K", "1100"}).out, "49.91\n");
    EXPECT_EQ(Cli({"convert", "--ref-junction", "23", "temp-to-mv", "K", "23"}).out, "0\n");
    EXPECT_EQ(Cli({"table", "--ref-junction", "23", "K", "--from", "22", "--to", "24"}).out,
              "Centigrade\tMicrovolt\n22\t-40.43\n23\t0\n24\t40.46\n");
    const CliRun out = Cli({"convert", "--ref-junction", "-60", "mv-to-temp", "B", "1100"});
    EXPECT_EQ(out.status, kExitError);
    EXPECT_EQ(out.out, "Error\n");
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"convert", "--ref-junction", "23", "ohms-to-temp", "PT100", "100"},
          std::vector<std::string_view>{"table", "--ref-junction", "23", "PT200"},
          std::vector<std::string_view>{"convert", "--ref-junction", "warm", "mv-to-temp", "K", "1"},
          std::vector<std::string_view>{"convert", "--ref-junction"}}) {
        const CliRun r = Cli(args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_NE(r.err.find("--ref-junction"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quelvarin
