// The controls of the main window as data: one table each for the modes, the
// sensors and the keypad keys, shared by the window binding and the command line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "values/conversion_fields.h"
#include "values/sensor.h"
#include "values/units.h"

namespace quelvarin {

struct ModeInfo {
    ConversionMode mode;
    std::string_view optionName;  // the option button
    std::string_view labelName;   // its clickable caption label
    std::string_view caption;
    std::string_view cliName;
    std::string_view emfOrOhmsCaption;  // of the EMF/resistance field (Label4) in this mode
    bool thermocouple;                  // which sensors the mode offers
};

inline constexpr std::array<ModeInfo, 4> kModes = {{
    {ConversionMode::MVToTemp, "optMVToTemp", "Label2", "MV To Temp", "mv-to-temp", "Microvolt", true},
    {ConversionMode::TempToMV, "optTempToMV", "Label3", "Temp To MV", "temp-to-mv", "Microvolt", true},
    {ConversionMode::OhmsToTemp, "optOhmsToTemp", "Label17", "Ohms To Temp", "ohms-to-temp", "Ohms", false},
    {ConversionMode::TempToOhms, "optTempToOhms", "Label19", "Temp To Ohms", "temp-to-ohms", "Ohms", false},
}};

// What a mode takes and gives, in the chosen units: "EMF in microvolts (µV)
// to temperature (°C)".
std::string ModeDescription(ConversionMode mode, const Units& units);

// The unit options of the "Temperature Unit" frame.
struct UnitInfo {
    TemperatureUnit unit;
    std::string_view optionName;
};
inline constexpr std::array<UnitInfo, 3> kUnitOptions = {{
    {TemperatureUnit::Celsius, "optCent"},
    {TemperatureUnit::Fahrenheit, "optFahr"},
    {TemperatureUnit::Kelvin, "optKelvin"},
}};

constexpr const ModeInfo& InfoOf(ConversionMode m) { return kModes[static_cast<std::size_t>(m)]; }

struct SensorInfo {
    SensorType sensor;
    std::string_view optionName;
    std::string_view caption;
    int row;  // in the "Temperature Elements" frame
    int column;
};

// Two rows of seven, as laid out in the window, and PT-500 and PT-1000 in
// the band below them, under PT-100 and PT-200.
// clang-format off
inline constexpr std::array<SensorInfo, kSensorCount> kSensorOptions = {{
    {SensorType::K, "optK", "K", 0, 0},
    {SensorType::J, "optJ", "J", 0, 1},
    {SensorType::E, "optE", "E", 0, 2},
    {SensorType::N, "optN", "N", 0, 3},
    {SensorType::T, "optT", "T", 0, 4},
    {SensorType::L, "optL", "L", 0, 5},
    {SensorType::PT100, "optRTD", "PT-100", 0, 6},
    {SensorType::B, "optB", "B", 1, 0},
    {SensorType::R, "optR", "R", 1, 1},
    {SensorType::S, "optS", "S", 1, 2},
    {SensorType::A, "optA", "A", 1, 3},
    {SensorType::C, "optC", "C", 1, 4},
    {SensorType::D, "optD", "D", 1, 5},
    {SensorType::PT200, "optRTD200", "PT-200", 1, 6},
    {SensorType::PT500, "optRTD500", "PT-500", 2, 5},
    {SensorType::PT1000, "optRTD1000", "PT-1000", 2, 6},
}};
// clang-format on

const SensorInfo& InfoOf(SensorType s);

// clang-format off
enum class Key {
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Point, Sign, Back, Clear, Convert,
};
// clang-format on

struct KeyInfo {
    Key key;
    std::string_view controlName;
    std::string_view caption;  // also the key's name on the command line
    int row;
    int column;
    int columnSpan;
};

// The 4 x 4 keypad.
// clang-format off
inline constexpr std::array<KeyInfo, 15> kKeys = {{
    {Key::Digit7, "btt7", "7", 0, 0, 1},
    {Key::Digit8, "btt8", "8", 0, 1, 1},
    {Key::Digit9, "btt9", "9", 0, 2, 1},
    {Key::Clear, "bttClear", "CE", 0, 3, 1},
    {Key::Digit4, "btt4", "4", 1, 0, 1},
    {Key::Digit5, "btt5", "5", 1, 1, 1},
    {Key::Digit6, "btt6", "6", 1, 2, 1},
    {Key::Back, "bttBack", "<-", 1, 3, 1},
    {Key::Digit1, "btt1", "1", 2, 0, 1},
    {Key::Digit2, "btt2", "2", 2, 1, 1},
    {Key::Digit3, "btt3", "3", 2, 2, 1},
    {Key::Point, "bttDot", ".", 2, 3, 1},
    {Key::Digit0, "btt0", "0", 3, 0, 1},
    {Key::Sign, "bttSign", "+/-", 3, 1, 1},
    {Key::Convert, "bttEqual", "Convert", 3, 2, 2},
}};
// clang-format on

const KeyInfo& InfoOf(Key k);

// Lookups by name, for the command line.
std::optional<ConversionMode> ModeFromCliName(std::string_view name);
std::optional<Key> KeyFromCaption(std::string_view caption);

}  // namespace quelvarin
