// A calibration run as its file holds it: the header a certificate states,
// the reference thermometer, the bath or furnace, the sensors under test and
// the readings taken at each set point. Reading the run file (TOML) and a
// data logger's readings (CSV), each refusal placed at a file, line and
// column as the sensors file's are.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "curves/curve.h"
#include "profiles/profile.h"
#include "profiles/sensors_file.h"  // FileProblem
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

// What an instrument's readings are.
enum class ReadingKind {
    Ohms,
    Ratio,      // W = R/R(TPW)
    Microvolt,  // uV
    Millivolt,  // mV
    Celsius,    // an indicator that shows a temperature
    Milliamps,  // a transmitter, over its span
};

// The name the run file gives a kind: "ohms", "w", "uV", "mV", "celsius", "mA".
std::string_view ReadingKindName(ReadingKind kind);

enum class DecisionRule { Simple, GuardBand };
enum class Phase { AsFound, AsLeft };
std::string_view PhaseName(Phase phase);  // "as-found", "as-left"

// Where a value stands in its file, for later refusals (a sensor name that
// is no sensor, a class the sensor does not have).
struct Place {
    int line = 0;
    int column = 0;
};

struct RunHeader {
    std::string title, laboratory, customer, date, operatorName, ambient, procedure;
    double coverage = 2.0;  // k of the expanded uncertainty
    DecisionRule decision = DecisionRule::Simple;
    TemperatureUnit unit = TemperatureUnit::Celsius;
};

// A sensor as the run names it and, once resolved, its curve.
struct RunSensor {
    std::string name;  // as written
    Place place;
    std::optional<SensorType> builtIn;  // none for a profile
    std::shared_ptr<const Curve> owned;
    const Curve* curve = nullptr;  // the curve of the readings' quantity; none for celsius and mA
    // The sensor a tolerance class is looked up for: a built-in one, PT100
    // for a cvd profile, a thermocouple profile's type.
    std::optional<SensorType> classSensor;
};

struct ReferenceSpec {
    RunSensor sensor;
    ReadingKind kind = ReadingKind::Ohms;
    double U = 0.0;  // °C, of its calibration
    double k = 2.0;
    double drift = 0.0;       // °C, rectangular half-width
    double resolution = 0.0;  // of its readout, in the readings' unit
};

struct SourceSpec {
    std::string name;
    double stability = 0.0;   // °C, rectangular half-width
    double uniformity = 0.0;  // °C, rectangular half-width
};

struct UutSpec {
    std::string id;
    RunSensor sensor;  // its name may be empty for an indicator or a transmitter
    ReadingKind kind = ReadingKind::Ohms;
    double resolution = 0.0;                        // in the readings' unit
    std::optional<std::pair<double, double>> span;  // LRV, URV °C, transmitters
    double refJunction = 0.0;                       // °C, thermocouples
    double uRefJunction = 0.0;                      // °C, standard uncertainty
    std::string className;                          // as the standard names it ("Class A"), or empty
    std::optional<double> limit;                    // °C, when no class
    Place classPlace;
};

struct RunPoint {
    double setpoint = 0.0;  // °C
    Phase phase = Phase::AsFound;
    std::vector<double> reference;
    std::vector<std::vector<double>> uut;  // per UUT, in the order of Run::uuts
    // The readings a CSV file added, as its cells wrote them, so a run saved
    // after an import keeps their digits; one text per reading it added.
    std::vector<std::string> referenceText;
    std::vector<std::vector<std::string>> uutText;
};

struct Run {
    std::string path;
    RunHeader header;
    ReferenceSpec reference;
    SourceSpec source;
    std::vector<UutSpec> uuts;
    std::vector<RunPoint> points;
};

struct RunRead {
    std::optional<Run> run;  // none when there are problems
    std::vector<FileProblem> problems;
};

// The run file's text: [run], [reference], [source], [[uut]] and [[point]]
// with their keys, every missing, unknown or ill-typed key and every value
// out of its bounds a problem at its line and column. Sensors are left
// unresolved (see ResolveSensors). `path` names the file in messages.
RunRead ParseRunText(std::string_view text, const std::string& path);

// Whether any sensor of the run is a profile rather than a built-in sensor:
// the sensors file is read only then.
bool NeedsProfiles(const Run& run);

// Gives each sensor its curve for the readings' kind: a built-in sensor by
// name, else a profile of `profiles` (any case). A name that is neither, a
// kind the sensor has no curve for, or a class it does not have is a
// problem at that value. `sensorsPath` names the sensors file in messages.
std::vector<FileProblem> ResolveSensors(Run& run, std::span<const Profile> profiles, const std::string& sensorsPath);

// Readings exported by a data logger, added to the run's points: a header
// naming setpoint, optionally phase, reference and UUT ids (each once), then
// one row per reading; an empty cell is no reading. Fields are separated by
// commas and may be quoted; numbers use decimal points. A row's (setpoint,
// phase) adds to the point the run has there, or starts a new one after
// them. Every refusal is a problem at its line and column.
std::vector<FileProblem> AddReadingsCsv(Run& run, std::string_view text, const std::string& path);

// The bytes of a file the user names, or why not ("cannot read: ...").
struct FileText {
    std::optional<std::string> text;
    std::string problem;
};
FileText ReadTextFile(const std::string& path);

}  // namespace quelvarin
