#pragma once

// Key numbers of the PC keyboard as the keyboard translation knows them: the Windows
// virtual-key codes, onto which the desktop program maps its own key events. Letters and
// digits are their upper-case ASCII codes ('A', '0') and have no names here.
namespace tervane::vk {

inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kClear = 0x0C;  // keypad 5 with Num Lock off
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kPause = 0x13;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPageUp = 0x21;
inline constexpr int kPageDown = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int kNumpad0 = 0x60;  // keypad digits with Num Lock on: kNumpad0 + digit
inline constexpr int kF1 = 0x70;       // F1..F12: kF1 + n - 1
inline constexpr int kSemicolon = 0xBA;
inline constexpr int kEquals = 0xBB;
inline constexpr int kComma = 0xBC;
inline constexpr int kMinus = 0xBD;
inline constexpr int kPeriod = 0xBE;
inline constexpr int kSlash = 0xBF;
inline constexpr int kBackQuote = 0xC0;
inline constexpr int kLeftBracket = 0xDB;
inline constexpr int kBackslash = 0xDC;
inline constexpr int kRightBracket = 0xDD;
inline constexpr int kQuote = 0xDE;

}  // namespace tervane::vk
