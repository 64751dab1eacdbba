/*
 * Checks, compares and writes sensor profiles. CheckProfile feeds one Checker through the
 * character checks on name and certificate, then through the CheckCoefficients overload that
 * std::visit picks for the calibration, then through the range. Only when all of those pass does
 * it run CurveProblem over EffectiveRange, so each later stage only sees values that earlier
 * stages accepted. Names are compared by NameKey, which lower-cases ASCII directly and sends other
 * UTF-8 through ICU's NFD, case folding and NFC. ProfileText writes MainTableValues as a TOML
 * [[sensor]] block, using AppendString for strings and TomlNumber for numbers, then writes each
 * ITS-90 sub-range as its own table.
 */
#include "profiles/profile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include "curves/rtd_curves.h"

#include "explain/why_error.h"
#include "thermocouple/coefficients.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

// Casting through unsigned char keeps std::toupper defined for bytes above 0x7F, where a plain
// char may be negative.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

std::string Figure(double x) { return NumberToText(x); }

// The smallest span CheckRange accepts between a range's ends; a range from 20 to 20.005 °C is
// refused.
constexpr double kNarrowestRange = 0.01;  // °C

std::string RangeText(TemperatureRange r) { return Figure(r.lowest) + " to " + Figure(r.highest) + " \u00B0C"; }

// Collects problems for one profile.
class Checker {
public:
    // Problems are kept in the order they are added; a subrange of -1 marks a key that lies
    // outside any sub-range.
    void Add(std::string key, std::string message, int subrange = -1) {
        problems_.push_back({std::move(key), subrange, std::move(message)});
    }
    // NaN and both infinities fail, and the message names the key as given, e.g. "A must be a
    // finite number".
    void Finite(std::string_view key, double x, int subrange = -1) {
        if (!std::isfinite(x)) Add(std::string(key), std::string(key) + " must be a finite number", subrange);
    }
    // Gives at most one message per key. A non-finite value gets only the finite message, 0 or a
    // negative value gets "must be above 0", and a positive value under 1e-300 gets the precision
    // message.
    void Positive(std::string_view key, double x) {
        if (!std::isfinite(x)) {
            Finite(key, x);
        } else if (!(x > 0.0)) {
            Add(std::string(key), std::string(key) + " must be above 0");
        } else if (x < 1e-300) {
            // Near or below the subnormal numbers a curve scaled by it keeps
            // too few digits to be one.
            Add(std::string(key), std::string(key) + " must be at least 1E-300: smaller numbers lose their digits");
        }
    }
    bool empty() const { return problems_.empty(); }
    // Moves the problems out, so CheckProfile calls this only as its return value.
    std::vector<ProfileProblem> take() { return std::move(problems_); }

private:
    std::vector<ProfileProblem> problems_;
};

// r0 must be positive. Which three further keys are checked depends on the form the coefficients
// were given in (A/B/C or alpha/delta/beta), so every message names a key the user actually wrote.
void CheckCoefficients(const CvdCoefficients& k, Checker& c) {
    c.Positive("r0", k.r0);
    if (const auto* f = std::get_if<CvdAbc>(&k.given)) {
        c.Finite("A", f->a);
        c.Finite("B", f->b);
        c.Finite("C", f->c);
    } else {
        const auto& g = std::get<CvdAlphaDeltaBeta>(k.given);
        c.Finite("alpha", g.alpha);
        c.Finite("delta", g.delta);
        c.Finite("beta", g.beta);
        // The zero test runs only on a finite alpha, so a NaN alpha gets the finite message alone.
        if (std::isfinite(g.alpha) && g.alpha == 0.0) c.Add("alpha", "alpha must not be 0");
    }
}

