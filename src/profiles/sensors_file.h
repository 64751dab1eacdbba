// The sensors file, sensors.toml: reading it with every problem placed at a
// file, line and column, and saving edits so that only the lines of the
// profiles edited, added or removed change.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/profile.h"

namespace quelvarin {

// $XDG_CONFIG_HOME/quelvarin/sensors.toml, or ~/.config/quelvarin/sensors.toml
// when XDG_CONFIG_HOME is unset or empty (or not absolute). Empty when
// neither it nor HOME is set.
std::string DefaultSensorsPath();

// One problem of a sensors file; line and column count from 1 (0 when the
// problem has no place, as a file that cannot be read).
struct FileProblem {
    std::string path;
    int line = 0;
    int column = 0;
    std::string message;
    // "path:line:column: message", or "path: message" without a place.
    std::string text() const;
};

// The lines a profile's block spans in the file text, counted from 0, both
// ends included: from its [[sensor]] line to the last line of its last
// value (comments and blank lines after it belong to no profile).
struct LineSpan {
    std::size_t first;
    std::size_t last;
};

struct SensorsFile {
    std::string path;
    std::string text;  // the bytes as read; empty for a file that does not exist
    std::vector<Profile> profiles;
    std::vector<LineSpan> spans;  // one per profile
};

struct SensorsRead {
    std::optional<SensorsFile> file;  // none when there are problems
    std::vector<FileProblem> problems;
    int error = 0;  // the errno that stopped reading the file (EFBIG past 16 MiB), else 0
    // The file is there but could not be read (permissions, a folder, a
    // failing disk): a failure of the system, not of the file's text.
    bool unreadable = false;
};

// Where TOML text goes beyond what the parser takes safely (it recurses once
// per key part and nesting level): a key of more than 64 dotted parts, or
// arrays and tables nested more than 32 deep, placed at its line and column.
// Every TOML file the program reads is checked with it before it is parsed;
// `what` names the kind of file ("a sensors file") in the message.
std::optional<FileProblem> TomlBoundsProblem(std::string_view text, const std::string& path, std::string_view what);

// Reads TOML text as a sensors file: a syntax error, a key outside a
// [[sensor]] table, an unknown or missing key, a value of the wrong type,
// every problem of CheckProfile, and two names that are the same in any
// case, each placed at the line and column of the value (or key, or the
// [[sensor]] line for a missing key). `path` names the file in messages.
SensorsRead ParseSensorsText(std::string text, const std::string& path);

// Reads the file at `path`. A file that does not exist reads as no profiles
// when `missingIsEmpty` (the default file), else as a problem; one that
// cannot be read is always a problem.
SensorsRead ReadSensorsFile(const std::string& path, bool missingIsEmpty = false);

// One value of a profile as the file writes it: the key and, for the keys
// of a sub-range ("number", "a" … "d"), the sub-range's index; for
// "deviation" the term (0 for c0); for "range" the end (0 lowest, 1 highest).
struct ValueKey {
    std::string key;
    int index = -1;
    auto operator<=>(const ValueKey&) const = default;
};

// Numbers as the user typed them ("25.55480": a certificate's digits).
using TypedValues = std::map<ValueKey, std::string>;

// A profile to save and where it comes from: the index of the profile in
// SensorsFile::profiles it edits, or none for a new one; and the values the
// user typed, written as typed where they read as the profile's value (any
// other value changed is written afresh; one unchanged keeps its text).
struct ProfileSlot {
    Profile profile;
    std::optional<std::size_t> origin;
    TypedValues typed = {};
};

// Each profile of the file in its own slot.
std::vector<ProfileSlot> SlotsOf(const SensorsFile& file);

// The file's text with `slots` in place of its profiles: a profile whose
// origin is unchanged keeps its lines byte for byte; an edited one is edited
// where it stands, value by value (each untouched line and value, inline
// comments included, keeps its bytes; a changed value is written as typed,
// else afresh; a kind changed rewrites the block); one whose origin no slot
// names loses its lines; new ones (and any second slot naming the same origin) are added at
// the end, after a blank line. Every line outside those blocks, comments
// included, stays byte for byte; new lines end as the file's first line
// does (LF or CRLF). Coefficients are written so they read back exactly.
std::string SensorsFileText(const SensorsFile& file, std::span<const ProfileSlot> slots);

// The same for single edits.
std::string TextWithProfileReplaced(const SensorsFile& file, std::size_t index, const Profile& profile);
std::string TextWithProfileAdded(const SensorsFile& file, const Profile& profile);
std::string TextWithProfileRemoved(const SensorsFile& file, std::size_t index);

// Where a fitted profile goes in the file: the slots with it in place, the
// profile as it will be saved and the profile it replaces, if any. Over a
// profile of the same name (any case) it takes that profile's spelling of
// the name and, of the same kind, keeps its certificate and, unless the fit
// sets one, its range; a profile of another kind is replaced only when
// asked (`otherKind` says so, for the caller to ask).
struct FittedPlace {
    std::vector<ProfileSlot> edited;
    Profile profile;
    std::optional<std::size_t> replaced;
    bool otherKind = false;
};
FittedPlace PlaceFitted(const SensorsFile& file, Profile fitted);

// Why a save did not happen; the file is then as it was.
struct SaveError {
    std::string message;
};

// Writes SensorsFileText(file, slots) to file.path all or nothing, keeping
// the file's mode; a new file is created, and its folder too when
// `createFolder` (the default file; a file the user names is refused in a
// folder that does not exist, as any file written is). Refuses, with
// SaveError, when a profile has a problem or two share a name, when the
// text would not read back as the same profiles, when the file on disk is
// no longer the text that was read, or when writing fails. The check that
// the file did not change is made under an advisory lock on it (flock, held
// until the new text is in place, so programs that respect it wait) and made
// again immediately before the new text replaces it. Gives the file as read
// back after saving.
SensorsFile SaveSensorsFile(const SensorsFile& file, std::span<const ProfileSlot> slots, bool createFolder = true);

}  // namespace quelvarin
