#include "profiles/sensors_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <toml++/toml.h>

#include "curves/rtd_curves.h"
#include "explain/why_error.h"
#include "files/user_file.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// A sensors file is a page of text: anything larger is not one.
constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;

constexpr std::string_view kKinds = "cvd, its90, thermocouple, steinhart-hart, beta or curve";

// A key or value in a message: at most 32 characters of it, escaped as
// values are in messages.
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

// Where each part of one [[sensor]] table stands, to place its problems.
struct Places {
    toml::source_region table;
    std::map<std::string, toml::source_region, std::less<>> values;
    struct Subrange {
        toml::source_region table;
        std::map<std::string, toml::source_region, std::less<>> values;
    };
    std::vector<Subrange> subranges;
};

class Reader {
public:
    Reader(const std::string& path, std::vector<FileProblem>& problems) : path_(path), problems_(problems) {}

    // The lines before the piece of the file whose tables are read now.
    void SetLineOffset(std::size_t lines) { lineOffset_ = lines; }

    // A problem at a place already counted in the whole file's lines.
    void ProblemInFile(const toml::source_region& where, std::string message) {
        const std::size_t offset = std::exchange(lineOffset_, 0);
        Problem(where, std::move(message));
        lineOffset_ = offset;
    }

    void Problem(const toml::source_region& where, std::string message) {
        problems_.push_back({path_, static_cast<int>(where.begin.line + lineOffset_),
                             static_cast<int>(where.begin.column), std::move(message)});
        ok_ = false;
    }

    // Reads one [[sensor]] table; none when it has a problem. `partial` then
    // holds what did read, once the kind is known.
    std::optional<Profile> Sensor(const toml::table& t, Places& places, std::optional<Profile>& partial) {
        ok_ = true;
        places.table = t.source();
        for (auto&& [key, node] : t) places.values[std::string(key.str())] = node.source();

        Profile p;
        if (const auto name = String(t, "name", true)) p.name = *name;
        if (const auto certificate = String(t, "certificate", false)) p.certificate = *certificate;
        Range(t, p);
        const toml::node* kindNode = t.get("kind");
        std::optional<CurveKind> kind;
        if (!kindNode) {
            Problem(t.source(), "missing kind: " + std::string(kKinds));
        } else if (const auto* s = kindNode->as_string()) {
            kind = KindFromName(s->get());
            if (!kind)
                Problem(kindNode->source(), "unknown kind " + Quote(s->get()) + "; kind is " + std::string(kKinds));
        } else {
            Problem(kindNode->source(), "kind must be a string: " + std::string(kKinds));
        }
        if (!kind) {
            UnknownKeys(t, {"name", "kind", "certificate", "range"}, "");
            return std::nullopt;
        }
        switch (*kind) {
            case CurveKind::Cvd: p.calibration = Cvd(t); break;
            case CurveKind::Its90: p.calibration = Its90(t, places); break;
            case CurveKind::Thermocouple: p.calibration = Thermocouple(t); break;
            case CurveKind::SteinhartHart: p.calibration = SteinhartHartOf(t); break;
            case CurveKind::Beta: p.calibration = Beta(t); break;
            case CurveKind::NamedCurve: p.calibration = NamedCurve(t); break;
        }
        if (!ok_) {
            partial = std::move(p);
            return std::nullopt;
        }
        return p;
    }

private:
    const toml::node* Required(const toml::table& t, std::string_view key, std::string_view why) {
        const toml::node* n = t.get(key);
        if (!n) Problem(t.source(), "missing " + std::string(key) + (why.empty() ? "" : ": " + std::string(why)));
        return n;
    }

    std::optional<std::string> String(const toml::table& t, std::string_view key, bool required) {
        const toml::node* n = required ? Required(t, key, "") : t.get(key);
        if (!n) return std::nullopt;
        if (const auto* s = n->as_string()) return s->get();
        Problem(n->source(), std::string(key) + " must be a string");
        return std::nullopt;
    }

    static std::optional<double> AsNumber(const toml::node& n) {
        if (const auto* f = n.as_floating_point()) return f->get();
        if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
        return std::nullopt;
    }

    double Number(const toml::table& t, std::string_view key, std::string_view why = "") {
        const toml::node* n = Required(t, key, why);
        if (!n) return 0.0;
        if (const auto x = AsNumber(*n)) return *x;
        Problem(n->source(), std::string(key) + " must be a number");
        return 0.0;
    }

    void Range(const toml::table& t, Profile& p) {
        const toml::node* n = t.get("range");
        if (!n) return;
        const auto* a = n->as_array();
        std::optional<double> lo, hi;
        if (a && a->size() == 2) {
            lo = AsNumber(*a->get(0));
            hi = AsNumber(*a->get(1));
        }
        if (!lo || !hi) {
            Problem(n->source(), "range must be [lowest, highest] in \u00B0C");
            return;
        }
        p.range = TemperatureRange{*lo, *hi};
    }

