#pragma once

#include <Qt>

#include <cstdint>

namespace tarvil {

// Hosts of the sliders receive key events with the classic virtual key codes (Page Up 33 ...
// Down 40, A 65, F1 112) and the classic shift mask. These translate Qt's key events.

// The classic code of a Qt key, or 0 for a key that has none. Digits and operators typed on the
// keypad get their keypad codes.
std::int16_t classicKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// 1 for Shift, 2 for Ctrl, 4 for Alt, added together.
std::int16_t classicShift(Qt::KeyboardModifiers modifiers);

} // namespace tarvil
