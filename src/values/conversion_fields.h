// What a conversion procedure works on: the window's text fields and the
// selections it reads. The window owns one of these; the procedures see only it.
#pragma once

#include <cstddef>
#include <optional>

#include "values/exact_figure.h"
#include "values/sensor.h"
#include "values/text_field.h"
#include "values/units.h"

namespace quelvarin {

// The four directions of conversion, one per mode option of the window.
enum class ConversionMode { MVToTemp, TempToMV, OhmsToTemp, TempToOhms };

// Whether the mode reads its entry from txtMicrovolt (else from txtResult).
constexpr bool EntersEmfOrOhms(ConversionMode m) {
    return m == ConversionMode::MVToTemp || m == ConversionMode::OhmsToTemp;
}

// The characters the two display fields hold.
inline constexpr std::size_t kEmfFieldCapacity = 7;
inline constexpr std::size_t kTemperatureFieldCapacity = 8;

struct ConversionFields {
    TextField txtMicrovolt{kEmfFieldCapacity};       // EMF in µV or resistance in Ω
    TextField txtResult{kTemperatureFieldCapacity};  // temperature in °C
    TextField txtHide;                               // keypad's append buffer
    TextField txtMV;                                 // working storage of the conversions
    TextField txtMV1;
    TextField txtMV2;
    TextField txtConstant;

    // The figure of the output field before its last rounding, where the
    // procedure has one: the temperature read from txtMV before it is rounded
    // to two decimals, or the EMF before it is rounded to a shown figure.
    // A figure shown in another unit is formed from it.
    std::optional<double> unrounded;
    // Its exact twin, where it has one (values/exact_figure.h): the figures
    // formed from it are rounded on the exact value next to a half.
    ExactRecipe exact;
};

// The option selections a procedure reads.
struct ConversionSelection {
    bool optCent = true;  // the one unit, degrees Celsius; always selected
    SensorType sensor = SensorType::K;
    // Thermocouple reference-junction temperature, °C; 0 means no compensation.
    double referenceJunction = 0.0;
    // The unit the EMF entry was keyed in (the procedures read it in µV): the
    // resolution of the figures at a range's ends depends on it.
    EmfScale emf = EmfScale::Microvolt;
};

}  // namespace quelvarin
