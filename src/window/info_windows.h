// The texts of the two information windows, References and About.
#pragma once

#include <array>
#include <string_view>

#include "values/sensor.h"
#include "version.h"

namespace quelvarin {

struct StandardRow {
    std::string_view code;
    std::string_view standard;
};

struct ReferencesText {
    static constexpr std::string_view caption = "References";
    static constexpr int widthTwips = 7725;
    static constexpr int heightTwips = 6315;
    static constexpr std::string_view title = "International Temperature Reference Tables";
    static constexpr std::array<std::string_view, 3> lines = {
        "This Standard is based upon the International Temperature Scale of 1990 (ITS-90).",
        "Temperatures are expressed in degrees Celsius (t90), or in \u00B0F or K, and the emf",
        "outputs in microvolts or millivolts for thermocouples and ohms for RTDs.",
    };
    static constexpr std::string_view codeHeading = "Code";
    // One row per thermocouple type, one for the platinum sensors; the same
    // texts head the reference tables.
    static constexpr std::array<StandardRow, 13> rows = {{
        {"K", "IEC 60584-1 / BS EN 60584-1"},
        {"T", "IEC 60584-1 / BS EN 60584-1"},
        {"J", "IEC 60584-1 / BS EN 60584-1"},
        {"N", "IEC 60584-1 / BS EN 60584-1"},
        {"E", "IEC 60584-1 / BS EN 60584-1"},
        {"R", "IEC 60584-1 / BS EN 60584-1"},
        {"S", "IEC 60584-1 / BS EN 60584-1"},
        {"B", "IEC 60584-1 / BS EN 60584-1"},
        {"C", "ASTM E988; tolerances ASTM E230"},
        {"D", "ASTM E988"},
        {"A", "GOST R 8.585 (type A-1)"},
        {"L", "DIN 43710"},
        {"RTD", "IEC 60751 / BS EN 60751: PT-100, PT-200, PT-500, PT-1000"},
    }};
    static constexpr std::array<std::string_view, 5> footer = {
        "Quelvarin temperature calculator",
        "Thermocouples: the reference function of each standard above",
        "Platinum RTDs: IEC 60751 Callendar-Van Dusen equation",
        "Reference tables: Help > Reference Table, or quelvarin-cli table",
        "One-degree tables: NIST Monograph 175 (ITS-90)",
    };
};

// The standard a sensor's reference function follows, as the References
// window and the reference tables name it.
constexpr std::string_view StandardOf(SensorType s) {
    const std::string_view code = IsThermocouple(s) ? SensorCode(s) : "RTD";
    for (const StandardRow& row : ReferencesText::rows) {
        if (row.code == code) return row.standard;
    }
    return "";
}

struct AboutText {
    static constexpr std::string_view caption = "About Us";
    static constexpr int widthTwips = 7035;
    static constexpr int heightTwips = 5880;
    static constexpr std::string_view heading = "Quelvarin - a calculator for temperature sensors";
    static constexpr std::array<std::string_view, 11> captions = {
        "Base-metal thermocouples: K, J, T, E, N",
        "Noble-metal thermocouples: R, S, B",
        "Refractory thermocouples: C, D, A",
        "Type L thermocouples",
        "PT-100 and PT-200 platinum resistance thermometers",
        "PT-500 and PT-1000 platinum resistance thermometers",
        "EMF to temperature",
        "Temperature to EMF",
        "Resistance to temperature",
        "Temperature to resistance",
        "Reference tables: Help > Reference Table, quelvarin-cli",
    };
    static constexpr std::array<std::string_view, 5> footer = {
        "QUELVARIN",
        "Temperature sensor calculator, version " QUELVARIN_VERSION,
        "Reference functions of ITS-90: IEC 60584-1, IEC 60751 and others",
        "Keeps no settings; writes a file only when you save a table",
        "Help > References names the standards it follows",
    };
};

// The main window's footer.
inline constexpr std::array<std::string_view, 3> kMainFooter = {
    "Thermocouple EMF and platinum RTD resistance to and from temperature",
    "ITS-90 reference functions: IEC 60584-1, IEC 60751",
    "Press F1 for the standards behind every figure",
};

inline constexpr std::string_view kMainCaption = "Quelvarin";
inline constexpr std::string_view kMainTitle = "Quelvarin (ITS-90)";

}  // namespace quelvarin
