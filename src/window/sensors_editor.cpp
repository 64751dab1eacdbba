#include "window/sensors_editor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <utility>

#include "curves/rtd_curves.h"
#include "explain/junction_text.h"
#include "explain/why_error.h"
#include "profiles/profile_table.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

std::string GeneralText(double x, int digits) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

// A derived coefficient, shown to 15 significant digits: enough to read
// back within a unit in the last place, without the noise of the 17th.
std::string DerivedText(double x) { return std::isfinite(x) ? GeneralText(x, 15) : std::string(); }

bool IsCvdAbcKey(std::string_view key) { return key == "A" || key == "B" || key == "C"; }
bool IsCvdFormKey(std::string_view key) { return key == "alpha" || key == "delta" || key == "beta"; }

// Why `text` is no number: a number beyond what a double holds is too
// large, anything else is not a number at all.
std::string NotANumber(std::string_view text) {
    const std::string_view s = Trim(text);
    double x = 0.0;
    const auto result = std::from_chars(s.data() + (s.starts_with('+') ? 1 : 0), s.data() + s.size(), x);
    if (result.ec == std::errc::result_out_of_range && result.ptr == s.data() + s.size()) {
        return " is too large (at most about 1.8e308)";
    }
    return " must be a number";
}

// A message of the profile checks, which names a field by its key ("r0 must
// be above 0"), said with the field's label as the form shows it.
std::string WithLabel(CurveKind kind, const std::string& key, const std::string& message) {
    if (!message.starts_with(key + " ")) return message;
    return FieldLabel(kind, key) + message.substr(key.size());
}

// A decimal comma reads as the point, as everywhere a figure is typed in the
// window ("-50,5"): one comma and no point. The digits stay as typed.
std::string WithDecimalPoint(std::string_view typed) {
    std::string s(Trim(typed));
    if (const auto comma = s.find(',');
        comma != std::string::npos && s.find(',', comma + 1) == std::string::npos && s.find('.') == std::string::npos) {
        s[comma] = '.';
    }
    return s;
}

// Collects the texts of a form as numbers, noting each that is not one.
class Reader {
public:
    explicit Reader(const std::map<FieldId, std::string>& texts) : texts_(texts) {}

    double Number(const FieldId& field, std::string_view label) {
        const auto found = texts_.find(field);
        const std::string text = found == texts_.end() ? std::string() : found->second;
        if (Trim(text).empty()) return Fail(field, std::string(label) + " is empty");
        const auto x = TextToNumber(WithDecimalPoint(text));
        if (!x) return Fail(field, std::string(label) + NotANumber(text));
        return *x;
    }
    std::string Text(const FieldId& field) const {
        const auto found = texts_.find(field);
        return found == texts_.end() ? std::string() : found->second;
    }
    double Fail(const FieldId& field, const std::string& message) {
        std::string& at = problems_[ProblemPlace(field)];
        at += (at.empty() ? "" : "; ") + message;
        return 0.0;
    }
    bool ok() const { return problems_.empty(); }
    FieldProblems& problems() { return problems_; }

private:
    const std::map<FieldId, std::string>& texts_;
    FieldProblems problems_;
};

std::optional<int> WholeNumber(std::string_view text) {
    text = Trim(text);
    int n = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), n);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return n;
}

// c0 … of a thermocouple's deviation (µV), d0 … of a curve's (Ω).
std::string DeviationLabel(CurveKind kind, int term) {
    return (kind == CurveKind::NamedCurve ? "d" : "c") + std::to_string(term);
}

// The deviation terms typed up to the last one that is not blank; a blank
// one before it is refused (0 is a term, blank none).
std::vector<double> TypedDeviation(Reader& r, CurveKind kind) {
    std::vector<double> terms;
    int last = -1;
    for (int i = 0; i < static_cast<int>(kMaxDeviationTerms); ++i) {
        if (!Trim(r.Text({"deviation", i})).empty()) last = i;
    }
    for (int i = 0; i <= last; ++i) {
        const FieldId term{"deviation", i};
        if (Trim(r.Text(term)).empty()) {
            r.Fail(term, DeviationLabel(kind, i) + " is empty: enter 0 for no term");
        } else {
            terms.push_back(r.Number(term, DeviationLabel(kind, i)));
        }
    }
    return terms;
}

