// Preloaded into quelvarin-cli by the shell tests: the first fsync raises the
// signal QUELVARIN_TEST_SIGNAL names, so a stop signal lands exactly while a
// temporary file exists, and runs the shell command QUELVARIN_TEST_IN_FSYNC
// names, so another program writes the file exactly while a save is under
// way; no timing involved.
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* signal = std::getenv("QUELVARIN_TEST_SIGNAL")) std::raise(std::atoi(signal));
    static bool ran = false;
    if (const char* command = std::getenv("QUELVARIN_TEST_IN_FSYNC"); command && !ran) {
        ran = true;
        if (std::system(command) != 0) return -1;
    }
    return real(fd);
}
