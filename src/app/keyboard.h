// The computer keyboard as data: which keypad key each key presses.
#pragma once

#include <optional>

#include <Qt>

#include "window/controls.h"

namespace quelvarin {

struct KeyboardAction {
    Key button;               // the on-screen key it presses visibly
    bool typedMinus = false;  // the minus key: a sign before the digits too
};

// The keypad key a key press stands for, if any. Modifiers other than the
// numeric pad's are not keypad keys.
std::optional<KeyboardAction> KeypadKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace quelvarin
