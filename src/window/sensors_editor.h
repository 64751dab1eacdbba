// The Calibrated Sensors window as a model, free of any toolkit: the
// profiles of a sensors file, a form that edits one of them as text with
// the reason beside each field that is wrong, saving, a conversion with the
// profile shown and its reference table. A view shows what this holds and
// forwards every keystroke and click to it.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/calibrated.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"
#include "values/units.h"
#include "window/reference_table.h"
#include "window/resistance_fields.h"

namespace quelvarin {

// The shortest text that reads back as x ("100", "0.00385055", "-4.183e-12").
std::string ShortestText(double x);

// The label a field has on the form ("R0", "α", "Rtpw"), which its messages
// use too.
std::string FieldLabel(CurveKind kind, std::string_view key);

// ---- The form ---------------------------------------------------------------

// One text of the form: the key as the file writes it and, for the keys of a
// sub-range ("number", "a" … "d"), the sub-range's index; for "deviation"
// the term (0 for c0 … 4 for c4); for "range" the end (0 lowest, 1 highest).
// The same as the saver's ValueKey, so the texts typed go to it as they are.
using FieldId = ValueKey;

// Where a field's problem is shown: the field itself, except the two ends of
// the range and the deviation terms, which share one place ({"range", -1},
// {"deviation", -1}). {"", -1} is the profile as a whole and {"subrange", -1}
// the list of sub-ranges.
FieldId ProblemPlace(const FieldId& field);

using FieldProblems = std::map<FieldId, std::string>;

class ProfileForm {
public:
    // A new profile of `kind`: no name, no range, and DefaultCalibration's
    // coefficients to start from.
    explicit ProfileForm(CurveKind kind = CurveKind::Cvd);
    explicit ProfileForm(const Profile& profile);

    CurveKind kind() const { return kind_; }
    // Name, certificate and range stay; a kind chosen before gets back the
    // coefficients typed then, another starts from its nominal ones.
    void SetKind(CurveKind kind);

    // The fields the kind shows, in order.
    std::vector<FieldId> fields() const;
    // "" for a field the form does not hold.
    std::string text(const FieldId& field) const;
    // For cvd, typing in A, B or C shows the α, δ, β they give, and the other
    // way round; the form typed last is the one saved. Those three show
    // blank while the form typed last has a field that is not a number.
    void SetText(const FieldId& field, std::string text);
    // Whether cvd coefficients are kept as A, B, C (else as α, δ, β).
    bool cvdAsAbc() const { return cvdAsAbc_; }

    // ITS-90 sub-ranges: adding takes the lowest number not in use (none
    // when all eight are); a removed one's fields shift down.
    int subrangeCount() const { return subrangeCount_; }
    bool AddSubrange();
    void RemoveSubrange(int index);
    // The coefficient letters sub-range `index` uses by its number ("" while
    // the number is not 4 to 11).
    std::string_view SubrangeLetters(int index) const;

    // The profile the texts give; none while a text is not a number.
    std::optional<Profile> profile() const;
    // The numbers typed since the form was filled, as typed (trimmed), for
    // the file to keep their digits: "25.55480" stays so.
    TypedValues typed() const;
    // Every problem, at its ProblemPlace: a text that is not a number, each
    // of CheckProfile, and a name that `others` already use (in any case).
    FieldProblems problems(std::span<const Profile> others) const;
    // The range the profile covers without one of its own, once its
    // coefficients serve; none before.
    std::optional<TemperatureRange> defaultRange() const;

private:
    std::map<FieldId, std::string>& coefficients() { return coefficients_[kind_]; }
    const std::map<FieldId, std::string>& coefficients() const;
    void ShowOtherCvdForm();
    std::pair<std::optional<Profile>, FieldProblems> Read() const;

    CurveKind kind_;
    std::string name_;
    std::string certificate_;
    std::string lowest_;
    std::string highest_;
    bool cvdAsAbc_ = true;
    int subrangeCount_ = 0;
    std::map<CurveKind, std::map<FieldId, std::string>> coefficients_;
    // The texts the form was filled with, to tell what was typed since.
    std::map<FieldId, std::string> shown_;
};

// ---- The file and its profiles ------------------------------------------------

class SensorsEditor {
public:
    // Reads the file at `path`; a missing file reads as no profiles when
    // `missingIsEmpty` (the default file, not yet written).
    SensorsEditor(std::string path, bool missingIsEmpty);

    const std::string& path() const { return path_; }
    // Reads the file again; edits not saved are lost.
    void Reload();
    // Whether the file read without problems. Only then is anything edited
    // or saved: a file that could not be read is never written over.
    bool readable() const { return file_.has_value(); }
    const std::vector<FileProblem>& fileProblems() const { return fileProblems_; }

    const std::vector<ProfileSlot>& entries() const { return slots_; }
    std::vector<Profile> profiles() const;
    // Whether the profiles differ from the file's.
    bool unsaved() const;