void CheckCoefficients(const Its90Coefficients& k, Checker& c) {
    c.Positive("rtpw", k.rtpw);
    // An empty list gets this problem with no index; the loop below then adds nothing.
    if (k.subranges.empty()) c.Add("subrange", "its90 needs at least one [[sensor.subrange]]");
    std::set<int> seen;
    for (std::size_t i = 0; i < k.subranges.size(); ++i) {
        const Its90Subrange& s = k.subranges[i];
        const int index = static_cast<int>(i);
        // A number outside 4 to 11 has its coefficients and the duplicate test skipped by
        // continue.
        if (!IsSubrangeNumber(s.number)) {
            c.Add("number", "sub-range number " + std::to_string(s.number) + " is not one of 4 to 11", index);
            continue;
        }
        // set::insert returns false in .second for a number already seen. The second and later
        // uses are reported at their own index, and their coefficients are still checked.
        if (!seen.insert(s.number).second) {
            c.Add("number", "sub-range " + std::to_string(s.number) + " is given twice", index);
        }
        const double values[] = {s.a, s.b, s.c, s.d};
        // Only the letters SubrangeCoefficients gives for this number are checked; name - 'a' maps
        // 'a' to 'd' onto values[0] to values[3], e.g. 'c' gives s.c.
        for (char name : SubrangeCoefficients(s.number)) {
            c.Finite(std::string(1, name), values[name - 'a'], index);
        }
    }
}

void CheckCoefficients(const ThermocoupleDeviation& k, Checker& c) {
    if (!IsThermocouple(k.type)) c.Add("type", "type must be a thermocouple type: K T J N E R S B C D A L");
    // An empty list and one longer than kMaxDeviationTerms both get this single message.
    if (k.deviation.empty() || k.deviation.size() > kMaxDeviationTerms) {
        c.Add("deviation", "deviation needs 1 to 5 coefficients (c0 to c4, in \u00B5V)");
    }
    // The loop stops at the first non-finite term, so several bad terms give one problem.
    for (double x : k.deviation) {
        if (!std::isfinite(x)) {
            c.Add("deviation", "deviation must hold finite numbers");
            break;
        }
    }
}

// Unlike the thermocouple check, an empty deviation list passes here; only its length and
// finiteness are checked.
void CheckCoefficients(const RtdCurveDeviation& k, Checker& c) {
    c.Positive("r0", k.r0);
    if (k.deviation.size() > kMaxDeviationTerms) {
        c.Add("deviation", "deviation takes at most 5 coefficients (d0 to d4, in \u03A9)");
    }
    for (double x : k.deviation) {
        if (!std::isfinite(x)) {
            c.Add("deviation", "deviation must hold finite numbers");
            break;
        }
    }
}

void CheckCoefficients(const SteinhartHart& k, Checker& c) {
    c.Finite("A", k.a);
    c.Finite("B", k.b);
    c.Finite("C", k.c);
}

void CheckCoefficients(const BetaModel& k, Checker& c) {
    c.Positive("r0", k.r0);
    c.Finite("t0", k.t0);
    // Each follow-up test is guarded by isfinite, so an infinite or NaN t0 or beta gets only the
    // finite message. t0 must lie strictly above absolute zero in °C.
    if (std::isfinite(k.t0) && !(k.t0 > -kZeroCelsiusInKelvin)) c.Add("t0", "t0 must lie above -273.15 \u00B0C");
    c.Finite("beta", k.beta);
    if (std::isfinite(k.beta) && k.beta == 0.0) c.Add("beta", "beta must not be 0");
}

// Builds the tail of CheckRange's message: the widest range, then what sets it for this kind.
// Steinhart-Hart and Beta leave the switch and share the thermistor wording.
std::string WhereRangeMayLie(const Profile& p, TemperatureRange widest) {
    switch (KindOf(p)) {
        case CurveKind::Cvd: return RangeText(widest) + " for cvd";
        case CurveKind::Its90: {
            std::string numbers;
            // Sub-range numbers are listed in the profile's order and joined by commas, e.g. "10,
            // 11".
            for (const Its90Subrange& s : std::get<Its90Coefficients>(p.calibration).subranges) {
                numbers += (numbers.empty() ? "" : ", ") + std::to_string(s.number);
            }
            return RangeText(widest) + ", the sub-ranges given (" + numbers + ")";
        }
        case CurveKind::Thermocouple:
            return RangeText(widest) + " for " + SensorName(std::get<ThermocoupleDeviation>(p.calibration).type);
        case CurveKind::NamedCurve:
            return RangeText(widest) + ", the range of curve " +
                   std::string(InfoOf(std::get<RtdCurveDeviation>(p.calibration).curve).name);
        case CurveKind::SteinhartHart:
        case CurveKind::Beta: break;
    }
    return RangeText(widest) + " for thermistors";
}

