#pragma once

#include <optional>

namespace tervane {

// The lights of the PC keyboard's lock keys.
struct LockKeyLights {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
};

// The lights as the window system shows them; nothing where it cannot tell (no X11 display).
std::optional<LockKeyLights> ReadLockKeyLights();

}  // namespace tervane
