/*
 * Converts between a run as a form holds it (text fields per table, per UUT and per point) and the
 * run file's TOML text, keeping the digits the user typed. WriteRunFileText writes the tables in a
 * fixed key order through Writer. It collects a problem for each value that is not a number where
 * one is needed and for each repeated UUT id, and it hands back text only when there are no
 * problems and ParseRunText accepts what was written. ReadRunDraft goes the other way:
 * ParseRunText judges the file first, and then each value is read back as the file spelled it.
 * AddReadingsCsv lets the run's CSV reader place a logger's readings by UUT id, then merges their
 * cell texts into the draft's points.
 */
#include "calibration/run_draft.h"

#include <algorithm>
#include <array>
#include <utility>

#include <toml++/toml.h>

#include "explain/why_error.h"
#include "profiles/profile.h"  // TomlString
#include "values/text_number.h"

namespace quelvarin {

namespace {

// The keys of each table in the order the file gives them.
constexpr std::array<std::string_view, 10> kRunKeys = {"title",   "laboratory", "customer", "date",     "operator",
                                                       "ambient", "procedure",  "coverage", "decision", "unit"};
constexpr std::array<std::string_view, 6> kReferenceKeys = {"sensor", "quantity", "U", "k", "drift", "resolution"};
constexpr std::array<std::string_view, 3> kSourceKeys = {"name", "stability", "uniformity"};
constexpr std::array<std::string_view, 9> kUutKeys = {
    "id", "sensor", "quantity", "resolution", "span", "ref_junction", "u_ref_junction", "class", "limit"};

// The keys whose values are numbers. Table writes these through TomlFigure and every other key as
// a TOML string; span and setpoint are handled apart.
constexpr std::array<std::string_view, 10> kFigures = {
    "coverage", "U", "k", "drift", "resolution", "stability", "uniformity", "ref_junction", "u_ref_junction", "limit"};

// Wraps a value in double quotes with kQuotedCharacters escaped, for quoting what the user typed
// inside a problem message.
std::string Quote(std::string_view s) { return "\"" + EscapeText(s, kQuotedCharacters) + "\""; }

// A key that is absent reads as empty, and the value is trimmed, so a field of only spaces counts
// as not given.
std::string Field(const DraftFields& fields, std::string_view key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : std::string(Trim(found->second));
}

// Builds the run file's text in out and appends a message to the caller's problem list for each
// value it cannot write. A failing value is left out rather than stopping the write, so one pass
// reports every problem.
class Writer {
public:
    explicit Writer(std::vector<std::string>& problems) : problems_(problems) {}

    std::string out;

    // A figure's TOML text, or a problem naming it and nothing.
    std::optional<std::string> Figure(std::string_view where, std::string_view key, std::string_view typed) {
        auto figure = TomlFigure(typed);
        if (!figure) {
            problems_.push_back(std::string(where) + std::string(key) + " " + Quote(Trim(typed)) + " is not a number");
        }
        return figure;
    }

    // Writes the keys in the order of keys, not the order of fields. Empty or absent keys are
    // skipped, and fields under keys not in the list are not written.
    void Table(std::string_view heading, const DraftFields& fields, std::span<const std::string_view> keys,
               std::string_view where) {
        out += heading;
        out += '\n';
        for (std::string_view key : keys) {
            if (key == "span") {
                Span(fields, where);
                continue;
            }
            const std::string typed = Field(fields, key);
            if (typed.empty()) continue;
            if (!IsDraftFigure(key)) {
                Line(key, TomlString(typed));
            } else if (auto figure = Figure(where, key, typed)) {
                Line(key, *figure);
            }
        }
    }

    // Blank cells are dropped, but a bad reading is numbered by its place among all cells, blanks
    // included: for cells "20.1", "", "x" the message names reading 3. No line is written when
    // every cell is blank or bad.
    void Readings(std::string_view key, const std::vector<std::string>& typed, std::string_view where) {
        std::string list;
        for (std::size_t i = 0; i < typed.size(); ++i) {
            if (Trim(typed[i]).empty()) continue;
            const auto figure = TomlFigure(typed[i]);
            if (!figure) {
                problems_.push_back(std::string(where) + std::string(key) + ": reading " + std::to_string(i + 1) + " " +
                                    Quote(Trim(typed[i])) + " is not a number");
                continue;
            }
            list += (list.empty() ? "" : ", ") + *figure;
        }
        if (!list.empty()) Line(key, "[" + list + "]");
    }

