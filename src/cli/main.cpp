#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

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

// A standard stream the program was started without is opened on
// /dev/null the wrong way round, so that using it still fails (EBADF) as
// before, and no file the program opens takes its number: messages or
// results can then never land in a file being written.
void HoldClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    // Past the file-size limit (ulimit -f) a write to standard output fails
    // with EFBIG, reported as status 3 as --output reports it, rather than
    // killing the program with SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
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