void CheckRange(const Profile& p, Checker& c) {
    // With no range set, EffectiveRange uses DefaultRange, so there is nothing to check. Each
    // failure below returns at once, so one message is given and later comparisons never see NaN
    // or reversed ends.
    if (!p.range) return;
    const TemperatureRange r = *p.range;
    if (!std::isfinite(r.lowest) || !std::isfinite(r.highest)) {
        c.Add("range", "range must hold two finite temperatures");
        return;
    }
    // Written as !(lowest < highest), so equal ends are refused too.
    if (!(r.lowest < r.highest)) {
        c.Add("range", "range must go from a lower to a higher temperature");
        return;
    }
    // Ends that print alike say nothing: a certificate's range spans degrees.
    if (!(r.highest - r.lowest >= kNarrowestRange)) {
        c.Add("range", "range " + RangeText(r) + " is narrower than " + Figure(kNarrowestRange) +
                           " \u00B0C; give the span the coefficients were measured over");
        return;
    }
    // Reached only with finite, ascending ends that are wide enough; either end outside
    // WidestRange fails.
    const TemperatureRange widest = WidestRange(p.calibration);
    if (r.lowest < widest.lowest || r.highest > widest.highest) {
        c.Add("range", "range " + RangeText(r) + " must lie within " + WhereRangeMayLie(p, widest));
    }
}

// Canonical spelling for comparing with the built-in names: the name's
// key (so "\u212A", the kelvin sign, folds as K does) in upper case,
// without spaces, hyphens, underscores or dots, and without "TYPE" before a
// thermocouple letter.
std::string Canonical(std::string_view name) {
    std::string s;
    // Separators are dropped after NameKey has folded the name, and each remaining byte is
    // upper-cased.
    for (char ch : NameKey(name)) {
        if (ch != ' ' && ch != '-' && ch != '_' && ch != '.') s.push_back(Upper(ch));
    }
    // size > 4 leaves a bare "TYPE" as it is. The prefix is dropped only when the rest names a
    // thermocouple, e.g. "Type K" becomes "TYPEK", then "K"; a rest that is not a thermocouple
    // keeps its prefix.
    if (s.size() > 4 && s.starts_with("TYPE")) {
        std::string rest = s.substr(4);
        const auto sensor = SensorFromName(rest);
        if (sensor && IsThermocouple(*sensor)) return rest;
    }
    return s;
}

// Whether `name` may spell a built-in sensor as Canonical compares them.
// Every code point of a name other than the separators Canonical drops
// gives at least one character of its key (folding never empties one, and
// what NFC composes is not ASCII, as the built-in names are), so a name of
// more such code points than the longest built-in code is none: a long name
// then needs no Unicode folding here.
bool MaySpellBuiltIn(std::string_view name) {
    // Computed once, on the first call, over every sensor: the longest code, plus four for a
    // thermocouple's optional "TYPE".
    static const std::size_t longest = [] {
        std::size_t n = 0;
        // A thermocouple's code may follow "TYPE".
        for (SensorType s : kAllSensors) n = std::max(n, SensorCode(s).size() + (IsThermocouple(s) ? 4 : 0));
        return n;
    }();
    std::size_t count = 0;
    // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx) and the separators, and
    // returns as soon as the count passes longest. E.g. "Ofen-Ä" counts 5: O, f, e, n, and Ä,
    // whose two bytes count once.
    for (char ch : name) {
        const auto u = static_cast<unsigned char>(ch);
        // Continuation bytes do not start a code point.
        if ((u & 0xC0) == 0x80 || ch == ' ' || ch == '-' || ch == '_' || ch == '.') continue;
        if (++count > longest) return false;
    }
    return true;
}

