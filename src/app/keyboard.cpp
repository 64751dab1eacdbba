/*
 * Maps Qt key codes to keypad actions with a linear search over a fixed table of twenty bindings.
 * The first entry matching the key wins, and modifier keys are filtered before the search.
 */
#include "app/keyboard.h"

#include <array>

namespace quelvarin {

namespace {

// In the table, Period and Comma both press Point, Escape and Delete press Clear, and Enter,
// Return and Equal press Convert. Only Minus sets typedMinus; F9 presses Sign without it.
struct KeyBinding {
    int qtKey;
    KeyboardAction action;
};

// clang-format off
constexpr std::array<KeyBinding, 20> kBindings = {{
    {Qt::Key_0, {Key::Digit0}},     {Qt::Key_1, {Key::Digit1}},      {Qt::Key_2, {Key::Digit2}},
    {Qt::Key_3, {Key::Digit3}},     {Qt::Key_4, {Key::Digit4}},      {Qt::Key_5, {Key::Digit5}},
    {Qt::Key_6, {Key::Digit6}},     {Qt::Key_7, {Key::Digit7}},      {Qt::Key_8, {Key::Digit8}},
    {Qt::Key_9, {Key::Digit9}},     {Qt::Key_Period, {Key::Point}},  {Qt::Key_Comma, {Key::Point}},
    {Qt::Key_Backspace, {Key::Back}}, {Qt::Key_Escape, {Key::Clear}}, {Qt::Key_Delete, {Key::Clear}},
    {Qt::Key_Enter, {Key::Convert}}, {Qt::Key_Return, {Key::Convert}}, {Qt::Key_Equal, {Key::Convert}},
    {Qt::Key_Minus, {Key::Sign, true}}, {Qt::Key_F9, {Key::Sign}},
}};
// clang-format on

}  // namespace

std::optional<KeyboardAction> KeypadKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Keypad and Shift are masked off so keypad digits and shifted keys such as Shift+= still
    // count. Any Ctrl, Alt or Meta makes the press no keypad key.
    const Qt::KeyboardModifiers others = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (others != Qt::NoModifier) return std::nullopt;
    for (const KeyBinding& b : kBindings) {
        if (b.qtKey == qtKey) return b.action;
    }
    return std::nullopt;
}

}  // namespace quelvarin
