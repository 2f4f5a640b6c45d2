/*
 * Tests the saving and loading of machine snapshots in the chunked memory-state format. Helpers
 * walk and rebuild the container by hand: a 12-byte header of three little-endian longs (format
 * word, revision, variant), then chunks whose size counts their own 8-byte id and size. Tests save
 * a machine with SaveMemoryState and read the bytes back. They then reorder, drop, truncate or
 * corrupt chunks, load the result through CMemoryState::OpenBytes and LoadInto into a fresh
 * machine of the file's variant, and compare what StateOf captures. The ResumeState tests encode
 * and decode the resume chunk on its own, and the last test shows that a resumed machine runs on
 * tick for tick like the saved one.
 */
#include "files/MemoryState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/Motherboard.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "variants/MachineFactory.h"
#include "variants/MotherboardExt32.h"
#include "variants/MotherboardFdd.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A resume chunk as saved for a fresh machine: its 8-byte id and size plus the version 1 body, as
// the variant 1 file size test confirms.
constexpr uint32_t kResumeChunkSize = 8 + ResumeState::kVersion1Size;
// Each size counts its 8-byte chunk header, so the registers' 26 hold 18 bytes (nine words) and
// the memory's 65544 hold 64 KiB.
constexpr uint32_t kPartFileSize = 12 + 160048 + 26 + 65544;  // variant 1 without the resume chunk

// Little-endian 32-bit read: bytes 00 00 01 00 at offset 0 give 0x00010000, the expected format
// word.
uint32_t LongAt(const Bytes& bytes, size_t offset)
{
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 | uint32_t{bytes[offset + 2]} << 16 |
           uint32_t{bytes[offset + 3]} << 24;
}