    // Every key outside `allowed` is a problem.
    void UnknownKeys(const toml::table& t, std::initializer_list<std::string_view> allowed, std::string_view what) {
        for (auto&& [key, node] : t) {
            if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end()) continue;
            std::string message = "unknown key " + Quote(key.str());
            if (!what.empty()) message += "; " + std::string(what) + " takes " + List(allowed);
            Problem(key.source(), message);
        }
    }

    CvdCoefficients Cvd(const toml::table& t) {
        UnknownKeys(t, {"name", "kind", "certificate", "range", "r0", "A", "B", "C", "alpha", "delta", "beta"}, "cvd");
        CvdCoefficients k{Number(t, "r0", "cvd needs r0, the resistance at 0 \u00B0C"), kIecAbc};
        const bool abc = t.contains("A") || t.contains("B") || t.contains("C");
        const bool adb = t.contains("alpha") || t.contains("delta") || t.contains("beta");
        constexpr std::string_view kForms = "cvd needs A, B and C, or alpha, delta and beta";
        if (abc && adb) {
            for (std::string_view key : {"alpha", "delta", "beta"}) {
                if (const toml::node* n = t.get(key)) {
                    Problem(n->source(), "cvd takes A, B and C or alpha, delta and beta, not both");
                    break;
                }
            }
        } else if (adb) {
            k.given =
                CvdAlphaDeltaBeta{Number(t, "alpha", kForms), Number(t, "delta", kForms), Number(t, "beta", kForms)};
        } else if (abc) {
            k.given = CvdAbc{Number(t, "A", kForms), Number(t, "B", kForms), Number(t, "C", kForms)};
        } else {
            Problem(t.source(), "missing coefficients: " + std::string(kForms));
        }
        return k;
    }

    Its90Coefficients Its90(const toml::table& t, Places& places) {
        UnknownKeys(t, {"name", "kind", "certificate", "range", "rtpw", "subrange"}, "its90");
        Its90Coefficients k{Number(t, "rtpw", "its90 needs rtpw, the resistance at the triple point of water"), {}};
        const toml::node* n =
            Required(t, "subrange", "its90 needs one [[sensor.subrange]] table per sub-range of the certificate");
        if (!n) return k;
        const auto* list = n->as_array();
        if (!list || !list->is_array_of_tables()) {
            Problem(n->source(), "subrange must be [[sensor.subrange]] tables");
            return k;
        }
        for (const toml::node& element : *list) {
            const toml::table& s = *element.as_table();
            Places::Subrange& where = places.subranges.emplace_back();
            where.table = s.source();
            for (auto&& [key, node] : s) where.values[std::string(key.str())] = node.source();
            const toml::node* number = Required(s, "number", "a sub-range needs its number, 4 to 11");
            if (!number) continue;
            const auto* whole = number->as_integer();
            if (!whole || !IsSubrangeNumber(static_cast<int>(std::clamp<std::int64_t>(whole->get(), -1, 99)))) {
                Problem(number->source(), "number must be a sub-range number from 4 to 11");
                continue;
            }
            Its90Subrange sub{static_cast<int>(whole->get())};
            const std::string_view uses = SubrangeCoefficients(sub.number);
            const std::string what = "sub-range " + std::to_string(sub.number);
            std::vector<std::string_view> allowed = {"number"};
            for (const char& c : uses) allowed.emplace_back(&c, 1);
            for (auto&& [key, node] : s) {
                if (std::find(allowed.begin(), allowed.end(), key.str()) != allowed.end()) continue;
                std::string keys;
                for (std::size_t i = 0; i < uses.size(); ++i) {
                    keys += (i == 0 ? "" : i + 1 == uses.size() ? " and " : ", ") + std::string(1, uses[i]);
                }
                std::string message = "unknown key " + Quote(key.str());
                message += "; ";
                message += what;
                message += " takes number and ";
                message += keys;
                Problem(key.source(), std::move(message));
            }
            double* coefficients[] = {&sub.a, &sub.b, &sub.c, &sub.d};
            for (char c : uses) {
                *coefficients[c - 'a'] = Number(s, std::string_view(&c, 1), what + " needs " + std::string(uses));
            }
            k.subranges.push_back(sub);
        }
        return k;
    }

    ThermocoupleDeviation Thermocouple(const toml::table& t) {
        UnknownKeys(t, {"name", "kind", "certificate", "range", "type", "deviation"}, "thermocouple");
        ThermocoupleDeviation k{SensorType::K, {}};
        constexpr std::string_view kTypes = "K, T, J, N, E, R, S, B, C, D, A or L";
        if (const toml::node* n = Required(t, "type", "one of " + std::string(kTypes))) {
            const auto* s = n->as_string();
            const auto type = s ? SensorFromName(s->get()) : std::nullopt;
            if (type && IsThermocouple(*type)) {
                k.type = *type;
            } else {
                Problem(n->source(), "type must be a thermocouple type: " + std::string(kTypes));
            }
        }
        if (const toml::node* n =
                Required(t, "deviation", "the deviation polynomial's coefficients c0, c1, ... in \u00B5V")) {
            const auto* list = n->as_array();
            bool numbers = list != nullptr;
            if (list) {
                for (const toml::node& element : *list) {
                    const auto x = AsNumber(element);
                    numbers = numbers && x;
                    if (x) k.deviation.push_back(*x);
                }
            }
            if (!numbers) Problem(n->source(), "deviation must be a list of numbers: [c0, c1, ...] in \u00B5V");
        }
        return k;
    }

    SteinhartHart SteinhartHartOf(const toml::table& t) {
        UnknownKeys(t, {"name", "kind", "certificate", "range", "A", "B", "C"}, "steinhart-hart");
        constexpr std::string_view kNeeds = "steinhart-hart needs A, B and C";
        return {Number(t, "A", kNeeds), Number(t, "B", kNeeds), Number(t, "C", kNeeds)};
    }

    RtdCurveDeviation NamedCurve(const toml::table& t) {
        UnknownKeys(t, {"name", "kind", "certificate", "range", "curve", "r0", "deviation"}, "curve");
        RtdCurveDeviation k{RtdCurveId::NiDin, 0.0, {}};
        const std::string names = RtdCurveNames();
        if (const toml::node* n = Required(t, "curve", "one of " + names)) {
            const auto* s = n->as_string();
            const auto id = s ? RtdCurveFromName(s->get()) : std::nullopt;
            if (id) {
                k.curve = *id;
            } else if (s) {
                Problem(n->source(), "unknown curve " + Quote(s->get()) + "; curve is one of " + names);
            } else {
                Problem(n->source(), "curve must be a string: one of " + names);
            }
        }
        k.r0 = Number(t, "r0", "curve needs r0, the resistance at 0 \u00B0C");
        if (const toml::node* n = t.get("deviation")) {
            const auto* list = n->as_array();
            bool numbers = list != nullptr;
            if (list) {
                for (const toml::node& element : *list) {
                    const auto x = AsNumber(element);
                    numbers = numbers && x;
                    if (x) k.deviation.push_back(*x);
                }
            }
            if (!numbers) Problem(n->source(), "deviation must be a list of numbers: [d0, d1, ...] in \u03A9");
        }
        return k;
    }

    BetaModel Beta(const toml::table& t) {
        UnknownKeys(t, {"name", "kind", "certificate", "range", "r0", "t0", "beta"}, "beta");
        constexpr std::string_view kNeeds = "beta needs r0 and beta (and t0 when it is not 25 \u00B0C)";
        BetaModel k{Number(t, "r0", kNeeds), kDefaultBetaT0, Number(t, "beta", kNeeds)};
        if (t.contains("t0")) k.t0 = Number(t, "t0");
        return k;
    }

    const std::string& path_;
    std::vector<FileProblem>& problems_;
    bool ok_ = true;
    std::size_t lineOffset_ = 0;
};