// A name for a copy of `name` that no profile has.
std::string CopyName(const std::string& name, std::span<const Profile> profiles) {
    std::string candidate = name + " copy";
    for (int n = 2; FindProfile(profiles, candidate); ++n) candidate = name + " copy " + std::to_string(n);
    return candidate;
}

}  // namespace

std::string ShortestText(double x) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

std::string FieldLabel(CurveKind kind, std::string_view key) {
    if (key == "r0") return "R0";
    if (key == "rtpw") return "Rtpw";
    if (key == "alpha") return "\u03B1";
    if (key == "delta") return "\u03B4";
    if (key == "beta") return "\u03B2";
    (void)kind;
    return std::string(key);
}

FieldId ProblemPlace(const FieldId& field) {
    if (field.key == "range" || field.key == "deviation") return {field.key, -1};
    return field;
}

// ---- ProfileForm ----------------------------------------------------------------

ProfileForm::ProfileForm(CurveKind kind) : ProfileForm(Profile{"", "", std::nullopt, DefaultCalibration(kind)}) {}

ProfileForm::ProfileForm(const Profile& p) : kind_(KindOf(p)), name_(p.name), certificate_(p.certificate) {
    if (p.range) {
        lowest_ = ShortestText(p.range->lowest);
        highest_ = ShortestText(p.range->highest);
    }
    auto& texts = coefficients();
    auto set = [&texts](FieldId field, double x) { texts[std::move(field)] = ShortestText(x); };
    switch (kind_) {
        case CurveKind::Cvd: {
            const auto& k = std::get<CvdCoefficients>(p.calibration);
            set({"r0"}, k.r0);
            if (const auto* f = std::get_if<CvdAbc>(&k.given)) {
                cvdAsAbc_ = true;
                set({"A"}, f->a);
                set({"B"}, f->b);
                set({"C"}, f->c);
            } else {
                cvdAsAbc_ = false;
                const auto& g = std::get<CvdAlphaDeltaBeta>(k.given);
                set({"alpha"}, g.alpha);
                set({"delta"}, g.delta);
                set({"beta"}, g.beta);
            }
            ShowOtherCvdForm();
            break;
        }
        case CurveKind::Its90: {
            const auto& k = std::get<Its90Coefficients>(p.calibration);
            set({"rtpw"}, k.rtpw);
            subrangeCount_ = static_cast<int>(k.subranges.size());
            for (int i = 0; i < subrangeCount_; ++i) {
                const Its90Subrange& s = k.subranges[static_cast<std::size_t>(i)];
                texts[{"number", i}] = std::to_string(s.number);
                set({"a", i}, s.a);
                set({"b", i}, s.b);
                set({"c", i}, s.c);
                set({"d", i}, s.d);
            }
            break;
        }
        case CurveKind::Thermocouple: {
            const auto& k = std::get<ThermocoupleDeviation>(p.calibration);
            texts[{"type"}] = std::string(SensorCode(k.type));
            for (std::size_t i = 0; i < k.deviation.size() && i < kMaxDeviationTerms; ++i) {
                set({"deviation", static_cast<int>(i)}, k.deviation[i]);
            }
            break;
        }
        case CurveKind::SteinhartHart: {
            const auto& k = std::get<SteinhartHart>(p.calibration);
            set({"A"}, k.a);
            set({"B"}, k.b);
            set({"C"}, k.c);
            break;
        }
        case CurveKind::Beta: {
            const auto& k = std::get<BetaModel>(p.calibration);
            set({"r0"}, k.r0);
            set({"t0"}, k.t0);
            set({"beta"}, k.beta);
            break;
        }
        case CurveKind::NamedCurve: {
            const auto& k = std::get<RtdCurveDeviation>(p.calibration);
            texts[{"curve"}] = std::string(InfoOf(k.curve).name);
            set({"r0"}, k.r0);
            for (std::size_t i = 0; i < k.deviation.size() && i < kMaxDeviationTerms; ++i) {
                set({"deviation", static_cast<int>(i)}, k.deviation[i]);
            }
            break;
        }
    }
    for (const FieldId& field : fields()) shown_[field] = text(field);
}