// Inverse of LongAt; writing 9 at offset 4 turns the revision into 9 for the refusal cases.
void PutLongAt(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A reader of the plain container that knows nothing of the resume chunk: it walks the
// chunks by their sizes, as any reader of the format does.
struct RawChunk {
    uint32_t id;
    uint32_t size;
    Bytes data;
};

// Starts past the 12-byte header. A size below 8 ends the walk, because such a chunk cannot hold
// its own header and size 0 would never move the offset. A size running past the end also ends it,
// so a truncated file yields only its whole chunks.
std::vector<RawChunk> WalkChunks(const Bytes& file)
{
    std::vector<RawChunk> chunks;
    size_t offset = 12;
    while (offset + 8 <= file.size()) {
        const uint32_t id = LongAt(file, offset), size = LongAt(file, offset + 4);
        if (size < 8 || offset + size > file.size()) break;
        chunks.push_back({id, size, Bytes(file.begin() + ptrdiff_t(offset + 8), file.begin() + ptrdiff_t(offset + size))});
        offset += size;
    }
    return chunks;
}

// Writes each chunk's stored size, not 8 plus the data's length, so callers must keep the two in
// step; the 12-byte header, variant included, is copied from file.
Bytes Assemble(const Bytes& file, const std::vector<RawChunk>& chunks)
{
    Bytes out(file.begin(), file.begin() + 12);
    for (const RawChunk& chunk : chunks) {
        out.resize(out.size() + 8);
        PutLongAt(out, out.size() - 8, chunk.id);
        PutLongAt(out, out.size() - 4, chunk.size);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    }
    return out;
}

// A file that cannot be opened gives an empty vector.
Bytes ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Everything of a machine that a snapshot is to carry.
struct MachineState {
    Bytes memory;
    std::vector<uint16_t> registers;  // R0..R7, PSW
    // Ticks the processor owes; a machine loaded without a resume chunk has 0 here.
    uint64_t cpuTicks;
    uint64_t soundUnits;
    uint16_t instructionAddress;
    // Read from a static of CMotherboard, so it is shared by every machine in the process; tests
    // that change it put it back.
    int32_t prescaler;
    // The defaulted equality compares every field, so one EXPECT_EQ checks the whole state.
    bool operator==(const MachineState&) const = default;
};

// Reads all 65536 addresses one byte at a time and appends the PSW after R0..R7, giving nine
// register words to match the registers chunk's 18 bytes.
MachineState StateOf(const CMotherboard& machine)
{
    MachineState state{Bytes(0x10000), {}, machine.Cpu().GetTicks(), machine.Ticks(),
                       machine.GetInstructionAddress(), CMotherboard::TimerPrescaler()};
    for (uint32_t address = 0; address < 0x10000; ++address) state.memory[address] = machine.PeekByte(address);
    for (int n = 0; n < 8; ++n) state.registers.push_back(machine.Cpu().GetReg(n));
    state.registers.push_back(machine.GetPSW());
    return state;
}

// Fills what the snapshot's machine chunks hold with values a fresh machine does not have.
void Scribble(CMotherboard& machine, uint8_t seed)
{
    // Even addresses only, each getting address * 3 + seed: seed 5 gives 5 at 0, 11 at 2 and 17 at
    // 4, so neighbouring words differ and a shifted load would show.
    for (uint32_t address = 0; address < 0x10000; address += 2)
        machine.PokeWord(address, static_cast<uint16_t>(address * 3 + seed));
    // R0..R7 become 01000 + 2n + seed, so R7 is 01016 + seed; the PSW is then set to 0217.
    for (int n = 0; n < 8; ++n) machine.Cpu().SetReg(n, static_cast<uint16_t>(01000 + 2 * n + seed));
    machine.SetPSW(0217);
}

class MemoryStateTest : public testing::Test {
protected:
    void SetUp() override { m_dir = test::MakeTempDir("tervane-memorystate"); }
    void TearDown() override
    {
        // Owner permissions come back first, because FailedSaveLeavesTheOldFile makes the folder
        // read-only and may leave by GTEST_SKIP before restoring them; errors are ignored so a
        // missing folder does not fail TearDown.
        std::error_code ignored;
        fs::permissions(m_dir, fs::perms::owner_all, ignored);
        fs::remove_all(m_dir, ignored);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    Bytes Save(CMotherboard& machine, SoundLevels levels = {})
    {
        // The file name is always the same, so each Save overwrites the last, and the bytes
        // returned are those read back from disk.
        const std::string path = PathOf("state.msf");
        EXPECT_TRUE(SaveMemoryState(path, machine, m_screen.View(), m_keyboard, levels));
        return ReadFile(path);
    }

    // A fresh machine of the file's variant with the file loaded into it; null when the
    // file is refused.
    std::unique_ptr<CMotherboard> Load(const Bytes& file, HeldKeys& keyboard, SoundLevels* levels = nullptr)
    {
        // The variant comes from the file header, so each file loads into a machine of its own
        // kind; a failing LoadInto is reported, but the machine is still returned.
        CMemoryState state;
        if (!state.OpenBytes(file)) return nullptr;
        std::unique_ptr<CMotherboard> machine = CreateMotherboard(state.Variant());
        EXPECT_TRUE(state.LoadInto(*machine, keyboard, levels));
        return machine;
    }
    std::unique_ptr<CMotherboard> Load(const Bytes& file)
    {
        HeldKeys keyboard;
        return Load(file, keyboard);
    }

    fs::path m_dir;
    // A 512 by 512 picture of one colour, passed to every save as the screen the preview is made
    // from.
    RgbPicture m_screen{512, 512, std::vector<uint32_t>(512 * 512, 0x406080)};
    HeldKeys m_keyboard;
};

// ---------------------------------------------------------------------------------------
// The saved file

class MemoryStateLayout : public MemoryStateTest, public testing::WithParamInterface<int> {};

TEST_P(MemoryStateLayout, ChunksComeInOrderWithTheirExactSizes)
{
    const int variant = GetParam();
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(variant);
    const Bytes file = Save(*machine);

    // Every file starts with preview (2), registers (1) and memory (0). The extended variant adds
    // chunk 4 and the floppy variant chunk 3, and in all four variants the resume chunk comes
    // last.
    std::vector<std::pair<uint32_t, uint32_t>> expected = {{2, 160048}, {1, 26}, {0, 65544}};
    if (variant == kMachineExtended32) expected.push_back({4, 32780});
    if (variant == kMachineFloppy) expected.push_back({3, 49164});
    expected.push_back({ResumeState::kChunkId, kResumeChunkSize});

    std::vector<std::pair<uint32_t, uint32_t>> actual;
    size_t total = 12;
    for (const RawChunk& chunk : WalkChunks(file)) {
        actual.push_back({chunk.id, chunk.size});
        total += chunk.size;
    }
    EXPECT_EQ(actual, expected);
    // The chunk sizes add up to the whole file, so nothing trails the last chunk.
    EXPECT_EQ(file.size(), total);
    // Header: format word 0x00010000, revision 10, then the variant number.
    EXPECT_EQ(LongAt(file, 0), 0x00010000u);
    EXPECT_EQ(LongAt(file, 4), 10u);
    EXPECT_EQ(LongAt(file, 8), uint32_t(variant));
}

INSTANTIATE_TEST_SUITE_P(Variants, MemoryStateLayout, testing::Values(1, 2, 3, 4));

TEST_F(MemoryStateTest, Variant1FileIsThePlainLayoutPlusTheResumeChunk)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    EXPECT_EQ(Save(*machine).size(), kPartFileSize + kResumeChunkSize);
    // 12 + 160048 + 26 + 65544 = 225630, which pins the plain layout's size.
    EXPECT_EQ(kPartFileSize, 225630u);
}

// A reader of the plain format skips the resume chunk and finds the machine's parts.
TEST_F(MemoryStateTest, PlainReaderFindsRegistersAndMemoryPastTheResumeChunk)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    Scribble(*machine, 5);
    const MachineState saved = StateOf(*machine);
    std::vector<RawChunk> chunks = WalkChunks(Save(*machine));
    // Put the resume chunk first, where a plain reader meets it before anything else.
    std::rotate(chunks.begin(), chunks.end() - 1, chunks.end());
    ASSERT_EQ(chunks.front().id, ResumeState::kChunkId);

    Bytes registers, memory;
    for (const RawChunk& chunk : chunks) {
        if (chunk.id == 1) registers = chunk.data;
        if (chunk.id == 0) memory = chunk.data;
    }
    ASSERT_EQ(registers.size(), 18u);
    // The registers chunk holds nine little-endian words in StateOf's order: R0..R7, then the PSW.
    for (int n = 0; n < 9; ++n) EXPECT_EQ(registers[2 * n] | registers[2 * n + 1] << 8, saved.registers[size_t(n)]);
    EXPECT_EQ(memory, saved.memory);
}