// Where a profile's problem is placed: at the value of its key, else at
// its table's header.
toml::source_region PlaceOf(const ProfileProblem& problem, const Places& places) {
    const Places::Subrange* sub = nullptr;
    if (problem.subrange >= 0 && static_cast<std::size_t>(problem.subrange) < places.subranges.size()) {
        sub = &places.subranges[static_cast<std::size_t>(problem.subrange)];
    }
    if (sub) {
        if (problem.key == "subrange") return sub->table;
        const auto it = sub->values.find(problem.key);
        return it != sub->values.end() ? it->second : sub->table;
    }
    const auto it = places.values.find(problem.key);
    return it != places.values.end() ? it->second : places.table;
}

// The last line (from 1) of anything inside a table.
std::size_t LastLine(const toml::node& node) {
    std::size_t last = node.source().end.line;
    if (const auto* t = node.as_table()) {
        for (auto&& [key, value] : *t)
            last = std::max({last, static_cast<std::size_t>(key.source().end.line), LastLine(value)});
    } else if (const auto* a = node.as_array()) {
        for (const toml::node& element : *a) last = std::max(last, LastLine(element));
    }
    return last;
}

// The offset each line starts at, and one past the end.
std::vector<std::size_t> LineStarts(std::string_view text) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
    }
    if (text.empty()) starts.clear();
    starts.push_back(text.size());
    return starts;
}

std::string_view NewlineOf(std::string_view text) {
    const std::size_t end = text.find('\n');
    return end != std::string_view::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

// Reads the whole file at `path` into `text`: 0, or the errno that stopped
// it (EFBIG past kLargestFile).
int ReadBytes(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char block[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        text.append(block, static_cast<std::size_t>(n));
        if (text.size() > kLargestFile) {
            error = EFBIG;
            break;
        }
    }
    ::close(fd);
    return error;
}

// toml++ recurses once per part of a dotted key or table header and once
// per level of nested arrays and inline tables, so a file of a few hundred
// kilobytes could exhaust the stack. Bounds far above any sensors file's
// (two parts, two levels) are checked on the text before it is parsed.
constexpr std::size_t kMostKeyParts = 64;
constexpr std::size_t kDeepestNesting = 32;

// Where a string that starts at `i` ends (one past its closing quote, or
// where it breaks off: the parser then reports it).
std::size_t StringEnd(std::string_view text, std::size_t i) {
    const char quote = text[i];
    const std::string_view triple = quote == '"' ? "\"\"\"" : "'''";
    const bool escapes = quote == '"';
    if (text.substr(i, 3) == triple) {
        for (std::size_t j = i + 3; j < text.size();) {
            if (escapes && text[j] == '\\') {
                j += 2;
            } else if (text.substr(j, 3) == triple) {
                j += 3;
                // A closing run may hold one or two quotes of the content.
                for (int extra = 0; extra < 2 && j < text.size() && text[j] == quote; ++extra) ++j;
                return j;
            } else {
                ++j;
            }
        }
        return text.size();
    }
    for (std::size_t j = i + 1; j < text.size();) {
        if (text[j] == '\n') return j;
        if (text[j] == quote) return j + 1;
        j += escapes && text[j] == '\\' ? 2 : 1;
    }
    return text.size();
}

// The first place where the text goes beyond kMostKeyParts or
// kDeepestNesting, with what is wrong there. Strings and comments are
// skipped; every other dot between two separators ('=', ',', brackets,
// braces, a line break) joins two parts of one key, as no number, date or
// time outside a string has more than one.
std::optional<std::pair<std::size_t, std::string>> BeyondParserBounds(std::string_view text, std::string_view what) {
    std::size_t depth = 0;
    std::size_t dots = 0;
    std::size_t start = std::string_view::npos;  // of the current key
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            if (start == std::string_view::npos) start = i;
            i = StringEnd(text, i);
            continue;
        }
        if (c == '#') {
            i = std::min(text.find('\n', i), text.size());
            continue;
        }
        if (c == '.') {
            if (++dots >= kMostKeyParts) {
                return std::pair{start == std::string_view::npos ? i : start,
                                 "a key of more than " + std::to_string(kMostKeyParts) + " dotted parts; " +
                                     std::string(what) + " needs two at most"};
            }
        } else if (c == '[' || c == '{') {
            if (++depth > kDeepestNesting) {
                return std::pair{i, "arrays or tables nested more than " + std::to_string(kDeepestNesting) + " deep; " +
                                        std::string(what) + " needs two levels at most"};
            }
        } else if (c == ']' || c == '}') {
            depth -= depth > 0 ? 1 : 0;
        } else if (c != '=' && c != ',' && c != '\n' && c != ' ' && c != '\t' && c != '\r') {
            if (start == std::string_view::npos) start = i;
            ++i;
            continue;
        }
        if (c != '.' && c != ' ' && c != '\t') {
            dots = 0;
            start = std::string_view::npos;
        }
        ++i;
    }
    return std::nullopt;
}