const std::map<FieldId, std::string>& ProfileForm::coefficients() const {
    static const std::map<FieldId, std::string> kNone;
    const auto found = coefficients_.find(kind_);
    return found == coefficients_.end() ? kNone : found->second;
}

void ProfileForm::SetKind(CurveKind kind) {
    if (kind == kind_) return;
    if (!coefficients_.contains(kind)) {
        ProfileForm fresh(kind);
        coefficients_[kind] = std::move(fresh.coefficients_[kind]);
        if (kind == CurveKind::Cvd) cvdAsAbc_ = fresh.cvdAsAbc_;
    }
    kind_ = kind;
    if (kind == CurveKind::Its90) {
        // The sub-range count goes with the ITS-90 texts.
        int count = 0;
        while (coefficients().contains({"number", count})) ++count;
        subrangeCount_ = count;
    }
}

std::vector<FieldId> ProfileForm::fields() const {
    std::vector<FieldId> out = {{"name"}, {"certificate"}, {"range", 0}, {"range", 1}};
    auto add = [&out](std::initializer_list<FieldId> more) { out.insert(out.end(), more); };
    switch (kind_) {
        case CurveKind::Cvd: add({{"r0"}, {"A"}, {"B"}, {"C"}, {"alpha"}, {"delta"}, {"beta"}}); break;
        case CurveKind::Its90:
            add({{"rtpw"}});
            for (int i = 0; i < subrangeCount_; ++i) add({{"number", i}, {"a", i}, {"b", i}, {"c", i}, {"d", i}});
            break;
        case CurveKind::Thermocouple:
            add({{"type"}});
            for (int i = 0; i < static_cast<int>(kMaxDeviationTerms); ++i) add({{"deviation", i}});
            break;
        case CurveKind::SteinhartHart: add({{"A"}, {"B"}, {"C"}}); break;
        case CurveKind::Beta: add({{"r0"}, {"t0"}, {"beta"}}); break;
        case CurveKind::NamedCurve:
            add({{"curve"}, {"r0"}});
            for (int i = 0; i < static_cast<int>(kMaxDeviationTerms); ++i) add({{"deviation", i}});
            break;
    }
    return out;
}

std::string ProfileForm::text(const FieldId& field) const {
    if (field.key == "name") return name_;
    if (field.key == "certificate") return certificate_;
    if (field.key == "range") return field.index == 0 ? lowest_ : highest_;
    const auto& texts = coefficients();
    const auto found = texts.find(field);
    return found == texts.end() ? std::string() : found->second;
}

void ProfileForm::SetText(const FieldId& field, std::string text) {
    if (field.key == "name") {
        name_ = std::move(text);
    } else if (field.key == "certificate") {
        certificate_ = std::move(text);
    } else if (field.key == "range") {
        (field.index == 0 ? lowest_ : highest_) = std::move(text);
    } else {
        coefficients()[field] = std::move(text);
        if (kind_ == CurveKind::Cvd && (IsCvdAbcKey(field.key) || IsCvdFormKey(field.key))) {
            cvdAsAbc_ = IsCvdAbcKey(field.key);
            ShowOtherCvdForm();
        }
    }
}

// Fills the form not typed last from the one typed last.
void ProfileForm::ShowOtherCvdForm() {
    auto& texts = coefficients();
    auto number = [&texts](const char* key) { return TextToNumber(WithDecimalPoint(texts[{key}])); };
    if (cvdAsAbc_) {
        const auto a = number("A");
        const auto b = number("B");
        const auto c = number("C");
        const bool all = a && b && c;
        const CvdAlphaDeltaBeta g = all ? ToAlphaDeltaBeta({*a, *b, *c}) : CvdAlphaDeltaBeta{0, 0, 0};
        texts[{"alpha"}] = all ? DerivedText(g.alpha) : "";
        texts[{"delta"}] = all ? DerivedText(g.delta) : "";
        texts[{"beta"}] = all ? DerivedText(g.beta) : "";
    } else {
        const auto alpha = number("alpha");
        const auto delta = number("delta");
        const auto beta = number("beta");
        const bool all = alpha && delta && beta;
        const CvdAbc k = all ? ToAbc({*alpha, *delta, *beta}) : CvdAbc{0, 0, 0};
        texts[{"A"}] = all ? DerivedText(k.a) : "";
        texts[{"B"}] = all ? DerivedText(k.b) : "";
        texts[{"C"}] = all ? DerivedText(k.c) : "";
    }
}

