// Text fields and text flags: every value of the calculator lives as text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quelvarin {

// The number of characters of a UTF-8 text; a byte that starts no valid
// character counts as one.
std::size_t CharacterCount(std::string_view text);

// The length in bytes of the first `count` characters of a UTF-8 text.
std::size_t PrefixBytes(std::string_view text, std::size_t count);

// A text with an optional capacity. Every write keeps at most `capacity`
// characters; the cut is silent, exactly as a fixed-width entry box behaves.
class TextField {
public:
    static constexpr std::size_t kUnlimited = static_cast<std::size_t>(-1);

    explicit TextField(std::size_t capacity = kUnlimited) : capacity_(capacity) {}

    const std::string& text() const { return text_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return text_.empty(); }

    void set(std::string_view text) {
        // A text no longer in bytes than the capacity fits whatever it holds.
        const std::size_t bytes = text.size() <= capacity_ ? text.size() : PrefixBytes(text, capacity_);
        text_.resize(bytes);
        text.copy(text_.data(), bytes);
    }
    void clear() { text_.clear(); }

    // Whether `text` could be written without losing characters.
    bool fits(std::string_view text) const { return text.size() <= capacity_ || CharacterCount(text) <= capacity_; }

private:
    std::size_t capacity_;
    std::string text_;
};

// A flag held as the text "True" or "False"; it reads as true only for "True".
class TextFlag {
public:
    bool get() const { return text_ == "True"; }
    void set(bool value) {
        if (get() != value) text_ = value ? "True" : "False";  // set at every conversion, rarely changed
    }
    const std::string& text() const { return text_; }

private:
    std::string text_ = "False";
};

}  // namespace quelvarin
