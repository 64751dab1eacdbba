/*
 * Drives the command line in process through Cli, which feeds a string as standard input and
 * returns the exit status with both captured streams, and checks each against fixed text. The
 * cases cover the convert, keys, table and tolerance commands, option parsing, units, table
 * layouts and tolerance classes. Read and write failures are simulated by Input and Output
 * subclasses that throw IoFailure, and LineReader is fed in pieces to check its line splitting.
 * One test checks the batch path against the window model FrmTemp, value by value.
 */
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "cli_support.h"
#include "rtd/platinum.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"
#include "version.h"
#include "window/frm_temp.h"
#include "window_support.h"

namespace quelvarin {
namespace {

using testing_support::Cli;
using testing_support::CliRun;

// Each argument value gives one output line in order. " 100 " still converts, so blanks around a
// value are dropped, and "pt-100" is accepted as a sensor name.
TEST(CliConvert, PrintsOneLinePerValue) {
    const CliRun r = Cli({"convert", "temp-to-ohms", "pt-100", "0", " 100 ", "850"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "100\n138.51\n390.48\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliConvert, ReadsStandardInputWhenNoValueIsGiven) {
    // With no values given, the input lines are converted instead: the empty second line prints
    // Error and makes the whole run kExitError, "\r\n" ends a line like "\n", and the last line
    // needs no newline.
    const CliRun r = Cli({"convert", "ohms-to-temp", "PT200"}, "200\n\n277.01\r\n780.96");
    EXPECT_EQ(r.status, kExitError);  // the empty line is an empty entry
    EXPECT_EQ(r.out, "0\nError\n100\n850\n");
}

TEST(CliConvert, ServesTheThermocoupleModes) {
    // Sensor letters are taken in either case, and "0." reads as zero.
    EXPECT_EQ(Cli({"convert", "mv-to-temp", "k", "1001", "0."}).out, "25.02\n0\n");
    EXPECT_EQ(Cli({"convert", "temp-to-mv", "D", "783.01"}).out, "13822\n");
}

TEST(CliConvert, AValueTooLongForTheFieldIsAnErrorNotCut) {
    // "100.00000" is 9 characters against a 7-character field, so it prints Error instead of being
    // cut to fit. The value after it still converts. The 8 characters reported for temp-to-mv
    // below show that the width depends on the mode.
    const CliRun r = Cli({"convert", "ohms-to-temp", "PT100", "100.00000", "100"});
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.out, "Error\n0\n");
    EXPECT_NE(r.err.find("100.00000"), std::string::npos);
    EXPECT_NE(r.err.find("value 1: '100.00000' is too long for the field (7 characters)"), std::string::npos) << r.err;

    const CliRun t = Cli({"convert", "temp-to-mv", "K", "100.000000"});
    EXPECT_EQ(t.out, "Error\n");
    EXPECT_NE(t.err.find("(8 characters)"), std::string::npos) << t.err;
}

TEST(CliUsage, ErrorsListTheValidChoices) {
    struct Case {
        std::vector<std::string_view> args;
        const char* mentions;
    };
    // Every case must fail with kExitUsage and an empty standard output, and standard error must
    // contain the listed choices. For example, type K spans -270 to 1372, so both -271 and 1373
    // are refused.
    for (const Case& c :
         {Case{{"convert", "volts", "K", "1"}, "mv-to-temp temp-to-mv"},
          Case{{"convert", "mv-to-temp", "X", "1"}, "K T J N E R S B C D A L PT100 PT200"},
          Case{{"convert", "mv-to-temp", "PT100", "1"}, "K T J N E R S B C D A L"},
          Case{{"convert", "ohms-to-temp", "K", "1"}, "PT100 PT200"},
          Case{{"convert", "mv-to-temp"}, "MODE and SENSOR"},
          Case{{"keys", "--mode", "mv-to-temp", "--sensor", "K", "1", "x"}, "+/-"},
          Case{{"table", "K", "--from", "-271"}, "-270 to 1372"}, Case{{"table", "K", "--to", "1373"}, "-270 to 1372"},
          Case{{"table", "R", "--from", "1.5"}, "whole degree"},
          Case{{"table", "K", "--from", "10", "--to", "5"}, "--from"}, Case{{"frobnicate"}, "unknown command"},
          Case{{}, "command"}}) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
    // Top-level help goes to standard output with success status, not to standard error.
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.status, kExitOk);
    EXPECT_NE(help.out.find("quelvarin-cli convert [OPTIONS] MODE SENSOR"), std::string::npos);
}

TEST(CliKeys, ReplaysKeysAndPrintsBothFields) {
    // Keys are replayed onto the window model, and the input field and then the output field are
    // printed. Keying 1, 0, 0, 1 and Convert turns 1001 µV into 25.02. In the last case the ninth
    // digit does not fit the 8-character field, and without Convert the output field stays empty.
    EXPECT_EQ(Cli({"keys", "--mode", "mv-to-temp", "--sensor", "K", "1", "0", "0", "1", "Convert"}).out,
              "1001\n25.02\n");
    EXPECT_EQ(Cli({"keys", "--mode", "temp-to-ohms", "--sensor", "PT200", "1", "0", "0", "Convert"}).out,
              "277.01\n100\n");
    EXPECT_EQ(Cli({"keys", "--sensor", "J", "--mode", "mv-to-temp", "2", "+/-", "<-", "CE", "."}).out, ".\n\n");
    EXPECT_EQ(Cli({"keys", "--mode", "temp-to-mv", "--sensor", "K", "1", "2", "3", "4", "5", "6", "7", "8", "9"}).out,
              "\n12345678\n");
}

TEST(CliTable, PrintsTheWholeDegreeTable) {
    // One row is printed for every whole degree from --from to --to, both ends included. The
    // tab-separated header names the temperature unit and the quantity.
    const CliRun r = Cli({"table", "PT100", "--from", "-1", "--to", "1"});
    EXPECT_EQ(r.status, kExitOk);
    EXPECT_EQ(r.out, "Centigrade\tOhms\n-1\t99.61\n0\t100\n1\t100.39\n");

    // With --to left out, the table runs to the sensor's top end, 1372 for K. Without bounds, type
    // S starts at -50, and only the first two lines are checked.
    const CliRun k = Cli({"table", "k", "--from", "1370"});
    EXPECT_EQ(k.out, "Centigrade\tMicrovolt\n1370\t54818.6\n1371\t54852.5\n1372\t54886.4\n");

    const CliRun s = Cli({"table", "S"});
    EXPECT_EQ(s.out.substr(0, s.out.find('\n', s.out.find('\n') + 1) + 1), "Centigrade\tMicrovolt\n-50\t-235.56\n");
}

TEST(CliReferenceJunction, CompensatesThermocouplesOnly) {
    // Readings are taken relative to a junction at 23 °C: 23 °C itself gives 0 µV, and table rows
    // around it change sign.
    EXPECT_EQ(Cli({"convert", "--ref-junction", "23", "mv-to-temp", "K", "1100"}).out, "49.91\n");
    EXPECT_EQ(Cli({"convert", "--ref-junction", "23", "temp-to-mv", "K", "23"}).out, "0\n");
    EXPECT_EQ(Cli({"table", "--ref-junction", "23", "K", "--from", "22", "--to", "24"}).out,
              "Centigrade\tMicrovolt\n22\t-40.43\n23\t0\n24\t40.46\n");
    // A junction at -60 lies outside type B's range. That is an error on the value line, not a
    // usage error.
    const CliRun out = Cli({"convert", "--ref-junction", "-60", "mv-to-temp", "B", "1100"});
    EXPECT_EQ(out.status, kExitError);
    EXPECT_EQ(out.out, "Error\n");
    // The option is refused with RTD sensors, with a value that is no number, and with no value at
    // all, and each message names the option.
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

// Options go before the values, anywhere around MODE and SENSOR; "--" ends them.
TEST(CliOptions, TakenBeforeTheValuesOnly) {
    // err is a substring looked for in standard error. An empty one matches anything, so the check
    // further down gives it the meaning that nothing was written.
    struct Case {
        std::vector<std::string_view> args;
        int status;
        const char* out;
        const char* err;  // part of standard error
    };
    for (const Case& c : {
             // Options may sit between MODE and SENSOR or after SENSOR, but not after a value.
             // After "--", "-5" and "--5" are values, and only "--5" fails. The keys case leaves
             // out --sensor, and the table case with type B names the failing degree.
             Case{{"convert", "mv-to-temp", "K", "--ref-junction", "23", "1100"}, kExitOk, "49.91\n", ""},
             Case{{"convert", "mv-to-temp", "--ref-junction", "23", "K", "1100"}, kExitOk, "49.91\n", ""},
             Case{{"convert", "--quiet", "temp-to-mv", "K", "-5"}, kExitOk, "-196.62\n", ""},
             Case{{"convert", "temp-to-mv", "K", "--", "-5", "--5"},
                  kExitError,
                  "-196.62\nError\n",
                  "value 2: '--5' is not a number"},
             Case{{"convert", "temp-to-mv", "K", "1", "--ref-junction", "20"},
                  kExitUsage,
                  "",
                  "option '--ref-junction' after the values"},
             Case{{"convert", "temp-to-mv", "K", "--frobnicate", "1"}, kExitUsage, "", "unknown option '--frobnicate'"},
             Case{{"convert", "temp-to-mv", "K", "--ref-junction"}, kExitUsage, "", "--ref-junction needs a value"},
             Case{{"keys", "--mode", "mv-to-temp", "9", "9", "9", "9", "9", "9", "9", "Convert"},
                  kExitError,
                  "9999999\nError\n",
                  ""},
             Case{{"table", "--ref-junction", "-5", "B", "--from", "100", "--to", "101"},
                  kExitError,
                  "Centigrade\tMicrovolt\n100\tError\n101\tError\n",
                  "degree 100: The reference junction -5 \u00B0C lies outside type B's range, 0 to 1820 \u00B0C"},
             Case{{"table", "--quiet", "--ref-junction", "-5", "B", "--from", "100", "--to", "100"},
                  kExitError,
                  "Centigrade\tMicrovolt\n100\tError\n",
                  ""},
             Case{{"--version"}, kExitOk, "quelvarin-cli " QUELVARIN_VERSION "\n", ""},
         }) {
        const CliRun r = Cli(c.args);
        std::string args;
        // The joined arguments label any failing expectation.
        for (std::string_view a : c.args) args += std::string(a) + " ";
        EXPECT_EQ(r.status, c.status) << args << r.err;
        EXPECT_EQ(r.out, c.out) << args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << args << r.err;
        // find("") always succeeds, so an empty expected text is checked here as an empty standard
        // error, except on usage errors.
        if (*c.err == '\0' && c.status != kExitUsage) {
            EXPECT_EQ(r.err, "") << args;
        }
    }
}

// Each line that prints "Error" says why, with its number, unless --quiet.
TEST(CliReasons, NameTheLineAndWhatIsWrong) {
    // Reasons are numbered by input line and prefixed with the program name. The escape byte is
    // quoted as the text "\x1b", not written raw, and the empty line is reported as having no
    // value.
    const CliRun r = Cli({"convert", "mv-to-temp", "K"}, "1001\n60000\nabc\n\n1234567890\n\x1b[2J\n");
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.out, "25.02\nError\nError\nError\nError\nError\n");
    EXPECT_EQ(r.err,
              "quelvarin-cli: line 2: 60000 \u00B5V lies above type K's range, -6458 to 54886.4 \u00B5V\n"
              "quelvarin-cli: line 3: 'abc' is not a number\n"
              "quelvarin-cli: line 4: No value to convert\n"
              "quelvarin-cli: line 5: '1234567890' is too long for the field (7 characters)\n"
              "quelvarin-cli: line 6: '\\x1b[2J' is not a number\n");
    // --quiet keeps the Error lines but drops every reason.
    EXPECT_EQ(Cli({"convert", "--quiet", "mv-to-temp", "K"}, "60000\n").err, "");
}

// A line of any length costs bounded memory, prints "Error" and is quoted
// short; the lines after it still convert, in order.
TEST(CliLines, ALongLineIsOneErrorAndTheRestConvert) {
    // The 3,000,000-character line is quoted as its first 32 characters plus "...". The line of
    // 200,001 characters holding a lone 0 still converts, because blanks around a value do not
    // count toward the field.
    const std::string huge(3'000'000, '7');
    const CliRun r =
        Cli({"convert", "mv-to-temp", "K"}, "1001\n" + huge + "\n   1001  \r\n" + std::string(100'000, ' ') + "0" +
                                                std::string(100'000, ' ') + "\r\n1001");
    EXPECT_EQ(r.out, "25.02\nError\n25.02\n0\n25.02\n");
    EXPECT_EQ(r.err,
              "quelvarin-cli: line 2: '" + std::string(32, '7') + "...' is too long for the field (7 characters)\n");
    // "µ123456" is reported as not a number rather than as too long for the field.
    const std::string capacity = Cli({"convert", "mv-to-temp", "K", "\u00B5123456", "1234567"}).err;
    EXPECT_NE(capacity.find("value 1: '\u00B5123456' is not a number"), std::string::npos) << capacity;
}

// Sinks and sources that fail the way a full disk or a bad descriptor does.
struct FailingOutput : Output {
    void Write(const char*, std::size_t) override { throw IoFailure{false, "No space left on device"}; }
};
struct FailingInput : Input {
    std::string before;
    bool done = false;
    // The first read returns up to size bytes of before, and every later read throws IoFailure.
    std::size_t Read(char* data, std::size_t size) override {
        if (done) throw IoFailure{true, "Is a directory"};
        done = true;
        return before.copy(data, size);
    }
};

TEST(CliFailures, AFailedWriteOrReadIsNeverASuccess) {
    // Each command, --help and --version included, must end with kExitIo and exactly one message
    // when output cannot be written.
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{"convert", "mv-to-temp", "K", "1"}, std::vector<std::string_view>{"keys", "1"},
          std::vector<std::string_view>{"table", "K"}, std::vector<std::string_view>{"--help"},
          std::vector<std::string_view>{"--version"}}) {
        StringInput in("");
        FailingOutput out;
        StringOutput err;
        EXPECT_EQ(RunCli(args, in, out, err), kExitIo) << args[0];
        EXPECT_EQ(err.text(), "quelvarin-cli: cannot write output: No space left on device\n");
    }
    // The read fails after two complete lines. Both converted results must still be printed (1041
    // µV gives 26), and the status is still kExitIo.
    FailingInput in;
    in.before = "1001\n1041\n";
    StringOutput out, err;
    EXPECT_EQ(RunCli(std::vector<std::string_view>{"convert", "mv-to-temp", "K"}, in, out, err), kExitIo);
    EXPECT_EQ(out.text(), "25.02\n26\n");  // what came before the failure still goes out
    EXPECT_EQ(err.text(), "quelvarin-cli: cannot read input: Is a directory\n");
}

// Input handed over in pieces of every size splits into the same lines.
TEST(LineReader, SplitsLinesAcrossBlocks) {
    // The Trickle input hands out at most step bytes per read from position at, so step 1 splits
    // every line across reads and 4096 delivers everything at once.
    struct Trickle : Input {
        std::string text;
        std::size_t at = 0, step = 1;
        std::size_t Read(char* data, std::size_t size) override {
            const std::size_t n = text.copy(data, std::min(size, step), at);
            at += n;
            return n;
        }
    };
    for (std::size_t step : {1u, 2u, 3u, 7u, 4096u}) {
        Trickle in;
        in.text = "1\n\n22\r\n  333  \nlast";
        in.step = step;
        StringOutput a, b;
        LineReader lines(in, a, b);
        std::vector<std::string> got;
        while (const auto line = lines.Next()) got.emplace_back(Trim(line->text));
        // Next and Trim leave the carriage return of "22\r\n" in place, while "  333  " loses its
        // blanks.
        EXPECT_EQ(got, (std::vector<std::string>{"1", "", "22\r", "333", "last"})) << step;
    }
}

// The batch path prints, line for line, what the window model shows when each
// value is keyed in and converted on its own: the faster reading and writing
// cannot drift from the conversions.
TEST(CliBatch, PrintsWhatTheWindowModelShowsValueByValue) {
    // A fixed seed makes the 200,000 values per sensor and mode the same on every run.
    constexpr int kValues = 200'000;
    std::mt19937 random(12);
    for (SensorType sensor : kAllSensors) {
        for (const ModeInfo& mode : kModes) {
            // Only modes whose kind (thermocouple or not) matches the sensor are tried.
            if (mode.thermocouple != IsThermocouple(sensor)) continue;
            // Spread over what the mode enters, a little past both ends.
            double lowest = RangeOf(sensor).lowest;
            double highest = RangeOf(sensor).highest;
            if (mode.mode == ConversionMode::MVToTemp) {
                lowest = ReferenceEmf(sensor, lowest).value();
                highest = ReferenceEmf(sensor, highest).value();
            } else if (mode.mode == ConversionMode::OhmsToTemp) {
                lowest = 15.0 * SensorFactor(sensor);
                highest = 395.0 * SensorFactor(sensor);
            }
            // The spread is widened by 2% of the span on each side. For a span of 100, that adds 2
            // below and 2 above, so some values must print Error.
            std::uniform_real_distribution<double> spread(lowest - 0.02 * (highest - lowest),
                                                          highest + 0.02 * (highest - lowest));
            std::string input;
            std::string expected;
            FrmTemp w = testing_support::StartedIn(mode.mode, sensor);
            for (int i = 0; i < kValues; ++i) {
                // As keyed in: as many decimals as the field holds, up to three.
                const double x = spread(random);
                char value[32];
                // The decimals start at i % 4, so 0 to 3, and fall until the text fits the input
                // field. If even 0 decimals do not fit, that last text is still used.
                for (int decimals = i % 4; decimals >= 0; --decimals) {
                    std::snprintf(value, sizeof value, "%.*f", decimals, x);
                    if (w.inputField().fits(value)) break;
                }
                input += value;
                input += '\n';
                // The same text is entered into the window model and converted, and its output
                // field becomes the expected line.
                w.WriteEntry(value);
                w.Convert();
                expected += w.outputField().text();
                expected += '\n';
            }
            const std::string code(SensorCode(sensor));
            // --quiet keeps standard error empty; only standard output is compared.
            const CliRun r = Cli({"convert", "--quiet", mode.cliName, code}, input);
            // The first differing byte is found and the newlines before it are counted, so the
            // failure names a line instead of dumping megabytes of text.
            if (r.out != expected) {  // name the first line that differs
                std::size_t at = 0;
                while (at < r.out.size() && at < expected.size() && r.out[at] == expected[at]) ++at;
                const auto line = std::count(expected.begin(), expected.begin() + static_cast<long>(at), '\n') + 1;
                FAIL() << code << " " << mode.cliName << ": line " << line << " differs";
            }
        }
    }
}

TEST(CliUnits, TemperaturesAndEmfsInTheChosenUnits) {
    struct Case {
        std::vector<std::string_view> args;
        int status;
        const char* out;
    };
    for (const Case& c : {
             // 212 °F and 373.15 K are both 100 °C, giving 4096.23 µV. With mV and a 73.4 °F (23
             // °C) junction, 1.1 mV gives 49.91 °C, which is 121.84 °F. "4.096234" is 8 characters
             // and too long. --emf-unit with a resistance mode, or unit R, is a usage error.
             Case{{"convert", "--unit", "F", "temp-to-mv", "K", "212", "32"}, kExitOk, "4096.23\n0\n"},
             Case{{"convert", "--unit", "K", "temp-to-mv", "K", "373.15"}, kExitOk, "4096.23\n"},
             Case{{"convert", "mv-to-temp", "K", "--unit", "F", "4096"}, kExitOk, "212\n"},
             Case{{"convert", "--unit", "F", "--emf-unit", "mV", "--ref-junction", "73.4", "mv-to-temp", "K", "1.1"},
                  kExitOk,
                  "121.84\n"},
             Case{{"convert", "--emf-unit", "mV", "mv-to-temp", "K", "4.096", "4.096234"}, kExitError, "100\nError\n"},
             Case{{"convert", "--emf-unit", "mV", "temp-to-mv", "K", "1372"}, kExitOk, "54.886\n"},
             Case{{"convert", "--unit", "F", "ohms-to-temp", "PT-100", "138.51"}, kExitOk, "212\n"},
             Case{{"convert", "temp-to-ohms", "PT1000", "0", "-200", "850"}, kExitOk, "1000\n185.2\n3904.81\n"},
             Case{{"convert", "temp-to-ohms", "pt-500", "850"}, kExitOk, "1952.41\n"},
             Case{{"table", "--unit", "F", "--emf-unit", "mV", "K", "--from", "211", "--to", "212"},
                  kExitOk,
                  "Fahrenheit\tMillivolt\n211\t4.073\n212\t4.096\n"},
             Case{{"table", "--unit", "K", "PT1000", "--from", "273", "--to", "273"},
                  kExitOk,
                  "Kelvin\tOhms\n273\t999.41\n"},
             Case{{"convert", "--emf-unit", "mV", "ohms-to-temp", "PT100", "100"}, kExitUsage, ""},
             Case{{"convert", "--unit", "R", "temp-to-mv", "K", "1"}, kExitUsage, ""},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
    }
}

TEST(CliTableLayouts, RowsCsvAndAFileWrittenWhole) {
    // The rows layout puts consecutive degrees on one line after the row's starting degree and
    // notes the reference junction. Rows cannot be combined with csv.
    const CliRun rows = Cli({"table", "J", "--layout", "rows", "--from", "100", "--to", "105"});
    EXPECT_EQ(rows.status, kExitOk);
    EXPECT_NE(rows.out.find("   100  5.269  5.323  5.378  5.432  5.487  5.541"), std::string::npos) << rows.out;
    EXPECT_NE(rows.out.find("Reference junction: 0 \u00B0C"), std::string::npos);
    EXPECT_EQ(Cli({"table", "PT100", "--format", "csv", "--from", "0", "--to", "1"}).out,
              "Centigrade,Ohms\n0,100\n1,100.39\n");
    EXPECT_EQ(Cli({"table", "K", "--layout", "rows", "--format", "csv"}).status, kExitUsage);

    // With --output the table goes to the file and nothing goes to standard output. The file is
    // read back, at most 127 bytes, and then removed.
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/quelvarin-k.tsv";
    const CliRun written = Cli({"table", "K", "--from", "0", "--to", "1", "--output", path});
    EXPECT_EQ(written.status, kExitOk);
    EXPECT_EQ(written.out, "");
    std::FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[128] = {};
    // fread returns the count of bytes read, so the terminator lands right after the text.
    buffer[std::fread(buffer, 1, sizeof buffer - 1, f)] = '\0';
    std::fclose(f);
    EXPECT_STREQ(buffer, "Centigrade\tMicrovolt\n0\t0\n1\t39.47\n");
    std::remove(path.c_str());

    // A path that cannot be written gives kExitIo, and the message names the path.
    const CliRun refused = Cli({"table", "K", "--output", "/proc/quelvarin-k.tsv"});
    EXPECT_EQ(refused.status, kExitIo);
    EXPECT_NE(refused.err.find("cannot write output: /proc/quelvarin-k.tsv: "), std::string::npos) << refused.err;
}

TEST(CliAccuracy, ExactMethodAndToleranceClasses) {
    // The exact method turns 4096 µV into 99.99 where the table method gives 100. Type B at -1 µV
    // is refused because one EMF there belongs to two temperatures, and an unknown method is a
    // usage error.
    EXPECT_EQ(Cli({"convert", "--method", "exact", "mv-to-temp", "K", "4096", "1001"}).out, "99.99\n25.02\n");
    EXPECT_EQ(Cli({"convert", "--method", "table", "mv-to-temp", "K", "4096"}).out, "100\n");
    const CliRun b = Cli({"convert", "--method", "exact", "mv-to-temp", "B", "-1"});
    EXPECT_EQ(b.status, kExitError);
    EXPECT_NE(b.err.find("two temperatures for each EMF"), std::string::npos) << b.err;
    EXPECT_EQ(Cli({"convert", "--method", "fast", "mv-to-temp", "K", "1"}).status, kExitUsage);

    // Each value gets one line per class: the value, the class and its tolerance, or "none" where
    // the class does not cover that temperature. A tolerance with no values is a usage error.
    const CliRun k = Cli({"tolerance", "K", "500", "-250"});
    EXPECT_EQ(k.status, kExitOk);
    EXPECT_EQ(k.out,
              "500\tClass 1\t2.00\n500\tClass 2\t3.75\n500\tClass 3\tnone\n"
              "-250\tClass 1\tnone\n-250\tClass 2\tnone\n-250\tClass 3\tnone\n");
    EXPECT_EQ(Cli({"tolerance", "--unit", "F", "PT100", "212"}).out,
              "212\tClass AA\t0.49\n212\tClass A\t0.63\n212\tClass B\t1.44\n212\tClass C\t2.88\n");
    EXPECT_EQ(Cli({"tolerance", "K"}).status, kExitUsage);
}

// tolerance answers as convert does: a value that is no temperature prints
// "Error" on its line and says why, the others still print; a sensor without
// a published class answers "none".
TEST(CliTolerance, ErrorsAndNoneAsConvertDoes) {
    struct Case {
        std::vector<std::string_view> args;
        int status;
        const char* out;
        const char* err;
    };
    for (const Case& c : {
             // Standard error is compared whole here. Type L has no class and prints one "none"
             // per value, and -1 K lies below absolute zero.
             Case{{"tolerance", "L", "100", "-5"}, kExitOk, "100\tnone\n-5\tnone\n", ""},
             Case{{"tolerance", "K", "abc", "500"},
                  kExitError,
                  "Error\n500\tClass 1\t2.00\n500\tClass 2\t3.75\n500\tClass 3\tnone\n",
                  "quelvarin-cli: value 1: 'abc' is not a number\n"},
             Case{{"tolerance", "--unit", "K", "D", "-1", "300"},
                  kExitError,
                  "Error\n300\tnone\n",
                  "quelvarin-cli: value 1: '-1' lies below absolute zero\n"},
             Case{{"tolerance", "--quiet", "PT100", "\x1b[2J"}, kExitError, "Error\n", ""},
             Case{{"tolerance", "PT100", "--", "--5"},
                  kExitError,
                  "Error\n",
                  "quelvarin-cli: value 1: '--5' is not a number\n"},
         }) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_EQ(r.err, c.err) << c.args[1];
    }
}

// Every command answers --help with its own usage and status 0, and lists only
// options it takes: each one listed is accepted.
TEST(CliHelp, EachCommandListsWhatItTakes) {
    // For each command, every help line starting with two blanks and "--" names an option. Each
    // option must be accepted together with --help.
    for (std::string_view command : {"convert", "keys", "table", "tolerance"}) {
        const CliRun help = Cli({command, "--help"});
        EXPECT_EQ(help.status, kExitOk) << command;
        EXPECT_EQ(help.err, "") << command;
        EXPECT_TRUE(help.out.starts_with("Usage: quelvarin-cli " + std::string(command) + " ")) << help.out;
        std::size_t listed = 0;
        for (std::size_t at = help.out.find("\n  --"); at != std::string::npos; at = help.out.find("\n  --", at + 1)) {
            // at + 3 skips the newline and the two blanks, and the name ends at the next blank or
            // newline.
            const std::size_t end = help.out.find_first_of(" \n", at + 3);
            const std::string option = help.out.substr(at + 3, end - at - 3);
            if (option == "--") continue;
            ++listed;
            // A value joined by '=' is taken without being read before --help.
            const bool flag = help.out.compare(end, 3, "   ") == 0;
            const std::string given = flag ? option : option + "=x";
            const CliRun r = Cli({command, given, "--help"});
            EXPECT_EQ(r.status, kExitOk) << command << " " << given << ": " << r.err;
        }
        EXPECT_GT(listed, 0u) << command;
    }
    // table neither takes --method nor lists it.
    EXPECT_EQ(Cli({"table", "--method", "exact", "K"}).status, kExitUsage);
    EXPECT_EQ(Cli({"table", "--help"}).out.find("--method"), std::string::npos);
}

// Messages and outputs at the edges of what is asked.
TEST(CliEdges, RowsNegativeDegreesAndTheByteOrderMark) {
    // The printed rows stop at the row that holds --to.
    const CliRun rows = Cli({"table", "K", "--layout", "rows", "--from", "-200", "--to", "-189"});
    // -189 falls in the row headed -180, so that row is the last and no -170 row may appear.
    EXPECT_EQ(rows.status, kExitOk);
    EXPECT_NE(rows.out.find("\n  -180 "), std::string::npos) << rows.out;
    EXPECT_EQ(rows.out.find("\n  -170 "), std::string::npos) << rows.out;
    EXPECT_TRUE(rows.out.ends_with(" -5.713\n")) << rows.out;  // -189 °C, the last cell asked for

    // A degree below zero is named as such.
    const CliRun cold = Cli({"table", "--ref-junction", "-300", "K", "--from", "-3", "--to", "-3"});
    // With the junction at -300 every degree fails, and the message keeps the minus sign of degree
    // -3.
    EXPECT_EQ(cold.status, kExitError);
    EXPECT_NE(cold.err.find("quelvarin-cli: degree -3: "), std::string::npos) << cold.err;

    // A byte-order mark starts the input, not the first value; elsewhere it
    // is part of a value.
    EXPECT_EQ(Cli({"convert", "mv-to-temp", "K"},
                  "\xEF\xBB\xBF"
                  "1001\n1001\n")
                  .out,
              "25.02\n25.02\n");
    // A byte-order mark is skipped only at the very start of the input. At the start of a later
    // line it makes that value no number, so the line prints Error.
    EXPECT_EQ(Cli({"convert", "mv-to-temp", "K"},
                  "1001\n\xEF\xBB\xBF"
                  "1001\n")
                  .out,
              "25.02\nError\n");
}

}  // namespace
}  // namespace quelvarin
