#include "cli/options.h"

#include <algorithm>
#include <array>

#include "explain/why_error.h"
#include "values/text_number.h"

namespace quelvarin {

bool ParsedArgs::has(std::string_view option) const {
    return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == option; });
}

std::optional<std::string_view> ParsedArgs::value(std::string_view option) const {
    for (auto g = given_.rbegin(); g != given_.rend(); ++g) {
        if (g->first == option) return g->second;
    }
    return std::nullopt;
}

std::vector<std::string_view> ParsedArgs::all(std::string_view option) const {
    std::vector<std::string_view> found;
    for (const auto& g : given_) {
        if (g.first == option) found.push_back(g.second);
    }
    return found;
}

ParsedArgs ParseArguments(std::span<const std::string_view> args, std::span<const OptionSpec> options,
                          std::size_t positionalCount) {
    ParsedArgs a;
    bool optionsEnded = false;
    auto find = [&](std::string_view name) -> const OptionSpec* {
        for (const OptionSpec& o : options) {
            if (o.name == name && o.name != kEndOfOptions.name) return &o;
        }
        return nullptr;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool takingValues = optionsEnded || !a.values.empty();
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!takingValues && arg.starts_with("--")) {
            if (arg == "--help") {
                a.help = true;
                return a;
            }
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(0, equals);
            const OptionSpec* spec = find(name);
            if (!spec) throw UsageError{"unknown option " + QuoteValue(name)};
            if (!spec->takesValue()) {
                if (equals != std::string_view::npos) throw UsageError{std::string(name) + " takes no value"};
                a.add(spec->name, {});
                continue;
            }
            if (equals != std::string_view::npos) {
                a.add(spec->name, arg.substr(equals + 1));
                continue;
            }
            // "--unit --quiet" lacks the unit rather than naming a unit "--quiet".
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                throw UsageError{std::string(name) + " needs a value" +
                                 (i + 1 < args.size() ? ", not the option " + QuoteValue(args[i + 1]) : "")};
            }
            a.add(spec->name, args[++i]);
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

std::string OptionsHelp(std::span<const OptionSpec> options) {
    constexpr std::size_t kColumn = 20;  // where the help text starts
    std::string text;
    for (const OptionSpec& o : options) {
        std::string left = "  ";
        left += o.name;
        if (o.takesValue()) {
            left += ' ';
            left += o.valueName;
        }
        left.resize(std::max(left.size() + 2, kColumn), ' ');
        std::string_view help = o.help;
        for (bool first = true; first || !help.empty(); first = false) {
            const std::size_t nl = std::min(help.find('\n'), help.size());
            text += first ? left : std::string(kColumn, ' ');
            text += help.substr(0, nl);
            text += '\n';
            help.remove_prefix(std::min(nl + 1, help.size()));
        }
    }
    return text;
}

std::string_view ChoiceOf(const ParsedArgs& a, std::string_view option, std::span<const std::string_view> choices,
                          std::string_view fallback) {
    const auto given = a.value(option);
    if (!given) return fallback;
    for (std::string_view c : choices) {
        if (c == *given) return c;
    }
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i];
    }
    throw UsageError{std::string(option) + " takes " + list + ", not " + QuoteValue(*given)};
}

std::optional<TemperatureUnit> UnitOf(const ParsedArgs& a) {
    if (!a.has(kUnitOption.name)) return std::nullopt;
    static constexpr std::array<std::string_view, 3> kUnits{"C", "F", "K"};
    const std::string_view unit = ChoiceOf(a, kUnitOption.name, kUnits, "C");
    if (unit == "F") return TemperatureUnit::Fahrenheit;
    if (unit == "K") return TemperatureUnit::Kelvin;
    return TemperatureUnit::Celsius;
}

std::optional<EmfScale> EmfUnitOf(const ParsedArgs& a) {
    if (!a.has(kEmfUnitOption.name)) return std::nullopt;
    static constexpr std::array<std::string_view, 2> kScales{"uV", "mV"};
    return ChoiceOf(a, kEmfUnitOption.name, kScales, "uV") == "mV" ? EmfScale::Millivolt : EmfScale::Microvolt;
}

std::optional<double> ReferenceJunctionOf(const ParsedArgs& a) {
    const auto text = a.value(kRefJunctionOption.name);
    if (!text) return std::nullopt;
    const auto t = TextToNumber(*text);
    if (!t) throw UsageError{"--ref-junction needs a temperature, not " + QuoteValue(*text)};
    return *t;
}

bool ExactMethodOf(const ParsedArgs& a) {
    static constexpr std::array<std::string_view, 2> kMethods{"table", "exact"};
    return ChoiceOf(a, kMethodOption.name, kMethods, "table") == "exact";
}

char SeparatorOf(const ParsedArgs& a) {
    static constexpr std::array<std::string_view, 2> kFormats{"tsv", "csv"};
    return ChoiceOf(a, kFormatOption.name, kFormats, "tsv") == "csv" ? ',' : '\t';
}

std::optional<std::string_view> OutputOf(const ParsedArgs& a) {
    const auto path = a.value(kOutputOption.name);
    if (path && path->empty()) throw UsageError{"--output needs a file name"};
    return path;
}

std::string ModeChoices() {
    std::string s;
    for (const ModeInfo& m : kModes) {
        if (!s.empty()) s += ' ';
        s += m.cliName;
    }
    return s;
}

std::string SensorChoices(std::optional<ConversionMode> mode) {
    std::string s;
    for (SensorType t : kAllSensors) {
        if (mode && IsThermocouple(t) != InfoOf(*mode).thermocouple) continue;
        if (!s.empty()) s += ' ';
        s += SensorCode(t);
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

}  // namespace quelvarin
