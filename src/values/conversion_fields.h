// What a conversion procedure works on: the window's text fields and the
// selections it reads. The window owns one of these; the procedures see only it.
#pragma once

#include <optional>

#include "values/sensor.h"
#include "values/text_field.h"

namespace quelvarin {

// The four directions of conversion, one per mode option of the window.
enum class ConversionMode { MVToTemp, TempToMV, OhmsToTemp, TempToOhms };

// Whether the mode reads its entry from txtMicrovolt (else from txtResult).
constexpr bool EntersEmfOrOhms(ConversionMode m) {
    return m == ConversionMode::MVToTemp || m == ConversionMode::OhmsToTemp;
}

struct ConversionFields {
    TextField txtMicrovolt{7};  // EMF in µV or resistance in Ω
    TextField txtResult{8};     // temperature in °C
    TextField txtHide;          // keypad's append buffer
    TextField txtMV;            // working storage of the conversions
    TextField txtMV1;
    TextField txtMV2;
    TextField txtConstant;

    // The figure of the output field before its last rounding, where the
    // procedure has one: the temperature read from txtMV before it is rounded
    // to two decimals, or the EMF before it is rounded to a shown figure.
    // A figure shown in another unit is formed from it.
    std::optional<double> unrounded;
};

// The option selections a procedure reads.
struct ConversionSelection {
    bool optCent = true;  // the one unit, degrees Celsius; always selected
    SensorType sensor = SensorType::K;
    // Thermocouple reference-junction temperature, °C; 0 means no compensation.
    double referenceJunction = 0.0;
};

}  // namespace quelvarin
