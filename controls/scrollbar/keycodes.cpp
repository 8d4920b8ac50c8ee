/*
 * Turns Qt key events into the virtual key codes and shift mask that the sliders' key events
 * carry. virtualKeyCode tries the keypad table first, but only when Qt reports the keypad
 * modifier. It then tries the digit, letter and function-key ranges, then the Named table, and
 * gives 0 when nothing matches. shiftMask adds one bit per modifier. Neither keeps state; both
 * read only the two constant tables.
 */
#include "scrollbar/keycodes.h"

namespace tarvil {
namespace {

// A Qt key number and its virtual key code; one code may appear under several Qt keys, as with
// both symbols of a punctuation key.
struct KeyPair
{
    int qt;
    std::int16_t code;
};

// Keys whose code does not follow from a range below. Punctuation uses the codes of the US
// layout, where both symbols on one key share a code.
constexpr KeyPair Named[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},      {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},        {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},        {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},        {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},     {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},        {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},       {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},        {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The keypad's own codes for what Qt reports as ordinary keys with the keypad modifier.
constexpr KeyPair Keypad[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

} // namespace

std::int16_t virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        // Keypad digits map to 96 and up: Qt::Key_7 with the keypad modifier gives 96 + 7 = 103.
        // Keypad keys missing from both checks here fall through to the ordinary lookups below.
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<std::int16_t>(96 + (qtKey - Qt::Key_0));
        for (const KeyPair &k : Keypad)
            if (k.qt == qtKey)
                return k.code;
    }
    // Ordinary digits start at 48, so Qt::Key_5 gives 53.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<std::int16_t>(48 + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<std::int16_t>(65 + (qtKey - Qt::Key_A));
    // F1 gives 112 and F24 gives 112 + 23 = 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::int16_t>(112 + (qtKey - Qt::Key_F1));
    for (const KeyPair &k : Named)
        if (k.qt == qtKey)
            return k.code;
    // ScrollBar::paneKey raises no KeyDown or KeyUp for a 0.
    return 0;
}

std::int16_t shiftMask(Qt::KeyboardModifiers modifiers)
{
    // Shift with Ctrl gives 1 | 2 = 3; Meta and the keypad modifier add nothing.
    std::int16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::AltModifier)
        mask |= 4;
    return mask;
}

} // namespace tarvil