    // The profile the form shows while not editing; none when there is none.
    void Select(std::optional<std::size_t> index);
    std::optional<std::size_t> selected() const { return selected_; }

    // Editing: the selected profile, a new one of `kind`, a new one filled
    // with `profile` (a fit, say), or a copy of the selected one under a
    // name of its own. Each does nothing while the file is not readable or
    // an edit is open.
    bool Edit();
    bool Add(CurveKind kind);
    bool Add(const Profile& profile);
    bool Duplicate();
    bool editing() const { return editing_; }
    // Whether the open edit is of a profile not yet in the list.
    bool editingNew() const { return editing_ && !editIndex_; }
    // Changes only while editing; null otherwise.
    ProfileForm* editForm() {
        problems_.reset();
        return editing_ ? &form_ : nullptr;
    }
    // What the form shows: the edit, or the selected profile.
    const ProfileForm& form() const { return form_; }
    const FieldProblems& problems() const;
    bool canApply() const;
    // Puts the edited profile in the list (and selects it); false when it has
    // problems.
    bool Apply();
    void Cancel();
    // Removes the selected profile (not while editing).
    bool Remove();

    // The profile the form shows, when it has no problems.
    std::optional<Profile> shownProfile() const;

    // Whether there is something to save and it can be: the file read, and
    // the profiles changed or an edit open that changes one (and has no
    // problems).
    bool canSave() const;
    // Applies an open edit first, then writes the file all or nothing. The
    // message says what happened: where it saved, or why it did not (the
    // file is then as it was).
    struct SaveOutcome {
        bool saved;
        std::string message;
    };
    SaveOutcome Save();

    // "10 profiles.", "1 profile.", "No profiles yet: Add one, then Save."
    // for the list as it stands (saved or not).
    std::string countLine() const;

private:
    void Read(bool missingIsEmpty);
    void ShowForm(ProfileForm form);
    std::vector<Profile> Others() const;

    std::string path_;
    bool missingIsEmpty_;
    std::optional<SensorsFile> file_;
    std::vector<FileProblem> fileProblems_;
    std::vector<ProfileSlot> slots_;
    std::optional<std::size_t> selected_;
    bool editing_ = false;
    std::optional<std::size_t> editIndex_;
    ProfileForm form_;
    // The form's problems, kept until it changes.
    mutable std::optional<FieldProblems> problems_;
};

// ---- Converting with a profile ---------------------------------------------------

// The units and reference junction the main window converts in.
struct ConversionUnits {
    Units units;
    double junctionCelsius = 0.0;
};

// One direction of conversion a profile offers.
struct ProfileConversion {
    Quantity quantity;
    bool toTemperature;
    bool operator==(const ProfileConversion&) const = default;
};

// Ω both ways for cvd and the thermistors, also W for its90, EMF both ways
// for thermocouples; to temperature first.
std::vector<ProfileConversion> ConversionsOf(CurveKind kind);
// "Ω", "W", "µV" or "mV".
std::string QuantityUnit(Quantity quantity, const Units& units);
// "Ω to °C", "°C to µV", …
std::string ConversionCaption(const ProfileConversion& conversion, const Units& units);
// The unit the entry is in, and the unit of the result.
std::string EntryUnit(const ProfileConversion& conversion, const Units& units);
std::string ResultUnit(const ProfileConversion& conversion, const Units& units);

// The figure at the profile's resolution in the result's unit, or "Error"
// with the reason (CurveTemperature and CurveValue, in the words the command
// line uses); nothing for an empty entry. A resistance is read through
// `leads` as the command line's --wires reads it (temperature to resistance
// adds them); their problem, where the fields give none, is the reason.
struct ConvertedFigure {
    std::string figure;
    std::string reason;
};
ConvertedFigure ConvertWithProfile(const Profile& profile, const ProfileConversion& conversion, std::string_view entry,
                                   const ConversionUnits& units, const LeadWiresEntry& leads = {LeadWires{}, ""});

// Whether the conversion reads through lead wires: a resistance, not W or EMF.
inline bool TakesLeadWires(const ProfileConversion& conversion) { return conversion.quantity == Quantity::Resistance; }
// "2-wire, 0.40 Ω per lead" while such a conversion reads through 2 or 3
// wires, else "".
std::string ConversionLeadsNotice(const ProfileConversion& conversion, const LeadWiresEntry& leads);

// For a thermocouple profile, the reference junction its EMF is taken
// against, as the main window's notice shows it ("Ref. junction 0 °C (the
// main window's)"); "" for a kind that has none.
std::string ConversionJunctionNotice(CurveKind kind, const ConversionUnits& units);

// The profile's table in the printed layout (ProfilePrintedTable over the
// whole degrees of its range in the chosen unit), each figure at the
// profile's resolution: resistance for cvd, its90 and thermistors, EMF for
// thermocouples (against the reference junction).
PrintedTable ProfileTable(const Profile& profile, const ConversionUnits& units);

}  // namespace quelvarin
