#include "cli/cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "explain/why_error.h"
#include "thermocouple/coefficients.h"
#include "tolerance/tolerance.h"
#include "values/text_number.h"
#include "values/units.h"
#include "version.h"
#include "window/frm_temp.h"
#include "window/reference_table.h"

namespace quelvarin {

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  quelvarin-cli convert [OPTIONS] MODE SENSOR [OPTIONS] [--] [VALUE...]\n"
    "      Convert each VALUE (or each line of standard input when no VALUE is\n"
    "      given) and print the result, one line per value.\n"
    "  quelvarin-cli keys [--mode MODE] [--sensor SENSOR] KEY...\n"
    "      Press keypad keys and print the EMF/resistance field, then the\n"
    "      temperature field.\n"
    "  quelvarin-cli table [OPTIONS] SENSOR [--from T] [--to T] [--layout degrees|rows]\n"
    "                     [--format tsv|csv] [--output FILE]\n"
    "      Print the reference table of SENSOR: one line per degree (tab- or\n"
    "      comma-separated), or the printed layout of rows of ten degrees\n"
    "      (EMF in mV to three decimals, resistance in ohms to two). --output\n"
    "      writes it to FILE whole, or leaves FILE as it was.\n"
    "  quelvarin-cli tolerance [--unit C|F|K] SENSOR T...\n"
    "      Print, per temperature, each tolerance class of SENSOR and its\n"
    "      permissible deviation (IEC 60584-1, IEC 60751, ASTM E230), or none.\n"
    "  quelvarin-cli --help | --version\n"
    "\n"
    "OPTIONS:\n"
    "  --unit C|F|K      temperatures in and out in degrees Celsius (the default),\n"
    "                    degrees Fahrenheit or kelvins\n"
    "  --emf-unit uV|mV  thermocouple EMFs in microvolts (the default) or millivolts\n"
    "  --ref-junction T  a thermocouple's reference junction at T (in the --unit);\n"
    "                    EMFs are what a meter with its terminals at T reads.\n"
    "  --method table|exact  EMF and resistance to temperature by the whole-degree\n"
    "                    table (the default) or by solving the reference equation\n"
    "  --quiet           do not say on standard error why a value gave \"Error\".\n"
    "  --                every argument after it is a value (for convert).\n"
    "\n"
    "MODE:   mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms\n"
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too)\n"
    "KEY:    0-9 . +/- <- CE Convert\n"
    "\n"
    "Exit status: 0 when every value converted, 1 when any printed \"Error\",\n"
    "2 for a usage error, 3 when reading the input or writing the output failed.\n";

// A usage error, carried to RunCli.
struct UsageError {
    std::string message;
};

std::string ModeChoices() {
    std::string s;
    for (const ModeInfo& m : kModes) s += (s.empty() ? "" : " ") + std::string(m.cliName);
    return s;
}

std::string SensorChoices(std::optional<ConversionMode> mode) {
    std::string s;
    for (SensorType t : kAllSensors) {
        if (mode && IsThermocouple(t) != InfoOf(*mode).thermocouple) continue;
        s += (s.empty() ? "" : " ") + std::string(SensorCode(t));
    }
    return s;
}

SensorType SensorNamed(std::string_view name) {
    const auto sensor = SensorFromName(name);
    if (!sensor) {
        throw UsageError{"unknown sensor " + QuoteValue(name) + "; choose one of: " + SensorChoices(std::nullopt)};
    }
    return *sensor;
}

// Starts the window up and chooses mode and sensor.
void Select(FrmTemp& w, std::string_view modeName, std::string_view sensorName) {
    const auto mode = ModeFromCliName(modeName);
    if (!mode) throw UsageError{"unknown mode " + QuoteValue(modeName) + "; choose one of: " + ModeChoices()};
    const SensorType sensor = SensorNamed(sensorName);
    w.Load();
    w.ClickMode(*mode);
    if (!w.sensorEnabled(sensor)) {
        throw UsageError{"mode " + std::string(modeName) + " does not offer sensor " + std::string(SensorCode(sensor)) +
                         "; choose one of: " + SensorChoices(mode)};
    }
    w.ClickSensor(sensor);
}

// The options every command may take, and its positional arguments.
struct Arguments {
    std::vector<std::string_view> positional;  // before the values
    std::vector<std::string_view> values;
    std::optional<double> referenceJunction;
    std::optional<std::string_view> from, to, mode, sensor;
    std::optional<TemperatureUnit> unit;
    std::optional<EmfScale> emfUnit;
    std::optional<std::string_view> layout, format, output, method;
    bool quiet = false;
};

