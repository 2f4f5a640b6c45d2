#pragma once

#include <cstdint>
#include <functional>

namespace tervane {

class CMotherboard;

// A firmware routine that the emulator performs itself: when the processor is about to
// enter the routine's address, the handler runs before the next instruction and may do
// the routine's whole work, changing registers, memory and PC (the monitor's tape routine,
// the floppy driver's sector transfer).
struct FirmwareTrap {
    using Handler = std::function<void(CMotherboard&)>;
    uint16_t address = 0;
    Handler handler;
};

}  // namespace tervane