bool ProfileForm::AddSubrange() {
    if (kind_ != CurveKind::Its90) return false;
    auto& texts = coefficients();
    for (int number = kFirstSubrange; number <= kLastSubrange; ++number) {
        bool used = false;
        for (int i = 0; i < subrangeCount_; ++i) used |= WholeNumber(texts[{"number", i}]) == number;
        if (used) continue;
        const int at = subrangeCount_++;
        texts[{"number", at}] = std::to_string(number);
        for (const char* letter : {"a", "b", "c", "d"}) texts[{letter, at}] = "0";
        return true;
    }
    return false;
}

void ProfileForm::RemoveSubrange(int index) {
    if (kind_ != CurveKind::Its90 || index < 0 || index >= subrangeCount_) return;
    auto& texts = coefficients();
    for (int i = index; i + 1 < subrangeCount_; ++i) {
        for (const char* key : {"number", "a", "b", "c", "d"}) texts[{key, i}] = texts[{key, i + 1}];
    }
    --subrangeCount_;
    for (const char* key : {"number", "a", "b", "c", "d"}) texts.erase({key, subrangeCount_});
}

std::string_view ProfileForm::SubrangeLetters(int index) const {
    const auto number = WholeNumber(text({"number", index}));
    return number && IsSubrangeNumber(*number) ? SubrangeCoefficients(*number) : std::string_view();
}

std::optional<Profile> ProfileForm::profile() const { return Read().first; }

TypedValues ProfileForm::typed() const {
    TypedValues out;
    for (const FieldId& field : fields()) {
        if (field.key == "name" || field.key == "certificate" || field.key == "type" || field.key == "curve") continue;
        // Saved as typed, with the decimal point TOML takes.
        const std::string now = WithDecimalPoint(text(field));
        const auto before = shown_.find(field);
        if (now.empty() || (before != shown_.end() && Trim(before->second) == now)) continue;
        out[field] = now;
    }
    return out;
}

// The profile the texts give, whole only when no text failed to read, and a
// problem for each that did.
std::pair<std::optional<Profile>, FieldProblems> ProfileForm::Read() const {
    std::map<FieldId, std::string> texts = coefficients();
    Reader r(texts);
    Profile p;
    p.name = name_;
    p.certificate = certificate_;
    if (!Trim(lowest_).empty() || !Trim(highest_).empty()) {
        texts[{"range", 0}] = lowest_;
        texts[{"range", 1}] = highest_;
        p.range = TemperatureRange{r.Number({"range", 0}, "the range's lower end"),
                                   r.Number({"range", 1}, "the range's upper end")};
    }
    switch (kind_) {
        case CurveKind::Cvd: {
            CvdCoefficients k{r.Number({"r0"}, FieldLabel(kind_, "r0")), CvdAbc{0, 0, 0}};
            if (cvdAsAbc_) {
                k.given = CvdAbc{r.Number({"A"}, "A"), r.Number({"B"}, "B"), r.Number({"C"}, "C")};
            } else {
                k.given = CvdAlphaDeltaBeta{r.Number({"alpha"}, FieldLabel(kind_, "alpha")),
                                            r.Number({"delta"}, FieldLabel(kind_, "delta")),
                                            r.Number({"beta"}, FieldLabel(kind_, "beta"))};
            }
            p.calibration = k;
            break;
        }
        case CurveKind::Its90: {
            Its90Coefficients k{r.Number({"rtpw"}, FieldLabel(kind_, "rtpw")), {}};
            for (int i = 0; i < subrangeCount_; ++i) {
                Its90Subrange s{0};
                const auto number = WholeNumber(r.Text({"number", i}));
                if (!number) {
                    r.Fail({"number", i}, "number must be one of 4 to 11");
                } else {
                    s.number = *number;
                }
                double* values[] = {&s.a, &s.b, &s.c, &s.d};
                for (char letter : SubrangeLetters(i)) {
                    *values[letter - 'a'] = r.Number({std::string(1, letter), i}, std::string(1, letter));
                }
                k.subranges.push_back(s);
            }
            p.calibration = k;
            break;
        }
        case CurveKind::Thermocouple: {
            ThermocoupleDeviation k{SensorType::K, {}};
            const auto type = SensorFromName(r.Text({"type"}));
            if (!type || !IsThermocouple(*type)) {
                r.Fail({"type"}, "type must be a thermocouple type: K T J N E R S B C D A L");
            } else {
                k.type = *type;
            }
            k.deviation = TypedDeviation(r, kind_);
            p.calibration = k;
            break;
        }
        case CurveKind::NamedCurve: {
            RtdCurveDeviation k{RtdCurveId::NiDin, r.Number({"r0"}, FieldLabel(kind_, "r0")), {}};
            if (const auto id = RtdCurveFromName(Trim(r.Text({"curve"})))) {
                k.curve = *id;
            } else {
                r.Fail({"curve"}, "curve must be one of " + RtdCurveNames());
            }
            k.deviation = TypedDeviation(r, kind_);
            p.calibration = k;
            break;
        }
        case CurveKind::SteinhartHart:
            p.calibration = SteinhartHart{r.Number({"A"}, "A"), r.Number({"B"}, "B"), r.Number({"C"}, "C")};
            break;
        case CurveKind::Beta:
            p.calibration = BetaModel{r.Number({"r0"}, FieldLabel(kind_, "r0")), r.Number({"t0"}, "t0"),
                                      r.Number({"beta"}, FieldLabel(kind_, "beta"))};
            break;
    }
    if (!r.ok()) return {std::nullopt, std::move(r.problems())};
    return {std::move(p), {}};
}

