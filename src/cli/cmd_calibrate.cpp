// calibrate RUN.toml: a comparison calibration from its run file (and a data
// logger's readings): per set point and sensor under test the reference
// temperature, the error, its expanded uncertainty, the limit and the verdict.
#include <string>

#include "calibration/results.h"
#include "calibration/run.h"
#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "explain/why_error.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kReadingsOption{"--readings", "FILE",
                                     "the readings from a CSV file: a header naming setpoint,\n"
                                     "phase (optional), reference and the UUT ids, one row\nper reading"};
constexpr OptionSpec kResultsUnitOption{"--unit", "C|F|K",
                                        "results in degrees Celsius, degrees Fahrenheit or\nkelvins "
                                        "(default: the run's unit, else C)"};
constexpr OptionSpec kBudgetOption{"--budget", "", "add every cell's uncertainty budget after the results"};
constexpr OptionSpec kOptions[] = {kReadingsOption, kResultsUnitOption, kFormatOption,
                                   kBudgetOption,   kOutputOption,      kSensorsOption};

// Each problem on io.err, placed; gives whether there was any.
bool SayProblems(const std::vector<FileProblem>& problems, Streams& io) {
    for (const FileProblem& p : problems) io.err.put("quelvarin-cli: " + EscapeText(p.text()) + "\n");
    return !problems.empty();
}

int Calibrate(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty()) throw UsageError{"calibrate needs RUN, the run file"};
    if (!a.values.empty()) throw UsageError{"calibrate takes one RUN file, not also " + QuoteValue(a.values[0])};
    const std::string runPath(a.positional[0]);
    if (runPath.empty()) throw UsageError{"calibrate needs RUN, the run file"};
    const auto readingsPath = a.value(kReadingsOption.name);
    if (readingsPath && readingsPath->empty()) throw UsageError{"--readings needs a file name"};
    const std::optional<TemperatureUnit> unitOption = UnitOf(a);
    const char separator = SeparatorOf(a);
    const auto output = OutputOf(a);

    const FileText runText = ReadTextFile(runPath);
    if (!runText.text) {
        io.err.put("quelvarin-cli: " + EscapeText(runPath) + ": " + runText.problem + "\n");
        return kExitIo;
    }
    RunRead read = ParseRunText(*runText.text, runPath);
    if (SayProblems(read.problems, io)) return kExitUsage;
    Run& run = *read.run;
    if (readingsPath) {
        const std::string path(*readingsPath);
        const FileText csv = ReadTextFile(path);
        if (!csv.text) {
            io.err.put("quelvarin-cli: " + EscapeText(path) + ": " + csv.problem + "\n");
            return kExitIo;
        }
        if (SayProblems(AddReadingsCsv(run, *csv.text, path), io)) return kExitUsage;
    }
    std::vector<Profile> profiles;
    std::string sensorsPath;
    if (NeedsProfiles(run)) {
        const auto file = LoadSensors(a, io);
        if (!file) return kExitUsage;
        profiles = file->profiles;
        sensorsPath = file->path;
    }
    if (SayProblems(ResolveSensors(run, profiles, EscapeText(sensorsPath)), io)) return kExitUsage;

    const CalibrationResults results = quelvarin::Calibrate(run, unitOption.value_or(run.header.unit));
    std::string text = ResultsText(run, results, separator);
    if (a.has(kBudgetOption.name)) text += BudgetText(run, results, separator);
    std::string said;
    for (const CalibrationCell& c : results.cells) {
        const std::string where = run.uuts[c.uut].id + ", setpoint " + c.setpointText + " " +
                                  std::string(UnitSymbol(results.unit)) + ", " + std::string(PhaseName(c.phase)) + ": ";
        if (c.verdict == CellVerdict::Error) said += "quelvarin-cli: " + EscapeText(where + c.reason) + "\n";
        for (const std::string& note : c.notes) said += "quelvarin-cli: " + EscapeText(where + note) + "\n";
    }
    if (output) {
        WriteOutput(*output, text, io.out);
    } else {
        io.out.put(text);
    }
    io.err.put(said);
    return results.allPass() ? kExitOk : kExitError;
}

}  // namespace

const Command kCalibrateCommand{
    "calibrate",
    "calibrate [OPTIONS] RUN",
    "Compute a comparison calibration from the run file RUN (TOML): per set\n"
    "point and sensor under test (UUT) the reference temperature t_ref, the\n"
    "UUT's temperature t_uut and error e = t_uut - t_ref, the expanded\n"
    "uncertainty U = k u_c of e (GUM), the limit L of its class and the verdict\n"
    "by the run's decision rule: \"simple\" (pass when |e| <= L) or \"guard-band\"\n"
    "(w = U, ILAC-G8: pass when |e| <= L - U, fail when |e| > L + U, else\n"
    "conditional pass or conditional fail), decided on e, U and L as shown.",
    kOptions,
    1,
    "RUN: [run] title, laboratory, customer, date, operator, ambient, procedure,\n"
    "       coverage (k, default 2), decision (\"simple\" or \"guard-band\"),\n"
    "       unit (\"C\", \"F\" or \"K\")\n"
    "     [reference] sensor, quantity (ohms, w, uV, mV, celsius), U and k of\n"
    "       its calibration (degC), drift (degC), resolution (of its readout)\n"
    "     [source] name, stability and uniformity (degC half-widths)\n"
    "     [[uut]] id, sensor, quantity (as the reference's, or mA with\n"
    "       span = [LRV, URV]), resolution, ref_junction and u_ref_junction\n"
    "       (thermocouples, degC), and class (of the sensor) or limit (degC)\n"
    "     [[point]] setpoint (degC), phase (\"as-found\" or \"as-left\"),\n"
    "       reference = [...] and one list of readings per UUT id\n"
    "A sensor is a built-in one (K ... L, PT100 ... PT1000) or a profile of the\n"
    "sensors file. Temperatures, e and L are shown to 0.001, u and U with two\n"
    "significant digits; each set point's as-found row comes before its\n"
    "as-left row. A cell that cannot be computed shows \"Error\" and the reason\n"
    "goes to standard error; every other cell is computed.\n"
    "\n"
    "Exit status: 0 when every point of every UUT passes (a conditional pass\n"
    "counts as a pass), 1 when any fails or shows \"Error\", 2 for a usage error\n"
    "or a bad run, readings or sensors file (each problem with its line and\n"
    "column), 3 when a file cannot be read or the output cannot be written.\n",
    Calibrate,
};

}  // namespace quelvarin
