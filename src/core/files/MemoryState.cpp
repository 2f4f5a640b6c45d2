/*
 * Saves and restores machine snapshots, with a resume chunk that carries the run state between two
 * instructions beyond the machine's own chunks. Capture copies that state out of the processor and
 * the motherboard, Encode packs it little-endian, and Decode unpacks it and rejects out-of-range
 * values. SaveMemoryState writes the machine's chunks and then the resume chunk before committing
 * the file. Loading goes through CMemoryState: Open checks the header, and LoadInto fills a
 * machine of the same variant, applying a decoded resume chunk only when the machine's Serialize
 * reports a complete load.
 */
#include "files/MemoryState.h"

#include "common/LittleEndian.h"
#include "machine/MachineType.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// These bit positions are part of the file format; moving one makes older files read wrong.
enum ResumeFlag : uint32_t {
    kFlagHaltTrapRequested = 1u << 0,
    kFlagWaitReleased = 1u << 1,
    kFlagHaltTrapAfterDialog = 1u << 2,
    kFlagControlHeld = 1u << 3,
    kFlagShiftHeld = 1u << 4,
    kFlagKeyHeld = 1u << 5,
};

// Decode rejects a stop mode outside kLowestStopMode..kHighestStopMode.
constexpr int32_t kLowestStopMode = CMotherboard::kStopOnReturn;
constexpr int32_t kHighestStopMode = 0177777;
// The blocks below the ROM, bit n for block n as CMotherboard::EmptySockets has them.
constexpr uint16_t kRamBlocks = (1u << (CMotherboard::kRomStart >> CMotherboard::kBlockShift)) - 1;

}  // namespace

// ---------------------------------------------------------------------------------------
// The resume chunk

ResumeState ResumeState::Capture(const CMotherboard& machine, HeldKeys heldKeys, SoundLevels levels)
{
    const CCpu& cpu = machine.Cpu();
    ResumeState state;
    state.cpuTicks = cpu.GetTicks();
    state.haltTrapRequested = cpu.IsHaltTrapRequested();
    state.waitReleased = cpu.IsWaitReleased();
    state.instruction = cpu.GetInstruction();
    state.pendingKeyboardVector = machine.PendingKeyboardVector();
    state.stopMode = machine.GetStopMode();
    state.instructionAddress = machine.GetInstructionAddress();
    state.haltTrapAfterDialog = machine.IsHaltTrapAfterDialog();
    // The prescaler is a static of CMotherboard, not this machine's own value, so Apply changes it
    // for every machine.
    state.timerPrescaler = CMotherboard::TimerPrescaler();
    state.soundUnits = machine.Ticks();
    state.keys = heldKeys;
    state.levels = levels;
    state.emptySockets = machine.EmptySockets();
    return state;
}

void ResumeState::Apply(CMotherboard& machine, HeldKeys& heldKeys) const
{
    CCpu& cpu = machine.Cpu();
    cpu.SetTicks(cpuTicks);
    cpu.SetHaltTrapRequest(haltTrapRequested);
    cpu.SetWaitReleased(waitReleased);
    cpu.SetInstruction(instruction);
    machine.SetPendingKeyboardVector(pendingKeyboardVector);
    machine.SetStopMode(stopMode);
    machine.SetInstructionAddress(instructionAddress);
    machine.SetHaltTrapAfterDialog(haltTrapAfterDialog);
    CMotherboard::SetTimerPrescaler(timerPrescaler);
    machine.SetSoundUnits(soundUnits);
    machine.SetEmptySockets(emptySockets);
    // The held keys go back to the caller, not into the machine.
    heldKeys = keys;
}