FieldProblems ProfileForm::problems(std::span<const Profile> others) const {
    FieldProblems out;
    auto note = [&out](const FieldId& place, const std::string& message) {
        std::string& at = out[ProblemPlace(place)];
        at += (at.empty() ? "" : "; ") + message;
    };
    if (const auto problem = NameProblem(name_)) {
        note({"name"}, *problem);
    } else if (FindProfile(others, name_)) {
        note({"name"}, "another profile is named \"" + EscapeText(name_, kQuotedCharacters) +
                           "\" (names are the same in any case and Unicode form)");
    }
    auto [p, unread] = Read();
    for (const auto& [place, message] : unread) note(place, message);
    if (p) {
        for (const ProfileProblem& problem : CheckProfile(*p)) {
            if (problem.key != "name")
                note({problem.key, problem.subrange}, WithLabel(kind_, problem.key, problem.message));
        }
    }
    return out;
}

std::optional<TemperatureRange> ProfileForm::defaultRange() const {
    ProfileForm coefficientsOnly = *this;
    coefficientsOnly.name_ = "profile";
    coefficientsOnly.lowest_.clear();
    coefficientsOnly.highest_.clear();
    const auto p = coefficientsOnly.profile();
    if (!p || !CheckProfile(*p).empty()) return std::nullopt;
    return DefaultRange(p->calibration);
}

// ---- SensorsEditor ----------------------------------------------------------------

SensorsEditor::SensorsEditor(std::string path, bool missingIsEmpty)
    : path_(std::move(path)), missingIsEmpty_(missingIsEmpty) {
    Read(missingIsEmpty_);
}

void SensorsEditor::Reload() { Read(missingIsEmpty_); }

void SensorsEditor::Read(bool missingIsEmpty) {
    SensorsRead read = ReadSensorsFile(path_, missingIsEmpty);
    file_ = std::move(read.file);
    fileProblems_ = std::move(read.problems);
    slots_ = file_ ? SlotsOf(*file_) : std::vector<ProfileSlot>();
    problems_.reset();
    editing_ = false;
    editIndex_.reset();
    Select(slots_.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

std::vector<Profile> SensorsEditor::profiles() const {
    std::vector<Profile> out;
    out.reserve(slots_.size());
    for (const ProfileSlot& slot : slots_) out.push_back(slot.profile);
    return out;
}

bool SensorsEditor::unsaved() const {
    if (!file_) return false;
    if (slots_.size() != file_->profiles.size()) return true;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].origin != i || !(slots_[i].profile == file_->profiles[i]) || !slots_[i].typed.empty()) {
            return true;
        }
    }
    return false;
}

