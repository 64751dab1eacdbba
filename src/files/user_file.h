// Writes a file the user names the way the shell's ">" would, and all or
// nothing where it can: the command line's --output, the window's Save as and
// the sensors file all go through here.
#pragma once

#include <string>
#include <string_view>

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
void WriteUserFile(const std::string& path, std::string_view bytes);

}  // namespace quelvarin
