// The texts of the two information windows, References and About.
#pragma once

#include <array>
#include <string_view>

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
        "Temperatures are expressed in degrees Celsius(t90) and the emf outputs in",
        "Microvolts for Thermocouple and Ohms for RTD.",
    };
    static constexpr std::string_view codeHeading = "Code";
    static constexpr std::array<StandardRow, 9> rows = {{
        {"K", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 4 : 1996"},
        {"T", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 5 : 1996"},
        {"J", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 3 : 1996"},
        {"N", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 8 : 1996"},
        {"E", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 6 : 1996"},
        {"R", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 2 : 1996"},
        {"S", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 1 : 1996"},
        {"B", "TO IEC 584.1 : 1995 / BS EN 60584.1 Part 7 : 1996"},
        {"RTD", "TO ITS-90 AND BS EN 60751:1996/IEC 751:1983"},
    }};
    static constexpr std::array<std::string_view, 5> footer = {
        "Quelvarin temperature calculator",
        "Thermocouples: IEC 60584-1 reference functions on ITS-90",
        "Platinum RTDs: IEC 60751 Callendar-Van Dusen equation",
        "Types C, D, A and L: built-in coefficient sets",
        "One-degree tables: NIST Monograph 175 (ITS-90)",
    };
};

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
        "PT-100 platinum resistance thermometers",
        "PT-200 platinum resistance thermometers",
        "EMF to temperature",
        "Temperature to EMF",
        "Resistance to temperature",
        "Temperature to resistance",
        "Whole-degree reference tables (quelvarin-cli)",
    };
    static constexpr std::array<std::string_view, 5> footer = {
        "QUELVARIN",
        "Temperature sensor calculator, version " QUELVARIN_VERSION,
        "Reference functions of ITS-90, IEC 60584-1 and IEC 60751",
        "Keeps no settings and reads or writes no files",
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
