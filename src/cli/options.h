// The command line's one option parser: each command declares the options it
// takes and how many positional arguments come before its values; typed
// helpers read the options several commands share.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "values/sensor.h"
#include "values/units.h"
#include "window/controls.h"

namespace quelvarin {

// A usage error, carried to RunCli: status 2 with the message.
struct UsageError {
    std::string message;
};

// One option a command takes. An empty `valueName` makes it a flag.
struct OptionSpec {
    std::string_view name;       // "--unit"
    std::string_view valueName;  // "C|F|K" in the help; empty for a flag
    std::string_view help;       // lines separated by '\n'
    bool takesValue() const { return !valueName.empty(); }
};

// What the parser found: the positional arguments, the values after them and
// the options given, in order.
class ParsedArgs {
public:
    std::vector<std::string_view> positional;
    std::vector<std::string_view> values;
    bool help = false;  // --help among the options

    bool has(std::string_view option) const;
    // The last value given for `option` (an option given twice takes the last).
    std::optional<std::string_view> value(std::string_view option) const;
    // Every value given for `option`, in order.
    std::vector<std::string_view> all(std::string_view option) const;
    void add(std::string_view option, std::string_view value) { given_.emplace_back(option, value); }

private:
    std::vector<std::pair<std::string_view, std::string_view>> given_;
};

// Options are taken before and between the first `positionalCount`
// arguments; after the first value (or after "--") every argument is a value,
// and one that starts with "--" there is a mistake (a single dash is a sign:
// "-5" is a value). An option's value follows it ("--unit F") or is joined by
// '=' ("--unit=F"); a following argument that starts with "--" is no value.
// "--help" stops the parse with `help` set. Throws UsageError.
ParsedArgs ParseArguments(std::span<const std::string_view> args, std::span<const OptionSpec> options,
                          std::size_t positionalCount);

// The options of the help text, one per line, aligned.
std::string OptionsHelp(std::span<const OptionSpec> options);

// The options several commands share.
inline constexpr OptionSpec kUnitOption{
    "--unit", "C|F|K", "temperatures in and out in degrees Celsius (the default),\ndegrees Fahrenheit or kelvins"};
inline constexpr OptionSpec kEmfUnitOption{"--emf-unit", "uV|mV",
                                           "thermocouple EMFs in microvolts (the default) or millivolts"};
inline constexpr OptionSpec kRefJunctionOption{
    "--ref-junction", "T",
    "a thermocouple's reference junction at T (in the --unit);\nEMFs are what a meter with its terminals at T reads."};
inline constexpr OptionSpec kMethodOption{
    "--method", "table|exact",
    "EMF and resistance to temperature by the whole-degree\ntable (the default) or by solving the reference equation"};
inline constexpr OptionSpec kQuietOption{"--quiet", "", "do not say on standard error why a value gave \"Error\"."};
inline constexpr OptionSpec kFormatOption{"--format", "tsv|csv", "columns separated by tabs (the default) or commas"};
inline constexpr OptionSpec kOutputOption{
    "--output", "FILE",
    "write to FILE as the shell's > would, whole or not at\nall where FILE is a regular file; - is standard output"};
// Listed in the help of commands that take values; the parser knows it anyway.
inline constexpr OptionSpec kEndOfOptions{"--", "", "every argument after it is a value."};

// One of `choices` for `option`, or `fallback` when it is not given.
std::string_view ChoiceOf(const ParsedArgs& a, std::string_view option, std::span<const std::string_view> choices,
                          std::string_view fallback);

std::optional<TemperatureUnit> UnitOf(const ParsedArgs& a);
std::optional<EmfScale> EmfUnitOf(const ParsedArgs& a);
std::optional<double> ReferenceJunctionOf(const ParsedArgs& a);
bool ExactMethodOf(const ParsedArgs& a);
char SeparatorOf(const ParsedArgs& a);  // --format: '\t' or ','
std::optional<std::string_view> OutputOf(const ParsedArgs& a);

// Names and the lists of choices that usage errors offer.
std::string ModeChoices();
std::string SensorChoices(std::optional<ConversionMode> mode);
SensorType SensorNamed(std::string_view name);  // throws UsageError listing the sensors

}  // namespace quelvarin