TEST_F(MemoryStateTest, SavedPreviewIsTheAveragedScreen)
{
    // The top half is red and the bottom half blue, with x % 4 putting 0..3 into the low blue
    // bits, so the stored preview must match MakePreview's output exactly and not merely its
    // colours.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) m_screen.pixels[size_t(y) * 512 + size_t(x)] = (y < 256 ? 0xFF0000 : 0x0000FF) | x % 4;
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    const Bytes file = Save(*machine);
    CStateFile reader;
    ASSERT_TRUE(reader.OpenBytes(file));
    const std::optional<RgbPicture> preview = reader.ReadPreview();
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->pixels, MakePreview(m_screen.View()).pixels);
    // The preview's first row comes from the red half and row 199 from the blue half.
    EXPECT_EQ(preview->At(0, 0) & 0xFF0000, 0xFF0000u);
    EXPECT_EQ(preview->At(0, 199) & 0xFF, 0xFFu);
}

// ---------------------------------------------------------------------------------------
// Loading

TEST_F(MemoryStateTest, LoadRestoresRegistersMemoryAndExtendedPages)
{
    auto machine = std::make_unique<CMotherboardExt32>();
    Scribble(*machine, 9);
    // 012345 goes into the window on the page current at creation, then 054321 into page 1 at the
    // same window address.
    machine->WriteWord(CMotherboardExt32::kWindowStart, 012345);
    machine->SelectPage(1);
    machine->WriteWord(CMotherboardExt32::kWindowStart, 054321);
    const MachineState saved = StateOf(*machine);
    const Bytes pages(machine->PageStore(), machine->PageStore() + 0x8000);

    std::unique_ptr<CMotherboard> loaded = Load(Save(*machine));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetType(), kMachineExtended32);
    auto& extended = static_cast<CMotherboardExt32&>(*loaded);
    // The selected page is restored, not only the bytes of the page store.
    EXPECT_EQ(extended.CurrentPage(), 1);
    EXPECT_EQ(Bytes(extended.PageStore(), extended.PageStore() + 0x8000), pages);
    EXPECT_EQ(StateOf(*loaded), saved);
    // Selecting page 3 shows 012345 again, so the first write went to page 3 and the contents of a
    // page survive the paging.
    extended.SelectPage(3);
    EXPECT_EQ(extended.PeekWord(CMotherboardExt32::kWindowStart), 012345);
}

TEST_F(MemoryStateTest, LoadRestoresTheFloppyVariantsBuffersAndPaging)
{
    auto machine = std::make_unique<CMotherboardFdd>();
    // Extra RAM from kExtraRamStart up to kFloppyRomStart gets address XOR 0125252, so each word
    // is distinct.
    for (uint16_t address = CMotherboardFdd::kExtraRamStart; address < CMotherboardFdd::kFloppyRomStart; address += 2)
        machine->WriteWord(address, static_cast<uint16_t>(address ^ 0125252));
    // Writing the BASIC page bits to the control register pages BASIC in over the extra RAM
    // written above.
    machine->WriteWord(CMotherboardFdd::kRegFloppyControl, CMotherboardFdd::kBasicPageBits);
    ASSERT_TRUE(machine->IsBasicPaged());
    const MachineState saved = StateOf(*machine);

    std::unique_ptr<CMotherboard> loaded = Load(Save(*machine));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetType(), kMachineFloppy);
    auto& floppy = static_cast<CMotherboardFdd&>(*loaded);
    EXPECT_TRUE(floppy.IsBasicPaged());
    // Both buffers, kBasicSize bytes each, must equal the saved machine's.
    EXPECT_TRUE(std::equal(floppy.SaveBuffer(), floppy.SaveBuffer() + CMotherboardFdd::kBasicSize, machine->SaveBuffer()));
    EXPECT_TRUE(std::equal(floppy.BasicBuffer(), floppy.BasicBuffer() + CMotherboardFdd::kBasicSize, machine->BasicBuffer()));
    EXPECT_EQ(StateOf(*loaded), saved);
    // Paging BASIC out brings back the extra RAM as it was.
    floppy.WriteWord(CMotherboardFdd::kRegFloppyControl, 0);
    EXPECT_EQ(floppy.PeekWord(CMotherboardFdd::kExtraRamStart), CMotherboardFdd::kExtraRamStart ^ 0125252);
}

TEST_F(MemoryStateTest, HeaderRefusalsLoadNothing)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    const Bytes good = Save(*machine);
    // Each case patches one long of a good file: revisions 9, 11 and 0 around the valid 10,
    // variants outside 1..4 (0xFFFFFFFF being -1 when read as signed), and a wrong format word.
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"revision 9", 4, 9},   {"revision 11", 4, 11}, {"revision 0", 4, 0},
        {"variant 0", 8, 0},    {"variant 5", 8, 5},    {"variant -1", 8, 0xFFFFFFFF},
        {"format word", 0, 0x00010001},
    };
    for (const auto& c : cases) {
        Bytes file = good;
        PutLongAt(file, c.offset, c.value);
        CMemoryState state;
        EXPECT_FALSE(state.OpenBytes(file)) << c.what;
        HeldKeys keyboard;
        std::unique_ptr<CMotherboard> target = CreateMotherboard(kMachineBasic);
        // LoadInto on a state whose OpenBytes failed refuses too, and word 0 of the target keeps a
        // fresh machine's 0.
        EXPECT_FALSE(state.LoadInto(*target, keyboard)) << c.what;
        EXPECT_EQ(target->PeekWord(0), 0) << c.what;
    }
}

