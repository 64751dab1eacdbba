// Calibrated sensors on the command line: the sensors file, and convert and
// table with a profile's name in place of a built-in sensor.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "curves/curve.h"
#include "curves/lead_wires.h"
#include "profiles/sensors_file.h"

namespace quelvarin {

inline constexpr OptionSpec kSensorsOption{
    "--sensors", "FILE",
    "the sensors file profile names are looked up in (default:\n$XDG_CONFIG_HOME/quelvarin/sensors.toml)"};

// The sensors file --sensors names, or the default one (which may be
// missing: no profiles). When it has problems, says each on io.err and
// gives none; when it cannot be read, says so and throws Stop with kExitIo.
std::optional<SensorsFile> LoadSensors(const ParsedArgs& a, Streams& io);

// Why a fitted profile is not saved over `old`, a profile of another kind
// of the same name, without --replace: one line for io.err.
std::string OtherKindRefusal(std::string_view path, const Profile& old, CurveKind fitted);

// Saves a fitted profile where `place` puts it (fit --save, calibrate
// --save), after everything else is written, then says so on io.out;
// a save that is done is said on io.err when io.out fails. kExitOk, or
// kExitIo when it could not save or say it.
int SaveFittedProfile(const SensorsFile& file, const FittedPlace& place, bool createFolder, Streams& io);

// Whether `name` means a profile rather than a built-in sensor or a curve.
bool IsProfileName(std::string_view name);

// convert MODE NAME [VALUE...] and table NAME for a profile.
int ConvertWithProfile(const ParsedArgs& a, Streams& io);
int TableOfProfile(const ParsedArgs& a, Streams& io);

// SENSOR of loop, sensitivity and uncertainty: a built-in sensor's curve,
// or a profile's (its natural quantity, at its own resolution).
struct SensorCurve {
    std::optional<SensorType> builtIn;  // none for a profile
    std::unique_ptr<Curve> owned;       // a profile's curve
    const Curve* curve = nullptr;
    std::string name;  // as messages name it: "K", "'K cal'", "ni-din"
    bool thermocouple = false;
    // With --wires: the connection, and the curve as the meter reads it
    // through the leads (`curve` then points to it).
    std::optional<LeadWires> leads;
    std::unique_ptr<Curve> throughLeads;
};

// The sensor `name` means: a built-in sensor, a curve (pt392 ... cu10,
// with --r0) or a profile, looked up in the sensors file (read only then);
// with --wires, as read through the leads. None when that file cannot be read or has problems
// (each said on io.err); an unknown name is a usage error listing choices.
std::optional<SensorCurve> SensorCurveNamed(const ParsedArgs& a, std::string_view name, Streams& io);

}  // namespace quelvarin
