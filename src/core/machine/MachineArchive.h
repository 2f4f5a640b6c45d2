#pragma once

#include <cstdint>

namespace tervane {

// A 32-bit picture of the screen (0x00RRGGBB per pixel, top row first).
struct ScreenPicture {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The other side of a machine's snapshot: a state file being loaded or saved. Each
// operation transfers one part in the archive's direction and returns false on failure.
class IMachineArchive {
public:
    virtual ~IMachineArchive() = default;

    virtual bool IsLoading() const = 0;
    virtual bool SavePreview(const ScreenPicture& picture) = 0;
    // R0..R7 then the PSW.
    virtual bool TransferRegisters(uint16_t (&words)[9]) = 0;
    // The 64 KiB address space as the machine keeps it.
    virtual bool TransferMemory(uint8_t* image) = 0;
    // The extended-32K variant: current page and the 32 KiB page store.
    virtual bool TransferExtendedMemory(int32_t& mappingState, uint8_t* pages) = 0;
    // The floppy variant: BASIC-paged flag, then the BASIC buffer and the save buffer.
    virtual bool TransferFloppyMemory(int32_t& mappingState, uint8_t* basic, uint8_t* saved) = 0;
};

}  // namespace tervane
