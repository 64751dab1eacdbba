#include "cli/profiles_cli.h"

#include <array>
#include <charconv>
#include <memory>

#include "cli/rtd_cli.h"
#include "curves/curve_text.h"
#include "explain/why_error.h"
#include "profiles/profile_table.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

struct ProfileMode {
    std::string_view cliName;
    Quantity quantity;
    bool toTemperature;
};

constexpr std::array<ProfileMode, 6> kProfileModes = {{
    {"mv-to-temp", Quantity::Emf, true},
    {"temp-to-mv", Quantity::Emf, false},
    {"ohms-to-temp", Quantity::Resistance, true},
    {"temp-to-ohms", Quantity::Resistance, false},
    {"w-to-temp", Quantity::Ratio, true},
    {"temp-to-w", Quantity::Ratio, false},
}};

std::string ModesOf(std::optional<CurveKind> kind) {
    std::string s;
    for (const ProfileMode& m : kProfileModes) {
        if (kind && !Offers(*kind, m.quantity)) continue;
        s += (s.empty() ? "" : " ") + std::string(m.cliName);
    }
    return s;
}

const Profile& ProfileNamed(const SensorsFile& file, std::string_view name) {
    if (const auto i = FindProfile(file.profiles, name)) return file.profiles[*i];
    std::string where = file.path.empty() ? "there is no sensors file (neither XDG_CONFIG_HOME nor HOME is set)"
                        : file.text.empty() && file.profiles.empty()
                            ? "no sensor of " + EscapeText(file.path) + " has that name (it holds none)"
                            : "no sensor of " + EscapeText(file.path) + " has that name";
    throw UsageError{"unknown sensor " + QuoteValue(name) + ": it is no built-in sensor (" +
                     SensorChoices(std::nullopt) + "), no curve (" + RtdCurveNames() + ") and " + where};
}

// The units and the reference junction (°C) the options give for `p`.
struct ProfileOptions {
    CurveUnits units;
    double junctionCelsius = 0.0;
};

ProfileOptions OptionsFor(const ParsedArgs& a, const Profile& p) {
    const bool thermocouple = KindOf(p) == CurveKind::Thermocouple;
    const std::string name = QuoteValue(p.name);
    if (a.has(kMethodOption.name)) {
        throw UsageError{"--method applies to the built-in sensors; " + name + " always solves its equation exactly"};
    }
    ProfileOptions o;
    o.units.temperature = UnitOf(a).value_or(TemperatureUnit::Celsius);
    if (const auto emf = EmfUnitOf(a)) {
        if (!thermocouple) throw UsageError{"--emf-unit applies to thermocouples only, not " + name};
        o.units.emf = *emf;
    }
    if (const auto junction = ReferenceJunctionOf(a)) {
        if (!thermocouple) throw UsageError{"--ref-junction applies to thermocouples only, not " + name};
        o.junctionCelsius = ToCelsius(*junction, o.units.temperature);
    }
    return o;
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

}  // namespace

std::string OtherKindRefusal(std::string_view path, const Profile& old, CurveKind fitted) {
    return "quelvarin-cli: nothing saved: " + EscapeText(path) + " already has a profile named " +
           QuoteValue(old.name) + " of another kind (" + std::string(KindName(KindOf(old))) +
           "); --replace replaces it, and all its lines, with this " + std::string(KindName(fitted)) + " fit\n";
}

int SaveFittedProfile(const SensorsFile& file, const FittedPlace& place, bool createFolder, Streams& io) {
    try {
        SaveSensorsFile(file, place.edited, createFolder);
    } catch (const SaveError& e) {
        io.err.put("quelvarin-cli: nothing saved: " + EscapeText(e.message) + "\n");
        return kExitIo;
    }
    std::string saved = "saved as " + QuoteValue(place.profile.name) + " in " + EscapeText(file.path);
    if (place.replaced) {
        saved +=
            ": replaced the " + std::string(KindName(KindOf(file.profiles[*place.replaced]))) + " profile of that name";
    }
    try {
        io.out.put("# " + saved + "\n");
        io.out.flush();
    } catch (const IoFailure& failure) {
        io.err.put("quelvarin-cli: " + saved + ", but cannot write output: " + failure.reason + "\n");
        return kExitIo;
    }
    return kExitOk;
}