TEST_F(MemoryStateTest, MissingFileIsRefused)
{
    CMemoryState state;
    // The same object opens a real file after a failed open, so a refusal leaves it usable.
    EXPECT_FALSE(state.Open(PathOf("absent.msf")));
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    const std::string path = PathOf("state.msf");
    ASSERT_TRUE(SaveMemoryState(path, *machine, m_screen.View(), m_keyboard));
    EXPECT_TRUE(state.Open(path));
    EXPECT_EQ(state.Variant(), kMachineBasic);
}

TEST_F(MemoryStateTest, MachineOfAnotherVariantIsLeftAlone)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineExtended32);
    Scribble(*machine, 1);
    const Bytes file = Save(*machine);
    CMemoryState state;
    ASSERT_TRUE(state.OpenBytes(file));
    std::unique_ptr<CMotherboard> other = CreateMotherboard(kMachineBasic);
    HeldKeys keyboard;
    // An extended-32 file is refused by a variant 1 machine, whose word 0 stays unchanged.
    EXPECT_FALSE(state.LoadInto(*other, keyboard));
    EXPECT_EQ(other->PeekWord(0), 0);
}

TEST_F(MemoryStateTest, HeaderWithoutChunksLoadsAsTheFreshMachine)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineExtended32);
    Scribble(*machine, 3);
    const Bytes file = Save(*machine);
    std::unique_ptr<CMotherboard> fresh = CreateMotherboard(kMachineExtended32);
    const MachineState expected = StateOf(*fresh);
    // Only the 12-byte header: the load succeeds, and the machine equals a freshly created one of
    // that variant.
    std::unique_ptr<CMotherboard> loaded = Load(Bytes(file.begin(), file.begin() + 12));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), kMachineExtended32);
    EXPECT_EQ(StateOf(*loaded), expected);
}

// The machine's parts load in turn and stop at the first one the file lacks; the resume
// chunk counts only after all of them.
TEST_F(MemoryStateTest, MissingChunkStopsTheMachinesPartsThere)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineExtended32);
    Scribble(*machine, 7);
    // Nonzero ticks and page 2 tell the resume and page chunks apart from a fresh machine, which
    // has 0 ticks and page 3.
    machine->Cpu().SetTicks(42);
    static_cast<CMotherboardExt32&>(*machine).SelectPage(2);
    const MachineState saved = StateOf(*machine);
    const MachineState fresh = StateOf(*CreateMotherboard(kMachineExtended32));
    const Bytes file = Save(*machine);
    const std::vector<RawChunk> chunks = WalkChunks(file);

    // Each row drops one chunk id and names the parts that still load. Parts load in the order
    // registers, memory, pages, resume and stop at the first one missing: without registers
    // nothing loads, and without memory only the registers do.
    const struct {
        uint32_t dropped;
        bool registers, memory, pages, resume;
    } cases[] = {
        {2, true, true, true, true},    // the preview is not read back
        {1, false, false, false, false},
        {0, true, false, false, false},
        {4, true, true, false, false},
        {ResumeState::kChunkId, true, true, true, false},
    };
    for (const auto& c : cases) {
        std::vector<RawChunk> kept;
        std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(kept),
                     [&](const RawChunk& chunk) { return chunk.id != c.dropped; });
        // Assemble keeps the original header, so only the chunk list differs between cases.
        std::unique_ptr<CMotherboard> loaded = Load(Assemble(file, kept));
        ASSERT_NE(loaded, nullptr);
        const MachineState state = StateOf(*loaded);
        EXPECT_EQ(state.registers, c.registers ? saved.registers : fresh.registers) << "without " << c.dropped;
        EXPECT_EQ(state.memory, c.memory ? saved.memory : fresh.memory) << "without " << c.dropped;
        EXPECT_EQ(static_cast<CMotherboardExt32&>(*loaded).CurrentPage(), c.pages ? 2 : 3) << "without " << c.dropped;
        EXPECT_EQ(state.cpuTicks, c.resume ? 42u : 0u) << "without " << c.dropped;
        // The next instruction is the resume chunk's, or else the loaded PC's.
        EXPECT_EQ(state.instructionAddress, c.resume ? saved.instructionAddress : state.registers[7])
            << "without " << c.dropped;
    }
}