    // A key made only of ASCII letters, digits, '_' and '-' is written bare; any other, such as a
    // UUT id "TC 1", is written as a TOML string.
    void Line(std::string_view key, const std::string& value) {
        // Keys other than the file's own (UUT ids) are quoted as TOML strings.
        const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        });
        out += bare ? std::string(key) : TomlString(key);
        out += " = ";
        out += value;
        out += '\n';
    }

private:
    // The span comes from the lrv and urv fields that ReadFields split it into. With both empty
    // nothing is written, and the pair is written only when both ends are figures, with each
    // failing end reported on its own.
    void Span(const DraftFields& fields, std::string_view where) {
        const std::string lrv = Field(fields, "lrv");
        const std::string urv = Field(fields, "urv");
        if (lrv.empty() && urv.empty()) return;
        const auto lo = Figure(where, "span LRV", lrv);
        const auto hi = Figure(where, "span URV", urv);
        if (lo && hi) Line("span", "[" + *lo + ", " + *hi + "]");
    }

    std::vector<std::string>& problems_;
};

// The text of a node as its file writes it: from its first character to the
// one before its end (toml++ counts columns in characters, from 1).
std::string SourceText(const std::vector<std::string_view>& lines, const toml::source_region& where) {
    // Only a value on a single line, and on a line that exists, is recovered; anything else gives
    // empty text.
    if (where.begin.line != where.end.line || where.begin.line == 0 || where.begin.line > lines.size()) return "";
    const std::string_view line = lines[where.begin.line - 1];
    std::size_t at = 0;
    std::size_t begin = line.size();
    std::size_t end = line.size();
    // Walks UTF-8 characters to turn 1-based columns into byte offsets, going one past the last
    // character because a value that ends its line has its end column there. In "U = 1_000.5" the
    // value spans columns 5 to 11; end column 12 is byte 11, giving "1_000.5" and then "1000.5".
    for (std::size_t column = 1; at <= line.size(); ++column) {
        if (column == where.begin.column) begin = at;
        if (column == where.end.column) {
            end = at;
            break;
        }
        if (at == line.size()) break;
        // A length of zero is taken as one byte so that a bad byte cannot stall the walk.
        at += std::max<std::size_t>(1, Utf8CharacterLength(line.substr(at)));
    }
    if (begin >= end) return "";
    std::string text(line.substr(begin, end - begin));
    // TOML lets digits be grouped with underscores; a figure holds none.
    std::erase(text, '_');
    return text;
}

std::string NodeText(const std::vector<std::string_view>& lines, const toml::node& node) {
    // Strings come back as their value, not their source text; booleans, arrays and tables give
    // empty text.
    if (const auto* s = node.as_string()) return s->get();
    if (!node.is_number()) return "";
    // The number's own spelling is kept when TomlFigure accepts it, so "1.50" comes back as "1.50"
    // and not as 1.5.
    std::string text = SourceText(lines, node.source());
    // A form a figure is not typed in (0x10, 1e+999) is written as its value.
    if (TomlFigure(text)) return text;
    if (const auto* i = node.as_integer()) return std::to_string(i->get());
    if (const auto* f = node.as_floating_point()) return TomlNumber(f->get());
    return text;
}

DraftFields ReadFields(const std::vector<std::string_view>& lines, const toml::table* table) {
    DraftFields fields;
    if (!table) return fields;
    for (auto&& [key, node] : *table) {
        // The span is split into lrv and urv so a form can hold each end; a span that is not an
        // array of exactly two elements is dropped.
        if (key.str() == "span") {
            if (const auto* a = node.as_array(); a && a->size() == 2) {
                fields["lrv"] = NodeText(lines, *a->get(0));
                fields["urv"] = NodeText(lines, *a->get(1));
            }
            continue;
        }
        fields[std::string(key.str())] = NodeText(lines, node);
    }
    return fields;
}

// A node that is not an array gives an empty list.
std::vector<std::string> ReadList(const std::vector<std::string_view>& lines, const toml::node& node) {
    std::vector<std::string> texts;
    if (const auto* a = node.as_array()) {
        for (const toml::node& element : *a) texts.push_back(NodeText(lines, element));
    }
    return texts;
}

// The run a draft's header and UUTs make, without readings, for the CSV
// reader to place readings by UUT id.
Run RunOfIds(const RunDraft& draft) {
    Run run;
    // Each draft UUT gives one UutSpec in the same order, so the CSV reader's per-UUT index is the
    // draft's UUT index.
    for (const DraftFields& fields : draft.uuts) {
        UutSpec u;
        u.id = Field(fields, "id");
        run.uuts.push_back(std::move(u));
    }
    return run;
}

}  // namespace

bool IsDraftFigure(std::string_view key) { return std::find(kFigures.begin(), kFigures.end(), key) != kFigures.end(); }

