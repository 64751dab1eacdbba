#include "files/user_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "explain/why_error.h"

namespace quelvarin {

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
    throw UserFileError{EscapeText(path) + ": " + std::strerror(error)};
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// 0, or the errno of the write that failed; short writes are continued.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The temporary file a signal handler removes. Its name is written before it
// is armed, and both happen with the signals blocked in this thread.
std::array<char, PATH_MAX + 1> gTemporary{};
volatile std::sig_atomic_t gArmed = 0;
volatile std::sig_atomic_t gInterrupted = 0;

// The signals that end a program by default and that a user sends to stop a
// write: their handler removes the temporary file first.
constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, kStopSignals.size()> gPrevious{};

extern "C" void RemoveTemporaryAndStop(int signal) {
    const int savedErrno = errno;
    if (gArmed) {
        ::unlink(gTemporary.data());
        gArmed = 0;
    }
    gInterrupted = 1;
    // The disposition from before the write, run as soon as this returns (the
    // signal is blocked until then): by default the end of the program.
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (kStopSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
    }
    ::raise(signal);
    errno = savedErrno;
}

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    return set;
}

// Blocks the stop signals in this thread while a temporary file is created,
// renamed or removed, so the handler never sees it half armed.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = StopSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
};

// For the duration of one write: SIGXFSZ ignored, so passing the file-size
// limit is the write's EFBIG error rather than a core dump with a temporary
// file left; the stop signals remove the temporary file first. A signal the
// program ignores stays ignored.
class SignalGuard {
public:
    SignalGuard() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &fileSizeBefore_);
        gInterrupted = 0;
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            ::sigaction(kStopSignals[i], nullptr, &gPrevious[i]);
            installed_[i] = gPrevious[i].sa_handler != SIG_IGN;
            if (!installed_[i]) continue;
            struct sigaction handler {};
            handler.sa_handler = RemoveTemporaryAndStop;
            handler.sa_mask = StopSignalSet();
            ::sigaction(kStopSignals[i], &handler, nullptr);
        }
    }
    ~SignalGuard() {
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            if (installed_[i]) ::sigaction(kStopSignals[i], &gPrevious[i], nullptr);
        }
        ::sigaction(SIGXFSZ, &fileSizeBefore_, nullptr);
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    struct sigaction fileSizeBefore_ {};
    std::array<bool, kStopSignals.size()> installed_{};
};