TEST_F(MemoryStateTest, ChunksLoadInAnyOrderAndTheFirstOfAnIdCounts)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    Scribble(*machine, 11);
    const MachineState saved = StateOf(*machine);
    const Bytes file = Save(*machine);
    std::vector<RawChunk> chunks = WalkChunks(file);
    // Reversed, the resume chunk comes first and the preview last, yet every part still loads.
    std::reverse(chunks.begin(), chunks.end());
    std::unique_ptr<CMotherboard> loaded = Load(Assemble(file, chunks));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(StateOf(*loaded), saved);

    // A second registers chunk after the first, and an unknown chunk before both.
    std::vector<RawChunk> doubled = WalkChunks(file);
    // A copy of the registers chunk with every byte set to 0x77 goes last, and an unknown id 12345
    // goes first; the first registers chunk wins, and the unknown one is passed over by its size.
    RawChunk other = *std::find_if(doubled.begin(), doubled.end(), [](const RawChunk& c) { return c.id == 1; });
    std::fill(other.data.begin(), other.data.end(), 0x77);
    doubled.push_back(other);
    // Size 8 + 3, so the written size agrees with its three data bytes.
    doubled.insert(doubled.begin(), RawChunk{12345, 8 + 3, {1, 2, 3}});
    loaded = Load(Assemble(file, doubled));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(StateOf(*loaded), saved);
}

TEST_F(MemoryStateTest, BadChunkSizesLoadOnlyWhatPrecedesThem)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    Scribble(*machine, 13);
    machine->Cpu().SetTicks(5);
    const MachineState saved = StateOf(*machine);
    const MachineState fresh = StateOf(*CreateMotherboard(kMachineBasic));
    const Bytes file = Save(*machine);
    // Chunk starts: the preview ends at 12 + 160048, and the registers take 26 bytes more.
    const size_t registersAt = 12 + 160048, memoryAt = registersAt + 26;

    // A memory chunk that claims more than the file holds still gives its 64 KiB, but the
    // chunks after it are lost.
    for (uint32_t size : {65545u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        Bytes past = file;
        PutLongAt(past, memoryAt + 4, size);
        std::unique_ptr<CMotherboard> loaded = Load(past);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(StateOf(*loaded).registers, saved.registers) << size;
        EXPECT_EQ(StateOf(*loaded).memory, saved.memory) << size;
        EXPECT_EQ(StateOf(*loaded).cpuTicks, 0u) << size;
    }
    // Cut inside the memory, the chunk is refused whatever it claims.
    Bytes cut(file.begin(), file.begin() + ptrdiff_t(memoryAt + 8 + 0x8000));
    PutLongAt(cut, memoryAt + 4, 0xFFFFFFFF);
    std::unique_ptr<CMotherboard> loaded = Load(cut);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(StateOf(*loaded).registers, saved.registers);
    EXPECT_EQ(StateOf(*loaded).memory, fresh.memory);
    // Sizes 0 and 7 are below the 8-byte chunk header, so reading stops at the registers chunk and
    // the whole machine stays fresh.
    for (uint32_t size : {0u, 7u}) {
        Bytes below = file;
        PutLongAt(below, registersAt + 4, size);  // what follows the preview is no chunk
        std::unique_ptr<CMotherboard> reloaded = Load(below);
        ASSERT_NE(reloaded, nullptr);
        EXPECT_EQ(StateOf(*reloaded), fresh) << size;
    }
}

// Every prefix of a saved file: the header opens from 12 bytes on, the registers load once
// their chunk is whole and the memory once its chunk is; nothing is read beyond the prefix.
TEST_F(MemoryStateTest, EveryTruncationLoadsOnlyWholeChunks)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    Scribble(*machine, 17);
    const Bytes file = Save(*machine);
    const size_t registersEnd = 12 + 160048 + 26, memoryEnd = registersEnd + 65544;
    // Two probes: R0 is set by the registers chunk, and the word at 0177776 lies inside the memory
    // chunk's 64 KiB.
    const uint16_t savedR0 = machine->Cpu().GetReg(0), savedWord = machine->PeekWord(0177776);

    // One target for every length, put back whenever something loaded into it.
    std::unique_ptr<CMotherboard> target = CreateMotherboard(kMachineBasic);
    // Every prefix length of a file over 225 thousand bytes is tried, so one machine is reused
    // instead of creating one per length.
    for (size_t length = 0; length <= file.size(); ++length) {
        const std::span<const uint8_t> prefix(file.data(), length);
        CMemoryState state;
        // CMemoryState opens any prefix of 12 bytes or more.
        ASSERT_EQ(state.OpenBytes(prefix), length >= 12) << length;
        CStateFile archive;
        if (!archive.OpenBytes(prefix)) continue;
        // Serialize is driven straight from a CStateFile with an empty screen picture, so the
        // machine's own reading is checked without CMemoryState.
        target->Serialize(archive, ScreenPicture{});
        ASSERT_EQ(target->Cpu().GetReg(0) == savedR0, length >= registersEnd) << length;
        ASSERT_EQ(target->PeekWord(0177776) == savedWord, length >= memoryEnd) << length;
        // Zeroing both probes after every length makes each check see only what that prefix
        // loaded.
        target->Cpu().SetReg(0, 0);
        target->PokeWord(0177776, 0);
    }
}

