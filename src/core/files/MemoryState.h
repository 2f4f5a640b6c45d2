#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "files/StateFile.h"

namespace tervane {

class CMotherboard;

// The sound channels' output levels, kept in a snapshot so the sound resumes where it was.
// Their meaning belongs to the channels.
struct SoundLevels {
    uint16_t speaker = 0;
    uint16_t covox = 0;
};

// The PC keys held down when the snapshot was taken, so that the keyboard resumes as it was.
struct HeldKeys {
    bool control = false;
    bool shift = false;
    bool key = false;
};

// What a snapshot keeps beyond the BK's own chunks so that a loaded machine resumes
// exactly where the saved one was: the processor's and the machine's run state between
// two instructions, the shared timer prescaler, the PC keyboard's held keys and the sound
// levels. It is saved in a chunk of its own after the machine's, which readers that do not
// know it skip.
//
// Chunk data, little-endian; version 1 holds kVersion1Size bytes, and later versions only
// append fields:
//   0  u32  version
//   4  u32  flags: halt trap requested, WAIT released, halt trap after the access-violation
//           dialog, Ctrl held, Shift held, key held (bits 0..5)
//   8  u64  processor ticks not yet converted into sound units (0..74)
//  16  u64  the machine's sound units since power-on
//  24  i32  stop mode (-3..0177777)
//  28  i32  timer prescaler (1..64)
//  32  u16  word of the instruction last executed
//  34  u16  pending keyboard interrupt vector (0: none)
//  36  u16  address of the next instruction
//  38  u16  speaker level
//  40  u16  covox level
// version 2 (kVersion2Size bytes) adds:
//  42  u16  the machine's empty sockets (CMotherboard::EmptySockets)
// A machine with every socket filled is saved in version 1, as one saved with no resume
// chunk had them.
struct ResumeState {
    static constexpr uint32_t kChunkId = 0x54525600;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kVersion1Size = 42;
    static constexpr uint32_t kVersion2Size = 44;
    // Later versions add to the chunk; none will be this large.
    static constexpr uint32_t kLargestSize = 0x10000;

    uint64_t cpuTicks = 0;
    bool haltTrapRequested = false;
    bool waitReleased = false;
    uint16_t instruction = 0;
    uint16_t pendingKeyboardVector = 0;
    int32_t stopMode = -1;
    uint16_t instructionAddress = 0;
    bool haltTrapAfterDialog = false;
    int32_t timerPrescaler = 64;
    uint64_t soundUnits = 0;
    HeldKeys keys;
    SoundLevels levels;
    uint16_t emptySockets = 0;

    static ResumeState Capture(const CMotherboard& machine, HeldKeys heldKeys, SoundLevels levels);
    void Apply(CMotherboard& machine, HeldKeys& heldKeys) const;

    std::string Encode() const;
    // Empty for a version 0, a chunk shorter than its version's fields, or a value the
    // machine could not have had.
    static std::optional<ResumeState> Decode(std::span<const uint8_t> data);
};

// Saves the machine to a memory state file: the header with the machine's variant, a
// 200 x 200 preview of the screen picture, the registers, the memory, the variant's extra
// memory and the resume chunk. The file at path is replaced only by a complete new one;
// false when the machine could not be saved or the file not written.
bool SaveMemoryState(const std::string& path, CMotherboard& machine, const ScreenPicture& screen,
                     HeldKeys keys, SoundLevels levels = {});

// Loading a memory state file in two steps, because the machine to load into is built
// for the file's variant: Open checks the file and tells the variant, LoadInto fills a
// freshly built machine of that variant.
class CMemoryState {
public:
    // Opens the file and checks its header: the format word, revision exactly 10, and a
    // variant of 1 to 4. False, with nothing to load, otherwise.
    bool Open(const std::string& path);
    // The same from bytes in memory, which must outlive the loading.
    bool OpenBytes(std::span<const uint8_t> bytes);

    int Variant() const { return static_cast<int>(m_file.Variant()); }
    // What of the machine the open file lacks or holds cut short ("registers", "memory",
    // "extended memory", "floppy memory"), in the words of a message; empty when the file
    // holds all of its variant's machine, so that loading it replaces the whole machine.
    std::string MissingPart() const;

    // Loads the registers, the memory and the variant's extra memory into the machine;
    // the machine's parts stop at the first chunk that is missing or short, and what was
    // not loaded stays as the fresh machine had it. Only when all of them loaded does the
    // resume chunk, if present, restore the run state, the held keys and the levels (left
    // untouched otherwise), and the machine gets the saved one's empty sockets, so that it
    // runs the firmware of the file (which holds the whole address space) whatever firmware
    // is installed. Then the screen is redrawn from video memory. False, loading nothing,
    // when no file is open or the machine is of another variant.
    bool LoadInto(CMotherboard& machine, HeldKeys& keys, SoundLevels* levels = nullptr);

private:
    bool CheckHeader();

    CStateFile m_file;
};

}  // namespace tervane