// Options are taken before and between the positional arguments; after the
// first value (or after "--") every argument is a value, and one that looks
// like an option there is a mistake. `positionalCount` arguments come before
// the values.
Arguments Parse(std::span<const std::string_view> args, std::size_t positionalCount,
                std::initializer_list<std::string_view> allowed) {
    Arguments a;
    bool optionsEnded = false;
    auto isAllowed = [&](std::string_view o) {
        for (std::string_view x : allowed) {
            if (x == o) return true;
        }
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool takingValues = optionsEnded || !a.values.empty();
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!takingValues && arg.starts_with("--")) {
            if (!isAllowed(arg)) throw UsageError{"unknown option " + QuoteValue(arg)};
            if (arg == "--quiet") {
                a.quiet = true;
                continue;
            }
            if (i + 1 >= args.size()) throw UsageError{std::string(arg) + " needs a value"};
            const std::string_view value = args[++i];
            if (arg == "--ref-junction") {
                const auto t = TextToNumber(value);
                if (!t) throw UsageError{"--ref-junction needs a temperature, not " + QuoteValue(value)};
                a.referenceJunction = *t;
            } else if (arg == "--unit") {
                if (value == "C") {
                    a.unit = TemperatureUnit::Celsius;
                } else if (value == "F") {
                    a.unit = TemperatureUnit::Fahrenheit;
                } else if (value == "K") {
                    a.unit = TemperatureUnit::Kelvin;
                } else {
                    throw UsageError{"--unit takes C, F or K, not " + QuoteValue(value)};
                }
            } else if (arg == "--emf-unit") {
                if (value != "uV" && value != "mV")
                    throw UsageError{"--emf-unit takes uV or mV, not " + QuoteValue(value)};
                a.emfUnit = value == "mV" ? EmfScale::Millivolt : EmfScale::Microvolt;
            } else if (arg == "--method") {
                if (value != "table" && value != "exact") throw UsageError{"--method takes table or exact"};
                a.method = value;
            } else if (arg == "--layout") {
                if (value != "degrees" && value != "rows") throw UsageError{"--layout takes degrees or rows"};
                a.layout = value;
            } else if (arg == "--format") {
                if (value != "tsv" && value != "csv") throw UsageError{"--format takes tsv or csv"};
                a.format = value;
            } else if (arg == "--output") {
                a.output = value;
            } else if (arg == "--from") {
                a.from = value;
            } else if (arg == "--to") {
                a.to = value;
            } else if (arg == "--mode") {
                a.mode = value;
            } else if (arg == "--sensor") {
                a.sensor = value;
            }
            continue;
        }
        if (a.positional.size() < positionalCount) {
            a.positional.push_back(arg);
        } else {
            if (!optionsEnded && arg.starts_with("--")) {
                throw UsageError{
                    "option " + QuoteValue(arg) +
                    " after the values; options go before them (or use -- before a value that starts with --)"};
            }
            a.values.push_back(arg);
        }
    }
    return a;
}

// Sets the units and the reference junction (in the chosen unit) on a
// window whose sensor is chosen.
void ApplyOptions(FrmTemp& w, const Arguments& a) {
    const std::string sensor(SensorCode(w.sensor()));
    if (a.unit) w.ClickUnit(*a.unit);
    w.SetExactInverse(a.method == "exact");
    if (a.emfUnit) {
        if (!IsThermocouple(w.sensor())) throw UsageError{"--emf-unit applies to thermocouples only, not " + sensor};
        w.SetEmfInMillivolts(*a.emfUnit == EmfScale::Millivolt);
    }
    if (!a.referenceJunction) return;
    if (!IsThermocouple(w.sensor())) throw UsageError{"--ref-junction applies to thermocouples only, not " + sensor};
    w.SetReferenceJunction(JunctionCelsius(*a.referenceJunction, w.temperatureUnit()));
}

std::string_view TrimEntry(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // lines from CRLF files
    return Trim(s);
}

// Converts values one by one through the window model and prints each
// output field; says on `err` why a value gave "Error".
class Converter {
public:
    Converter(FrmTemp& w, Output& out, Output& err, bool quiet) : w_(w), out_(out), err_(err), quiet_(quiet) {}

    // `where` names the value in a message ("line 3", "value 2").
    void Convert(std::string_view raw, bool cut, std::string_view whereKind, std::size_t where) {
        const std::string_view value = TrimEntry(raw);
        if (cut || !w_.inputField().fits(value)) {
            Fail(whereKind, where, TooLongReason(value, w_.inputField().capacity()));
            return;
        }
        w_.WriteEntry(value);
        w_.Convert();
        const std::string& shown = w_.outputField().text();
        out_.put(shown);
        out_.put('\n');
        if (!w_.status().empty()) Complain(whereKind, where, w_.status());
        allConverted_ &= shown != "Error";
    }

