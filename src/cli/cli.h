// The command-line front end: drives the same window model as the desktop
// window, so scripts get exactly the figures the window shows.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace quelvarin {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;  // some conversion showed "Error"
inline constexpr int kExitUsage = 2;

// args excludes the program name.
int RunCli(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace quelvarin
