#include "cli/rtd_cli.h"

#include <array>
#include <charconv>
#include <memory>

#include "cli/profiles_cli.h"
#include "curves/curve_text.h"
#include "explain/why_error.h"
#include "profiles/profile_table.h"
#include "values/text_number.h"
#include "window/reference_table.h"

namespace quelvarin {

namespace {

double Ohms(std::string_view option, std::string_view text) {
    const auto x = TextToNumber(Trim(text));
    if (!x) throw UsageError{std::string(option) + " needs ohms, not " + QuoteValue(text)};
    return *x;
}

std::string_view TrimEntry(std::string_view s) {
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);  // lines from CRLF files
    return Trim(s);
}

std::optional<int> WholeDegree(std::string_view s) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

void RefuseThermocoupleOptions(const ParsedArgs& a, const std::string& name) {
    for (const OptionSpec* o : {&kEmfUnitOption, &kRefJunctionOption}) {
        if (a.has(o->name)) throw UsageError{std::string(o->name) + " applies to thermocouples only, not " + name};
    }
}

}  // namespace

std::optional<LeadWires> LeadWiresOf(const ParsedArgs& a) {
    const auto wires = a.value(kWiresOption.name);
    const auto lead = a.value(kLeadOption.name);
    const auto leads = a.value(kLeadsOption.name);
    if (!wires) {
        if (lead || leads) throw UsageError{std::string(lead ? "--lead" : "--leads") + " needs --wires 2 or 3"};
        return std::nullopt;
    }
    LeadWires w;
    if (*wires == "2") {
        w.wires = 2;
    } else if (*wires == "3") {
        w.wires = 3;
    } else if (*wires == "4") {
        w.wires = 4;
    } else {
        throw UsageError{"--wires takes 2, 3 or 4, not " + QuoteValue(*wires)};
    }
    if (lead && leads) throw UsageError{"--lead and --leads both give the leads; give one"};
    if (w.wires == 4) {
        if (lead || leads) throw UsageError{"--wires 4 takes no lead resistance: a 4-wire meter reads none of it"};
        return w;
    }
    if (lead) {
        w.r1 = w.r2 = Ohms("--lead", *lead);
    } else if (leads) {
        const std::size_t comma = leads->find(',');
        if (comma == std::string_view::npos) throw UsageError{"--leads takes R1,R2, not " + QuoteValue(*leads)};
        w.r1 = Ohms("--leads", leads->substr(0, comma));
        w.r2 = Ohms("--leads", leads->substr(comma + 1));
    } else {
        throw UsageError{"--wires " + std::string(*wires) + " needs --lead R or --leads R1,R2"};
    }
    if (const auto problem = LeadProblem(w)) throw UsageError{*problem};
    return w;
}

double R0Of(const ParsedArgs& a, RtdCurveId id) {
    const auto text = a.value(kR0Option.name);
    if (!text) return InfoOf(id).defaultR0;
    const double r0 = Ohms("--r0", *text);
    if (const auto problem = R0Problem(r0)) throw UsageError{"--r0: " + *problem};
    return r0;
}

void RefuseR0(const ParsedArgs& a, const std::string& name) {
    if (a.has(kR0Option.name)) {
        throw UsageError{"--r0 applies to the curves (" + RtdCurveNames() + "), not " + name};
    }
}

