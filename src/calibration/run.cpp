#include "calibration/run.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include <toml++/toml.h>

#include "explain/why_error.h"
#include "loop/uncertainty.h"  // BuiltInClass
#include "tolerance/tolerance.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// A run file or a readings file is a page of text, or a few pages.
constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;

// Figures of the run file (°C, uncertainties, resolutions) and readings
// beyond these are no bench's: refused, so no figure derived from them
// overflows.
constexpr double kLargestFigure = 1e6;
constexpr double kLargestReading = 1e12;

// A key or value in a message: at most 32 characters of it, escaped.
std::string Quote(std::string_view s) { return "\"" + EscapeText(s, kQuotedCharacters) + "\""; }

std::string List(std::initializer_list<std::string_view> keys) {
    std::string s;
    std::size_t i = 0;
    for (std::string_view k : keys) {
        if (i > 0) s += i + 1 == keys.size() ? " and " : ", ";
        s += k;
        ++i;
    }
    return s;
}

struct KindEntry {
    std::string_view name;
    ReadingKind kind;
};
constexpr KindEntry kKinds[] = {
    {"ohms", ReadingKind::Ohms},    {"w", ReadingKind::Ratio},         {"uV", ReadingKind::Microvolt},
    {"mV", ReadingKind::Millivolt}, {"celsius", ReadingKind::Celsius}, {"mA", ReadingKind::Milliamps},
};

Place PlaceOf(const toml::source_region& where) {
    return {static_cast<int>(where.begin.line), static_cast<int>(where.begin.column)};
}

class Reader {
public:
    Reader(const std::string& path, std::vector<FileProblem>& problems) : path_(path), problems_(problems) {}

    void Problem(const toml::source_region& where, std::string message) {
        problems_.push_back(
            {path_, static_cast<int>(where.begin.line), static_cast<int>(where.begin.column), std::move(message)});
    }

    void UnknownKeys(const toml::table& t, std::initializer_list<std::string_view> allowed, std::string_view what) {
        for (auto&& [key, node] : t) {
            if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end()) continue;
            Problem(key.source(),
                    "unknown key " + Quote(key.str()) + "; " + std::string(what) + " takes " + List(allowed));
        }
    }

    static std::optional<double> AsNumber(const toml::node& n) {
        if (const auto* f = n.as_floating_point()) return f->get();
        if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
        return std::nullopt;
    }

    std::string String(const toml::table& t, std::string_view key, bool required, std::string_view what) {
        const toml::node* n = t.get(key);
        if (!n) {
            if (required) Problem(t.source(), "missing " + std::string(key) + ": " + std::string(what));
            return "";
        }
        if (const auto* s = n->as_string()) return s->get();
        Problem(n->source(), std::string(key) + " must be a string");
        return "";
    }

    // A number that is finite and, as `bound` says, not negative or above 0.
    enum class Bound { Any, NotNegative, AboveZero };
    std::optional<double> Number(const toml::table& t, std::string_view key, Bound bound, bool required,
                                 std::string_view what) {
        const toml::node* n = t.get(key);
        if (!n) {
            if (required) Problem(t.source(), "missing " + std::string(key) + ": " + std::string(what));
            return std::nullopt;
        }
        const auto x = AsNumber(*n);
        if (!x || !std::isfinite(*x)) {
            Problem(n->source(), std::string(key) + " must be a number: " + std::string(what));
            return std::nullopt;
        }
        if (std::fabs(*x) > kLargestFigure) {
            Problem(n->source(), std::string(key) + " must lie within \u00B11000000");
            return std::nullopt;
        }
        if (bound == Bound::NotNegative && *x < 0.0) {
            Problem(n->source(), std::string(key) + " must not be negative");
            return std::nullopt;
        }
        if (bound == Bound::AboveZero && !(*x > 0.0)) {
            Problem(n->source(), std::string(key) + " must be above 0");
            return std::nullopt;
        }
        return x;
    }

    std::optional<ReadingKind> Kind(const toml::table& t, bool transmitterToo) {
        const std::string_view choices =
            transmitterToo ? "ohms, w, uV, mV, celsius or mA" : "ohms, w, uV, mV or celsius";
        const toml::node* n = t.get("quantity");
        if (!n) {
            Problem(t.source(), "missing quantity: " + std::string(choices));
            return std::nullopt;
        }
        if (const auto* s = n->as_string()) {
            for (const KindEntry& e : kKinds) {
                if (e.name == s->get() && (transmitterToo || e.kind != ReadingKind::Milliamps)) return e.kind;
            }
        }
        Problem(n->source(), "quantity must be " + std::string(choices));
        return std::nullopt;
    }

    void Sensor(const toml::table& t, RunSensor& sensor, bool required) {
        const toml::node* n = t.get("sensor");
        if (!n) {
            if (required) Problem(t.source(), "missing sensor: a built-in sensor or a profile of the sensors file");
            return;
        }
        const auto* s = n->as_string();
        if (!s || s->get().empty()) {
            Problem(n->source(), "sensor must be the name of a built-in sensor or of a profile");
            return;
        }
        sensor.name = s->get();
        sensor.place = PlaceOf(n->source());
    }

    std::vector<double> Readings(const toml::node& n, std::string_view key) {
        std::vector<double> readings;
        const auto* list = n.as_array();
        if (!list) {
            Problem(n.source(), std::string(key) + " must be a list of readings: [r1, r2, ...]");
            return readings;
        }
        for (const toml::node& element : *list) {
            const auto x = AsNumber(element);
            if (!x || !std::isfinite(*x)) {
                Problem(element.source(), std::string(key) + ": a reading must be a number");
                continue;
            }
            if (std::fabs(*x) > kLargestReading) {
                Problem(element.source(), std::string(key) + ": a reading must lie within \u00B11e12");
                continue;
            }
            readings.push_back(*x);
        }
        return readings;
    }

    const toml::table* Table(const toml::table& root, std::string_view key, bool required) {
        const toml::node* n = root.get(key);
        if (!n) {
            if (required) problems_.push_back({path_, 1, 1, "missing [" + std::string(key) + "] table"});
            return nullptr;
        }
        const auto* t = n->as_table();
        if (!t) Problem(n->source(), std::string(key) + " must be a [" + std::string(key) + "] table");
        return t;
    }

