// The sensors the calculator converts for.
#pragma once

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace quelvarin {

enum class SensorType { K, T, J, N, E, R, S, B, C, D, A, L, PT100, PT200, PT500, PT1000 };

inline constexpr std::size_t kSensorCount = 16;

inline constexpr std::array<SensorType, kSensorCount> kAllSensors = {
    SensorType::K,     SensorType::T,     SensorType::J,     SensorType::N,     SensorType::E, SensorType::R,
    SensorType::S,     SensorType::B,     SensorType::C,     SensorType::D,     SensorType::A, SensorType::L,
    SensorType::PT100, SensorType::PT200, SensorType::PT500, SensorType::PT1000};

inline constexpr bool IsThermocouple(SensorType s) { return s < SensorType::PT100; }

// The thermocouple types come first: K to L are 0 to 11.
inline constexpr std::size_t kThermocoupleCount = 12;

inline constexpr std::array<SensorType, kThermocoupleCount> kThermocouples = {
    SensorType::K, SensorType::T, SensorType::J, SensorType::N, SensorType::E, SensorType::R,
    SensorType::S, SensorType::B, SensorType::C, SensorType::D, SensorType::A, SensorType::L};

// The index of a thermocouple type in tables of the twelve; a platinum sensor
// has none, and asking for one is a fault of the caller that stops the program.
inline std::size_t ThermocoupleIndex(SensorType s) {
    if (!IsThermocouple(s)) std::abort();
    return static_cast<std::size_t>(s);
}

// A temperature range, °C, both ends included.
struct TemperatureRange {
    double lowest;
    double highest;
};

// The range of the platinum resistance thermometers, °C.
inline constexpr int kRtdLowest = -200;
inline constexpr int kRtdHighest = 850;
inline constexpr TemperatureRange kRtdRange{kRtdLowest, kRtdHighest};

// "K", ..., "L", "PT100", "PT200", "PT500", "PT1000".
constexpr std::string_view SensorCode(SensorType s) {
    constexpr std::array<std::string_view, kSensorCount> codes = {
        "K", "T", "J", "N", "E", "R", "S", "B", "C", "D", "A", "L", "PT100", "PT200", "PT500", "PT1000"};
    return codes[static_cast<std::size_t>(s)];
}

// How messages name a sensor: "type K", ..., "PT-100", "PT-200".
inline std::string SensorName(SensorType s) {
    if (!IsThermocouple(s)) return "PT-" + std::string(SensorCode(s).substr(2));
    return "type " + std::string(SensorCode(s));
}

// The sensor a name means: its code or its name in any case, "PT-100" and
// "PT100" alike.
inline std::optional<SensorType> SensorFromName(std::string_view name) {
    std::string upper;
    for (char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (upper.starts_with("PT-")) upper.erase(2, 1);
    for (SensorType s : kAllSensors) {
        if (SensorCode(s) == upper) return s;
    }
    return std::nullopt;
}

}  // namespace quelvarin