void AppendString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char ch : s) {
        const auto u = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                // The unsigned copy u is tested because a char above 0x7F may be negative.
                if (u < 0x20 || u == 0x7F) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(u));
                    out += escape;
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

}  // namespace

bool Profile::operator==(const Profile& other) const {
    // Two ranges are equal when both are absent, or both are present with equal ends. The !range
    // short-circuit keeps an absent range from being dereferenced. Ends compare with ==, so a NaN
    // end never matches.
    const bool sameRange = range.has_value() == other.range.has_value() &&
                           (!range || (range->lowest == other.range->lowest && range->highest == other.range->highest));
    return name == other.name && certificate == other.certificate && sameRange && calibration == other.calibration;
}

CurveKind KindOf(const Profile& profile) { return KindOf(profile.calibration); }

TemperatureRange EffectiveRange(const Profile& profile) {
    // DefaultRange is evaluated as value_or's argument even when the profile sets its own range.
    return profile.range.value_or(DefaultRange(profile.calibration));
}

namespace {

// UTF-16 for ICU; none for text that is not UTF-8.
std::optional<std::u16string> Utf16(std::string_view text) {
    std::u16string out(text.size(), u'\0');  // never more units than bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    // ICU sets a failure status on ill-formed UTF-8, and the caller then gets none. On success,
    // out is cut to the length ICU wrote.
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string Utf8(const std::u16string& text) {
    // Three bytes per UTF-16 unit bound the output: a BMP character needs at most three bytes, and
    // a surrogate pair needs four bytes for two units. On failure the result is empty, not
    // partial.
    std::string out(text.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, reinterpret_cast<const UChar*>(text.data()),
                static_cast<int32_t>(text.size()), &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

// `text` through one of ICU's normalisations.
std::u16string Normalized(const UNormalizer2* form, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // The call without a buffer only measures the result and sets a buffer-overflow status, so
    // status is reset before the real call. On any failure the text comes back unnormalised.
    const int32_t needed = unorm2_normalize(form, source, length, nullptr, 0, &status);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    unorm2_normalize(form, source, length, reinterpret_cast<UChar*>(out.data()), needed, &status);
    return U_SUCCESS(status) ? out : text;
}

std::u16string Folded(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // Same measure-then-write pattern as Normalized. Full default folding can lengthen text ("ß"
    // folds to "ss"), so the buffer is sized from the first call, not from the input.
    const int32_t needed = u_strFoldCase(nullptr, 0, source, length, U_FOLD_CASE_DEFAULT, &status);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    status = U_ZERO_ERROR;
    u_strFoldCase(reinterpret_cast<UChar*>(out.data()), needed, source, length, U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) ? out : text;
}

}  // namespace

std::string NameKey(std::string_view name) {
    // Every byte below 0x80 means the name is pure ASCII.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // ASCII folds and normalises to its lower case: the common case, without ICU.
        std::string key(name);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return key;
    }
    const auto text = Utf16(name);
    // Text that is not UTF-8 keeps its bytes as its key, so it matches only itself byte for byte.
    if (!text) return std::string(name);
    // Canonical caseless matching: folding after decomposition, so that
    // "e\u0301" and "\u00E9", or "\u00C4" and "\u00E4", give one key.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    // One check covers both instances, because an ICU call leaves an already failed status
    // untouched.
    if (U_FAILURE(status)) return std::string(name);
    return Utf8(Normalized(nfc, Folded(Normalized(nfd, *text))));
}

// Byte-equal names skip the ICU work.
bool SameName(std::string_view a, std::string_view b) { return a == b || NameKey(a) == NameKey(b); }

std::optional<std::size_t> FindProfile(std::span<const Profile> profiles, std::string_view name) {
    // The key of `name` is built once. The first match in span order wins, so if two profiles
    // share a key the earlier one is found.
    const std::string key = NameKey(name);
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        if (profiles[i].name == name || NameKey(profiles[i].name) == key) return i;
    }
    return std::nullopt;
}

std::optional<std::string> TextCharacterProblem(std::string_view text, bool freeText) {
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        const auto at = static_cast<int32_t>(i);
        int32_t next = at;
        // U8_NEXT decodes one code point and advances next past it. An ill-formed sequence gives a
        // negative c, which refuses the whole text.
        U8_NEXT(text.data(), next, static_cast<int32_t>(text.size()), c);
        i = static_cast<std::size_t>(next);
        if (c < 0) return "must be UTF-8 text";
        // Formatted only for a character that is refused: this runs for
        // every character of every name a file holds.
        auto code = [c] {
            char figure[16];
            std::snprintf(figure, sizeof figure, "U+%04X", static_cast<unsigned>(c));
            return std::string(figure);
        };
        const bool layout = c == '\t' || c == '\n' || c == '\r';
        // In a name every C0 control is refused, tabs and line breaks included; in free text only
        // tab, LF and CR pass. DEL is refused in both.
        if ((c < 0x20 && !(freeText && layout)) || c == 0x7F) {
            return std::string(freeText ? "must not hold control characters other than tabs and line breaks"
                                        : "must not hold control characters (tabs, line breaks)") +
                   ": it holds " + code();
        }
        if (c >= 0x80 && c <= 0x9F) return "must not hold control characters (U+0080 to U+009F): it holds " + code();
        // Format characters are refused only in names. The c >= 0x80 test skips the ICU lookup for
        // ASCII, which has no Cf characters.
        if (!freeText && c >= 0x80 && u_charType(c) == U_FORMAT_CHAR) {
            return "must not hold invisible format characters (as U+200B, zero width space): it holds " + code();
        }
    }
    return std::nullopt;
}