TEST_F(MemoryStateTest, TruncationsAroundChunkEndsLoadThroughTheSessionPath)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    Scribble(*machine, 19);
    machine->Cpu().SetTicks(33);
    const MachineState saved = StateOf(*machine);
    const MachineState fresh = StateOf(*CreateMotherboard(kMachineBasic));
    const Bytes file = Save(*machine);
    const size_t previewEnd = 12 + 160048, registersEnd = previewEnd + 26, memoryEnd = registersEnd + 65544;

    // Each chunk boundary is probed one byte before, at and after it; lengths under 12 refuse the
    // file.
    for (size_t end : {size_t{12}, previewEnd, registersEnd, memoryEnd, file.size()}) {
        for (size_t length : {end - 1, end, end + 1}) {
            if (length > file.size()) continue;
            std::unique_ptr<CMotherboard> loaded = Load(Bytes(file.begin(), file.begin() + ptrdiff_t(length)));
            if (length < 12) {
                EXPECT_EQ(loaded, nullptr);
                continue;
            }
            ASSERT_NE(loaded, nullptr) << length;
            const MachineState state = StateOf(*loaded);
            EXPECT_EQ(state.registers, length >= registersEnd ? saved.registers : fresh.registers) << length;
            EXPECT_EQ(state.memory, length >= memoryEnd ? saved.memory : fresh.memory) << length;
            // The resume chunk ends the file, so only the whole file brings back the 33 ticks.
            EXPECT_EQ(state.cpuTicks, length == file.size() ? 33u : 0u) << length;
        }
    }
}

TEST_F(MemoryStateTest, LoadingRedrawsTheScreenFromVideoMemory)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    Scribble(*machine, 23);
    const Bytes file = Save(*machine);
    CMemoryState state;
    ASSERT_TRUE(state.OpenBytes(file));
    std::unique_ptr<CMotherboard> target = CreateMotherboard(kMachineBasic);
    test::CRecordingDevice screen;
    target->AttachScreen(&screen);
    HeldKeys keyboard;
    ASSERT_TRUE(state.LoadInto(*target, keyboard));
    // 020000 words (8192) from 040000 are written to the screen, then the scroll register once:
    // 8193 writes.
    ASSERT_EQ(screen.Writes().size(), 020000u + 1);
    EXPECT_EQ(screen.Writes().front(), (test::CRecordingDevice::Write{040000, machine->PeekWord(040000), false}));
    EXPECT_EQ(screen.Writes().back(),
              (test::CRecordingDevice::Write{CMotherboard::kRegScroll, machine->PeekWord(CMotherboard::kRegScroll), false}));
}

// ---------------------------------------------------------------------------------------
// Saving over files

TEST_F(MemoryStateTest, SavingReplacesALongerFileWhole)
{
    const std::string path = PathOf("state.msf");
    // A 400000-byte file is saved over; only the new file's exact size may remain, with no tail of
    // the old one.
    std::ofstream(path, std::ios::binary) << std::string(400000, 'x');
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    ASSERT_TRUE(SaveMemoryState(path, *machine, m_screen.View(), m_keyboard));
    EXPECT_EQ(fs::file_size(path), kPartFileSize + kResumeChunkSize);
}

// Folder permissions bind the superuser only once it acts as someone else.
class CUnprivileged {
public:
    // Lowers the effective user to 65534 only when running as root; m_dropped records whether it
    // did, so the destructor restores only then.
    CUnprivileged() : m_dropped(geteuid() == 0 && seteuid(65534) == 0) {}
    ~CUnprivileged()
    {
        // Aborts when root cannot be regained, since every later test would otherwise run
        // unprivileged.
        if (m_dropped && seteuid(0) != 0) std::abort();
    }
    // True when folder permissions apply: either the process was never root or the drop succeeded.
    bool Bound() const { return geteuid() != 0; }

private:
    bool m_dropped;
};

TEST_F(MemoryStateTest, FailedSaveLeavesTheOldFile)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineBasic);
    // A save into a missing folder fails without creating that folder.
    EXPECT_FALSE(SaveMemoryState(PathOf("absent/state.msf"), *machine, m_screen.View(), m_keyboard));
    EXPECT_FALSE(fs::exists(m_dir / "absent"));

    const std::string path = PathOf("state.msf");
    std::ofstream(path, std::ios::binary) << "old";
    // Owner and others may read and enter the folder but nobody may write it, so the lowered user
    // reaches the path but cannot create or replace files there.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
    bool saved = false;
    {
        CUnprivileged unprivileged;
        // GTEST_SKIP leaves the test with the folder still read-only; TearDown restores the
        // permissions.
        if (!unprivileged.Bound()) GTEST_SKIP() << "cannot act as an ordinary user";
        saved = SaveMemoryState(path, *machine, m_screen.View(), m_keyboard);
    }
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_FALSE(saved);
    std::ifstream old(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
    // A single entry means the failed save left nothing beside state.msf.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 1);
}

// ---------------------------------------------------------------------------------------
// The resume chunk

ResumeState SampleResume()
{
    // emptySockets is nonzero, so Encode writes version 2; the other values are accepted by
    // Decode, as the range test shows by changing one at a time.
    ResumeState state;
    state.cpuTicks = 74;
    state.haltTrapRequested = true;
    state.waitReleased = true;
    state.instruction = 0104012;
    state.pendingKeyboardVector = 0274;
    state.stopMode = 0157776;
    state.instructionAddress = 01234;
    state.haltTrapAfterDialog = true;
    state.timerPrescaler = 12;
    state.soundUnits = 0x123456789AB;
    state.keys = HeldKeys{true, false, true};
    state.levels = {0377, 0200};
    state.emptySockets = 0xE000;
    return state;
}

