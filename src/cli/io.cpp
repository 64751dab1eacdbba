#include "cli/io.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "files/user_file.h"

namespace quelvarin {

void FdOutput::Write(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoFailure{false, std::strerror(errno)};
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t FdInput::Read(char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) throw IoFailure{true, std::strerror(errno)};
    }
}

void WriteOutput(std::string_view path, std::string_view text, Output& standardOutput) {
    if (path == "-") {
        standardOutput.put(text);
        return;
    }
    try {
        WriteUserFile(std::string(path), text);
    } catch (const UserFileError& e) {
        throw IoFailure{false, e.message};
    }
}

bool LineReader::Refill() {
    if (ended_) return false;
    results_.flush();
    messages_.flush();
    end_ = in_.Read(buffer_.get(), kBlock);
    at_ = 0;
    ended_ = end_ == 0;
    return !ended_;
}

// Keeps the bytes of a line that spans blocks, up to kKept bytes of it; past
// that only spaces (and a last carriage return) may follow for it to fit.
void LineReader::Keep(const char* from, const char* to) {
    if (carry_.empty()) {
        while (from < to && *from == ' ') ++from;  // a run of leading spaces takes no room
    }
    const std::size_t room = kKept - carry_.size();
    const std::size_t n = std::min(room, static_cast<std::size_t>(to - from));
    carry_.append(from, n);
    for (const char* p = from + n; p < to; ++p) {
        if (pendingCr_) cut_ = true;  // a carriage return with more after it is content
        pendingCr_ = *p == '\r';
        if (*p != ' ' && *p != '\r') cut_ = true;
    }
}

std::optional<LineReader::Line> LineReader::Next() {
    carry_.clear();
    cut_ = false;
    pendingCr_ = false;
    bool any = false;
    for (;;) {
        if (at_ == end_ && !Refill()) {
            if (!any) return std::nullopt;
            return Line{carry_, cut_};  // the last line, without a newline
        }
        const char* from = buffer_.get() + at_;
        const char* to = buffer_.get() + end_;
        const auto* nl = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
        if (nl) {
            at_ = static_cast<std::size_t>(nl + 1 - buffer_.get());
            // The common case: the whole line lies in this block.
            if (!any && static_cast<std::size_t>(nl - from) <= kKept) return Line{{from, nl}, false};
            Keep(from, nl);
            return Line{carry_, cut_};
        }
        any = true;
        Keep(from, to);
        at_ = end_;
    }
}

}  // namespace quelvarin
