// Writes a file the user names the way the shell's ">" would, and all or
// nothing where it can: the command line's --output, the window's Save as and
// the sensors file all go through here.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

namespace quelvarin {

// Why a file could not be written: "PATH: reason", the path escaped as values
// are in messages (control bytes as \xNN).
struct UserFileError {
    std::string message;
};

// Writes `bytes` to the file at `path`:
// - an existing regular file is replaced all or nothing (a temporary file
//   beside it, renamed over it) keeping its mode, owner and group; a new file
//   gets 0666 less the umask;
// - a symbolic link is followed: its target is written so, the link stays;
//   a dangling link creates its target;
// - anything else (a FIFO, a device, /dev/stdout) is written into directly,
//   never replaced;
// - a file the user may not write is refused and left as it was; a writable
//   file in a folder the user cannot write is written in place.
// On failure it throws UserFileError and leaves no temporary file, also when
// SIGINT, SIGTERM or SIGHUP ends the program during the write.
// `lastCheck`, when given, runs once the bytes are on the disk, immediately
// before they take the file's place (or before a file written in place is
// touched): whatever it throws leaves the file as it was and goes on to the
// caller.
void WriteUserFile(const std::string& path, std::string_view bytes, const std::function<void()>& lastCheck = {});

// An advisory lock (flock) on the regular file at `path`, held for a
// read-check-write so that programs which respect such locks wait for it.
// The lock follows the file, not its name: a file replaced while waiting is
// locked anew. A file that does not exist, or that is no regular file, is not
// locked (a new file is never written over one that appeared meanwhile).
// A file this program holds locked already is not locked again (nor waited
// for). Throws UserFileError when another program holds the lock for longer
// than `patience`.
class UserFileLock {
public:
    explicit UserFileLock(const std::string& path, std::chrono::milliseconds patience = std::chrono::seconds(10));
    ~UserFileLock();
    UserFileLock(const UserFileLock&) = delete;
    UserFileLock& operator=(const UserFileLock&) = delete;

private:
    int fd_ = -1;
    std::pair<dev_t, ino_t> file_{};
};

}  // namespace quelvarin