void ExpectSameResume(const ResumeState& a, const ResumeState& b)
{
    // Compares the encoded bytes, so every field counts without ResumeState needing operator==.
    EXPECT_EQ(a.Encode(), b.Encode());
}

TEST(ResumeState, EncodesVersion2AndDecodesItBack)
{
    const ResumeState state = SampleResume();
    const std::string data = state.Encode();
    ASSERT_EQ(data.size(), ResumeState::kVersion2Size);
    // The first four bytes are the version, 2 as a little-endian long.
    EXPECT_EQ(data.substr(0, 4), std::string("\2\0\0\0", 4));
    const std::optional<ResumeState> decoded =
        ResumeState::Decode({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
    ASSERT_TRUE(decoded.has_value());
    ExpectSameResume(*decoded, state);
    EXPECT_EQ(decoded->levels.speaker, 0377);
    EXPECT_EQ(decoded->soundUnits, 0x123456789ABu);
    EXPECT_EQ(decoded->emptySockets, 0xE000);
}

// Version 1 ends before the empty sockets: a machine with every socket filled is saved so,
// as it was before sockets could be empty. A later version only appends, so what this one
// knows still counts.
TEST(ResumeState, OlderAndLaterVersionsDecode)
{
    const std::string data = SampleResume().Encode();
    ResumeState filled = SampleResume();
    // emptySockets 0 makes Encode write version 1, kVersion1Size bytes long.
    filled.emptySockets = 0;
    const std::string version1 = filled.Encode();
    ASSERT_EQ(version1.size(), ResumeState::kVersion1Size);
    ASSERT_EQ(version1[0], 1);
    // A later version: version 2's bytes plus ten bytes of 0x55, with the version byte set to 3;
    // Decode reads the fields it knows.
    std::string version3 = data + std::string(10, '\x55');
    version3[0] = 3;
    for (const std::string& each : {version1, version3}) {
        const std::optional<ResumeState> decoded =
            ResumeState::Decode({reinterpret_cast<const uint8_t*>(each.data()), each.size()});
        ASSERT_TRUE(decoded.has_value()) << int(each[0]);
        EXPECT_EQ(decoded->instruction, 0104012);
        EXPECT_EQ(decoded->levels.covox, 0200);
        // Version 1 gives emptySockets 0, while version 3 keeps version 2's 0xE000.
        EXPECT_EQ(decoded->emptySockets, each[0] == 1 ? 0 : 0xE000);
    }
    // Version 2 cut before its field is short.
    std::string shortVersion2 = version1;
    // Version 1's length with version byte 2 is one field short and must be refused.
    shortVersion2[0] = 2;
    EXPECT_FALSE(ResumeState::Decode({reinterpret_cast<const uint8_t*>(shortVersion2.data()), shortVersion2.size()}));
}

TEST(ResumeState, RefusesShortDataVersion0AndValuesTheMachineNeverHolds)
{
    // Encodes the sample with one field changed and reports whether Decode takes it back, so each
    // line checks one value against its range.
    const auto decodeWith = [](auto change) {
        ResumeState state = SampleResume();
        change(state);
        const std::string data = state.Encode();
        return ResumeState::Decode({reinterpret_cast<const uint8_t*>(data.data()), data.size()}).has_value();
    };
    // cpuTicks 74 in the sample passes, but 75 and the largest value do not.
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.cpuTicks = 75; }));
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.cpuTicks = ~uint64_t{0}; }));
    // The prescaler is taken at 1 and at the sample's 12, but not at 0, 65 or INT32_MIN.
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.timerPrescaler = 0; }));
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.timerPrescaler = 65; }));
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.timerPrescaler = INT32_MIN; }));
    // A stop mode of -4 or 0200000 (past 16 bits) is refused, while kStopOnReturn is taken.
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.stopMode = -4; }));
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.stopMode = 0200000; }));
    EXPECT_TRUE(decodeWith([](ResumeState& s) { s.stopMode = CMotherboard::kStopOnReturn; }));
    EXPECT_TRUE(decodeWith([](ResumeState& s) { s.timerPrescaler = 1; }));
    EXPECT_FALSE(decodeWith([](ResumeState& s) { s.emptySockets = 0x0080; }));  // RAM at 070000
    EXPECT_TRUE(decodeWith([](ResumeState& s) { s.emptySockets = 0x0100; }));   // ROM at 0100000

    const std::string data = SampleResume().Encode();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    // Data one byte short, empty data and version 0 are all refused.
    EXPECT_FALSE(ResumeState::Decode({bytes, data.size() - 1}).has_value());
    EXPECT_FALSE(ResumeState::Decode({}).has_value());
    std::string version0 = data;
    version0[0] = 0;
    EXPECT_FALSE(ResumeState::Decode({reinterpret_cast<const uint8_t*>(version0.data()), version0.size()}).has_value());
}