std::optional<std::string> NameProblem(std::string_view name) {
    if (name.empty()) return "name must not be empty";
    if (auto problem = TextCharacterProblem(name, false)) return "name " + *problem;
    // Only the space character is tested at the ends; tabs and line breaks were already refused
    // above.
    if (name.front() == ' ' || name.back() == ' ') return "name must not begin or end with a space";
    // MaySpellBuiltIn keeps long names out of Canonical's ICU folding. A short name such as
    // "type-k" becomes "K" and is refused if SensorFromName takes it for a sensor.
    if (const auto sensor = MaySpellBuiltIn(name) ? SensorFromName(Canonical(name)) : std::nullopt) {
        return "name \"" + EscapeText(name, kQuotedCharacters) + "\" is the built-in sensor " + SensorName(*sensor) +
               "; choose another";
    }
    // Where a sensor is named, a curve's name means the curve.
    if (const auto curve = RtdCurveFromName(name)) {
        return "name \"" + EscapeText(name, kQuotedCharacters) + "\" is the curve " + std::string(InfoOf(*curve).name) +
               "; choose another";
    }
    return std::nullopt;
}

std::vector<ProfileProblem> CheckProfile(const Profile& p) {
    Checker c;
    if (const auto problem = NameProblem(p.name)) c.Add("name", *problem);
    if (auto problem = TextCharacterProblem(p.certificate, true)) c.Add("certificate", "certificate " + *problem);
    std::visit([&c](const auto& k) { CheckCoefficients(k, c); }, p.calibration);
    // The range depends on valid sub-ranges and type.
    if (!c.empty()) return c.take();
    CheckRange(p, c);
    if (!c.empty()) return c.take();
    // CurveProblem runs only on a profile with no other problem. Its key is "range" when the user
    // set one, so a form can point at that field; otherwise it is empty, for the profile as a
    // whole.
    if (auto problem = CurveProblem(p.calibration, EffectiveRange(p)))
        c.Add(p.range ? "range" : "", std::move(*problem));
    return c.take();
}

