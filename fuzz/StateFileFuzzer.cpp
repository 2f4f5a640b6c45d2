// Loads arbitrary bytes as a state file: first as the bare container (as tape files and
// the preview use it), then as a memory state into a machine of its variant, which then
// runs a little on whatever it was given.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "files/MemoryState.h"
#include "files/StateFile.h"
#include "machine/Motherboard.h"
#include "variants/MachineFactory.h"

using namespace tervane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);

    CStateFile file;
    if (file.OpenBytes(bytes)) {
        file.ReadPreview();
        for (const CStateFile::ChunkEntry& entry : file.Directory()) file.ReadChunk(entry.id);
    }

    CMemoryState state;
    if (!state.OpenBytes(bytes)) return 0;
    CMotherboard::SetTimerPrescaler(64);
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(state.Variant());
    HeldKeys keyboard;
    SoundLevels levels;
    machine->Run();
    state.LoadInto(*machine, keyboard, &levels);
    machine->RunSlice(64);
    return 0;
}
