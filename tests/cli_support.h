// Runs the command line in process, as a script sees it: the status and both
// streams.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"

namespace quelvarin::testing_support {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline CliRun Cli(std::vector<std::string_view> args, const std::string& input = "") {
    StringInput in(input);
    StringOutput out, err;
    const int status = RunCli(args, in, out, err);
    return {status, out.text(), err.text()};
}

}  // namespace quelvarin::testing_support
