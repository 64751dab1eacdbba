// The table of commands: a new command is one file cmd_NAME.cpp defining its
// Command, its declaration here and its row in kCommands.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/cli.h"
#include "cli/io.h"
#include "cli/options.h"

namespace quelvarin {

// The streams a command reads and writes.
struct Streams {
    Input& in;
    Output& out;
    Output& err;
};

struct Command {
    std::string_view name;
    // After "quelvarin-cli ": "convert [OPTIONS] MODE SENSOR ...", lines
    // separated by '\n'.
    std::string_view usage;
    // What it does, a few lines, for the top-level usage and its --help.
    std::string_view help;
    std::span<const OptionSpec> options;
    std::size_t positionalCount;  // arguments before the values
    // Choices and notes after the options in its --help ("MODE: ...").
    std::string_view notes;
    int (*run)(const ParsedArgs& args, Streams& io);
};

extern const Command kConvertCommand;      // cmd_convert.cpp
extern const Command kFitCommand;          // cmd_fit.cpp
extern const Command kKeysCommand;         // cmd_keys.cpp
extern const Command kTableCommand;        // cmd_table.cpp
extern const Command kToleranceCommand;    // cmd_tolerance.cpp
extern const Command kSensorsCommand;      // cmd_sensors.cpp
extern const Command kLoopCommand;         // cmd_loop.cpp
extern const Command kSensitivityCommand;  // cmd_sensitivity.cpp
extern const Command kUncertaintyCommand;  // cmd_uncertainty.cpp
extern const Command kCurvesCommand;       // cmd_curves.cpp
extern const Command kCalibrateCommand;    // cmd_calibrate.cpp

// In the order the usage lists them.
inline constexpr const Command* kCommands[] = {
    &kConvertCommand, &kKeysCommand,        &kTableCommand,       &kToleranceCommand, &kSensorsCommand,   &kFitCommand,
    &kLoopCommand,    &kSensitivityCommand, &kUncertaintyCommand, &kCurvesCommand,    &kCalibrateCommand,
};

}  // namespace quelvarin
