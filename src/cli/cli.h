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

// args excludes the program name. Reports every failure on `err` itself.
int RunCli(std::span<const std::string_view> args, Input& in, Output& out, Output& err);

}  // namespace quelvarin