TEST_F(MemoryStateTest, ResumeChunkCarriesRunStateKeyboardAndLevels)
{
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(kMachineFocal);
    const ResumeState sample = SampleResume();
    HeldKeys sampleKeyboard;
    // Apply puts the sample's run state on the machine; its keys go to a throwaway HeldKeys,
    // because the saved keys come from m_keyboard, set to the same values.
    sample.Apply(*machine, sampleKeyboard);
    m_keyboard = HeldKeys{true, false, true};
    const int32_t prescaler = CMotherboard::TimerPrescaler();
    // The levels reach the file separately, through Save.
    const Bytes file = Save(*machine, sample.levels);

    // The prescaler is a static shared by all machines, so it is set to 64 here to show the load
    // restores 12, and it is put back at the end.
    CMotherboard::SetTimerPrescaler(64);
    HeldKeys keyboard;
    SoundLevels levels;
    std::unique_ptr<CMotherboard> loaded = Load(file, keyboard, &levels);
    ASSERT_NE(loaded, nullptr);
    // Capturing from the loaded machine with the keys and levels the load filled in must encode to
    // the same bytes as the sample.
    ExpectSameResume(ResumeState::Capture(*loaded, keyboard, levels), sample);
    EXPECT_TRUE(keyboard.control);
    EXPECT_FALSE(keyboard.shift);
    EXPECT_TRUE(keyboard.key);
    CMotherboard::SetTimerPrescaler(prescaler);
}

// A machine without firmware runs a loop that counts in memory, reads the timer into video
// memory and takes a keyboard interrupt; it is saved mid-run and loaded into a fresh
// machine. From there both run the same slices and end alike to the last tick.
TEST_F(MemoryStateTest, LoadedMachineRunsOnExactlyAsTheSavedOne)
{
    constexpr uint16_t kHandler = 03000;
    std::unique_ptr<CMotherboard> original = CreateMotherboard(kMachineBasic);
    test::PrepareBareMachine(*original);
    test::LoadWords(*original, test::kBareCode,
                    {012704, 040000,   // MOV #40000, R4
                     012705, 001000,   // MOV #1000, R5
                     005237, 004000,   // INC @#4000
                     060102,           // ADD R1, R2
                     013703, 0177710,  // MOV @#177710, R3
                     010324,           // MOV R3, (R4)+
                     077507,           // SOB R5, .-14
                     000764});         // BR to the start
    // Vector 060 points to the handler at 03000 with a PSW of 0.
    original->PokeWord(060, kHandler);
    original->PokeWord(062, 0);
    test::LoadWords(*original, kHandler, {005237, 004002, 000002});  // INC @#4002; RTI
    original->WriteWord(CMotherboard::kRegTimerReload, 0300);
    original->WriteWord(CMotherboard::kRegTimerControl, 060);  // run, divided by 16
    original->Cpu().SetReg(1, 3);
    original->RunTo(0157776);  // a stop address the loop never reaches

    // Three slices of 2646 ticks each run before the save point is sought.
    for (int slice = 0; slice < 3; ++slice) original->RunSlice(2646);
    // Save where the processor owes ticks and the prescaler is inside its period.
    while (original->Cpu().GetTicks() == 0 || CMotherboard::TimerPrescaler() == 64 || original->Ticks() % 6 == 0)
        original->Step();
    // The interrupt is requested but not yet taken when saving, so it must travel in the file;
    // after five slices the handler's count at 004002 is 1.
    original->RequestKeyboardInterrupt(060);
    // Only shift is held, so a loaded keyboard with shift set shows the keys came from the file.
    m_keyboard = HeldKeys{false, true, false};
    const Bytes file = Save(*original);

    for (int slice = 0; slice < 5; ++slice) original->RunSlice(2646);
    const MachineState expected = StateOf(*original);
    // The loop's counter advanced, and the handler ran exactly once.
    ASSERT_GT(original->PeekWord(004000), 0);
    ASSERT_EQ(original->PeekWord(004002), 1);

    // The step loop left the prescaler off 64; setting it back to 64 shows the load restores the
    // saved value.
    CMotherboard::SetTimerPrescaler(64);
    CMemoryState state;
    ASSERT_TRUE(state.OpenBytes(file));
    std::unique_ptr<CMotherboard> resumed = CreateMotherboard(state.Variant());
    // Run() is called before loading, so the stop mode checked afterwards must come from the file.
    resumed->Run();
    HeldKeys keyboard;
    ASSERT_TRUE(state.LoadInto(*resumed, keyboard));
    EXPECT_TRUE(keyboard.shift);
    for (int slice = 0; slice < 5; ++slice) resumed->RunSlice(2646);
    EXPECT_EQ(resumed->GetStopMode(), 0157776);
    const MachineState actual = StateOf(*resumed);
    EXPECT_EQ(actual.registers, expected.registers);
    EXPECT_EQ(actual.cpuTicks, expected.cpuTicks);
    EXPECT_EQ(actual.soundUnits, expected.soundUnits);
    EXPECT_EQ(actual.prescaler, expected.prescaler);
    EXPECT_EQ(actual.instructionAddress, expected.instructionAddress);
    // EXPECT_TRUE on ==, so a failure does not print two 64 KiB vectors.
    EXPECT_TRUE(actual.memory == expected.memory);
}

}  // namespace
}  // namespace tervane