std::string ResumeState::Encode() const
{
    uint32_t flags = 0;
    if (haltTrapRequested) flags |= kFlagHaltTrapRequested;
    if (waitReleased) flags |= kFlagWaitReleased;
    if (haltTrapAfterDialog) flags |= kFlagHaltTrapAfterDialog;
    if (keys.control) flags |= kFlagControlHeld;
    if (keys.shift) flags |= kFlagShiftHeld;
    if (keys.key) flags |= kFlagKeyHeld;

    // A machine with every socket filled is saved as version 1, as before sockets could
    // be empty.
    std::string data;
    // The version also picks the layout: with no empty socket it is 1 and the trailing u16 is left
    // out, giving 42 bytes; otherwise it is kVersion with 44 bytes.
    AppendLittleEndian(data, emptySockets == 0 ? uint32_t{1} : kVersion);
    AppendLittleEndian(data, flags);
    AppendLittleEndian(data, cpuTicks);
    AppendLittleEndian(data, soundUnits);
    // Signed values are stored as their 32-bit pattern and cast back in Decode, so -1 round-trips
    // as 0xFFFFFFFF.
    AppendLittleEndian(data, static_cast<uint32_t>(stopMode));
    AppendLittleEndian(data, static_cast<uint32_t>(timerPrescaler));
    AppendLittleEndian(data, instruction);
    AppendLittleEndian(data, pendingKeyboardVector);
    AppendLittleEndian(data, instructionAddress);
    AppendLittleEndian(data, levels.speaker);
    AppendLittleEndian(data, levels.covox);
    // Appended last, so every earlier field keeps the offset a version 1 reader expects.
    if (emptySockets != 0) AppendLittleEndian(data, emptySockets);
    return data;
}

std::optional<ResumeState> ResumeState::Decode(std::span<const uint8_t> data)
{
    // Data shorter than version 1's fields fails whatever its version; version 0 fails, version 2
    // and up need 44 bytes, and bytes beyond those are ignored.
    if (data.size() < kVersion1Size) return std::nullopt;
    const uint8_t* const bytes = data.data();
    const uint32_t version = GetLittleEndian<uint32_t>(bytes);
    if (version == 0 || (version >= 2 && data.size() < kVersion2Size)) return std::nullopt;

    ResumeState state;
    const uint32_t flags = GetLittleEndian<uint32_t>(bytes + 4);
    state.haltTrapRequested = flags & kFlagHaltTrapRequested;
    state.waitReleased = flags & kFlagWaitReleased;
    state.haltTrapAfterDialog = flags & kFlagHaltTrapAfterDialog;
    state.keys.control = flags & kFlagControlHeld;
    state.keys.shift = flags & kFlagShiftHeld;
    state.keys.key = flags & kFlagKeyHeld;
    state.cpuTicks = GetLittleEndian<uint64_t>(bytes + 8);
    state.soundUnits = GetLittleEndian<uint64_t>(bytes + 16);
    state.stopMode = static_cast<int32_t>(GetLittleEndian<uint32_t>(bytes + 24));
    state.timerPrescaler = static_cast<int32_t>(GetLittleEndian<uint32_t>(bytes + 28));
    state.instruction = GetLittleEndian<uint16_t>(bytes + 32);
    state.pendingKeyboardVector = GetLittleEndian<uint16_t>(bytes + 34);
    state.instructionAddress = GetLittleEndian<uint16_t>(bytes + 36);
    state.levels.speaker = GetLittleEndian<uint16_t>(bytes + 38);
    state.levels.covox = GetLittleEndian<uint16_t>(bytes + 40);
    // A version 1 chunk leaves emptySockets at 0, meaning every socket is filled.
    if (version >= 2) state.emptySockets = GetLittleEndian<uint16_t>(bytes + 42);

    // Values the machine never holds between two instructions would stall or upset it;
    // the empty sockets are those of ROM, never RAM's.
    if (state.cpuTicks >= CMotherboard::kTicksPerSoundUnit || state.stopMode < kLowestStopMode ||
        state.stopMode > kHighestStopMode || state.timerPrescaler < 1 || state.timerPrescaler > CMotherboard::kTimerPrescalerPeriod ||
        (state.emptySockets & kRamBlocks) != 0)
        return std::nullopt;
    // At this point, cpuTicks is below kTicksPerSoundUnit, the prescaler lies in
    // 1..kTimerPrescalerPeriod, and the socket mask shares no bit with kRamBlocks.
    return state;
}

