// The sensors file, sensors.toml: reading it with every problem placed at a
// file, line and column, and saving edits so that only the lines of the
// profiles edited, added or removed change.
#pragma once

#include <cstddef>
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
    // The file is there but could not be read (permissions, a folder, a
    // failing disk): a failure of the system, not of the file's text.
    bool unreadable = false;
};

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

// A profile to save and where it comes from: the index of the profile in
// SensorsFile::profiles it edits, or none for a new one.
struct ProfileSlot {
    Profile profile;
    std::optional<std::size_t> origin;
};

// Each profile of the file in its own slot.
std::vector<ProfileSlot> SlotsOf(const SensorsFile& file);

// The file's text with `slots` in place of its profiles: a profile whose
// origin is unchanged keeps its lines byte for byte; an edited one has its
// block replaced where it stands; one whose origin no slot names loses its
// lines; new ones (and any second slot naming the same origin) are added at
// the end, after a blank line. Every line outside those blocks, comments
// included, stays byte for byte; new lines end as the file's first line
// does (LF or CRLF). Coefficients are written so they read back exactly.
std::string SensorsFileText(const SensorsFile& file, std::span<const ProfileSlot> slots);

// The same for single edits.
std::string TextWithProfileReplaced(const SensorsFile& file, std::size_t index, const Profile& profile);
std::string TextWithProfileAdded(const SensorsFile& file, const Profile& profile);
std::string TextWithProfileRemoved(const SensorsFile& file, std::size_t index);

// Why a save did not happen; the file is then as it was.
struct SaveError {
    std::string message;
};

// Writes SensorsFileText(file, slots) to file.path all or nothing, keeping
// the file's mode (a new file and its folder are created). Refuses, with
// SaveError, when a profile has a problem or two share a name, when the
// text would not read back as the same profiles, when the file on disk is
// no longer the text that was read, or when writing fails. Gives the file
// as read back after saving.
SensorsFile SaveSensorsFile(const SensorsFile& file, std::span<const ProfileSlot> slots);

}  // namespace quelvarin