// A temporary file in `directory` with a short name of its own (".qv-" and
// six letters), so a target name as long as the system allows still works.
// Removed when dropped unless renamed into place.
class Temporary {
public:
    // fd() is -1 and error() says why when it cannot be made. `mode` goes
    // through the umask.
    Temporary(const std::string& directory, mode_t mode) {
        static unsigned long counter = 0;
        constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                                   (static_cast<unsigned long long>(::getpid()) << 32) ^
                                   (++counter * 0x9E3779B97F4A7C15ULL);
            std::string name = directory + "/.qv-";
            for (int i = 0; i < 6; ++i, x /= kLetters.size()) name += kLetters[x % kLetters.size()];
            if (name.size() >= gTemporary.size()) {
                error_ = ENAMETOOLONG;
                return;
            }
            const SignalsHeld held;
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
            if (fd_ >= 0) {
                name.copy(gTemporary.data(), name.size());
                gTemporary[name.size()] = '\0';
                gArmed = 1;
                return;
            }
            error_ = errno;
            if (error_ != EEXIST) return;
        }
    }
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        const SignalsHeld held;
        if (gArmed) ::unlink(gTemporary.data());
        gArmed = 0;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }
    const char* name() const { return gTemporary.data(); }

    // Writes, flushes to the disk and closes; 0 or the errno.
    int Finish(std::string_view bytes) {
        int error = WriteAll(fd_, bytes);
        // A file system that cannot sync (EINVAL) has nothing more to flush.
        if (error == 0 && ::fsync(fd_) != 0 && errno != EINVAL) error = errno;
        if (::close(fd_) != 0 && error == 0) error = errno;
        fd_ = -1;
        if (error == 0 && gInterrupted) error = EINTR;  // the handler removed it
        return error;
    }

    // Moves it to `target`: over what is there, or only where nothing is.
    // 0 or the errno.
    int Rename(const std::string& target, bool replace) {
        const SignalsHeld held;
        if (!gArmed) return EINTR;
        int result = 0;
        if (replace) {
            result = ::rename(name(), target.c_str());
        } else {
            result = ::renameat2(AT_FDCWD, name(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
            // A file system without it: a hard link fails just as well where
            // a file appeared meanwhile.
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                result = ::link(name(), target.c_str());
                if (result == 0) ::unlink(name());
            }
        }
        if (result != 0) return errno;
        gArmed = 0;
        return 0;
    }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Writes into what is already there: a FIFO, a device, or a regular file
// that cannot be replaced (truncated first, as ">" does).
void WriteInto(const std::string& path, int fd, std::string_view bytes, bool close,
               const std::function<void()>& lastCheck) {
    if (lastCheck) {
        try {
            lastCheck();
        } catch (...) {
            if (close) ::close(fd);
            throw;
        }
    }
    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (error == 0 && S_ISREG(st.st_mode) && close && ::ftruncate(fd, 0) != 0) error = errno;
    if (error == 0) error = WriteAll(fd, bytes);
    if (close && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) Fail(path, error);
}

void OpenAndWriteInto(const std::string& path, const std::string& target, std::string_view bytes,
                      const std::function<void()>& lastCheck) {
    // No O_CREAT: the node exists; a FIFO waits for its reader, as with ">".
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail(path, errno);
    WriteInto(path, fd, bytes, true, lastCheck);
}

// The descriptor a /proc/self/fd/N link names (/dev/stdout, /dev/fd/1):
// written at its offset, as standard output is, never reopened from the
// start.
std::optional<int> OwnDescriptor(const std::string& link) {
    const std::string directory = DirectoryOf(link);
    struct statfs fs {};
    if (::statfs(directory.c_str(), &fs) != 0 || fs.f_type != PROC_SUPER_MAGIC) return std::nullopt;
    char real[PATH_MAX];
    if (!::realpath(directory.c_str(), real)) return std::nullopt;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
    const std::string_view where(real);
    if (!where.starts_with(own) || !where.ends_with("/fd")) return std::nullopt;
    const std::string name = link.substr(link.rfind('/') + 1);
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoi(name);
}

bool OnProc(const std::string& link) {
    struct statfs fs {};
    return ::statfs(DirectoryOf(link).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::string ReadLink(const std::string& path, const std::string& link) {
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    if (n < 0) Fail(path, errno);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

void WriteNew(const std::string& path, const std::string& target, std::string_view bytes,
              const std::function<void()>& lastCheck) {
    // 0666 through the umask (and a default ACL): what ">" would create.
    Temporary temporary(DirectoryOf(target), 0666);
    if (temporary.fd() < 0) Fail(path, temporary.error());
    int error = temporary.Finish(bytes);
    if (error == 0 && lastCheck) lastCheck();
    // Never over a file that appeared meanwhile: it is not ours to replace.
    if (error == 0) error = temporary.Rename(target, false);
    if (error != 0) Fail(path, error);
}

void ReplaceRegular(const std::string& path, const std::string& target, const struct stat& st, std::string_view bytes,
                    const std::function<void()>& lastCheck) {
    // The permission is the file's, as with ">": opening it for writing
    // (without truncating) asks the system exactly that.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) Fail(path, errno);
    // Private until it has the file's owner and mode.
    Temporary temporary(DirectoryOf(target), 0600);
    if (temporary.fd() < 0) {
        const int error = temporary.error();
        // A folder the user cannot write: in place, as ">" would, though then
        // not all or nothing.
        if (error == EACCES || error == EPERM) return WriteInto(path, fd, bytes, true, lastCheck);
        ::close(fd);
        Fail(path, error);
    }
    // Owner before mode: a change of owner clears the set-user-ID bit. Where
    // the owner cannot be kept (another user's file the user may write), the
    // file is written in place rather than given away.
    if (::fchown(temporary.fd(), st.st_uid, st.st_gid) != 0) {
        const int error = errno;
        if (error == EPERM) return WriteInto(path, fd, bytes, true, lastCheck);
        ::close(fd);
        Fail(path, error);
    }
    int error = ::fchmod(temporary.fd(), st.st_mode & 07777) == 0 ? 0 : errno;
    if (error == 0) error = temporary.Finish(bytes);
    if (error == 0 && lastCheck) {
        try {
            lastCheck();
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    if (error == 0) error = temporary.Rename(target, true);
    ::close(fd);
    if (error != 0) Fail(path, error);
}

}  // namespace

void WriteUserFile(const std::string& path, std::string_view bytes, const std::function<void()>& lastCheck) {
    // One write at a time: the signal handlers know one temporary file.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    const SignalGuard guard;
    if (path.empty()) Fail(path, ENOENT);
    std::string target = path;
    // Follows a chain of links to what it names (the kernel's limit is 40).
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            const int error = errno;
            if (error != ENOENT) Fail(path, error);
            if (target.back() == '/') Fail(path, EISDIR);  // "dir/" names no file to create
            return WriteNew(path, target, bytes, lastCheck);
        }
        if (S_ISLNK(st.st_mode)) {
            if (links >= 40) Fail(path, ELOOP);
            // The links of /proc name open files and pipes rather than paths.
            if (OnProc(target)) {
                if (const auto fd = OwnDescriptor(target)) return WriteInto(path, *fd, bytes, false, lastCheck);
                return OpenAndWriteInto(path, target, bytes, lastCheck);
            }
            const std::string link = ReadLink(path, target);
            if (link.starts_with('/')) {
                target = link;
            } else {
                target = DirectoryOf(target);
                target += '/';
                target += link;
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) Fail(path, EISDIR);
        if (!S_ISREG(st.st_mode)) return OpenAndWriteInto(path, target, bytes, lastCheck);
        return ReplaceRegular(path, target, st, bytes, lastCheck);
    }
}

namespace {

// The files this program holds locked: a second lock on one of them (the
// command line locks the file from its read to its save, and the save locks
// it too) is the same lock, not a wait for itself.
std::mutex gLocksHeld;
std::set<std::pair<dev_t, ino_t>> gLocked;

}  // namespace

UserFileLock::UserFileLock(const std::string& path, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Not blocking: a FIFO would wait here for a writer.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;  // nothing to lock; the write says what is wrong
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return;
        }
        {
            const std::lock_guard guard(gLocksHeld);
            if (gLocked.contains({held.st_dev, held.st_ino})) {
                ::close(fd);
                return;
            }
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) {
                // A file system without locks: the checks before the write
                // are all there is.
                ::close(fd);
                return;
            }
            // Held elsewhere (or no lock to be had just now, ENOLCK): wait.
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                throw UserFileError{EscapeText(path) +
                                    (error == EWOULDBLOCK
                                         ? ": another program holds it locked while it writes; try again"
                                         : ": cannot lock it: " + std::string(std::strerror(error)))};
            }
            ::usleep(20000);
        }
        // Replaced while waiting: the lock is on a file no longer there.
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
            const std::lock_guard guard(gLocksHeld);
            gLocked.insert({held.st_dev, held.st_ino});
            fd_ = fd;
            file_ = {held.st_dev, held.st_ino};
            return;
        }
        ::close(fd);
    }
}

UserFileLock::~UserFileLock() {
    if (fd_ < 0) return;
    const std::lock_guard guard(gLocksHeld);
    gLocked.erase(file_);
    ::close(fd_);  // closing lets the lock go
}

}  // namespace quelvarin
