#include "window/controls.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quelvarin {

const SensorInfo& InfoOf(SensorType s) {
    return *std::find_if(kSensorOptions.begin(), kSensorOptions.end(),
                         [s](const SensorInfo& i) { return i.sensor == s; });
}

const KeyInfo& InfoOf(Key k) {
    return *std::find_if(kKeys.begin(), kKeys.end(), [k](const KeyInfo& i) { return i.key == k; });
}

std::optional<ConversionMode> ModeFromCliName(std::string_view name) {
    for (const ModeInfo& m : kModes) {
        if (m.cliName == name) return m.mode;
    }
    return std::nullopt;
}

std::optional<SensorType> SensorFromName(std::string_view name) {
    std::string upper;
    for (char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // "PT-100" as the sensor is written, "PT100" as its code.
    if (upper.starts_with("PT-")) upper.erase(2, 1);
    for (SensorType s : kAllSensors) {
        if (SensorCode(s) == upper) return s;
    }
    return std::nullopt;
}

std::optional<Key> KeyFromCaption(std::string_view caption) {
    for (const KeyInfo& k : kKeys) {
        if (k.caption == caption) return k.key;
    }
    return std::nullopt;
}

}  // namespace quelvarin