    bool allConverted() const { return allConverted_; }

private:
    void Fail(std::string_view whereKind, std::size_t where, const std::string& reason) {
        out_.put("Error\n");
        allConverted_ = false;
        Complain(whereKind, where, reason);
    }
    void Complain(std::string_view whereKind, std::size_t where, const std::string& reason) {
        if (quiet_) return;
        err_.put("quelvarin-cli: ");
        err_.put(whereKind);
        err_.put(' ');
        err_.put(std::to_string(where));
        err_.put(": ");
        err_.put(reason);
        err_.put('\n');
    }

    FrmTemp& w_;
    Output& out_;
    Output& err_;
    bool quiet_;
    bool allConverted_ = true;
};

int Convert(std::span<const std::string_view> args, Input& in, Output& out, Output& err) {
    const Arguments a = Parse(args, 2, {"--ref-junction", "--quiet", "--unit", "--emf-unit", "--method"});
    if (a.positional.size() < 2) throw UsageError{"convert needs MODE and SENSOR"};
    FrmTemp w;
    Select(w, a.positional[0], a.positional[1]);
    ApplyOptions(w, a);

    Converter converter(w, out, err, a.quiet);
    if (!a.values.empty()) {
        std::size_t n = 0;
        for (std::string_view v : a.values) converter.Convert(v, false, "value", ++n);
    } else {
        LineReader lines(in, out, err);
        std::size_t n = 0;
        while (const auto line = lines.Next()) converter.Convert(line->text, line->cut, "line", ++n);
    }
    return converter.allConverted() ? kExitOk : kExitError;
}

int Keys(std::span<const std::string_view> args, Output& out) {
    const Arguments a = Parse(args, 0, {"--mode", "--sensor"});
    const std::string_view modeName = a.mode.value_or("mv-to-temp");
    const auto mode = ModeFromCliName(modeName);
    const std::string_view sensorName = a.sensor.value_or(mode && !InfoOf(*mode).thermocouple ? "PT100" : "K");

    std::vector<Key> keys;
    for (std::string_view k : a.values) {
        const auto key = KeyFromCaption(k);
        if (!key) {
            throw UsageError{"unknown key " + QuoteValue(k) + "; keys are: 0 1 2 3 4 5 6 7 8 9 . +/- <- CE Convert"};
        }
        keys.push_back(*key);
    }
    FrmTemp w;
    Select(w, modeName, sensorName);
    for (Key k : keys) w.Press(k);
    out.put(w.txtMicrovolt().text());
    out.put('\n');
    out.put(w.txtResult().text());
    out.put('\n');
    return w.outputField().text() == "Error" ? kExitError : kExitOk;
}

std::optional<int> WholeDegree(std::string_view s) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

int Table(std::span<const std::string_view> args, Output& out, Output& err) {
    const Arguments a = Parse(
        args, 1,
        {"--ref-junction", "--from", "--to", "--quiet", "--unit", "--emf-unit", "--layout", "--format", "--output"});
    if (a.positional.empty()) throw UsageError{"table needs SENSOR"};
    if (!a.values.empty()) throw UsageError{"table takes SENSOR [--from T] [--to T], not " + QuoteValue(a.values[0])};
    const SensorType sensor = SensorNamed(a.positional[0]);
    // Whole degrees of the chosen unit over the sensor's range.
    const TemperatureUnit unit = a.unit.value_or(TemperatureUnit::Celsius);
    const DegreeRange degrees = WholeDegrees(sensor, unit);
    const int lowest = degrees.lowest;
    const int highest = degrees.highest;
    auto bound = [&](std::string_view option, const std::optional<std::string_view>& text, int fallback) {
        if (!text) return fallback;
        const auto degree = WholeDegree(*text);
        if (!degree || *degree < lowest || *degree > highest) {
            throw UsageError{std::string(option) + " must be a whole degree from " + std::to_string(lowest) + " to " +
                             std::to_string(highest) + " " + std::string(UnitSymbol(unit)) + " for " +
                             std::string(SensorCode(sensor))};
        }
        return *degree;
    };
    const int from = bound("--from", a.from, lowest);
    const int to = bound("--to", a.to, highest);
    if (from > to) throw UsageError{"--from must not lie above --to"};

    FrmTemp w;
    Select(w, IsThermocouple(sensor) ? "temp-to-mv" : "temp-to-ohms", SensorCode(sensor));
    ApplyOptions(w, a);
    if (a.layout == "rows" && a.format)
        throw UsageError{"--format applies to the whole-degree table, not to --layout rows"};

    // With --output the table goes to the file whole, or not at all.
    StringOutput file;
    Output& sink = a.output ? static_cast<Output&>(file) : out;
    bool allConverted = true;
    if (a.layout == "rows") {
        const TableRequest request{sensor, w.units(), w.referenceJunction(), from, to};
        const PrintedTable table = BuildPrintedTable(request);
        sink.put(PrintedTableText(table));
        for (const PrintedRow& row : table.rows) {
            for (const std::string& cell : row.cells) allConverted &= cell != "Error";
        }
        if (!allConverted && !a.quiet) err.put("quelvarin-cli: some degrees show \"Error\"\n");
    } else {
        const char separator = a.format == "csv" ? ',' : '\t';
        sink.put(w.temperatureCaption());
        sink.put(separator);
        sink.put(w.emfOrOhmsCaption());
        sink.put('\n');
        Converter converter(w, sink, err, a.quiet);
        for (int t = from; t <= to; ++t) {
            const std::string degree = std::to_string(t);
            sink.put(degree);
            sink.put(separator);
            converter.Convert(degree, false, "degree", static_cast<std::size_t>(t));
        }
        allConverted = converter.allConverted();
    }
    if (a.output) WriteFileWhole(std::string(*a.output), file.text());
    return allConverted ? kExitOk : kExitError;
}

