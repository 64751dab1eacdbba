// The computer keyboard as data: which keypad key each key presses.
#pragma once

#include <optional>

#include <Qt>

#include "window/controls.h"

namespace quelvarin {

// The keypad key a key press stands for, if any. Modifiers other than the
// numeric pad's are not keypad keys.
std::optional<Key> KeypadKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

}  // namespace quelvarin