void SensorsEditor::Select(std::optional<std::size_t> index) {
    if (editing_) return;
    selected_ = index && *index < slots_.size() ? index : std::nullopt;
    ShowForm(selected_ ? ProfileForm(slots_[*selected_].profile) : ProfileForm());
}

bool SensorsEditor::Edit() {
    if (!readable() || editing_ || !selected_) return false;
    editing_ = true;
    editIndex_ = selected_;
    ShowForm(ProfileForm(slots_[*selected_].profile));
    return true;
}

bool SensorsEditor::Add(CurveKind kind) {
    if (!readable() || editing_) return false;
    editing_ = true;
    editIndex_.reset();
    ShowForm(ProfileForm(kind));
    return true;
}

bool SensorsEditor::Add(const Profile& profile) {
    if (!readable() || editing_) return false;
    editing_ = true;
    editIndex_.reset();
    ShowForm(ProfileForm(profile));
    return true;
}

bool SensorsEditor::Duplicate() {
    if (!readable() || editing_ || !selected_) return false;
    Profile copy = slots_[*selected_].profile;
    copy.name = CopyName(copy.name, profiles());
    return Add(copy);
}

std::vector<Profile> SensorsEditor::Others() const {
    const std::optional<std::size_t> self = editing_ ? editIndex_ : selected_;
    std::vector<Profile> out;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (i != self) out.push_back(slots_[i].profile);
    }
    return out;
}

const FieldProblems& SensorsEditor::problems() const {
    if (!problems_) problems_ = form_.problems(Others());
    return *problems_;
}

void SensorsEditor::ShowForm(ProfileForm form) {
    form_ = std::move(form);
    problems_.reset();
}

bool SensorsEditor::canApply() const { return editing_ && problems().empty(); }

bool SensorsEditor::Apply() {
    if (!canApply()) return false;
    Profile p = *form_.profile();
    problems_.reset();  // the list of other names changes with it
    if (editIndex_) {
        ProfileSlot& slot = slots_[*editIndex_];
        slot.profile = p;
        for (auto& [field, text] : form_.typed()) slot.typed[field] = std::move(text);
        selected_ = editIndex_;
    } else {
        slots_.push_back({p, std::nullopt, form_.typed()});
        selected_ = slots_.size() - 1;
    }
    editing_ = false;
    editIndex_.reset();
    ShowForm(ProfileForm(p));
    return true;
}

void SensorsEditor::Cancel() {
    editing_ = false;
    editIndex_.reset();
    Select(selected_);
}

bool SensorsEditor::Remove() {
    if (!readable() || editing_ || !selected_) return false;
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(*selected_));
    problems_.reset();
    Select(slots_.empty() ? std::nullopt : std::optional<std::size_t>(std::min(*selected_, slots_.size() - 1)));
    return true;
}

std::optional<Profile> SensorsEditor::shownProfile() const {
    if (!editing_ && !selected_) return std::nullopt;
    return problems().empty() ? form_.profile() : std::nullopt;
}

bool SensorsEditor::canSave() const {
    if (!readable()) return false;
    if (!editing_) return unsaved();
    // An edit that changes nothing leaves nothing to save.
    return canApply() &&
           (unsaved() || !editIndex_ || !(*form_.profile() == slots_[*editIndex_].profile) || !form_.typed().empty());
}

SensorsEditor::SaveOutcome SensorsEditor::Save() {
    if (!file_) return {false, "Not saved: " + path_ + " could not be read, so it is left as it is"};
    if (editing_ && !Apply()) return {false, "Not saved: the profile has problems (shown beside its fields)"};
    const std::string name = selected_ ? slots_[*selected_].profile.name : std::string();
    try {
        file_ = SaveSensorsFile(*file_, slots_);
    } catch (const SaveError& e) {
        return {false, "Not saved: " + e.message};
    } catch (const std::exception& e) {
        return {false, std::string("Not saved: ") + e.what()};
    }
    slots_ = SlotsOf(*file_);
    problems_.reset();
    const std::vector<Profile> saved = profiles();
    Select(name.empty() ? std::nullopt : FindProfile(saved, name));
    const std::size_t n = slots_.size();
    return {true, "Saved " + std::to_string(n) + (n == 1 ? " profile" : " profiles") + " to " + path_};
}

