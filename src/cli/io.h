// Standard streams for the command line, in large blocks and checked: a read
// or write that fails is an error the caller reports, never the end of input
// or a success.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelvarin {

// A failed read or write, with the system's reason.
struct IoFailure {
    bool reading;
    std::string reason;
};

class Output {
public:
    virtual ~Output() = default;
    void put(std::string_view s) {
        if (s.size() > kBlock - used_) {
            flush();
            if (s.size() >= kBlock) return Write(s.data(), s.size());
        }
        s.copy(buffer_.get() + used_, s.size());
        used_ += s.size();
    }
    void put(char c) {
        if (used_ == kBlock) flush();
        buffer_[used_++] = c;
    }
    // Throws IoFailure when the bytes cannot be written.
    void flush() {
        const std::size_t n = used_;
        used_ = 0;
        if (n > 0) Write(buffer_.get(), n);
    }
    bool pending() const { return used_ > 0; }

protected:
    virtual void Write(const char* data, std::size_t size) = 0;

private:
    static constexpr std::size_t kBlock = std::size_t{64} * 1024;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBlock);
    std::size_t used_ = 0;
};

class Input {
public:
    virtual ~Input() = default;
    // Up to `size` bytes; 0 only at the end of the input. Throws IoFailure.
    virtual std::size_t Read(char* data, std::size_t size) = 0;
};

// A file descriptor: standard input, output or error.
class FdOutput : public Output {
public:
    explicit FdOutput(int fd) : fd_(fd) {}
    ~FdOutput() override = default;

protected:
    void Write(const char* data, std::size_t size) override;

private:
    int fd_;
};

class FdInput : public Input {
public:
    explicit FdInput(int fd) : fd_(fd) {}
    std::size_t Read(char* data, std::size_t size) override;

private:
    int fd_;
};

// In memory, for tests and benchmarks.
class StringOutput : public Output {
public:
    const std::string& text() {
        flush();
        return text_;
    }

protected:
    void Write(const char* data, std::size_t size) override { text_.append(data, size); }

private:
    std::string text_;
};

class StringInput : public Input {
public:
    explicit StringInput(std::string text) : text_(std::move(text)) {}
    std::size_t Read(char* data, std::size_t size) override {
        const std::size_t n = text_.copy(data, size, at_);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

// Writes `text` to the file the user named with --output, as the shell's ">"
// would and all or nothing where it is a regular file (WriteUserFile);
// "-" is `standardOutput`. Throws IoFailure with the escaped path and the
// reason.
void WriteOutput(std::string_view path, std::string_view text, Output& standardOutput);

// Splits an input into lines in bounded memory: each line comes back without
// its newline; a line longer than the kept prefix comes back cut, marked so.
// Before each read it flushes the results and the messages that explain
// them, so both stream out as lines come in from a person or a pipe.
class LineReader {
public:
    static constexpr std::size_t kKept = 4096;

    LineReader(Input& in, Output& results, Output& messages) : in_(in), results_(results), messages_(messages) {
        carry_.reserve(kKept);
    }

    struct Line {
        std::string_view text;  // leading spaces of a long line may be dropped
        bool cut;               // more than kKept bytes of content
    };
    std::optional<Line> Next();

private:
    void Keep(const char* from, const char* to);
    bool Refill();

    static constexpr std::size_t kBlock = std::size_t{64} * 1024;
    Input& in_;
    Output& results_;
    Output& messages_;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBlock);
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    std::string carry_;
    bool cut_ = false;
    bool pendingCr_ = false;
};

}  // namespace quelvarin
