#pragma once

#include <cstdint>

namespace tervane {

// A key of the PC keyboard, as the front-end delivers it to the BK's keyboard. Keys with the
// same meaning in two places are distinct keys: the cursor block and the numeric keypad,
// Enter and the keypad's Enter. The punctuation keys are named by their place on a US
// keyboard. The runs A..Z, Digit0..Digit9, F1..F24 and Keypad0..Keypad9 are contiguous.
enum class PcKey : uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Semicolon, Equals, Comma, Minus, Period, Slash, BackQuote, LeftBracket, Backslash, RightBracket, Quote,
    Key102,  // between left Shift and Z on a 102-key keyboard
    Backspace, Tab, Enter, Shift, Control,
    Pause,
    Break,  // Ctrl+Pause or Ctrl+Scroll Lock
    CapsLock, Escape, Space, PrintScreen, Help, Super, Menu, NumLock, ScrollLock,
    // The cursor block.
    Insert, Delete, Home, End, PageUp, PageDown, Left, Up, Right, Down,
    // The numeric keypad: its digits with Num Lock on, its cursor keys with Num Lock off
    // (KeypadClear is its 5), and the keys that do not depend on Num Lock.
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadInsert, KeypadDelete, KeypadHome, KeypadEnd, KeypadPageUp, KeypadPageDown,
    KeypadLeft, KeypadUp, KeypadRight, KeypadDown, KeypadClear,
    KeypadMultiply, KeypadAdd, KeypadSubtract, KeypadDecimal, KeypadDivide, KeypadEnter,
};

inline constexpr int kPcKeyCount = static_cast<int>(PcKey::KeypadEnter) + 1;

// The key n places after `first` in one of the contiguous runs.
constexpr PcKey PcKeyAfter(PcKey first, int n) { return static_cast<PcKey>(static_cast<int>(first) + n); }

}  // namespace tervane