std::vector<std::string> ProfileNotes(const Profile& profile) {
    std::vector<std::string> notes;
    const auto* k = std::get_if<Its90Coefficients>(&profile.calibration);
    // Notes exist only for ITS-90. The tests below repeat what SubrangeSteps needs and return no
    // notes instead of problems.
    if (!k || k->subranges.empty()) return notes;
    // Only a curve that can be made: the window lists profiles being edited.
    std::set<int> numbers;
    for (const Its90Subrange& s : k->subranges) {
        if (!IsSubrangeNumber(s.number) || !numbers.insert(s.number).second) return notes;
        if (!std::isfinite(s.a) || !std::isfinite(s.b) || !std::isfinite(s.c) || !std::isfinite(s.d)) return notes;
    }
    const TemperatureRange r = EffectiveRange(profile);
    const TemperatureRange widest = SubrangeUnion(k->subranges);
    // The comparisons are wrapped in a negation, so a NaN end also gives no notes.
    if (!(r.lowest >= widest.lowest && r.highest <= widest.highest && r.lowest < r.highest)) return notes;
    for (const SubrangeStep& s : SubrangeSteps(*k, r)) {
        const double mk = RoundHalfEven(s.milliKelvin, 2).value_or(s.milliKelvin) + 0.0;
        // A step that rounds to 0.00 mK, of either sign, gives no note. If rounding yields none,
        // the unrounded value is used.
        if (mk == 0.0) continue;
        char size[32];
        // Prints the rounded step with two decimals, e.g. -0.31 for a step of -0.3104 mK.
        std::snprintf(size, sizeof size, "%.2f", mk);
        const std::string joint = NumberToText(RoundHalfEven(s.celsius, 4).value_or(s.celsius)) + " \u00B0C";
        auto w = [](double x) {
            char figure[32];
            std::snprintf(figure, sizeof figure, "%.8f", RoundHalfEven(x, 8).value_or(x));
            return std::string(figure);
        };
        std::string note = "sub-ranges " + std::to_string(s.below) + " and " + std::to_string(s.above);
        note += " do not meet at " + joint + ": a step of " + size + " mK; a W from ";
        // min and max write the W span from low to high, whichever side of the joint is larger.
        note += w(std::min(s.wBelow, s.wAbove));
        note += " to " + w(std::max(s.wBelow, s.wAbove));
        note += " reads as " + joint;
        notes.push_back(std::move(note));
    }
    return notes;
}

std::unique_ptr<Curve> MakeCurve(const Profile& profile, std::optional<Quantity> quantity) {
    // The profile's own name and EffectiveRange go to the calibrated curve, so an unset range
    // gives the kind's default.
    return MakeCalibratedCurve(profile.name, profile.calibration, EffectiveRange(profile), quantity);
}

std::string TomlNumber(double x, int significantDigits) {
    char buffer[64];
    // kRoundTripDigits asks to_chars for the shortest text that reads back as the same double. Any
    // other count is clamped to 1..17 and written in general format.
    const auto result = significantDigits == kRoundTripDigits
                            ? std::to_chars(buffer, buffer + sizeof buffer, x)
                            : std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general,
                                            std::clamp(significantDigits, 1, 17));
    std::string text(buffer, result.ptr);
    // TOML reads "100" as an integer: floats get their point.
    if (text.find_first_of(".eEni") == std::string::npos) text += ".0";
    return text;
}