// ---------------------------------------------------------------------------------------
// Saving

bool SaveMemoryState(const std::string& path, CMotherboard& machine, const ScreenPicture& screen,
                     HeldKeys keys, SoundLevels levels)
{
    CStateFile file;
    // The machine type becomes the file's variant, which CheckHeader later accepts only within
    // kMachineBasic..kMachineFloppy.
    file.SetVariant(static_cast<uint32_t>(machine.GetType()));
    // A failure here returns before the resume chunk and Commit, so the file at path is not
    // replaced.
    if (!file.Open(path, false) || !machine.Serialize(file, screen)) return false;
    const std::string resume = ResumeState::Capture(machine, keys, levels).Encode();
    // The && skips Commit when the resume chunk could not be written.
    return file.WriteChunk(ResumeState::kChunkId, {reinterpret_cast<const uint8_t*>(resume.data()), resume.size()}) &&
           file.Commit();
}

// ---------------------------------------------------------------------------------------
// Loading

bool CMemoryState::Open(const std::string& path) { return m_file.Open(path, true) && CheckHeader(); }

bool CMemoryState::OpenBytes(std::span<const uint8_t> bytes) { return m_file.OpenBytes(bytes) && CheckHeader(); }

bool CMemoryState::CheckHeader()
{
    const uint32_t variant = m_file.Variant();
    // The revision must match exactly; a file of any other revision is refused, not converted.
    if (m_file.Revision() == CStateFile::kRevision && variant >= kMachineBasic && variant <= kMachineFloppy)
        return true;
    // Closing leaves the file not open, so a later LoadInto refuses to load anything from it.
    m_file.Close();
    return false;
}

std::string CMemoryState::MissingPart() const
{
    // Reports the first missing or short part; the extended and floppy memories are checked only
    // for their own variants.
    if (!m_file.HasChunkData(CStateFile::kChunkRegisters, CStateFile::kRegistersDataSize)) return "registers";
    if (!m_file.HasChunkData(CStateFile::kChunkMemory, CStateFile::kMemoryDataSize)) return "memory";
    if (Variant() == kMachineExtended32 &&
        !m_file.HasChunkData(CStateFile::kChunkExtendedMemory, CStateFile::kExtendedMemoryDataSize))
        return "extended memory";
    if (Variant() == kMachineFloppy &&
        !m_file.HasChunkData(CStateFile::kChunkFloppyMemory, CStateFile::kFloppyMemoryDataSize))
        return "floppy memory";
    return {};
}

bool CMemoryState::LoadInto(CMotherboard& machine, HeldKeys& keys, SoundLevels* levels)
{
    if (!m_file.IsOpen() || machine.GetType() != Variant()) return false;
    // complete is false when some chunk was missing or short; the parts read before it stay
    // loaded.
    const bool complete = machine.Serialize(m_file, ScreenPicture{});
    // The next instruction is where the loaded PC points, unless the resume chunk says more.
    machine.SetInstructionAddress(machine.Cpu().GetReg(CCpu::kPC));
    if (complete) {
        // kLargestSize bounds how much of the chunk is read.
        const std::optional<std::vector<uint8_t>> data = m_file.ReadChunk(ResumeState::kChunkId, ResumeState::kLargestSize);
        // A missing chunk, a failed read and a rejected Decode all take the else branch.
        if (const std::optional<ResumeState> resume = data ? ResumeState::Decode(*data) : std::nullopt) {
            resume->Apply(machine, keys);
            if (levels) *levels = resume->levels;
        } else {
            machine.SetEmptySockets(0);  // saved before sockets could be empty
        }
    }
    // The redraw and the true result come for partial loads too; callers can use MissingPart
    // beforehand to tell whether the file holds the whole machine.
    machine.RefreshScreen();
    return true;
}

}  // namespace tervane