// Returns nothing for text that TextToNumber refuses and for infinities and NaN.
std::optional<std::string> TomlFigure(std::string_view typed) {
    std::string s(Trim(typed));
    // One comma is taken as the decimal mark only when there is no point and no second comma:
    // "1,5" becomes 1.5, while "1,000.5" and "1,2,3" are passed on unchanged.
    if (const auto comma = s.find(',');
        comma != std::string::npos && s.find(',', comma + 1) == std::string::npos && s.find('.') == std::string::npos) {
        s[comma] = '.';
    }
    const auto x = TextToNumber(s);
    if (!x || !std::isfinite(*x)) return std::nullopt;
    // TextToNumber takes forms TOML does not: the sign, the whole part, the
    // fraction and the exponent are put together again in TOML's form.
    std::size_t at = 0;
    std::string sign;
    if (s[at] == '+' || s[at] == '-') sign = s[at++];
    const std::size_t exponentAt = std::min(s.find_first_of("eE", at), s.size());
    std::string mantissa = s.substr(at, exponentAt - at);
    const std::string exponent = s.substr(exponentAt);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    std::string whole = mantissa.substr(0, point);
    std::string fraction = point < mantissa.size() ? mantissa.substr(point + 1) : "";
    // Leading zeros of the whole part are removed, an empty whole part becomes "0", and the
    // fraction and exponent keep their digits: "-007.50e3" gives "-7.50e3" and ".5" gives "0.5".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    std::string text = sign + whole;
    if (!fraction.empty()) text += "." + fraction;
    text += exponent;
    return text;
}

// Writes [run], [reference] and [source], then one [[uut]] per UUT, each table after a blank line;
// problem prefixes number the UUTs from 1.
RunFileText WriteRunFileText(const RunDraft& draft) {
    RunFileText result;
    Writer w(result.problems);
    w.Table("[run]", draft.run, kRunKeys, "");
    w.out += '\n';
    w.Table("[reference]", draft.reference, kReferenceKeys, "reference ");
    w.out += '\n';
    w.Table("[source]", draft.source, kSourceKeys, "source ");
    for (std::size_t i = 0; i < draft.uuts.size(); ++i) {
        w.out += '\n';
        w.Table("[[uut]]", draft.uuts[i], kUutKeys, "UUT " + std::to_string(i + 1) + ": ");
    }
    // Readings are written under their UUT's id: an id given twice, or one
    // that is a key of the point's own, would make the file unreadable.
    std::vector<bool> writable(draft.uuts.size(), false);
    // An empty id, or one of the point's own keys, leaves that UUT's readings unwritten without a
    // problem. Only a repeat of an earlier id is reported, and the first UUT with that id keeps
    // its readings.
    for (std::size_t u = 0; u < draft.uuts.size(); ++u) {
        const std::string id = Field(draft.uuts[u], "id");
        if (id.empty() || id == "setpoint" || id == "phase" || id == "reference") continue;
        writable[u] = true;
        for (std::size_t before = 0; before < u; ++before) {
            if (Field(draft.uuts[before], "id") != id) continue;
            result.problems.push_back("UUT " + std::to_string(u + 1) + ": id " + Quote(id) +
                                      " is already the id of UUT " + std::to_string(before + 1));
            writable[u] = false;
            break;
        }
    }
    for (std::size_t p = 0; p < draft.points.size(); ++p) {
        const DraftPoint& point = draft.points[p];
        const std::string where = "point " + std::to_string(p + 1) + ": ";
        // Every draft point gets a [[point]] table, even one whose fields are all blank.
        w.out += "\n[[point]]\n";
        if (!Trim(point.setpoint).empty()) {
            if (auto figure = w.Figure(where, "setpoint", point.setpoint)) w.Line("setpoint", *figure);
        }
        if (!Trim(point.phase).empty()) w.Line("phase", TomlString(Trim(point.phase)));
        w.Readings("reference", point.reference, where);
        // A point may hold more or fewer reading lists than the draft has UUTs; only lists that
        // have a UUT are written.
        for (std::size_t u = 0; u < point.uut.size() && u < draft.uuts.size(); ++u) {
            if (writable[u]) w.Readings(Field(draft.uuts[u], "id"), point.uut[u], where);
        }
    }
    // The parse check runs only on text free of the writer's problems, so its messages do not
    // repeat them.
    if (!result.problems.empty()) return result;
    // What is written must open again: the run's own problems, without the
    // lines and columns of a text the user never saw.
    const RunRead read = ParseRunText(w.out, "the run");
    for (const FileProblem& problem : read.problems) result.problems.push_back(problem.message);
    if (result.problems.empty()) result.text = std::move(w.out);
    return result;
}