int ConvertOnCurve(const ParsedArgs& a, Streams& io) {
    const std::optional<SensorCurve> sensor = SensorCurveNamed(a, a.positional[1], io);
    if (!sensor) return kExitUsage;
    if (sensor->curve->quantity() != Quantity::Resistance) {
        throw UsageError{"--wires applies to resistance thermometers only, not " + sensor->name};
    }
    const std::string_view modeName = a.positional[0];
    const bool toTemperature = modeName == "ohms-to-temp";
    if (!toTemperature && modeName != "temp-to-ohms") {
        if (a.has(kWiresOption.name) && !RtdCurveFromName(a.positional[1])) {
            throw UsageError{"--wires applies to ohms-to-temp and temp-to-ohms, not " +
                             EscapeText(modeName, kQuotedCharacters)};
        }
        // Named as typed, its control bytes escaped.
        throw UsageError{"mode " + EscapeText(modeName, kQuotedCharacters) + " does not offer sensor " + sensor->name +
                         "; choose one of: ohms-to-temp temp-to-ohms"};
    }
    RefuseThermocoupleOptions(a, sensor->name);
    if (ChoiceOf(a, kMethodOption.name, std::array<std::string_view, 2>{"table", "exact"}, "exact") != "exact" ||
        (a.has(kMethodOption.name) && !sensor->builtIn)) {
        throw UsageError{"--method applies to the built-in sensors without --wires; " + sensor->name +
                         " here always solves its equation exactly"};
    }
    CurveUnits units;
    units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    const Curve& curve = *sensor->curve;
    const bool quiet = a.has(kQuietOption.name);
    bool allConverted = true;
    auto convert = [&](std::string_view raw, bool cut, std::string_view whereKind, std::size_t where) {
        const std::string_view entry = TrimEntry(raw);
        CurveResult r;
        if (cut) {
            r = {std::nullopt, "Error", QuoteValue(entry) + " is too long to be a number"};
        } else if (toTemperature) {
            r = CurveTemperature(curve, entry, units);
        } else {
            r = CurveValue(curve, entry, units);
        }
        io.out.put(r.text);
        io.out.put('\n');
        allConverted &= r.reason.empty();
        if (!r.reason.empty() && !quiet) {
            io.err.put("quelvarin-cli: " + std::string(whereKind) + " " + std::to_string(where) + ": " + r.reason +
                       "\n");
        }
    };
    if (!a.values.empty()) {
        std::size_t n = 0;
        for (std::string_view v : a.values) convert(v, false, "value", ++n);
    } else {
        LineReader lines(io.in, io.out, io.err);
        std::size_t n = 0;
        while (const auto line = lines.Next()) convert(line->text, line->cut, "line", ++n);
    }
    return allConverted ? kExitOk : kExitError;
}

int TableOfRtdCurve(const ParsedArgs& a, Streams& io) {
    const RtdCurveId id = *RtdCurveFromName(a.positional[0]);
    const RtdCurveInfo& info = InfoOf(id);
    RefuseThermocoupleOptions(a, std::string(info.name));
    const double r0 = R0Of(a, id);
    const std::unique_ptr<Curve> curve = MakeRtdCurve(id, r0);
    CurveTableRequest request;
    request.units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    const TemperatureUnit unit = request.units.temperature;
    const WholeDegreeSpan degrees = WholeDegreesOf(*curve, unit);
    const std::string symbol(UnitSymbol(unit));
    auto bound = [&](std::string_view option, int fallback) {
        const auto text = a.value(option);
        if (!text) return fallback;
        const auto degree = WholeDegree(*text);
        if (!degree || *degree < degrees.lowest || *degree > degrees.highest) {
            throw UsageError{std::string(option) + " must be a whole degree from " + std::to_string(degrees.lowest) +
                             " to " + std::to_string(degrees.highest) + " " + symbol + " for " +
                             std::string(info.name)};
        }
        return *degree;
    };
    request.from = bound("--from", degrees.lowest);
    request.to = bound("--to", degrees.highest);
    if (request.from > request.to) throw UsageError{"--from must not lie above --to"};
    static constexpr std::array<std::string_view, 2> kLayouts{"degrees", "rows"};
    const bool rows = ChoiceOf(a, "--layout", kLayouts, "degrees") == "rows";
    if (rows && a.has(kFormatOption.name)) {
        throw UsageError{"--format applies to the whole-degree table, not to --layout rows"};
    }
    const char separator = SeparatorOf(a);
    const auto output = OutputOf(a);

    std::string text;
    if (rows) {
        PrintedTable table;
        table.figureUnit = "\u03A9";
        table.temperatureUnit = symbol;
        table.header.push_back(std::string(info.name) + ": " + std::string(info.standard) + ", alpha " +
                               std::string(info.alpha) + ", R0 " + NumberToText(r0) + " ohms");
        table.header.push_back("Range: " + NumberToText(FromCelsius(info.range.lowest, unit)) + " to " +
                               NumberToText(FromCelsius(info.range.highest, unit)) + " " + symbol + "; shown: " +
                               std::to_string(request.from) + " to " + std::to_string(request.to) + " " + symbol);
        table.header.push_back("Resistance in ohms against temperature in " + symbol);
        table.rows = RowsOfTen(request.from, request.to, [&](int t) {
            if (t < request.from || t > request.to) return std::string();
            return CurveValue(*curve, static_cast<double>(t), request.units).text;
        });
        text = PrintedTableText(table);
    } else {
        text = WholeDegreeTableText(CurveWholeDegreeTable(*curve, request), separator);
    }
    if (output) {
        WriteOutput(*output, text, io.out);
    } else {
        io.out.put(text);
    }
    return kExitOk;
}

}  // namespace quelvarin