// The line and column (from 1, the column in characters) of `offset`.
std::pair<int, int> PlaceOfOffset(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    int column = 1;
    for (std::size_t i = lineStart; i < offset; i += std::max<std::size_t>(1, Utf8CharacterLength(text.substr(i)))) {
        ++column;
    }
    return {static_cast<int>(line), column};
}

}  // namespace

std::string DefaultSensorsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
        folder = std::string(home) + "/.config";
    } else {
        return "";
    }
    return folder + "/quelvarin/sensors.toml";
}

std::optional<FileProblem> TomlBoundsProblem(std::string_view text, const std::string& path, std::string_view what) {
    const auto beyond = BeyondParserBounds(text, what);
    if (!beyond) return std::nullopt;
    const auto [line, column] = PlaceOfOffset(text, beyond->first);
    return FileProblem{path, line, column, beyond->second};
}

std::string FileProblem::text() const {
    if (line <= 0) return path + ": " + message;
    return path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

// A region moved down by the lines before the piece it was read from.
toml::source_region Shifted(toml::source_region r, std::size_t lines) {
    r.begin.line += static_cast<toml::source_index>(lines);
    r.end.line += static_cast<toml::source_index>(lines);
    return r;
}

// Where to cut the file into pieces of about 64 KiB, each just before a
// line that is exactly "[[sensor]]": the parser's tree of a whole file of
// many profiles costs more in memory and allocation than reading it does,
// and a piece's tree is let go once its profiles are read. The pieces mean
// what the whole file means when nothing but comments stands before the
// first cut and each piece parses to [[sensor]] tables only: a cut inside a
// multi-line string or array leaves that piece unterminated, so it does not
// parse. None for a small file, or one with something before its first table.
// `tables` counts the lines that are "[[sensor]]", all of them.
std::vector<std::size_t> PieceStarts(std::string_view text, std::size_t& tables) {
    constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;
    constexpr std::string_view kHeader = "[[sensor]]";
    if (text.size() <= kPieceBytes) return {};
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
        std::string_view line = text.substr(at, next - at);
        if (cuts.empty()) {
            const std::size_t content = line.find_first_not_of(" \t\r\n");
            if (content != std::string_view::npos && line[content] != '#' && !line.starts_with(kHeader)) return {};
        }
        while (!line.empty() &&
               (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line == kHeader) {
            ++tables;
            if (cuts.empty() || at - cuts.back() >= kPieceBytes) cuts.push_back(at);
        }
        at = next;
    }
    if (cuts.size() < 2) return {};
    return cuts;
}

}  // namespace

