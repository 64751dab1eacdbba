// calibrate RUN.toml: a comparison calibration from its run file (and a data
// logger's readings): per set point and sensor under test the reference
// temperature, the error, its expanded uncertainty, the limit and the verdict.
#include <optional>
#include <string>
#ifdef QUELVARIN_REPORT
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#endif

#include "calibration/fit_run.h"
#include "calibration/results.h"
#include "calibration/run.h"
#include "cli/commands.h"
#include "cli/profiles_cli.h"
#include "explain/why_error.h"
#include "files/user_file.h"
#ifdef QUELVARIN_REPORT
#include "report/certificate_module.h"
#endif

namespace quelvarin {

namespace {

constexpr OptionSpec kReadingsOption{"--readings", "FILE",
                                     "the readings from a CSV file: a header naming setpoint,\n"
                                     "phase (optional), reference and the UUT ids, one row\nper reading"};
constexpr OptionSpec kResultsUnitOption{"--unit", "C|F|K",
                                        "results in degrees Celsius, degrees Fahrenheit or\nkelvins "
                                        "(default: the run's unit, else C)"};
constexpr OptionSpec kBudgetOption{"--budget", "", "add every cell's uncertainty budget after the results"};
constexpr OptionSpec kFitOption{"--fit", "KIND",
                                "fit each UUT's coefficients to its (t_ref, mean reading)\n"
                                "points: cvd, steinhart-hart, beta or thermocouple"};
constexpr OptionSpec kSaveOption{"--save", "NAME",
                                 "save the fitted profile into the sensors file as NAME\n"
                                 "(a run with one UUT fitted), the run's title,\n"
                                 "laboratory and date its certificate text"};
constexpr OptionSpec kReplaceOption{"--replace", "", "let --save replace a profile of another kind"};
constexpr OptionSpec kReportOption{"--report", "FILE",
                                   "write the certificate, a PDF, to FILE (not in a build\n"
                                   "without the window's toolkit)"};
constexpr OptionSpec kOptions[] = {kReadingsOption, kResultsUnitOption, kFormatOption,  kBudgetOption, kReportOption,
                                   kFitOption,      kSaveOption,        kReplaceOption, kOutputOption, kSensorsOption};

#ifdef QUELVARIN_REPORT
// The certificate writer, loaded from beside this program on first use so
// that other commands never map Qt's libraries. Gives the entry point, or
// says why there is none in `problem`. Never unloaded: Qt's static state
// lives until the process ends.
WriteCertificateEntry LoadCertificateWriter(std::string& problem) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        problem = "cannot find the certificate writer: where is this program? /proc/self/exe: " + error.message();
        return nullptr;
    }
    const std::string module = (self.parent_path() / QUELVARIN_REPORT_MODULE).lexically_normal().string();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        problem = "cannot load the certificate writer " + module + ": " + (why != nullptr ? why : "unknown reason");
        return nullptr;
    }
    void* entry = dlsym(handle, kWriteCertificateEntry);
    if (entry == nullptr) {
        problem = "the certificate writer " + module + " lacks " + kWriteCertificateEntry;
        return nullptr;
    }
    return reinterpret_cast<WriteCertificateEntry>(entry);
}
#endif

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

    std::optional<CurveKind> fitKind;
    if (const auto kind = a.value(kFitOption.name)) {
        fitKind = KindFromName(*kind);
        if (!fitKind || *fitKind == CurveKind::Its90 || *fitKind == CurveKind::NamedCurve) {
            const char* why = !fitKind                       ? ""
                              : *fitKind == CurveKind::Its90 ? " (an its90 fit needs its sub-range and Rtpw: use "
                                                               "quelvarin-cli fit)"
                                                             : " (a curve fit needs its curve and R0: use "
                                                               "quelvarin-cli fit)";
            throw UsageError{"--fit takes cvd, steinhart-hart, beta or thermocouple, not " + QuoteValue(*kind) + why};
        }
    }
    const auto report = a.value(kReportOption.name);
    if (report && report->empty()) throw UsageError{"--report needs a file name"};
    // A PDF among the results on standard output would be neither.
    if (report && *report == "-")
        throw UsageError{"--report needs a file name: the certificate is no text for standard output"};
    if (report && output && *report == *output) {
        throw UsageError{"--report and --output name the same file, " + QuoteValue(*report)};
    }
#ifndef QUELVARIN_REPORT
    if (report) throw UsageError{"--report: this build of quelvarin-cli cannot write certificates"};
