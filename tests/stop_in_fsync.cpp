// Preloaded into quelvarin-cli by cli_output.sh: the first fsync raises the
// signal QUELVARIN_TEST_SIGNAL names, so a stop signal lands exactly while a
// temporary file exists, with no timing involved.
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* signal = std::getenv("QUELVARIN_TEST_SIGNAL")) std::raise(std::atoi(signal));
    return real(fd);
}