std::optional<SensorsFile> LoadSensors(const ParsedArgs& a, Streams& io) {
    const auto named = a.value(kSensorsOption.name);
    if (named && named->empty()) throw UsageError{"--sensors needs a file name"};
    const std::string path = named ? std::string(*named) : DefaultSensorsPath();
    if (path.empty()) return SensorsFile{};
    SensorsRead read = ReadSensorsFile(path, !named);
    for (const FileProblem& p : read.problems) io.err.put("quelvarin-cli: " + EscapeText(p.text()) + "\n");
    if (read.unreadable) throw Stop{kExitIo};
    return std::move(read.file);
}

bool IsProfileName(std::string_view name) { return !SensorFromName(name) && !RtdCurveFromName(name); }

int ConvertWithProfile(const ParsedArgs& a, Streams& io) {
    const std::string_view modeName = a.positional[0];
    const ProfileMode* mode = nullptr;
    for (const ProfileMode& m : kProfileModes) {
        if (m.cliName == modeName) mode = &m;
    }
    if (!mode) throw UsageError{"unknown mode " + QuoteValue(modeName) + "; choose one of: " + ModesOf(std::nullopt)};
    const auto file = LoadSensors(a, io);
    if (!file) return kExitUsage;
    const Profile& p = ProfileNamed(*file, a.positional[1]);
    const CurveKind kind = KindOf(p);
    if (!Offers(kind, mode->quantity)) {
        throw UsageError{"mode " + std::string(modeName) + " does not offer sensor " + QuoteValue(p.name) + " (" +
                         std::string(KindName(kind)) + "); choose one of: " + ModesOf(kind)};
    }
    const ProfileOptions o = OptionsFor(a, p);
    const std::unique_ptr<Curve> curve = MakeCurve(p, mode->quantity);
    const bool quiet = a.has(kQuietOption.name);
    bool allConverted = true;
    auto convert = [&](std::string_view raw, bool cut, std::string_view whereKind, std::size_t where) {
        const std::string_view entry = TrimEntry(raw);
        CurveResult r;
        if (cut) {
            r = {std::nullopt, "Error", QuoteValue(entry) + " is too long to be a number"};
        } else if (mode->toTemperature) {
            r = CurveTemperature(*curve, entry, o.units, o.junctionCelsius);
        } else {
            r = CurveValue(*curve, entry, o.units, o.junctionCelsius);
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

namespace {

// The sensor `name` means, as its own curve.
std::optional<SensorCurve> SensorOwnCurve(const ParsedArgs& a, std::string_view name, Streams& io) {
    SensorCurve s;
    if (const auto id = RtdCurveFromName(name)) {
        s.owned = MakeRtdCurve(*id, R0Of(a, *id));
        s.curve = s.owned.get();
        s.name = InfoOf(*id).name;
        return s;
    }
    if (!IsProfileName(name)) {
        const SensorType sensor = SensorNamed(name);
        s.builtIn = sensor;
        s.curve = &BuiltInCurve(sensor);
        s.name = SensorCode(sensor);
        s.thermocouple = IsThermocouple(sensor);
        RefuseR0(a, s.name);
        return s;
    }
    const auto file = LoadSensors(a, io);
    if (!file) return std::nullopt;
    const Profile& p = ProfileNamed(*file, name);
    s.owned = MakeCurve(p);
    s.curve = s.owned.get();
    s.name = QuoteValue(p.name);
    s.thermocouple = KindOf(p) == CurveKind::Thermocouple;
    RefuseR0(a, s.name);
    return s;
}

}  // namespace

std::optional<SensorCurve> SensorCurveNamed(const ParsedArgs& a, std::string_view name, Streams& io) {
    std::optional<SensorCurve> s = SensorOwnCurve(a, name, io);
    if (!s) return s;
    s->leads = LeadWiresOf(a);
    if (s->leads) {
        if (s->curve->quantity() != Quantity::Resistance) {
            throw UsageError{"--wires applies to resistance thermometers only, not " + s->name};
        }
        s->throughLeads = ThroughLeads(*s->curve, *s->leads);
        s->curve = s->throughLeads.get();
    }
    return s;
}

int TableOfProfile(const ParsedArgs& a, Streams& io) {
    const auto file = LoadSensors(a, io);
    if (!file) return kExitUsage;
    const Profile& p = ProfileNamed(*file, a.positional[0]);
    const ProfileOptions o = OptionsFor(a, p);
    const std::unique_ptr<Curve> curve = MakeCurve(p);
    const TemperatureUnit unit = o.units.temperature;
    const WholeDegreeSpan degrees = WholeDegreesOf(*curve, unit);
    const std::string symbol(UnitSymbol(unit));
    if (degrees.lowest > degrees.highest) {
        throw UsageError{"the range of " + QuoteValue(p.name) + " holds no whole degree " + symbol};
    }
    auto bound = [&](std::string_view option, int fallback) {
        const auto text = a.value(option);
        if (!text) return fallback;
        const auto degree = WholeDegree(*text);
        if (!degree || *degree < degrees.lowest || *degree > degrees.highest) {
            throw UsageError{std::string(option) + " must be a whole degree from " + std::to_string(degrees.lowest) +
                             " to " + std::to_string(degrees.highest) + " " + symbol + " for " + QuoteValue(p.name)};
        }
        return *degree;
    };
    const CurveTableRequest request{o.units, o.junctionCelsius, bound("--from", degrees.lowest),
                                    bound("--to", degrees.highest)};
    if (request.from > request.to) throw UsageError{"--from must not lie above --to"};
    static constexpr std::array<std::string_view, 2> kLayouts{"degrees", "rows"};
    const bool rows = ChoiceOf(a, "--layout", kLayouts, "degrees") == "rows";
    if (rows && a.has(kFormatOption.name)) {
        throw UsageError{"--format applies to the whole-degree table, not to --layout rows"};
    }
    const char separator = SeparatorOf(a);
    const auto output = OutputOf(a);

    // With --output the table goes to the file whole, or not at all; on
    // standard output the whole-degree lines stream out as they come, as
    // convert's do.
    StringOutput whole;
    Output& sink = output ? static_cast<Output&>(whole) : io.out;
    bool anyError = false;
    if (rows) {
        const PrintedTable table = ProfilePrintedTable(p, *curve, request);
        sink.put(PrintedTableText(table));
        for (const PrintedRow& row : table.rows) {
            for (const std::string& cell : row.cells) anyError |= cell == "Error";
        }
    } else {
        sink.put(UnitCaption(o.units.temperature));
        sink.put(separator);
        sink.put(ValueCaption(*curve, o.units));
        sink.put('\n');
        for (int t = request.from;; ++t) {
            const CurveResult r = CurveValue(*curve, static_cast<double>(t), o.units, o.junctionCelsius);
            sink.put(std::to_string(t));
            sink.put(separator);
            sink.put(r.text);
            sink.put('\n');
            anyError |= r.text == "Error";
            if (t == request.to) break;  // request.to may be the largest int
        }
    }
    if (anyError && !a.has(kQuietOption.name)) {
        // Every degree fails for the same reason: the reference junction.
        const CurveResult first = CurveValue(*curve, static_cast<double>(request.from), o.units, o.junctionCelsius);
        io.err.put("quelvarin-cli: the degrees show \"Error\": " + first.reason + "\n");
    }
    if (output) WriteOutput(*output, whole.text(), io.out);
    return anyError ? kExitError : kExitOk;
}

}  // namespace quelvarin