#endif
    const auto saveAs = a.value(kSaveOption.name);
    if (saveAs && !fitKind) throw UsageError{"--save needs --fit KIND"};
    if (saveAs) {
        if (const auto problem = NameProblem(*saveAs)) throw UsageError{"--save: " + EscapeText(*problem)};
    }
    if (a.has(kReplaceOption.name) && !saveAs) throw UsageError{"--replace applies with --save only"};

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
    if (run.points.empty()) {
        io.err.put("quelvarin-cli: " + EscapeText(runPath) +
                   ": no set point to calibrate at: give [[point]] tables or --readings FILE\n");
        return kExitUsage;
    }
    // With --save, the sensors file is locked from its first read to the
    // save: the profiles the run used are those of the file saved into, and
    // a program that respects the lock waits rather than losing its change.
    const auto namedSensors = a.value(kSensorsOption.name);
    std::string savePath;
    std::optional<UserFileLock> lock;
    if (saveAs) {
        if (namedSensors && namedSensors->empty()) throw UsageError{"--sensors needs a file name"};
        savePath = namedSensors ? std::string(*namedSensors) : DefaultSensorsPath();
        if (savePath.empty()) throw UsageError{"there is no sensors file to save to: set XDG_CONFIG_HOME or HOME"};
        try {
            lock.emplace(savePath);
        } catch (const UserFileError& e) {
            io.err.put("quelvarin-cli: nothing saved: " + EscapeText(e.message) + "\n");
            return kExitIo;
        }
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
    bool fitted = true;
    std::vector<UutFit> fits;
    struct SaveOf {
        SensorsFile file;
        FittedPlace place;
    };
    std::optional<SaveOf> toSave;
    if (fitKind) {
        fits = FitRun(run, results, *fitKind);
        if (fits.empty()) {
            throw UsageError{"--fit " + std::string(KindName(*fitKind)) + ": no UUT of the run reads " +
                             (*fitKind == CurveKind::Thermocouple ? "a thermocouple in uV or mV" : "ohms")};
        }
        if (saveAs && fits.size() != 1) {
            throw UsageError{"--save saves one profile; the run fits " + std::to_string(fits.size()) + " UUTs"};
        }
        for (const UutFit& f : fits) {
            const std::string& id = run.uuts[f.uut].id;
            text += "\n# fit of " + id + " (" + std::string(KindName(*fitKind)) + ")\n";
            if (!f.result.calibration) {
                said += "quelvarin-cli: " + EscapeText(id + ": cannot fit: " + f.result.problem) + "\n";
                text += "# cannot fit: " + f.result.problem + "\n";
                fitted = false;
                continue;
            }
            std::string name = saveAs ? std::string(*saveAs) : id;
            if (NameProblem(name)) name = "fitted";
            Profile profile{name, RunCertificate(run.header), std::nullopt, *f.result.calibration};
            if (const auto problems = CheckProfile(profile); !problems.empty()) {
                said += "quelvarin-cli: " +
                        EscapeText(id + ": the fitted profile cannot serve: " + problems.front().message) + "\n";
                fitted = false;
                continue;
            }
            text += ProfileText(profile, 10);
            text += ResidualLines(f.request, f.result);
            if (saveAs) {
                // Where it goes is settled now, so that a profile that may
                // not be replaced leaves no output behind; the save itself
                // waits until the results are out.
                SensorsRead read = ReadSensorsFile(savePath, true);
                if (!read.file) {
                    SayProblems(read.problems, io);
                    io.err.put("quelvarin-cli: nothing saved\n");
                    return read.unreadable ? kExitIo : kExitUsage;
                }
                FittedPlace place = PlaceFitted(*read.file, profile);
                if (place.otherKind && !a.has(kReplaceOption.name)) {
                    io.err.put(OtherKindRefusal(savePath, read.file->profiles[*place.replaced], *fitKind));
                    return kExitUsage;
                }
                // The coefficients are this run's, so its certificate text
                // is theirs, even over a profile of the same kind.
                place.profile.certificate = profile.certificate;
                place.edited[place.replaced.value_or(place.edited.size() - 1)].profile = place.profile;
                toSave.emplace(SaveOf{std::move(*read.file), std::move(place)});
            }
        }
    }
    // The results and the certificate go out before the save: output that
    // cannot be written stops here with nothing saved, and a save that is
    // done is always said.
    if (output) {
        WriteOutput(*output, text, io.out);
    } else {
        io.out.put(text);
        io.out.flush();
    }
    io.err.put(said);
#ifdef QUELVARIN_REPORT
    if (report) {
        std::string problem;
        const WriteCertificateEntry write = LoadCertificateWriter(problem);
        if (write != nullptr) {
            const CertificateContent content{run, results, profiles, fits};
            std::string message;
            if (write(&content, std::string(*report).c_str(), &message) != 0) {
                problem = message.empty() ? "the certificate writer failed" : message;
            }
        }
        if (!problem.empty()) {
            io.err.put("quelvarin-cli: the certificate was not written: " + EscapeText(problem) + "\n");
            return kExitIo;
        }
    }
#endif
    if (toSave) {
        if (const int status = SaveFittedProfile(toSave->file, toSave->place, !namedSensors, io); status != kExitOk) {
            return status;
        }
    }
    return results.allPass() && fitted ? kExitOk : kExitError;
}

}  // namespace

const Command kCalibrateCommand{
    "calibrate",
    "calibrate [OPTIONS] RUN [--report FILE.pdf] [--fit KIND [--save NAME]]",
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
    "--fit prints each fitted UUT's profile and its residuals after the\n"
    "results: from its as-left points where it has any, else its as-found ones.\n"
    "--report writes the certificate: the run's header, the reference and the\n"
    "source, per UUT its results (as-found beside as-left), the uncertainty\n"
    "statement, the decision rule, L/U, a deviation plot and any fitted\n"
    "coefficients, with page numbers and lines to sign. It needs no display.\n"
    "\n"
    "Exit status: 0 when every point of every UUT passes (a conditional pass\n"
    "counts as a pass), 1 when any fails or shows \"Error\" or a fit is refused,\n"
    "2 for a usage error or a bad run, readings or sensors file (each problem\n"
    "with its line and column), or --report in a build that cannot write\n"
    "certificates, 3 when a file cannot be read, the output or the certificate\n"
    "cannot be written or the fitted profile cannot be saved.\n",
    Calibrate,
};

}  // namespace quelvarin
