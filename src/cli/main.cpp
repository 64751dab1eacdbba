#include <new>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    quelvarin::FdInput in(STDIN_FILENO);
    quelvarin::FdOutput out(STDOUT_FILENO);
    quelvarin::FdOutput err(STDERR_FILENO);
    try {
        return quelvarin::RunCli(args, in, out, err);
    } catch (const std::bad_alloc&) {
        static constexpr std::string_view kMessage = "quelvarin-cli: out of memory\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kMessage.data(), kMessage.size());
        return quelvarin::kExitIo;
    }
}