private:
    const std::string& path_;
    std::vector<FileProblem>& problems_;
};

std::optional<Phase> PhaseNamed(std::string_view name) {
    if (name == "as-found") return Phase::AsFound;
    if (name == "as-left") return Phase::AsLeft;
    return std::nullopt;
}

void SortProblems(std::vector<FileProblem>& problems) {
    std::stable_sort(problems.begin(), problems.end(), [](const FileProblem& a, const FileProblem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
}

bool IsThermocoupleKind(ReadingKind kind) { return kind == ReadingKind::Microvolt || kind == ReadingKind::Millivolt; }

}  // namespace

std::string_view ReadingKindName(ReadingKind kind) {
    for (const KindEntry& e : kKinds) {
        if (e.kind == kind) return e.name;
    }
    return "";
}

std::string_view PhaseName(Phase phase) { return phase == Phase::AsLeft ? "as-left" : "as-found"; }

RunRead ParseRunText(std::string_view text, const std::string& path) {
    RunRead result;
    if (auto problem = TomlBoundsProblem(text, path, "a run file")) {
        result.problems.push_back(std::move(*problem));
        return result;
    }
    toml::table root;
    try {
        root = toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error& e) {
        const toml::source_region& where = e.source();
        result.problems.push_back({path, static_cast<int>(where.begin.line), static_cast<int>(where.begin.column),
                                   std::string(e.description())});
        return result;
    }
    Reader r(path, result.problems);
    Run run;
    run.path = path;
    r.UnknownKeys(root, {"run", "reference", "source", "uut", "point"}, "a run file");
    using B = Reader::Bound;

    if (const toml::table* t = r.Table(root, "run", false)) {
        r.UnknownKeys(*t,
                      {"title", "laboratory", "customer", "date", "operator", "ambient", "procedure", "coverage",
                       "decision", "unit"},
                      "[run]");
        RunHeader& h = run.header;
        h.title = r.String(*t, "title", false, "");
        h.laboratory = r.String(*t, "laboratory", false, "");
        h.customer = r.String(*t, "customer", false, "");
        h.date = r.String(*t, "date", false, "");
        h.operatorName = r.String(*t, "operator", false, "");
        h.ambient = r.String(*t, "ambient", false, "");
        h.procedure = r.String(*t, "procedure", false, "");
        h.coverage = r.Number(*t, "coverage", B::AboveZero, false, "the coverage factor k").value_or(2.0);
        if (const toml::node* n = t->get("decision")) {
            const auto* s = n->as_string();
            if (s && s->get() == "simple") {
                h.decision = DecisionRule::Simple;
            } else if (s && s->get() == "guard-band") {
                h.decision = DecisionRule::GuardBand;
            } else {
                r.Problem(n->source(), "decision must be \"simple\" or \"guard-band\"");
            }
        }
        if (const toml::node* n = t->get("unit")) {
            const auto* s = n->as_string();
            const std::string u = s ? s->get() : "";
            if (u == "C") {
                h.unit = TemperatureUnit::Celsius;
            } else if (u == "F") {
                h.unit = TemperatureUnit::Fahrenheit;
            } else if (u == "K") {
                h.unit = TemperatureUnit::Kelvin;
            } else {
                r.Problem(n->source(), "unit must be \"C\", \"F\" or \"K\"");
            }
        }
    }

    if (const toml::table* t = r.Table(root, "reference", true)) {
        r.UnknownKeys(*t, {"sensor", "quantity", "U", "k", "drift", "resolution"}, "[reference]");
        ReferenceSpec& ref = run.reference;
        r.Sensor(*t, ref.sensor, true);
        if (const auto kind = r.Kind(*t, false)) ref.kind = *kind;
        ref.U = r.Number(*t, "U", B::NotNegative, true, "the expanded uncertainty of its calibration, \u00B0C")
                    .value_or(0.0);
        ref.k = r.Number(*t, "k", B::AboveZero, false, "the coverage factor of its calibration").value_or(2.0);
        ref.drift = r.Number(*t, "drift", B::NotNegative, false, "\u00B0C").value_or(0.0);
        ref.resolution = r.Number(*t, "resolution", B::NotNegative, false, "of its readout").value_or(0.0);
    }

    if (const toml::table* t = r.Table(root, "source", false)) {
        r.UnknownKeys(*t, {"name", "stability", "uniformity"}, "[source]");
        run.source.name = r.String(*t, "name", false, "");
        run.source.stability = r.Number(*t, "stability", B::NotNegative, false, "\u00B0C").value_or(0.0);
        run.source.uniformity = r.Number(*t, "uniformity", B::NotNegative, false, "\u00B0C").value_or(0.0);
    }

    const toml::node* uutNode = root.get("uut");
    const auto* uutList = uutNode ? uutNode->as_array() : nullptr;
    if (!uutNode) {
        result.problems.push_back({path, 1, 1, "missing [[uut]] tables: the sensors under test"});
    } else if (!uutList || !uutList->is_array_of_tables()) {
        r.Problem(uutNode->source(), "uut must be [[uut]] tables");
        uutList = nullptr;
    }
    std::vector<toml::source_region> idPlaces;
    if (uutList) {
        for (const toml::node& element : *uutList) {
            const toml::table& t = *element.as_table();
            r.UnknownKeys(
                t,
                {"id", "sensor", "quantity", "resolution", "span", "ref_junction", "u_ref_junction", "class", "limit"},
                "[[uut]]");
            UutSpec u;
            u.id = r.String(t, "id", true, "the name the readings are given under");
            const toml::node* idNode = t.get("id");
            const toml::source_region idPlace = idNode ? idNode->source() : t.source();
            if (idNode && idNode->is_string()) {
                const bool control = std::any_of(u.id.begin(), u.id.end(), [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
                });
                if (u.id.empty() || u.id != Trim(u.id) || control || u.id.find_first_of(",\"") != std::string::npos) {
                    r.Problem(idPlace,
                              "id must not be empty, nor start or end with a space, nor hold a comma, "
                              "a quote or a control character");
                } else if (u.id == "setpoint" || u.id == "phase" || u.id == "reference") {
                    r.Problem(idPlace, "id " + Quote(u.id) + " is a column of the readings; choose another");
                }
                for (std::size_t i = 0; i < run.uuts.size(); ++i) {
                    if (run.uuts[i].id != u.id) continue;
                    r.Problem(idPlace, "id " + Quote(u.id) + " is already the id of the UUT on line " +
                                           std::to_string(idPlaces[i].begin.line));
                    break;
                }
            }
            const auto kind = r.Kind(t, true);
            if (kind) u.kind = *kind;
            const bool needsCurve = kind && *kind != ReadingKind::Celsius && *kind != ReadingKind::Milliamps;
            r.Sensor(t, u.sensor, needsCurve);
            u.resolution = r.Number(t, "resolution", B::NotNegative, false, "").value_or(0.0);
            if (const toml::node* n = t.get("span")) {
                const auto* a = n->as_array();
                std::optional<double> lo, hi;
                if (a && a->size() == 2) {
                    lo = Reader::AsNumber(*a->get(0));
                    hi = Reader::AsNumber(*a->get(1));
                }
                if (kind && *kind != ReadingKind::Milliamps) {
                    r.Problem(n->source(), "span applies to a transmitter (quantity \"mA\") only");
                } else if (!lo || !hi || !(std::fabs(*lo) <= kLargestFigure) || !(std::fabs(*hi) <= kLargestFigure)) {
                    r.Problem(n->source(), "span must be [LRV, URV] in \u00B0C");
                } else if (!(*lo < *hi)) {
                    r.Problem(n->source(), "span: LRV must lie below URV");
                } else {
                    u.span = {{*lo, *hi}};
                }
            } else if (kind == ReadingKind::Milliamps) {
                r.Problem(t.source(), "missing span: a transmitter needs span = [LRV, URV] in \u00B0C");
            }
            for (std::string_view key : {"ref_junction", "u_ref_junction"}) {
                const toml::node* n = t.get(key);
                if (n && kind && !IsThermocoupleKind(*kind)) {
                    r.Problem(n->source(),
                              std::string(key) + " applies to a thermocouple (quantity \"uV\" or \"mV\") only");
                }
            }
            u.refJunction = r.Number(t, "ref_junction", B::Any, false, "\u00B0C").value_or(0.0);
            u.uRefJunction = r.Number(t, "u_ref_junction", B::NotNegative, false, "\u00B0C").value_or(0.0);
            const toml::node* classNode = t.get("class");
            const toml::node* limitNode = t.get("limit");
            if (classNode && limitNode) {
                r.Problem(limitNode->source(), "give class or limit, not both");
            } else if (classNode) {
                const auto* s = classNode->as_string();
                if (!s || Trim(s->get()).empty()) {
                    r.Problem(classNode->source(), "class must be the name of a tolerance class (\"A\", \"1\")");
                } else {
                    u.className = s->get();
                    u.classPlace = PlaceOf(classNode->source());
                }
            } else if (limitNode) {
                u.limit = r.Number(t, "limit", B::AboveZero, true, "\u00B0C");
            } else {
                r.Problem(t.source(), "missing class or limit: a tolerance class of the sensor, or limit in \u00B0C");
            }
            run.uuts.push_back(std::move(u));
            idPlaces.push_back(idPlace);
        }
    }

    if (const toml::node* pointNode = root.get("point")) {
        const auto* list = pointNode->as_array();
        if (!list || !list->is_array_of_tables()) {
            r.Problem(pointNode->source(), "point must be [[point]] tables");
        } else {
            std::vector<int> pointLines;
            for (const toml::node& element : *list) {
                const toml::table& t = *element.as_table();
                RunPoint p;
                p.uut.resize(run.uuts.size());
                p.setpoint =
                    r.Number(t, "setpoint", B::Any, true, "the set point of the bath or furnace, \u00B0C").value_or(0);
                if (const toml::node* n = t.get("phase")) {
                    const auto* s = n->as_string();
                    const auto phase = s ? PhaseNamed(s->get()) : std::nullopt;
                    if (phase) {
                        p.phase = *phase;
                    } else {
                        r.Problem(n->source(), "phase must be \"as-found\" or \"as-left\"");
                    }
                }
                for (auto&& [key, node] : t) {
                    const std::string_view k = key.str();
                    if (k == "setpoint" || k == "phase") continue;
                    if (k == "reference") {
                        p.reference = r.Readings(node, k);
                        continue;
                    }
                    const auto it =
                        std::find_if(run.uuts.begin(), run.uuts.end(), [&](const UutSpec& u) { return u.id == k; });
                    if (it == run.uuts.end()) {
                        r.Problem(key.source(), "unknown key " + Quote(k) +
                                                    "; [[point]] takes setpoint, phase, reference and the UUT ids");
                        continue;
                    }
                    p.uut[static_cast<std::size_t>(it - run.uuts.begin())] = r.Readings(node, k);
                }
                const int line = static_cast<int>(t.source().begin.line);
                for (std::size_t i = 0; i < run.points.size(); ++i) {
                    if (run.points[i].setpoint != p.setpoint || run.points[i].phase != p.phase) continue;
                    r.Problem(t.source(), "a second " + std::string(PhaseName(p.phase)) + " point at setpoint " +
                                              NumberToText(p.setpoint) + "; the first is on line " +
                                              std::to_string(pointLines[i]));
                    break;
                }
                run.points.push_back(std::move(p));
                pointLines.push_back(line);
            }
        }
    }

    SortProblems(result.problems);
    if (result.problems.empty()) result.run = std::move(run);
    return result;
}

bool NeedsProfiles(const Run& run) {
    if (!run.reference.sensor.name.empty() && !SensorFromName(run.reference.sensor.name)) return true;
    for (const UutSpec& u : run.uuts) {
        if (!u.sensor.name.empty() && !SensorFromName(u.sensor.name)) return true;
    }
    return false;
}

namespace {

std::optional<Quantity> CurveQuantity(ReadingKind kind) {
    switch (kind) {
        case ReadingKind::Ohms: return Quantity::Resistance;
        case ReadingKind::Ratio: return Quantity::Ratio;
        case ReadingKind::Microvolt:
        case ReadingKind::Millivolt: return Quantity::Emf;
        case ReadingKind::Celsius:
        case ReadingKind::Milliamps: break;
    }
    return std::nullopt;
}

// Resolves one sensor; a problem's text, or empty.
std::string Resolve(RunSensor& s, ReadingKind kind, std::span<const Profile> profiles, const std::string& sensorsPath) {
    if (s.name.empty()) return "";
    const std::optional<Quantity> quantity = CurveQuantity(kind);
    const std::string kindText = Quote(ReadingKindName(kind));
    if (const auto builtIn = SensorFromName(s.name)) {
        s.builtIn = *builtIn;
        s.classSensor = *builtIn;
        if (!quantity) return "";
        const Curve& curve = BuiltInCurve(*builtIn);
        if (curve.quantity() != *quantity) {
            return SensorName(*builtIn) + " has no curve for quantity " + kindText + "; it reads " +
                   (IsThermocouple(*builtIn) ? "\"uV\" or \"mV\"" : "\"ohms\"");
        }
        s.curve = &curve;
        return "";
    }
    const auto index = FindProfile(profiles, s.name);
    if (!index) {
        return "unknown sensor " + Quote(s.name) + ": it is no built-in sensor and no profile of " +
               (sensorsPath.empty() ? std::string("the sensors file") : sensorsPath) + " has that name";
    }
    const Profile& p = profiles[*index];
    const CurveKind curveKind = KindOf(p);
    if (curveKind == CurveKind::Cvd) s.classSensor = SensorType::PT100;
    if (const auto* tc = std::get_if<ThermocoupleDeviation>(&p.calibration)) s.classSensor = tc->type;
    if (!quantity) return "";
    if (!Offers(curveKind, *quantity)) {
        return "sensor " + Quote(p.name) + " (" + std::string(KindName(curveKind)) + ") has no curve for quantity " +
               kindText;
    }
    s.owned = MakeCurve(p, *quantity);
    s.curve = s.owned.get();
    return "";
}

}  // namespace

std::vector<FileProblem> ResolveSensors(Run& run, std::span<const Profile> profiles, const std::string& sensorsPath) {
    std::vector<FileProblem> problems;
    auto add = [&](Place place, std::string message) {
        if (!message.empty()) problems.push_back({run.path, place.line, place.column, std::move(message)});
    };
    add(run.reference.sensor.place, Resolve(run.reference.sensor, run.reference.kind, profiles, sensorsPath));
    for (UutSpec& u : run.uuts) {
        const std::string problem = Resolve(u.sensor, u.kind, profiles, sensorsPath);
        add(u.sensor.place, problem);
        if (!problem.empty() || u.className.empty()) continue;
        if (!u.sensor.classSensor) {
            add(u.classPlace,
                u.sensor.name.empty()
                    ? "class needs the sensor the class belongs to (sensor = ...), or give limit"
                    : "sensor " + Quote(u.sensor.name) + " has no tolerance class; give limit in \u00B0C");
            continue;
        }
        ClassChoice choice = BuiltInClass(*u.sensor.classSensor, u.className);
        if (!choice.tolerance) {
            add(u.classPlace, choice.problem);
        } else {
            u.className = choice.tolerance->name;
        }
    }
    SortProblems(problems);
    return problems;
}

namespace {

struct Cell {
    std::string text;
    int column;  // from 1
};

// One line of CSV split into its cells; a quote that does not close is a
// problem (its column), given as a negative column in the first cell.
std::optional<std::vector<Cell>> SplitCsvLine(std::string_view line, int& badColumn) {
    std::vector<Cell> cells;
    std::size_t i = 0;
    for (;;) {
        Cell c{"", static_cast<int>(i) + 1};
        // Spaces before a quoted field belong to no one.
        std::size_t j = i;
        while (j < line.size() && line[j] == ' ') ++j;
        if (j < line.size() && line[j] == '"') {
            std::size_t k = j + 1;
            bool closed = false;
            while (k < line.size()) {
                if (line[k] == '"') {
                    if (k + 1 < line.size() && line[k + 1] == '"') {
                        c.text += '"';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                c.text += line[k++];
            }
            if (!closed) {
                badColumn = static_cast<int>(j) + 1;
                return std::nullopt;
            }
            while (k < line.size() && line[k] == ' ') ++k;
            if (k < line.size() && line[k] != ',') {
                badColumn = static_cast<int>(k) + 1;
                return std::nullopt;
            }
            i = k;
        } else {
            const std::size_t comma = std::min(line.find(',', i), line.size());
            c.text = std::string(line.substr(i, comma - i));
            i = comma;
        }
        cells.push_back(std::move(c));
        if (i >= line.size()) break;
        ++i;  // past the comma
    }
    return cells;
}

}  // namespace

std::vector<FileProblem> AddReadingsCsv(Run& run, std::string_view text, const std::string& path) {
    std::vector<FileProblem> problems;
    auto problem = [&](int line, int column, std::string message) {
        problems.push_back({path, line, column, std::move(message)});
    };
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a spreadsheet's byte order mark
    enum Role { kSetpoint, kPhase, kReference, kUut };
    struct Column {
        Role role;
        std::size_t uut = 0;
    };
    std::vector<Column> columns;
    std::optional<std::size_t> setpointAt, phaseAt, referenceAt;
    std::vector<std::optional<std::size_t>> uutAt(run.uuts.size());
    // Added to a copy, so a refused file adds nothing to the run.
    std::vector<RunPoint> points = run.points;
    int lineNumber = 0;
    bool header = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (Trim(line).empty()) continue;
        int badColumn = 0;
        const auto cells = SplitCsvLine(line, badColumn);
        if (!cells) {
            problem(lineNumber, badColumn, "a quoted cell must close its quote and end at a comma");
            continue;
        }
        if (header) {
            header = false;
            for (std::size_t i = 0; i < cells->size(); ++i) {
                const Cell& c = (*cells)[i];
                const std::string_view name = Trim(c.text);
                auto once = [&](std::optional<std::size_t>& slot, Role role) {
                    if (slot) {
                        problem(lineNumber, c.column, "column " + Quote(name) + " is named twice");
                    } else {
                        slot = i;
                    }
                    columns.push_back({role});
                };
                if (name == "setpoint") {
                    once(setpointAt, kSetpoint);
                } else if (name == "phase") {
                    once(phaseAt, kPhase);
                } else if (name == "reference") {
                    once(referenceAt, kReference);
                } else {
                    const auto it =
                        std::find_if(run.uuts.begin(), run.uuts.end(), [&](const UutSpec& u) { return u.id == name; });
                    if (it == run.uuts.end()) {
                        problem(lineNumber, c.column,
                                "unknown column " + Quote(name) +
                                    "; the header names setpoint, phase, reference "
                                    "and the ids of the [[uut]] tables");
                        columns.push_back({kUut, run.uuts.size()});
                        continue;
                    }
                    const auto u = static_cast<std::size_t>(it - run.uuts.begin());
                    once(uutAt[u], kUut);
                    columns.back().uut = u;
                }
            }
            if (!setpointAt) problem(lineNumber, 1, "the header names no setpoint column");
            if (!referenceAt) problem(lineNumber, 1, "the header names no reference column");
            if (!problems.empty()) return problems;
            continue;
        }
        if (cells->size() != columns.size()) {
            problem(lineNumber, 1,
                    "a row of " + std::to_string(cells->size()) + " cells; the header names " +
                        std::to_string(columns.size()) + " columns");
            continue;
        }
        const Cell& setpointCell = (*cells)[*setpointAt];
        auto setpoint = TextToNumber(setpointCell.text);
        if (setpoint && !(std::fabs(*setpoint) <= kLargestFigure)) {
            problem(lineNumber, setpointCell.column, "setpoint must lie within \u00B11000000");
            continue;
        }
        if (!setpoint || !std::isfinite(*setpoint)) {
            problem(lineNumber, setpointCell.column,
                    Trim(setpointCell.text).empty()
                        ? std::string("the setpoint cell is empty")
                        : "setpoint " + Quote(Trim(setpointCell.text)) + " is not a number (decimal points only)");
            continue;
        }
        Phase phase = Phase::AsFound;
        if (phaseAt) {
            const Cell& c = (*cells)[*phaseAt];
            const std::string_view name = Trim(c.text);
            if (!name.empty()) {
                const auto named = PhaseNamed(name);
                if (!named) {
                    problem(lineNumber, c.column, "phase must be as-found or as-left, not " + Quote(name));
                    continue;
                }
                phase = *named;
            }
        }
        // Every cell is read before any reading is kept, so a refused row
        // adds nothing.
        std::vector<std::optional<double>> values(cells->size());
        bool rowOk = true;
        for (std::size_t i = 0; i < cells->size(); ++i) {
            if (columns[i].role != kReference && columns[i].role != kUut) continue;
            const Cell& c = (*cells)[i];
            const std::string_view cell = Trim(c.text);
            if (cell.empty()) continue;
            const auto x = TextToNumber(cell);
            if (x && std::isfinite(*x) && std::fabs(*x) > kLargestReading) {
                problem(lineNumber, c.column, "reading " + Quote(cell) + " must lie within \u00B11e12");
                rowOk = false;
                continue;
            }
            if (!x || !std::isfinite(*x)) {
                problem(lineNumber, c.column, "reading " + Quote(cell) + " is not a number (decimal points only)");
                rowOk = false;
                continue;
            }
            values[i] = *x;
        }
        if (!rowOk) continue;
        const auto found = std::find_if(points.begin(), points.end(),
                                        [&](const RunPoint& p) { return p.setpoint == *setpoint && p.phase == phase; });
        RunPoint* point = found != points.end() ? &*found : nullptr;
        if (!point) {
            point = &points.emplace_back();
            point->setpoint = *setpoint;
            point->phase = phase;
            point->uut.resize(run.uuts.size());
        }
        point->uutText.resize(run.uuts.size());
        for (std::size_t i = 0; i < cells->size(); ++i) {
            if (!values[i]) continue;
            const std::string typed(Trim((*cells)[i].text));
            if (columns[i].role == kReference) {
                point->reference.push_back(*values[i]);
                point->referenceText.push_back(typed);
            }
            if (columns[i].role == kUut) {
                point->uut[columns[i].uut].push_back(*values[i]);
                point->uutText[columns[i].uut].push_back(typed);
            }
        }
    }
    if (header) problem(1, 1, "no header row: setpoint, phase, reference and the UUT ids");
    if (problems.empty()) run.points = std::move(points);
    return problems;
}

FileText ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, std::string("cannot read: ") + std::strerror(errno)};
    std::string text;
    char block[65536];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLargestFile) return {std::nullopt, "cannot read: larger than 16 MiB"};
        if (!in) break;
    }
    if (in.bad()) return {std::nullopt, "cannot read: the read failed"};
    return {std::move(text), ""};
}

}  // namespace quelvarin