std::string SensorsEditor::countLine() const {
    const std::size_t n = slots_.size();
    if (n == 0) return "No profiles yet: Add one, then Save.";
    return std::to_string(n) + (n == 1 ? " profile." : " profiles.");
}

// ---- Converting -------------------------------------------------------------------

std::vector<ProfileConversion> ConversionsOf(CurveKind kind) {
    if (kind == CurveKind::Thermocouple) return {{Quantity::Emf, true}, {Quantity::Emf, false}};
    if (kind == CurveKind::Its90) {
        return {{Quantity::Resistance, true},
                {Quantity::Resistance, false},
                {Quantity::Ratio, true},
                {Quantity::Ratio, false}};
    }
    return {{Quantity::Resistance, true}, {Quantity::Resistance, false}};
}

std::string QuantityUnit(Quantity quantity, const Units& units) {
    switch (quantity) {
        case Quantity::Emf: return std::string(UnitSymbol(units.emf));
        case Quantity::Resistance: return "\u03A9";
        case Quantity::Ratio: return "W";
    }
    return "";
}

std::string EntryUnit(const ProfileConversion& c, const Units& units) {
    return c.toTemperature ? QuantityUnit(c.quantity, units) : std::string(UnitSymbol(units.temperature));
}

std::string ResultUnit(const ProfileConversion& c, const Units& units) {
    return c.toTemperature ? std::string(UnitSymbol(units.temperature)) : QuantityUnit(c.quantity, units);
}

std::string ConversionCaption(const ProfileConversion& c, const Units& units) {
    return EntryUnit(c, units) + " to " + ResultUnit(c, units);
}

ConvertedFigure ConvertWithProfile(const Profile& profile, const ProfileConversion& conversion, std::string_view entry,
                                   const ConversionUnits& u, const LeadWiresEntry& leads) {
    if (Trim(entry).empty()) return {"", ""};
    const std::string typed = WithDecimalPoint(entry);
    entry = typed;
    std::unique_ptr<Curve> curve = MakeCurve(profile, conversion.quantity);
    if (!curve) return {"Error", profile.name + " has no " + ConversionCaption(conversion, u.units) + " conversion"};
    std::unique_ptr<Curve> throughLeads;
    if (TakesLeadWires(conversion)) {
        if (!leads.leads) return {"Error", leads.problem};
        if (leads.leads->wires != 4) throughLeads = ThroughLeads(*curve, *leads.leads);
    }
    const Curve& read = throughLeads ? *throughLeads : *curve;
    const CurveUnits units{u.units.temperature, u.units.emf};
    const CurveResult result = conversion.toTemperature ? CurveTemperature(read, entry, units, u.junctionCelsius)
                                                        : CurveValue(read, entry, units, u.junctionCelsius);
    return {result.text, result.reason};
}

std::string ConversionLeadsNotice(const ProfileConversion& conversion, const LeadWiresEntry& leads) {
    if (!TakesLeadWires(conversion) || !leads.leads || leads.leads->wires == 4) return "";
    return LeadWiresText(*leads.leads);
}

std::string ConversionJunctionNotice(CurveKind kind, const ConversionUnits& u) {
    if (kind != CurveKind::Thermocouple) return "";
    return "Ref. junction " + JunctionText(u.junctionCelsius, u.units.temperature) + " " +
           std::string(UnitSymbol(u.units.temperature)) + " (the main window's)";
}

PrintedTable ProfileTable(const Profile& profile, const ConversionUnits& u) {
    const std::unique_ptr<Curve> curve = MakeCurve(profile, NaturalQuantity(KindOf(profile)));
    if (!curve) return {};
    const CurveUnits units{u.units.temperature, u.units.emf};
    const WholeDegreeSpan span = WholeDegreesOf(*curve, units.temperature);
    return ProfilePrintedTable(profile, *curve, {units, u.junctionCelsius, span.lowest, span.highest});
}

}  // namespace quelvarin
