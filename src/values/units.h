// The units a technician reads temperatures and EMFs in. The conversions work
// in °C and µV; the window converts an entry into them before a conversion
// and a figure out of them after it.
#pragma once

#include <string_view>

namespace quelvarin {

enum class TemperatureUnit { Celsius, Fahrenheit, Kelvin };

// How the EMF field is read and shown.
enum class EmfScale { Microvolt, Millivolt };

// A temperature in `unit` as °C, and back.
constexpr double ToCelsius(double value, TemperatureUnit unit) {
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return (value - 32.0) / 1.8;
        case TemperatureUnit::Kelvin: return value - 273.15;
        case TemperatureUnit::Celsius: break;
    }
    return value;
}

constexpr double FromCelsius(double celsius, TemperatureUnit unit) {
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return celsius * 1.8 + 32.0;
        case TemperatureUnit::Kelvin: return celsius + 273.15;
        case TemperatureUnit::Celsius: break;
    }
    return celsius;
}

// "°C", "°F", "K".
constexpr std::string_view UnitSymbol(TemperatureUnit unit) {
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return "\u00B0F";
        case TemperatureUnit::Kelvin: return "K";
        case TemperatureUnit::Celsius: break;
    }
    return "\u00B0C";
}

// The caption of the temperature field: "Centigrade", "Fahrenheit", "Kelvin".
constexpr std::string_view UnitCaption(TemperatureUnit unit) {
    switch (unit) {
        case TemperatureUnit::Fahrenheit: return "Fahrenheit";
        case TemperatureUnit::Kelvin: return "Kelvin";
        case TemperatureUnit::Celsius: break;
    }
    return "Centigrade";
}

// The units the window shows its two fields in.
struct Units {
    TemperatureUnit temperature = TemperatureUnit::Celsius;
    EmfScale emf = EmfScale::Microvolt;
};

constexpr std::string_view UnitSymbol(EmfScale scale) { return scale == EmfScale::Millivolt ? "mV" : "\u00B5V"; }

}  // namespace quelvarin
