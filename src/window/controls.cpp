/*
 * Looks things up in the constant tables of controls.h: by sensor or key, by the command-line name
 * of a mode, and by a key's caption. It also words what a mode takes and gives in the chosen
 * units.
 */
#include "window/controls.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quelvarin {

const SensorInfo& InfoOf(SensorType s) {
    // The result is dereferenced without an end check, so every SensorType passed must have a row
    // in kSensorOptions.
    return *std::find_if(kSensorOptions.begin(), kSensorOptions.end(),
                         [s](const SensorInfo& i) { return i.sensor == s; });
}

const KeyInfo& InfoOf(Key k) {
    return *std::find_if(kKeys.begin(), kKeys.end(), [k](const KeyInfo& i) { return i.key == k; });
}

std::optional<ConversionMode> ModeFromCliName(std::string_view name) {
    // An exact, case-sensitive match on cliName. An unknown name gives nullopt.
    for (const ModeInfo& m : kModes) {
        if (m.cliName == name) return m.mode;
    }
    return std::nullopt;
}

std::string ModeDescription(ConversionMode mode, const Units& units) {
    const std::string emf = units.emf == EmfScale::Millivolt ? "EMF in millivolts (mV)" : "EMF in microvolts (\u00B5V)";
    const std::string ohms = "resistance in ohms (\u03A9)";
    const std::string temperature = "temperature (" + std::string(UnitSymbol(units.temperature)) + ")";
    // Raises the first ASCII letter, so "temperature (°F)" becomes "Temperature (°F)". The EMF
    // text already begins in capitals and is not passed through it.
    auto capital = [](std::string s) {
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    };
    switch (mode) {
        case ConversionMode::MVToTemp: return emf + " to " + temperature;
        case ConversionMode::TempToMV: return capital(temperature) + " to " + emf;
        case ConversionMode::OhmsToTemp: return capital(ohms) + " to " + temperature;
        case ConversionMode::TempToOhms: return capital(temperature) + " to " + ohms;
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

std::optional<Key> KeyFromCaption(std::string_view caption) {
    for (const KeyInfo& k : kKeys) {
        // Compared exactly, so "CE" and "<-" match but "ce" does not.
        if (k.caption == caption) return k.key;
    }
    return std::nullopt;
}

}  // namespace quelvarin