std::vector<ProfileValue> MainTableValues(const Profile& p) {
    std::vector<ProfileValue> values;
    // A number leaves string as none, and list tells ProfileText whether numbers is written as an
    // array or as its single value.
    auto number = [&values](std::string key, double x) {
        values.push_back({std::move(key), std::nullopt, {x}, false});
    };
    auto list = [&values](std::string key, std::vector<double> xs) {
        values.push_back({std::move(key), std::nullopt, std::move(xs), true});
    };
    values.push_back({"name", p.name, {}, false});
    values.push_back({"kind", std::string(KindName(KindOf(p))), {}, false});
    if (!p.certificate.empty()) values.push_back({"certificate", p.certificate, {}, false});
    // The range is written as a two-element array, lowest first.
    if (p.range) list("range", {p.range->lowest, p.range->highest});
    switch (KindOf(p)) {
        case CurveKind::Cvd: {
            const auto& k = std::get<CvdCoefficients>(p.calibration);
            number("r0", k.r0);
            if (const auto* f = std::get_if<CvdAbc>(&k.given)) {
                number("A", f->a);
                number("B", f->b);
                number("C", f->c);
            } else {
                const auto& g = std::get<CvdAlphaDeltaBeta>(k.given);
                number("alpha", g.alpha);
                number("delta", g.delta);
                number("beta", g.beta);
            }
            break;
        }
        // The ITS-90 main table holds only rtpw; ProfileText writes the sub-ranges as tables after
        // it.
        case CurveKind::Its90: number("rtpw", std::get<Its90Coefficients>(p.calibration).rtpw); break;
        case CurveKind::Thermocouple: {
            const auto& k = std::get<ThermocoupleDeviation>(p.calibration);
            values.push_back({"type", std::string(SensorCode(k.type)), {}, false});
            // The thermocouple deviation is always written, even when empty; the named-curve
            // deviation below is left out when empty.
            list("deviation", k.deviation);
            break;
        }
        case CurveKind::SteinhartHart: {
            const auto& k = std::get<SteinhartHart>(p.calibration);
            number("A", k.a);
            number("B", k.b);
            number("C", k.c);
            break;
        }
        case CurveKind::Beta: {
            const auto& k = std::get<BetaModel>(p.calibration);
            number("r0", k.r0);
            number("t0", k.t0);
            number("beta", k.beta);
            break;
        }
        case CurveKind::NamedCurve: {
            const auto& k = std::get<RtdCurveDeviation>(p.calibration);
            values.push_back({"curve", std::string(InfoOf(k.curve).name), {}, false});
            number("r0", k.r0);
            if (!k.deviation.empty()) list("deviation", k.deviation);
            break;
        }
    }
    return values;
}

std::string ProfileText(const Profile& p, int digits, std::string_view newline) {
    std::string out;
    auto line = [&](std::string_view key, const std::string& value) {
        out += key;
        out += " = ";
        out += value;
        out += newline;
    };
    out += "[[sensor]]";
    out += newline;
    for (const ProfileValue& v : MainTableValues(p)) {
        // A value is written by what it holds: a string quoted, a list as a bracketed array,
        // otherwise the single number that number() stored.
        if (v.string) {
            std::string quoted;
            AppendString(quoted, *v.string);
            line(v.key, quoted);
        } else if (v.list) {
            std::string list = "[";
            for (std::size_t i = 0; i < v.numbers.size(); ++i)
                list += (i ? ", " : "") + TomlNumber(v.numbers[i], digits);
            line(v.key, list + "]");
        } else {
            line(v.key, TomlNumber(v.numbers.front(), digits));
        }
    }
    if (const auto* k = std::get_if<Its90Coefficients>(&p.calibration)) {
        for (const Its90Subrange& s : k->subranges) {
            out += "[[sensor.subrange]]";
            out += newline;
            // The sub-range number is written as a plain integer, not through TomlNumber, so it
            // reads back as an integer.
            line("number", std::to_string(s.number));
            const double values[] = {s.a, s.b, s.c, s.d};
            // Only the coefficients this number uses are written, in the order
            // SubrangeCoefficients gives them, each with the same digits as the main table.
            for (char name : SubrangeCoefficients(s.number))
                line(std::string(1, name), TomlNumber(values[name - 'a'], digits));
        }
    }
    return out;
}

std::string TomlString(std::string_view text) {
    // Same quoting as ProfileText's string values.
    std::string quoted;
    AppendString(quoted, text);
    return quoted;
}

}  // namespace quelvarin