RunDraftRead ReadRunDraft(std::string_view text, const std::string& path) {
    RunDraftRead result;
    // The file is judged by ParseRunText first, so a bad file yields its problems with lines and
    // columns. The walk below, which dereferences tables without checks, runs only on a file that
    // parse accepted.
    RunRead checked = ParseRunText(text, path);
    if (!checked.run) {
        result.problems = std::move(checked.problems);
        return result;
    }
    const toml::table root = toml::parse(text, std::string_view(path));
    std::vector<std::string_view> lines;
    // Splits on '\n' and drops a trailing '\r', one view per line, so SourceText can index by
    // toml++'s 1-based line; a text ending in '\n' gives a last empty line.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    RunDraft draft;
    draft.run = ReadFields(lines, root["run"].as_table());
    draft.reference = ReadFields(lines, root["reference"].as_table());
    draft.source = ReadFields(lines, root["source"].as_table());
    if (const auto* uuts = root["uut"].as_array()) {
        for (const toml::node& u : *uuts) draft.uuts.push_back(ReadFields(lines, u.as_table()));
    }
    if (const auto* points = root["point"].as_array()) {
        for (const toml::node& node : *points) {
            const toml::table& t = *node.as_table();
            DraftPoint p;
            // uut is sized to the draft's UUT count before keys are read, so an index matches a
            // UUT even when the point has no readings for it.
            p.uut.resize(draft.uuts.size());
            for (auto&& [key, value] : t) {
                const std::string_view k = key.str();
                if (k == "setpoint") {
                    p.setpoint = NodeText(lines, value);
                } else if (k == "phase") {
                    p.phase = NodeText(lines, value);
                } else if (k == "reference") {
                    p.reference = ReadList(lines, value);
                } else {
                    // Any other key is a UUT id, and every UUT with that id gets the list.
                    for (std::size_t u = 0; u < draft.uuts.size(); ++u) {
                        if (Field(draft.uuts[u], "id") == k) p.uut[u] = ReadList(lines, value);
                    }
                }
            }
            draft.points.push_back(std::move(p));
        }
    }
    result.draft = std::move(draft);
    return result;
}

std::vector<FileProblem> AddReadingsCsv(RunDraft& draft, std::string_view text, const std::string& path) {
    // The CSV is read against a run holding only the draft's UUT ids; on any problem the draft is
    // returned unchanged.
    Run run = RunOfIds(draft);
    std::vector<FileProblem> problems = AddReadingsCsv(run, text, path);
    if (!problems.empty()) return problems;
    for (const RunPoint& added : run.points) {
        // The point the draft has at that set point and phase, by value.
        const auto same = std::find_if(draft.points.begin(), draft.points.end(), [&](const DraftPoint& p) {
            // Matching is by value: a draft setpoint "20,0" or "20.00" matches a CSV set point of
            // 20, a blank or unknown phase counts as as-found, and a setpoint that is no figure
            // matches nothing.
            const auto setpoint = TomlFigure(p.setpoint);
            const auto phase = Trim(p.phase).empty()        ? Phase::AsFound
                               : Trim(p.phase) == "as-left" ? Phase::AsLeft
                                                            : Phase::AsFound;
            return setpoint && TextToNumber(*setpoint) == added.setpoint && phase == added.phase;
        });
        DraftPoint* point = same != draft.points.end() ? &*same : nullptr;
        if (!point) {
            // A set point the draft lacks starts a new point at the end, with its setpoint as
            // NumberToText writes it and its phase left blank for as-found.
            point = &draft.points.emplace_back();
            point->setpoint = NumberToText(added.setpoint);
            if (added.phase == Phase::AsLeft) point->phase = "as-left";
        }
        // Resizing gives every point, added or read, one list per UUT before the CSV texts are
        // indexed into it.
        point->uut.resize(draft.uuts.size());
        // Blank cells are removed before the CSV texts are appended, so imported readings follow
        // the typed ones with no gap: ["20.1", "", ""] plus "20.2" gives ["20.1", "20.2"].
        std::erase_if(point->reference, [](const std::string& s) { return Trim(s).empty(); });
        point->reference.insert(point->reference.end(), added.referenceText.begin(), added.referenceText.end());
        for (std::size_t u = 0; u < draft.uuts.size() && u < added.uutText.size(); ++u) {
            std::erase_if(point->uut[u], [](const std::string& s) { return Trim(s).empty(); });
            point->uut[u].insert(point->uut[u].end(), added.uutText[u].begin(), added.uutText[u].end());
        }
    }
    return problems;
}

}  // namespace quelvarin
