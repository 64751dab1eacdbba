// The step rule of the conversion procedures, as a mechanism.
//
// A conversion is a written sequence of steps. A step whose evaluation fails
// (text that is not a number, a whole number out of range, overflow, division
// by zero) has no effect, and execution goes on with the next written step; a
// condition that cannot be evaluated counts as met. `Num` carries a number or
// the failure of its evaluation through arithmetic, `Cond` a truth value or the
// failure of its evaluation, and `Assign`/`Met` apply the rule at the step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "values/text_field.h"
#include "values/text_number.h"

namespace quelvarin {

class Num {
public:
    Num() = default;  // a failed evaluation
    Num(double v) {   // NOLINT(google-explicit-constructor): numbers enter steps freely
        if (std::isfinite(v)) value_ = v;
    }
    explicit Num(std::optional<double> v) : Num(v ? Num(*v) : Num()) {}

    bool ok() const { return value_.has_value(); }
    double value() const { return *value_; }
    const std::optional<double>& get() const { return value_; }

private:
    std::optional<double> value_;
};

inline Num operator+(Num a, Num b) { return a.ok() && b.ok() ? Num(a.value() + b.value()) : Num(); }
inline Num operator-(Num a, Num b) { return a.ok() && b.ok() ? Num(a.value() - b.value()) : Num(); }
inline Num operator*(Num a, Num b) { return a.ok() && b.ok() ? Num(a.value() * b.value()) : Num(); }
inline Num operator/(Num a, Num b) {
    if (!a.ok() || !b.ok() || b.value() == 0.0) return Num();
    return Num(a.value() / b.value());
}

inline Num Pow(Num x, double e) { return x.ok() ? Num(std::pow(x.value(), e)) : Num(); }

// A field's text read as a number.
inline Num Read(const TextField& field) { return Num(TextToNumber(field.text())); }
inline Num Read(std::string_view text) { return Num(TextToNumber(text)); }

inline Num Round(Num x, int decimals) { return x.ok() ? Num(RoundHalfEven(x.value(), decimals)) : Num(); }

// x rounded half to even to `decimals`, or to fewer where its text would not
// fit `capacity` characters; each try rounds x itself, so no digit is cut.
inline Num RoundToFit(Num x, int decimals, std::size_t capacity) {
    NumberText text;
    for (; decimals > 0; --decimals) {
        const Num figure = Round(x, decimals);
        if (!figure.ok() || NumberToText(figure.value(), text).size() <= capacity) return figure;
    }
    return Round(x, 0);
}

// The decimals RoundToFit(x, decimals, capacity) rounds x to.
inline int FitDecimals(Num x, int decimals, std::size_t capacity) {
    NumberText text;
    for (; decimals > 0; --decimals) {
        const Num figure = Round(x, decimals);
        if (!figure.ok() || NumberToText(figure.value(), text).size() <= capacity) return decimals;
    }
    return 0;
}

// An assignment step followed by a read of the field it wrote: the number
// the field's new text reads as (the field as it was read, on failure).
inline Num AssignAndRead(TextField& field, Num x) {
    if (!x.ok()) return Read(field);
    NumberText text;
    double readsAs = 0.0;
    field.set(NumberToText(x.value(), text, readsAs));
    return readsAs;
}

// A 32-bit whole number variable, or the failure to form one.
inline std::optional<std::int32_t> Whole32(Num x) {
    return x.ok() ? NumberToWhole(x.value(), WholeWidth::Bits32) : std::nullopt;
}

class Cond {
public:
    Cond() = default;  // a failed evaluation
    explicit Cond(bool v) : value_(v) {}
    bool ok() const { return value_.has_value(); }
    // The step rule: a condition that cannot be evaluated counts as met.
    bool met() const { return value_.value_or(true); }
    bool value() const { return *value_; }

private:
    std::optional<bool> value_;
};

#define QUELVARIN_NUM_COMPARE(op) \
    inline Cond operator op(Num a, Num b) { return a.ok() && b.ok() ? Cond(a.value() op b.value()) : Cond(); }
QUELVARIN_NUM_COMPARE(<)
QUELVARIN_NUM_COMPARE(<=)
QUELVARIN_NUM_COMPARE(>)
QUELVARIN_NUM_COMPARE(>=)
#undef QUELVARIN_NUM_COMPARE

// Both parts are evaluated, as one condition; failing either fails the whole.
inline Cond operator&&(Cond a, Cond b) { return a.ok() && b.ok() ? Cond(a.value() && b.value()) : Cond(); }
inline Cond operator||(Cond a, Cond b) { return a.ok() && b.ok() ? Cond(a.value() || b.value()) : Cond(); }

// An assignment step: stores the number's text, or leaves the field as it was.
inline void Assign(TextField& field, Num x) {
    NumberText text;
    if (x.ok()) field.set(NumberToText(x.value(), text));
}

}  // namespace quelvarin
