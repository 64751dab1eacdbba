// A profile: one calibrated sensor as the sensors file keeps it (name,
// certificate, range, coefficients), its checks and its curve.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "curves/calibrated.h"
#include "curves/curve.h"

namespace quelvarin {

struct Profile {
    std::string name;
    std::string certificate;                // free text; empty when none
    std::optional<TemperatureRange> range;  // °C; none: the kind's whole range
    Calibration calibration;
    bool operator==(const Profile& other) const;
};

CurveKind KindOf(const Profile& profile);

// The range the profile's curve covers: its own, or DefaultRange.
TemperatureRange EffectiveRange(const Profile& profile);

// A problem with one field of a profile, for a form to show beside the field
// and for the file reader to place at a line and column.
struct ProfileProblem {
    // The key as the file writes it: "name", "kind", "range", "r0", "A",
    // "alpha", "rtpw", "subrange", "number", "a", "type", "deviation", "t0",
    // "beta", "curve", …; empty for the profile as a whole.
    std::string key;
    // For "subrange" and the keys inside one: its index in subranges; else -1.
    int subrange = -1;
    std::string message;  // "r0 must be above 0", with no name or place
};

// Every problem of the profile on its own: a name that is empty, has
// control or format characters or spaces at its ends, or is a built-in
// sensor's name in any spelling (as NameKey folds it) or a curve's (ni-din,
// any case); a certificate with control characters other than tabs and line
// breaks; a coefficient that is not finite; R0, Rtpw or R0 of the β
// model not above 0; a sub-range number outside 4 to 11 or used twice; no
// sub-range; 0 or more than 5 deviation terms (more than 5 for curve); a range that is not two
// finite ascending ends or lies outside WidestRange; and, when all that is
// well, CurveProblem over the range (key "range" when the profile sets one,
// else empty). None: the profile serves.
std::vector<ProfileProblem> CheckProfile(const Profile& profile);

// What a user of a profile that serves should know about its curve, one
// sentence each, said where the profile is listed: each joint where two
// ITS-90 sub-ranges do not meet (by 0.01 mK or more), with the step's size,
// e.g. "sub-ranges 10 and 11 do not meet at 29.7646 °C: a step of -0.31 mK;
// a W from 1.11811350 to 1.11811485 reads as 29.7646 °C".
std::vector<std::string> ProfileNotes(const Profile& profile);

// Why `name` cannot be a profile's name: see CheckProfile. None when it can.
std::optional<std::string> NameProblem(std::string_view name);

// What names are compared by: the name in Unicode normalisation form C
// after full case folding (canonical caseless matching), so "Ofen-\u00C4"
// and "ofen-\u00E4", or "\u00E9" and "e\u0301", have one key. Text that is
// not UTF-8 is its own key.
std::string NameKey(std::string_view name);

// Whether two names are the same to the user: the same NameKey.
bool SameName(std::string_view a, std::string_view b);

// Why `text` cannot stand in a name or, as `freeText`, a certificate: it is
// not UTF-8, or it holds a control character (C0, DEL, C1; free text may
// hold tabs and line breaks), or, in a name, a format character (Unicode
// category Cf, as U+200B). The reason follows the field's name: "must not
// hold ...". None when it can.
std::optional<std::string> TextCharacterProblem(std::string_view text, bool freeText);

// The index of the profile named `name` (any case).
std::optional<std::size_t> FindProfile(std::span<const Profile> profiles, std::string_view name);

// The curve of a profile that passes CheckProfile, named by the profile,
// over EffectiveRange; `quantity` as for MakeCalibratedCurve.
std::unique_ptr<Curve> MakeCurve(const Profile& profile, std::optional<Quantity> quantity = std::nullopt);

// How many significant digits ProfileText writes: kRoundTripDigits gives
// the shortest text that reads back as the same double.
inline constexpr int kRoundTripDigits = 0;

// One value of a profile's main table: a string (written quoted), one
// number, or a list of numbers.
struct ProfileValue {
    std::string key;
    std::optional<std::string> string;
    std::vector<double> numbers;
    bool list = false;
};
// The values of the profile's main table, in the order ProfileText writes
// them (its sub-ranges are tables of their own).
std::vector<ProfileValue> MainTableValues(const Profile& profile);

// The profile as a [[sensor]] block of TOML, each line ending in `newline`:
// name, kind, certificate (when any), range (when set), then the kind's
// coefficients in the form the profile holds (A/B/C or alpha/delta/beta),
// each with `significantDigits` significant digits (1 to 17), or exactly
// when kRoundTripDigits. Sub-ranges follow as [[sensor.subrange]] tables.
std::string ProfileText(const Profile& profile, int significantDigits = kRoundTripDigits,
                        std::string_view newline = "\n");

// A number as ProfileText writes it: always TOML float syntax ("100.0",
// "-4.183e-12").
std::string TomlNumber(double x, int significantDigits = kRoundTripDigits);

// A string as ProfileText writes it: quoted, with control characters escaped.
std::string TomlString(std::string_view text);

}  // namespace quelvarin
