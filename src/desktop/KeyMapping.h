#pragma once

#include <QtGlobal>
#include <Qt>
#include <optional>

#include "input/PcKey.h"

namespace tervane {

// The PC key of a Qt key event, from its key(), modifiers() and nativeScanCode(). The keypad
// modifier tells the numeric keypad from the cursor block: keypad 8 is Keypad8 with Num Lock
// on and KeypadUp with Num Lock off. Shifted symbols give their unshifted key, as on a US
// keyboard ('!' is the key 1). A letter of a non-Latin layout (a Cyrillic one) gives the key
// at its place on the keyboard, read from the scan code. With Ctrl, Pause and Scroll Lock
// give Break, as on the PC. Nothing for keys without a code (Alt, AltGr, dead keys).
std::optional<PcKey> PcKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// Whether the main window takes a key press as a command, so that it never reaches the BK:
// every key with Alt and every key of the accelerator table, whether or not its command is
// available at the moment.
bool IsWindowCommandKey(PcKey key, Qt::KeyboardModifiers modifiers);

}  // namespace tervane
