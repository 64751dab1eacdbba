// table SENSOR: the reference table, one line per whole degree or the
// printed layout of rows of ten degrees, to standard output or a file.
#include <array>
#include <charconv>

#include "cli/commands.h"
#include "cli/drive.h"
#include "cli/profiles_cli.h"
#include "cli/rtd_cli.h"
#include "explain/why_error.h"
#include "values/degree_table.h"
#include "window/reference_table.h"

namespace quelvarin {

namespace {

constexpr OptionSpec kFromOption{"--from", "T", "the first whole degree (default: the lowest of the range)"};
constexpr OptionSpec kToOption{"--to", "T", "the last whole degree (default: the highest of the range)"};
constexpr OptionSpec kLayoutOption{"--layout", "degrees|rows",
                                   "one line per degree (the default) or the printed rows\nof ten degrees"};
constexpr OptionSpec kOptions[] = {kUnitOption,  kEmfUnitOption, kRefJunctionOption, kFromOption,
                                   kToOption,    kLayoutOption,  kFormatOption,      kOutputOption,
                                   kQuietOption, kSensorsOption, kR0Option};

std::optional<int> WholeDegree(std::string_view s) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

int Run(const ParsedArgs& a, Streams& io) {
    if (a.positional.empty()) throw UsageError{"table needs SENSOR"};
    if (!a.values.empty()) throw UsageError{"table takes SENSOR [--from T] [--to T], not " + QuoteValue(a.values[0])};
    if (RtdCurveFromName(a.positional[0])) return TableOfRtdCurve(a, io);
    RefuseR0(a, QuoteValue(a.positional[0]));
    if (IsProfileName(a.positional[0])) return TableOfProfile(a, io);
    const SensorType sensor = SensorNamed(a.positional[0]);
    // Whole degrees of the chosen unit over the sensor's range.
    const TemperatureUnit unit = UnitOf(a).value_or(TemperatureUnit::Celsius);
    const DegreeRange degrees = WholeDegrees(sensor, unit);
    const int lowest = degrees.lowest;
    const int highest = degrees.highest;
    auto bound = [&](std::string_view option, int fallback) {
        const auto text = a.value(option);
        if (!text) return fallback;
        const auto degree = WholeDegree(*text);
        if (!degree || *degree < lowest || *degree > highest) {
            throw UsageError{std::string(option) + " must be a whole degree from " + std::to_string(lowest) + " to " +
                             std::to_string(highest) + " " + std::string(UnitSymbol(unit)) + " for " +
                             std::string(SensorCode(sensor))};
        }
        return *degree;
    };
    const int from = bound(kFromOption.name, lowest);
    const int to = bound(kToOption.name, highest);
    if (from > to) throw UsageError{"--from must not lie above --to"};

    FrmTemp w;
    Select(w, IsThermocouple(sensor) ? "temp-to-mv" : "temp-to-ohms", SensorCode(sensor));
    ApplyOptions(w, a);
    static constexpr std::array<std::string_view, 2> kLayouts{"degrees", "rows"};
    const bool rows = ChoiceOf(a, kLayoutOption.name, kLayouts, "degrees") == "rows";
    const char separator = SeparatorOf(a);
    if (rows && a.has(kFormatOption.name))
        throw UsageError{"--format applies to the whole-degree table, not to --layout rows"};
    const auto output = OutputOf(a);
    const bool quiet = a.has(kQuietOption.name);

    // With --output the table goes to the file whole, or not at all.
    StringOutput file;
    Output& sink = output ? static_cast<Output&>(file) : io.out;
    bool allConverted = true;
    if (rows) {
        const TableRequest request{sensor, w.units(), w.referenceJunction(), from, to};
        const PrintedTable table = BuildPrintedTable(request);
        sink.put(PrintedTableText(table));
        for (const PrintedRow& row : table.rows) {
            for (const std::string& cell : row.cells) allConverted &= cell != "Error";
        }
        if (!allConverted && !quiet) io.err.put("quelvarin-cli: some degrees show \"Error\"\n");
    } else {
        sink.put(w.temperatureCaption());
        sink.put(separator);
        sink.put(w.emfOrOhmsCaption());
        sink.put('\n');
        Converter converter(w, sink, io.err, quiet);
        for (int t = from; t <= to; ++t) {
            const std::string degree = std::to_string(t);
            sink.put(degree);
            sink.put(separator);
            converter.Convert(degree, false, "degree", t);
        }
        allConverted = converter.allConverted();
    }
    if (output) WriteOutput(*output, file.text(), io.out);
    return allConverted ? kExitOk : kExitError;
}

}  // namespace

const Command kTableCommand{
    "table",
    "table [OPTIONS] SENSOR",
    "Print the reference table of SENSOR: one line per degree (tab- or\n"
    "comma-separated), or the printed layout of rows of ten degrees\n"
    "(EMF in mV to three decimals, resistance in ohms to two). --output\n"
    "writes it to FILE whole, or leaves FILE as it was. For a calibrated\n"
    "sensor of the sensors file, the figures have its certificate's\n"
    "resolution.",
    kOptions,
    1,
    "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
    "        and the like too),\n"
    "        or a curve: pt392 pt3911 jpt pt-gost pt3902 ni-din ni-gost ni120\n"
    "        ni-tk5000 cu-gost cu10 (any case; R0 by --r0, see the curves command)\n",
    Run,
};

}  // namespace quelvarin