// Per temperature, one line per tolerance class: the temperature, the class
// and its permissible deviation (in the chosen unit), or "none".
int Tolerance(std::span<const std::string_view> args, Output& out) {
    const Arguments a = Parse(args, 1, {"--unit"});
    if (a.positional.empty() || a.values.empty()) throw UsageError{"tolerance needs SENSOR and temperatures"};
    const SensorType sensor = SensorNamed(a.positional[0]);
    const TemperatureUnit unit = a.unit.value_or(TemperatureUnit::Celsius);
    const double scale = unit == TemperatureUnit::Fahrenheit ? 1.8 : 1.0;
    const auto classes = ClassesOf(sensor);
    if (classes.empty()) throw UsageError{"no tolerance class is published for " + SensorName(sensor)};
    for (std::string_view value : a.values) {
        const auto t = TextToNumber(value);
        if (!t) throw UsageError{QuoteValue(value) + " is not a temperature"};
        const double celsius = ToCelsius(*t, unit);
        for (std::string_view c : classes) {
            out.put(value);
            out.put('\t');
            out.put(c);
            out.put('\t');
            if (const auto limit = quelvarin::Tolerance(sensor, c, celsius)) {
                char figure[32];
                std::snprintf(figure, sizeof figure, "%.2f", *RoundHalfEven(*limit * scale, 2));
                out.put(figure);
            } else {
                out.put("none");  // an answer, not a failure
            }
            out.put('\n');
        }
    }
    return kExitOk;
}

int Dispatch(std::span<const std::string_view> args, Input& in, Output& out, Output& err) {
    if (args.empty()) throw UsageError{"a command is needed"};
    const std::string_view command = args[0];
    const auto rest = args.subspan(1);
    if (command == "--help" || command == "-h" || command == "help") {
        out.put(kUsage);
        return kExitOk;
    }
    if (command == "--version") {
        out.put("quelvarin-cli " QUELVARIN_VERSION "\n");
        return kExitOk;
    }
    if (command == "convert") return Convert(rest, in, out, err);
    if (command == "keys") return Keys(rest, out);
    if (command == "table") return Table(rest, out, err);
    if (command == "tolerance") return Tolerance(rest, out);
    throw UsageError{"unknown command " + QuoteValue(command)};
}

}  // namespace

int RunCli(std::span<const std::string_view> args, Input& in, Output& out, Output& err) {
    int status = kExitOk;
    try {
        try {
            status = Dispatch(args, in, out, err);
        } catch (const UsageError& e) {
            out.flush();
            err.put("quelvarin-cli: " + e.message + "\nTry 'quelvarin-cli --help'.\n");
            status = kExitUsage;
        }
        out.flush();
        err.flush();
        return status;
    } catch (const IoFailure& failure) {
        // Whatever was converted before a failed read still goes out.
        if (failure.reading) {
            try {
                out.flush();
            } catch (const IoFailure&) {
            }
        }
        try {
            err.flush();
            err.put(std::string("quelvarin-cli: cannot ") + (failure.reading ? "read input: " : "write output: ") +
                    failure.reason + "\n");
            err.flush();
        } catch (const IoFailure&) {
            // Standard error itself failed: the status alone says it.
        }
        return kExitIo;
    }
}

}  // namespace quelvarin
