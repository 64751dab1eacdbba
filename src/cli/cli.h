// The command-line front end: drives the same window model as the desktop
// window, so scripts get exactly the figures the window shows.
#pragma once

#include <span>
#include <string_view>

#include "cli/io.h"

namespace quelvarin {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;  // some conversion showed "Error"
inline constexpr int kExitUsage = 2;
inline constexpr int kExitIo = 3;  // input or output failed

// A command that has said on standard error why it stops, ending with
// `status`.
struct Stop {
    int status;
};

// args excludes the program name. Reports every failure on `err` itself;
// when `err` cannot take the messages they are lost and the status stays
// what the command made it.
int RunCli(std::span<const std::string_view> args, Input& in, Output& out, Output& err);

}  // namespace quelvarin
