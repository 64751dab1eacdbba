#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"

namespace {

constexpr std::string_view kOutOfMemory = "quelvarin-cli: out of memory\n";

// A little memory kept from the start and given back at the first failed
// allocation, so that the std::bad_alloc that follows can still be thrown
// (the exception itself needs memory) and reported: without it, an address
// space already full ends the program in std::terminate.
void* gReserve = nullptr;

void ReleaseReserve() {
    std::free(gReserve);
    gReserve = nullptr;
    std::set_new_handler(nullptr);  // the next failure throws
}

int OutOfMemory() {
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kOutOfMemory.data(), kOutOfMemory.size());
    return quelvarin::kExitIo;
}

}  // namespace

int main(int argc, char** argv) {
    // Below malloc's mmap threshold, so freeing it leaves it to the heap.
    gReserve = std::malloc(std::size_t{64} * 1024);
    if (!gReserve) return OutOfMemory();
    std::set_new_handler(ReleaseReserve);
    try {
        std::vector<std::string_view> args(argv + 1, argv + argc);
        quelvarin::FdInput in(STDIN_FILENO);
        quelvarin::FdOutput out(STDOUT_FILENO);
        quelvarin::FdOutput err(STDERR_FILENO);
        return quelvarin::RunCli(args, in, out, err);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}
