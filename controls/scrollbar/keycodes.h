#pragma once

#include <Qt>

#include <cstdint>

namespace tarvil {

// The sliders' KeyDown and KeyUp events carry the platform's virtual key codes (Page Up 33 ...
// Down 40, A 65, F1 112) and its shift mask, which is what their hosts test for. These
// translate Qt's key events.

// The virtual key code of a Qt key, or 0 for a key that has none. Digits and operators typed on the
// keypad get their keypad codes.
std::int16_t virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);

// 1 for Shift, 2 for Ctrl, 4 for Alt, added together.
std::int16_t shiftMask(Qt::KeyboardModifiers modifiers);

} // namespace tarvil