SensorsRead ParseSensorsText(std::string text, const std::string& path) {
    SensorsRead result;
    if (auto problem = TomlBoundsProblem(text, path, "a sensors file")) {
        result.problems.push_back(std::move(*problem));
        return result;
    }
    Reader reader(path, result.problems);
    SensorsFile file{path, {}, {}, {}};
    // Every table's name, read or not, for names given twice.
    struct Named {
        std::string name;
        std::size_t line;
        toml::source_region at;
    };
    std::vector<Named> names;
    // Reads the [[sensor]] tables of a tree parsed from the text after `offset` lines.
    const auto readRoot = [&](const toml::table& root, std::size_t offset) {
        reader.SetLineOffset(offset);
        for (auto&& [key, node] : root) {
            if (key.str() != "sensor") {
                reader.Problem(key.source(),
                               "unknown key " + Quote(key.str()) + "; the file holds [[sensor]] tables only");
                continue;
            }
            const auto* list = node.as_array();
            if (!list || !list->is_array_of_tables()) {
                reader.Problem(node.source(), "sensor must be [[sensor]] tables");
                continue;
            }
            // Room that grows geometrically, as the pieces come one by one.
            const auto room = [&](auto& v) {
                if (v.size() + list->size() > v.capacity())
                    v.reserve(std::max(v.size() + list->size(), 2 * v.capacity()));
            };
            room(file.profiles);
            room(file.spans);
            room(names);
            for (const toml::node& element : *list) {
                const toml::table& t = *element.as_table();
                if (t.is_inline()) {
                    reader.Problem(t.source(), "write each sensor as a [[sensor]] table, not inline");
                    continue;
                }
                Places where;
                const std::size_t before = result.problems.size();
                std::optional<Profile> partial;
                auto profile = reader.Sensor(t, where, partial);
                const std::size_t first = t.source().begin.line - 1 + offset;
                if (const auto name = where.values.find("name"); name != where.values.end()) {
                    if (const auto* text = t.get("name") ? t.get("name")->as_string() : nullptr) {
                        names.push_back({text->get(), first, Shifted(name->second, offset)});
                    }
                }
                if (!profile) {
                    // A value that did not read hides nothing else: the checks of
                    // the values that did come out with it, not in a later round.
                    // A value missing or unread reads as 0 here, so it is passed over.
                    std::set<std::pair<std::size_t, std::size_t>> flagged;
                    for (std::size_t i = before; i < result.problems.size(); ++i) {
                        flagged.insert({static_cast<std::size_t>(result.problems[i].line),
                                        static_cast<std::size_t>(result.problems[i].column)});
                    }
                    if (!partial) {
                        // The kind is unknown, so only the name can be checked.
                        if (!names.empty() && names.back().line == first) {
                            const toml::source_region at = names.back().at;
                            if (const auto problem = NameProblem(names.back().name);
                                problem && !flagged.contains({at.begin.line, at.begin.column})) {
                                reader.ProblemInFile(at, *problem);
                            }
                        }
                        continue;
                    }
                    for (const ProfileProblem& problem : CheckProfile(*partial)) {
                        // Sub-ranges that did not read are missing from it, not absent.
                        if (problem.subrange >= 0 || problem.key == "subrange" || !where.values.contains(problem.key))
                            continue;
                        const toml::source_region at = PlaceOf(problem, where);
                        if (flagged.contains({at.begin.line + offset, at.begin.column})) continue;
                        reader.Problem(at, problem.message);
                    }
                    continue;
                }
                for (const ProfileProblem& problem : CheckProfile(*profile))
                    reader.Problem(PlaceOf(problem, where), problem.message);
                file.spans.push_back({first, std::max(first, LastLine(t) - 1 + offset)});
                file.profiles.push_back(std::move(*profile));
            }
        }
    };
    bool read = false;
    std::size_t tables = 0;
    if (const std::vector<std::size_t> cuts = PieceStarts(text, tables); !cuts.empty()) {
        read = true;
        file.profiles.reserve(tables);
        file.spans.reserve(tables);
        names.reserve(tables);
        std::size_t lines = static_cast<std::size_t>(
            std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cuts[0]), '\n'));
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            const std::size_t end = i + 1 < cuts.size() ? cuts[i + 1] : text.size();
            const std::string_view piece = std::string_view(text).substr(cuts[i], end - cuts[i]);
            toml::table root;
            try {
                root = toml::parse(piece);
            } catch (const toml::parse_error&) {
                read = false;
                break;
            }
            const toml::node* sensors = root.size() == 1 ? root.get("sensor") : nullptr;
            if (!sensors || !sensors->is_array_of_tables()) {
                read = false;
                break;
            }
            readRoot(root, lines);
            lines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        }
        if (!read) {  // read it whole, as what the pieces found may not be what the file says
            result.problems.clear();
            file = SensorsFile{path, {}, {}, {}};
            names.clear();
        }
    }
    if (!read) {
        toml::table root;
        try {
            root = toml::parse(std::string_view(text), std::string_view(path));
        } catch (const toml::parse_error& e) {
            const toml::source_region& where = e.source();
            result.problems.push_back({path, static_cast<int>(where.begin.line), static_cast<int>(where.begin.column),
                                       std::string(e.description())});
            return result;
        }
        readRoot(root, 0);
    }
    // One look-up per name: a file of many profiles reads in linear time.
    std::unordered_map<std::string, std::size_t> named;
    named.reserve(names.size());
    for (std::size_t j = 0; j < names.size(); ++j) {
        const auto [first, added] = named.try_emplace(NameKey(names[j].name), j);
        if (added) continue;
        reader.ProblemInFile(names[j].at, "name " + Quote(names[j].name) +
                                              " is already the name of the sensor on line " +
                                              std::to_string(names[first->second].line + 1) +
                                              " (names are the same in any case and Unicode form)");
    }
    std::stable_sort(result.problems.begin(), result.problems.end(), [](const FileProblem& a, const FileProblem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    if (!result.problems.empty()) return result;
    file.text = std::move(text);
    result.file = std::move(file);
    return result;
}

SensorsRead ReadSensorsFile(const std::string& path, bool missingIsEmpty) {
    SensorsRead result;
    std::string text;
    const int error = ReadBytes(path, text);
    if (error == ENOENT && missingIsEmpty) {
        result.file = SensorsFile{path, {}, {}, {}};
    } else if (error == EFBIG) {
        result.error = error;
        result.problems.push_back({path, 0, 0, "cannot read: larger than 16 MiB, which no sensors file is"});
    } else if (error != 0) {
        result.error = error;
        result.problems.push_back({path, 0, 0, std::string("cannot read: ") + std::strerror(error)});
        result.unreadable = error != ENOENT;
    } else {
        result = ParseSensorsText(std::move(text), path);
    }
    return result;
}

namespace {

// A change to a block's text: bytes [begin, end) become `text` (an insertion
// where begin == end).
struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string text;
};

// `text` from `from` to `to` with the edits that lie there made; edits at
// the same place are made in the order given.
std::string WithEdits(std::string_view text, std::size_t from, std::size_t to, std::vector<Edit> edits) {
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    std::size_t at = from;
    for (const Edit& e : edits) {
        if (e.begin < from || e.begin > to || e.end > to) continue;
        if (e.begin > at) out += text.substr(at, e.begin - at);
        out += e.text;
        at = std::max(at, e.end);
    }
    if (to > at) out += text.substr(at, to - at);
    return out;
}

// Byte offsets of toml++ positions, whose columns count code points.
class Offsets {
public:
    explicit Offsets(std::string_view text) : text_(text), starts_(LineStarts(text)) {}
    std::size_t LineStart(std::size_t line) const { return starts_[std::min(line, starts_.size()) - 1]; }
    std::size_t NextLineStart(std::size_t line) const { return starts_[std::min(line, starts_.size() - 1)]; }
    std::size_t At(const toml::source_position& p) const {
        std::size_t at = LineStart(p.line);
        for (std::uint32_t column = 1; column < p.column && at < text_.size(); ++column) {
            ++at;
            while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
        }
        return at;
    }
    std::string_view Text(const toml::source_region& r) const {
        const std::size_t begin = At(r.begin);
        return text_.substr(begin, At(r.end) - begin);
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

std::optional<double> NumberOf(const toml::node* n) {
    if (!n) return std::nullopt;
    if (const auto* f = n->as_floating_point()) return f->get();
    if (const auto* i = n->as_integer()) return static_cast<double>(i->get());
    return std::nullopt;
}

// The text typed for `key` when it is a plain TOML number that reads as `x`.
std::optional<std::string> TypedNumber(const TypedValues& typed, const ValueKey& key, double x) {
    const auto found = typed.find(key);
    if (found == typed.end()) return std::nullopt;
    const std::string_view text = Trim(found->second);
    if (text.empty() || text.find_first_of("#\r\n") != std::string_view::npos) return std::nullopt;
    try {
        const toml::table t = toml::parse("x = " + std::string(text));
        if (t.size() == 1 && NumberOf(t.get("x")) == x) return std::string(text);
    } catch (const toml::parse_error&) {
    }
    return std::nullopt;
}

// One value of a profile's main table, in the order ProfileText writes them.
struct Item : ProfileValue {
    bool sameString(const toml::node& n) const {
        const auto* s = n.as_string();
        if (!s) return false;
        if (key == "kind") return KindFromName(s->get()) == KindFromName(*string);
        if (key == "type") return SensorFromName(s->get()) == SensorFromName(*string);
        if (key == "curve") return RtdCurveFromName(s->get()) == RtdCurveFromName(*string);
        return s->get() == *string;
    }
};

std::vector<Item> ItemsOf(const Profile& p, const toml::table& old) {
    std::vector<Item> items;
    for (ProfileValue& v : MainTableValues(p)) {
        // A file that leaves t0 to its default keeps doing so.
        if (v.key == "t0" && KindOf(p) == CurveKind::Beta && v.numbers.front() == kDefaultBetaT0 && !old.contains("t0"))
            continue;
        items.push_back(Item{std::move(v)});
    }
    return items;
}

// The text of number `x` for `key`: as typed when it was, else the file's
// own text when it holds the same value, else written afresh.
std::string NumberText(const TypedValues& typed, const ValueKey& key, double x, const toml::node* old,
                       const Offsets& at) {
    if (auto t = TypedNumber(typed, key, x)) return *t;
    if (NumberOf(old) == x) return std::string(at.Text(old->source()));
    return TomlNumber(x);
}

std::string SubrangeText(const Its90Subrange& s, int index, const TypedValues& typed, std::string_view newline) {
    std::string out = "[[sensor.subrange]]";
    out += newline;
    out += "number = " + std::to_string(s.number);
    out += newline;
    const double values[] = {s.a, s.b, s.c, s.d};
    for (char c : SubrangeCoefficients(s.number)) {
        const double x = values[c - 'a'];
        const ValueKey key{std::string(1, c), index};
        out += key.key + " = " + TypedNumber(typed, key, x).value_or(TomlNumber(x));
        out += newline;
    }
    return out;
}

// The block `block` (one [[sensor]] table and its sub-ranges, as the file
// has it) rewritten to hold `p`: every line and value that stays keeps its
// bytes, comments included; a changed value is written as typed; keys the
// profile no longer has lose their lines; new keys get a line after the one
// before them. None where that cannot be done (another kind, inline tables).
std::optional<std::string> EditedBlock(std::string_view block, const Profile& p, const TypedValues& typed,
                                       std::string_view newline) {
    toml::table root;
    try {
        root = toml::parse(block);
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
    const auto* sensors = root.get_as<toml::array>("sensor");
    if (!sensors || sensors->size() != 1 || !sensors->get(0)->is_table()) return std::nullopt;
    const toml::table& table = *sensors->get(0)->as_table();
    if (table.is_inline()) return std::nullopt;
    const auto* kind = table.get_as<std::string>("kind");
    if (!kind || KindFromName(kind->get()) != KindOf(p)) return std::nullopt;
    const Offsets at(block);

    std::vector<Edit> edits;
    const std::vector<Item> items = ItemsOf(p, table);
    std::size_t anchor = table.source().begin.line;  // the line new keys follow
    for (const Item& item : items) {
        const toml::node* old = table.get(item.key);
        std::string text;
        if (item.string) {
            if (old && item.sameString(*old)) {
                anchor = std::max<std::size_t>(anchor, old->source().end.line);
                continue;
            }
            text = TomlString(*item.string);
        } else if (!item.list) {
            text = NumberText(typed, {item.key}, item.numbers.front(), old, at);
        } else {
            const auto* list = old ? old->as_array() : nullptr;
            if (list && list->size() == item.numbers.size()) {
                for (std::size_t i = 0; i < item.numbers.size(); ++i) {
                    const toml::node* element = list->get(i);
                    const std::string t =
                        NumberText(typed, {item.key, static_cast<int>(i)}, item.numbers[i], element, at);
                    if (t != at.Text(element->source())) {
                        edits.push_back({at.At(element->source().begin), at.At(element->source().end), t});
                    }
                }
                anchor = std::max<std::size_t>(anchor, old->source().end.line);
                continue;
            }
            text = "[";
            for (std::size_t i = 0; i < item.numbers.size(); ++i) {
                const toml::node* element = list && i < list->size() ? list->get(i) : nullptr;
                text +=
                    (i ? ", " : "") + NumberText(typed, {item.key, static_cast<int>(i)}, item.numbers[i], element, at);
            }
            text += "]";
        }
        if (old) {
            if (text != at.Text(old->source())) {
                edits.push_back({at.At(old->source().begin), at.At(old->source().end), text});
            }
            anchor = std::max<std::size_t>(anchor, old->source().end.line);
        } else {
            const std::size_t where = at.NextLineStart(anchor);
            std::string line = where > 0 && block[where - 1] != '\n' ? std::string(newline) : std::string();
            line += item.key + " = " + text;
            line += newline;
            edits.push_back({where, where, std::move(line)});
        }
    }
    // Keys the profile no longer has (cvd written the other way) lose their lines.
    for (auto&& [key, node] : table) {
        const std::string_view name = key.str();
        if (name == "subrange") continue;
        if (std::any_of(items.begin(), items.end(), [name](const Item& i) { return i.key == name; })) continue;
        const std::size_t first = std::min<std::size_t>(key.source().begin.line, node.source().begin.line);
        edits.push_back({at.LineStart(first), at.NextLineStart(node.source().end.line), ""});
    }

    // Sub-ranges: each kept one (by its number) keeps its lines, its changed
    // values written in place; they stand in the profile's order.
    const auto* list = table.get_as<toml::array>("subrange");
    if (!list) return WithEdits(block, 0, block.size(), std::move(edits));
    std::vector<const toml::table*> olds;
    for (const toml::node& n : *list) {
        const auto* t = n.as_table();
        if (!t || t->is_inline()) return std::nullopt;
        olds.push_back(t);
    }
    if (olds.empty()) return std::nullopt;
    // Each sub-range's lines: from the line after what precedes it (the
    // comments above its header are its own) to its last value.
    std::size_t mainLast = table.source().begin.line;
    for (auto&& [key, node] : table) {
        if (key.str() != "subrange") mainLast = std::max(mainLast, LastLine(node));
    }
    std::vector<std::size_t> chunkStart = {at.NextLineStart(mainLast)};
    for (std::size_t j = 0; j + 1 < olds.size(); ++j) chunkStart.push_back(at.NextLineStart(LastLine(*olds[j])));
    chunkStart.push_back(block.size());
    if (!std::is_sorted(chunkStart.begin(), chunkStart.end())) return std::nullopt;
    std::string out = WithEdits(block, 0, chunkStart.front(), edits);
    std::vector<bool> used(olds.size(), false);
    const auto& subranges = std::get<Its90Coefficients>(p.calibration).subranges;
    for (std::size_t i = 0; i < subranges.size(); ++i) {
        const Its90Subrange& s = subranges[i];
        std::optional<std::size_t> match;
        for (std::size_t j = 0; j < olds.size() && !match; ++j) {
            const auto* number = olds[j]->get_as<std::int64_t>("number");
            if (!used[j] && number && number->get() == s.number) match = j;
        }
        if (!out.empty() && out.back() != '\n') out += newline;
        if (!match) {
            out += SubrangeText(s, static_cast<int>(i), typed, newline);
            continue;
        }
        used[*match] = true;
        const toml::table& t = *olds[*match];
        std::vector<Edit> subEdits;
        const double values[] = {s.a, s.b, s.c, s.d};
        for (char c : SubrangeCoefficients(s.number)) {
            const toml::node* old = t.get(std::string_view(&c, 1));
            if (!old) return std::nullopt;
            const std::string text =
                NumberText(typed, {std::string(1, c), static_cast<int>(i)}, values[c - 'a'], old, at);
            if (text != at.Text(old->source())) {
                subEdits.push_back({at.At(old->source().begin), at.At(old->source().end), text});
            }
        }
        out += WithEdits(block, chunkStart[*match], chunkStart[*match + 1], std::move(subEdits));
    }
    return out;
}

}  // namespace

namespace {

// Whether `text` reads as exactly the one profile `p`.
bool ReadsAs(const std::string& text, const Profile& p, const std::string& path) {
    const SensorsRead read = ParseSensorsText(text, path);
    return read.file && read.file->profiles.size() == 1 && read.file->profiles.front() == p;
}

// The block for `p`: `block` edited where it can be (and reads back as
// `p`), else written afresh.
std::string BlockFor(std::string_view block, const ProfileSlot& slot, std::string_view newline,
                     const std::string& path) {
    if (!block.empty()) {
        const auto edited = EditedBlock(block, slot.profile, slot.typed, newline);
        if (edited && ReadsAs(*edited, slot.profile, path)) return *edited;
    }
    // Afresh, with the numbers typed as typed.
    std::string fresh = ProfileText(slot.profile, kRoundTripDigits, newline);
    if (slot.typed.empty()) return fresh;
    const auto typed = EditedBlock(fresh, slot.profile, slot.typed, newline);
    return typed && ReadsAs(*typed, slot.profile, path) ? *typed : fresh;
}

}  // namespace

std::vector<ProfileSlot> SlotsOf(const SensorsFile& file) {
    std::vector<ProfileSlot> slots;
    for (std::size_t i = 0; i < file.profiles.size(); ++i) slots.push_back({file.profiles[i], i});
    return slots;
}

std::string SensorsFileText(const SensorsFile& file, std::span<const ProfileSlot> slots) {
    const std::string_view text = file.text;
    const std::string_view newline = NewlineOf(text);
    const std::vector<std::size_t> starts = LineStarts(text);
    const std::size_t lineCount = starts.size() - 1;
    // Which slot keeps each profile of the file: the first that names it.
    std::vector<const ProfileSlot*> keeper(file.profiles.size(), nullptr);
    std::vector<const ProfileSlot*> added;
    for (const ProfileSlot& slot : slots) {
        if (slot.origin && *slot.origin < keeper.size() && !keeper[*slot.origin]) {
            keeper[*slot.origin] = &slot;
        } else {
            added.push_back(&slot);
        }
    }
    std::map<std::size_t, std::size_t> spanAt;  // first line -> profile
    for (std::size_t i = 0; i < file.spans.size(); ++i) spanAt[file.spans[i].first] = i;

    std::string out;
    out.reserve(text.size() + 256 * added.size());
    auto lines = [&](std::size_t first, std::size_t last) {
        return text.substr(starts[first], starts[last + 1] - starts[first]);
    };
    for (std::size_t line = 0; line < lineCount;) {
        const auto span = spanAt.find(line);
        if (span == spanAt.end()) {
            out += lines(line, line);
            ++line;
            continue;
        }
        const std::size_t index = span->second;
        const LineSpan s = file.spans[index];
        if (const ProfileSlot* slot = keeper[index]) {
            if (slot->profile == file.profiles[index] && slot->typed.empty()) {
                out += lines(s.first, s.last);
            } else {
                out += BlockFor(lines(s.first, s.last), *slot, newline, file.path);
            }
        }
        line = s.last + 1;
    }
    for (const ProfileSlot* slot : added) {
        if (!out.empty() && out.back() != '\n') out += newline;
        const bool blankBefore = out.empty() || out.ends_with("\n\n") || out.ends_with("\r\n\r\n");
        if (!blankBefore) out += newline;
        out += BlockFor({}, *slot, newline, file.path);
    }
    return out;
}

std::string TextWithProfileReplaced(const SensorsFile& file, std::size_t index, const Profile& profile) {
    std::vector<ProfileSlot> slots = SlotsOf(file);
    if (index < slots.size()) slots[index].profile = profile;
    return SensorsFileText(file, slots);
}

std::string TextWithProfileAdded(const SensorsFile& file, const Profile& profile) {
    std::vector<ProfileSlot> slots = SlotsOf(file);
    slots.push_back({profile, std::nullopt});
    return SensorsFileText(file, slots);
}

std::string TextWithProfileRemoved(const SensorsFile& file, std::size_t index) {
    std::vector<ProfileSlot> slots = SlotsOf(file);
    if (index < slots.size()) slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(index));
    return SensorsFileText(file, slots);
}

FittedPlace PlaceFitted(const SensorsFile& file, Profile fitted) {
    const std::optional<std::size_t> found = FindProfile(file.profiles, fitted.name);
    FittedPlace place{SlotsOf(file), std::move(fitted), found, false};
    if (!place.replaced) {
        place.edited.push_back({place.profile, std::nullopt});
        return place;
    }
    const Profile& old = file.profiles[*place.replaced];
    place.profile.name = old.name;
    place.otherKind = KindOf(old) != KindOf(place.profile);
    if (!place.otherKind) {
        // The certificate still names the sensor; a refit keeps the user's lines.
        place.profile.certificate = old.certificate;
        if (!place.profile.range) place.profile.range = old.range;
    }
    place.edited[*place.replaced].profile = place.profile;
    return place;
}

SensorsFile SaveSensorsFile(const SensorsFile& file, std::span<const ProfileSlot> slots, bool createFolder) {
    if (file.path.empty()) throw SaveError{"there is no sensors file to save to: set XDG_CONFIG_HOME or HOME"};
    // Keys of names, so that checking a file of many profiles is linear.
    std::unordered_map<std::string, std::size_t> named;
    named.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Profile& p = slots[i].profile;
        const std::vector<ProfileProblem> problems = CheckProfile(p);
        if (!problems.empty()) throw SaveError{"sensor " + Quote(p.name) + ": " + problems.front().message};
        if (!named.try_emplace(NameKey(p.name), i).second) {
            throw SaveError{"two sensors are named " + Quote(p.name) +
                            " (names are the same in any case and Unicode form)"};
        }
    }
    const std::string text = SensorsFileText(file, slots);
    // What is written must read back as what was edited.
    SensorsRead back = ParseSensorsText(text, file.path);
    if (!back.file) throw SaveError{"the saved file would not read back: " + back.problems.front().text()};
    bool same = back.file->profiles.size() == slots.size();
    for (const Profile& p : back.file->profiles) {
        const auto found = named.find(NameKey(p.name));
        same = same && found != named.end() && slots[found->second].profile == p;
    }
    if (!same) throw SaveError{"the saved file would not read back as the sensors edited"};
    // Never over edits made elsewhere since the file was read: checked under
    // an advisory lock, which programs that respect it wait for, and again
    // immediately before the new text takes the file's place, for those that
    // do not.
    try {
        const UserFileLock lock(file.path);
        const auto unchanged = [&file](const char* when) {
            std::string onDisk;
            const int error = ReadBytes(file.path, onDisk);
            if (error != 0 && error != ENOENT) {
                throw SaveError{file.path + ": cannot read it again " + when + ": " + std::strerror(error)};
            }
            if (onDisk != file.text) {
                throw SaveError{file.path + " changed since it was read (another program wrote to it); read it again"};
            }
            return error != ENOENT;
        };
        const bool exists = unchanged("before saving");
        if (!exists && createFolder) {
            const std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
            std::error_code failed;
            if (!folder.empty()) std::filesystem::create_directories(folder, failed);
            if (failed) throw SaveError{folder.string() + ": cannot create the folder: " + failed.message()};
        }
        WriteUserFile(file.path, text, [&unchanged] { unchanged("before replacing it"); });
    } catch (const UserFileError& e) {
        throw SaveError{e.message};
    }
    return std::move(*back.file);
}

}  // namespace quelvarin
