#include "cli/cli.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "thermocouple/coefficients.h"
#include "values/text_number.h"
#include "window/frm_temp.h"

namespace quelvarin {

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  quelvarin-cli convert [--ref-junction T] MODE SENSOR [VALUE...]\n"
    "      Convert each VALUE (or each line of standard input when no VALUE is\n"
    "      given) and print the result, one line per value.\n"
    "  quelvarin-cli keys [--mode MODE] [--sensor SENSOR] KEY...\n"
    "      Press keypad keys and print the EMF/resistance field, then the\n"
    "      temperature field.\n"
    "  quelvarin-cli table [--ref-junction T] SENSOR [--from T] [--to T]\n"
    "      Print the whole-degree reference table of SENSOR, tab-separated.\n"
    "\n"
    "--ref-junction T: a thermocouple's reference junction at T degrees Celsius;\n"
    "EMFs are what a meter with its terminals at T reads.\n"
    "  quelvarin-cli --help\n"
    "\n"
    "MODE:   mv-to-temp temp-to-mv ohms-to-temp temp-to-ohms\n"
    "SENSOR: K T J N E R S B C D A L PT100 PT200 (any case; PT-100, PT-200 too)\n"
    "KEY:    0-9 . +/- <- CE Convert\n"
    "\n"
    "Exit status: 0 when every value converted, 1 when any printed \"Error\",\n"
    "2 for a usage error.\n";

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

int Usage(std::ostream& err, const std::string& message) {
    err << "quelvarin-cli: " << message << "\nTry 'quelvarin-cli --help'.\n";
    return kExitUsage;
}

// Starts the window up and chooses mode and sensor, or says what is wrong.
bool Select(FrmTemp& w, std::string_view modeName, std::string_view sensorName,
            std::string& problem) {
    const auto mode = ModeFromCliName(modeName);
    if (!mode) {
        problem = "unknown mode '" + std::string(modeName) + "'; choose one of: " + ModeChoices();
        return false;
    }
    const auto sensor = SensorFromName(sensorName);
    if (!sensor) {
        problem = "unknown sensor '" + std::string(sensorName) +
                  "'; choose one of: " + SensorChoices(std::nullopt);
        return false;
    }
    w.Load();
    w.ClickMode(*mode);
    if (!w.sensorEnabled(*sensor)) {
        problem = "mode " + std::string(modeName) + " does not offer sensor " +
                  std::string(SensorCode(*sensor)) + "; choose one of: " + SensorChoices(mode);
        return false;
    }
    w.ClickSensor(*sensor);
    return true;
}

// Takes a leading "--ref-junction T" off args; false with a problem when T is
// not a number.
bool TakeReferenceJunction(std::span<const std::string_view>& args, std::optional<double>& tr,
                           std::string& problem) {
    if (args.empty() || args[0] != "--ref-junction") return true;
    const auto value = args.size() > 1 ? TextToNumber(args[1]) : std::nullopt;
    if (!value) {
        problem = "--ref-junction needs a temperature in degrees Celsius";
        return false;
    }
    tr = *value;
    args = args.subspan(2);
    return true;
}

// Sets the reference junction on a window whose sensor is chosen.
bool ApplyReferenceJunction(FrmTemp& w, const std::optional<double>& tr, std::string& problem) {
    if (!tr) return true;
    if (!IsThermocouple(w.sensor())) {
        problem = "--ref-junction applies to thermocouples only, not " + std::string(SensorCode(w.sensor()));
        return false;
    }
    w.SetReferenceJunction(*tr);
    return true;
}

std::string_view TrimEntry(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // lines from CRLF files
    return Trim(s);
}

std::string_view FieldName(const FrmTemp& w, const TextField& f) {
    return &f == &w.txtMicrovolt() ? "txtMicrovolt" : "txtResult";
}

// Converts one value and prints the output field; false when it shows "Error".
bool ConvertOne(FrmTemp& w, std::string_view raw, std::ostream& out, std::ostream& err) {
    const std::string_view value = TrimEntry(raw);
    if (!w.inputField().fits(value)) {
        err << "quelvarin-cli: value '" << value << "' does not fit " << FieldName(w, w.inputField())
            << " (" << w.inputField().capacity() << " characters)\n";
        out << "Error\n";
        return false;
    }
    w.WriteEntry(value);
    w.Convert();
    const std::string& shown = w.outputField().text();
    out << shown << '\n';
    return shown != "Error";
}

int Convert(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
            std::ostream& err) {
    std::optional<double> tr;
    std::string problem;
    if (!TakeReferenceJunction(args, tr, problem)) return Usage(err, problem);
    if (args.size() < 2) return Usage(err, "convert needs MODE and SENSOR");
    FrmTemp w;
    if (!Select(w, args[0], args[1], problem) || !ApplyReferenceJunction(w, tr, problem)) {
        return Usage(err, problem);
    }

    bool allConverted = true;
    if (args.size() > 2) {
        for (std::string_view v : args.subspan(2)) allConverted &= ConvertOne(w, v, out, err);
    } else {
        std::string line;
        while (std::getline(in, line)) allConverted &= ConvertOne(w, line, out, err);
    }
    out.flush();
    return allConverted ? kExitOk : kExitError;
}

int Keys(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::string_view modeName = "mv-to-temp";
    std::optional<std::string_view> sensorName;
    std::size_t i = 0;
    for (; i < args.size(); i += 2) {
        if (args[i] != "--mode" && args[i] != "--sensor") break;
        if (i + 1 >= args.size()) return Usage(err, std::string(args[i]) + " needs a value");
        (args[i] == "--mode" ? modeName : sensorName.emplace()) = args[i + 1];
    }
    const auto mode = ModeFromCliName(modeName);
    if (!sensorName) sensorName = mode && !InfoOf(*mode).thermocouple ? "PT100" : "K";

    std::vector<Key> keys;
    for (std::string_view k : args.subspan(i)) {
        const auto key = KeyFromCaption(k);
        if (!key) {
            return Usage(err, "unknown key '" + std::string(k) +
                                  "'; keys are: 0 1 2 3 4 5 6 7 8 9 . +/- <- CE Convert");
        }
        keys.push_back(*key);
    }
    FrmTemp w;
    std::string problem;
    if (!Select(w, modeName, *sensorName, problem)) return Usage(err, problem);
    for (Key k : keys) w.Press(k);
    out << w.txtMicrovolt().text() << '\n' << w.txtResult().text() << '\n';
    return kExitOk;
}

std::optional<int> WholeDegree(std::string_view s) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

int Table(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
    std::optional<double> tr;
    std::string problem;
    if (!TakeReferenceJunction(args, tr, problem)) return Usage(err, problem);
    if (args.empty()) return Usage(err, "table needs SENSOR");
    const auto sensor = SensorFromName(args[0]);
    if (!sensor) {
        return Usage(err, "unknown sensor '" + std::string(args[0]) +
                              "'; choose one of: " + SensorChoices(std::nullopt));
    }
    const TemperatureRange range = RangeOf(*sensor);
    const int lowest = static_cast<int>(std::ceil(range.lowest));
    const int highest = static_cast<int>(std::floor(range.highest));
    int from = lowest;
    int to = highest;
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if ((args[i] != "--from" && args[i] != "--to") || i + 1 >= args.size()) {
            return Usage(err, "table takes SENSOR [--from T] [--to T]");
        }
        const auto degree = WholeDegree(args[i + 1]);
        if (!degree || *degree < lowest || *degree > highest) {
            return Usage(err, std::string(args[i]) + " must be a whole degree from " +
                                  std::to_string(lowest) + " to " + std::to_string(highest) +
                                  " for " + std::string(SensorCode(*sensor)));
        }
        (args[i] == "--from" ? from : to) = *degree;
    }
    if (from > to) return Usage(err, "--from must not lie above --to");

    FrmTemp w;
    const std::string_view mode = IsThermocouple(*sensor) ? "temp-to-mv" : "temp-to-ohms";
    if (!Select(w, mode, SensorCode(*sensor), problem) || !ApplyReferenceJunction(w, tr, problem)) {
        return Usage(err, problem);
    }
    out << "Centigrade\t" << w.label4() << '\n';
    for (int t = from; t <= to; ++t) {
        w.WriteEntry(std::to_string(t));
        w.Convert();
        out << t << '\t' << w.outputField().text() << '\n';
    }
    out.flush();
    return kExitOk;
}

}  // namespace

int RunCli(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    if (args.empty()) return Usage(err, "a command is needed");
    const std::string_view command = args[0];
    const auto rest = args.subspan(1);
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    if (command == "convert") return Convert(rest, in, out, err);
    if (command == "keys") return Keys(rest, out, err);
    if (command == "table") return Table(rest, out, err);
    return Usage(err, "unknown command '" + std::string(command) + "'");
}

}  // namespace quelvarin
