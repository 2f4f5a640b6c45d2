// The emulated machine, bit for bit: each variant runs its real firmware, and a few
// programs run on it, for a fixed number of slices. Two fingerprints are kept per run. The
// first folds the processor's state before every instruction (registers, PSW and the tick
// count); the second folds, slice by slice, the registers and ticks at the slice's end, the
// sound block, now and then the picture, and at the end the tape recording and what a
// memory state holds. The second run goes without the instruction watch, so the plain run
// is held to the same result. A change to the hashes below is a change of the machine.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "files/ProgramFile.h"
#include "floppy/FloppyController.h"
#include "floppy/ImageFiles.h"
#include "machine/InstructionHook.h"
#include "machine/MachineType.h"
#include "machine/Motherboard.h"
#include "session/EmulatorSession.h"
#include "sound/SoundSink.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "tape/TapeRecord.h"
#include "variants/MotherboardFdd.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using test::CRecordingHost;

// FNV-1a, 64 bits.
class CFingerprint {
public:
    void Add(const uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count; ++i) m_hash = (m_hash ^ bytes[i]) * 0x100000001B3ull;
    }
    void Add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i, value >>= 8) m_hash = (m_hash ^ (value & 0xFF)) * 0x100000001B3ull;
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xCBF29CE484222325ull;
};

// Ticks since power-on: whole sound units and the ticks of the unit begun.
uint64_t TotalTicks(const CMotherboard& board)
{
    return board.Ticks() * CMotherboard::kTicksPerSoundUnit + board.Cpu().GetTicks();
}

void AddProcessorState(CFingerprint& print, const CMotherboard& board)
{
    for (int n = 0; n < 8; ++n) print.Add(board.Cpu().GetReg(n));
    print.Add(board.GetPSW());
    print.Add(TotalTicks(board));
}

// Asked before every instruction of a free run; never stops it.
class CInstructionTrace : public IInstructionHook {
public:
    explicit CInstructionTrace(const CMotherboard& board) : m_board(board) {}
    bool StopBefore(uint16_t) override
    {
        AddProcessorState(m_print, m_board);
        return false;
    }
    uint64_t Value() const { return m_print.Value(); }

private:
    const CMotherboard& m_board;
    CFingerprint m_print;
};

// Takes each slice's sound block at once and folds it.
class CSoundPrint : public ISoundSink {
public:
    explicit CSoundPrint(CFingerprint& print) : m_print(print) {}
    size_t GetBlockLength() const override { return SoundBlockLength(50); }
    void Submit(const uint8_t* samples, size_t count) override { m_print.Add(samples, count); }

private:
    CFingerprint& m_print;
};

// One run: a session with the variant, the instruction trace when asked for, and the
// slices it has run.
class CTracedRun {
public:
    CTracedRun(int variant, bool traced) : m_session(m_home.Path(), m_host), m_sound(m_slices)
    {
        CMotherboard::SetTimerPrescaler(CMotherboard::kTimerPrescalerPeriod);
        m_session.UseEmulatedClock();
        m_session.AttachSoundSink(&m_sound);
        m_image = m_home / "Img" / "system.img";
        test::WriteBytes(m_image, test::PatternImage(80 * 2 * 10 * 512));
        m_session.AttachDisk(0, m_image.string());
        EXPECT_TRUE(m_session.BuildMachine(variant));
        if (traced) {
            m_trace = std::make_unique<CInstructionTrace>(Board());
            Board().AttachInstructionHook(m_trace.get());
        }
    }

    CEmulatorSession& Session() { return m_session; }
    CMotherboard& Board() { return *m_session.Machine(); }
    const CProgramHome& Home() const { return m_home; }

    void RunSlices(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_session.RunSlice(false);
            AddProcessorState(m_slices, Board());
            if (++m_sliceCount % 50 == 0) AddPicture();
        }
    }
    // Types as the script runner does, a key a slice, and runs on until the typing is done.
    void Type(const std::string& text)
    {
        m_session.TypeText(text);
        for (int i = 0; i < 1000 && m_session.IsTyping(); ++i) RunSlices(1);
        EXPECT_FALSE(m_session.IsTyping()) << "the machine did not take '" << text << "'";
    }
    // Places words at the address and starts the processor there.
    void Start(uint16_t address, std::initializer_list<uint16_t> words)
    {
        test::LoadWords(Board(), address, words);
        Board().Cpu().SetReg(CCpu::kPC, address);
        Board().SetInstructionAddress(address);
    }

    // The run's two fingerprints, once it has ended: the instruction trace (0 without it),
    // and the slices with the recording and a memory state.
    std::pair<uint64_t, uint64_t> Finish()
    {
        AddPicture();
        const std::span<const uint8_t> wave = m_session.Tape().GetWave();
        m_slices.Add(wave.data(), wave.size());
        const fs::path state = m_home / "memory" / "end.bkm";
        EXPECT_TRUE(m_session.SaveMemoryState(state.string()));
        const std::vector<uint8_t> bytes = test::ReadBytes(state);
        EXPECT_FALSE(bytes.empty());
        m_slices.Add(bytes.data(), bytes.size());
        return {m_trace ? m_trace->Value() : 0, m_slices.Value()};
    }

private:
    void AddPicture()
    {
        const RgbPicture picture = m_session.Screen().TakeSnapshot();
        for (uint32_t pixel : picture.pixels) m_slices.Add(pixel);
    }

    CProgramHome m_home;
    CRecordingHost m_host;
    CEmulatorSession m_session;
    CFingerprint m_slices;
    CSoundPrint m_sound;
    std::unique_ptr<CInstructionTrace> m_trace;
    fs::path m_image;
    int m_sliceCount = 0;
};

// BASIC starts and waits at its prompt; a line typed at it clicks the speaker.
void BasicAtItsPrompt(CTracedRun& run)
{
    run.RunSlices(150);
    run.Type("PRINT 12345*3\n");
    run.RunSlices(100);
}

// The CPU compatibility test, started from the monitor, as the conformance case runs it.
void CpuTestProgram(CTracedRun& run)
{
    run.RunSlices(150);
    run.Type("MO\n");
    run.RunSlices(50);
    ASSERT_TRUE(run.Session().PlaceProgram((test::ConformanceDir() / "cputest.bin").string()));
    run.Type("S1000\n");
    run.RunSlices(400);
}

// FOCAL starts, and answers its V command.
void FocalAnswers(CTracedRun& run)
{
    run.RunSlices(150);
    run.Type("V\n");
    run.RunSlices(50);
}

// The extended memory: a program fills all four pages through the window and sums them
// back, reading the timer's counter and the tape input as it goes, which it sends on to
// the speaker (and so to the tape being recorded), the covox and the screen. A recorded
// program plays on the tape.
void ExtendedMemoryPaging(CTracedRun& run)
{
    run.RunSlices(100);
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 5);
    TapeHeader header;
    header.address = 01000;
    header.length = static_cast<uint16_t>(data.size());
    header.name.fill(' ');
    run.Session().Tape().EncodeRecord(header, data);
    run.Session().Tape().Rewind();
    run.Session().Tape().StartPlayback();
    run.Session().Tape().StartRecording(false, false);
    run.Start(01000, {
        012737, 001000, 0177706,  // 01000        MOV #1000,@#177706  ; timer reload
        012737, 000124, 0177712,  // 01006        MOV #124,@#177712   ; run, divide by 4, expiry flag
        012703, 040000,           // 01014        MOV #40000,R3
        005004,                   // 01020        CLR R4
        012705, 000003,           // 01022 START: MOV #3,R5
        010537, 0100000,          // 01026 PAGE:  MOV R5,@#100000     ; select the page
        012701, 0120000,          // 01032        MOV #120000,R1
        012702, 000040,           // 01036        MOV #40,R2
        010421,                   // 01042 FILL:  MOV R4,(R1)+
        060204,                   // 01044        ADD R2,R4
        063704, 0177710,          // 01046        ADD @#177710,R4     ; the timer's counter
        013700, 0177716,          // 01052        MOV @#177716,R0
        042700, 0177737,          // 01056        BIC #177737,R0      ; the tape input bit
        006300,                   // 01062        ASL R0              ; to the speaker bit
        010037, 0177716,          // 01064        MOV R0,@#177716
        0110437, 0177714,         // 01070        MOVB R4,@#177714    ; the covox
        010423,                   // 01074        MOV R4,(R3)+        ; the screen
        042703, 0140000,          // 01076        BIC #140000,R3
        052703, 040000,           // 01102        BIS #40000,R3
        077223,                   // 01106        SOB R2,FILL
        005305,                   // 01110        DEC R5
        0100345,                  // 01112        BPL PAGE
        012705, 000003,           // 01114        MOV #3,R5
        010537, 0100000,          // 01120 CHECK: MOV R5,@#100000
        012701, 0120000,          // 01124        MOV #120000,R1
        012702, 000040,           // 01130        MOV #40,R2
        062104,                   // 01134 SUM:   ADD (R1)+,R4
        077202,                   // 01136        SOB R2,SUM
        005305,                   // 01140        DEC R5
        0100366,                  // 01142        BPL CHECK
        000726,                   // 01144        BR START
    });
    run.RunSlices(150);
    run.Session().Tape().StopRecording();
}

// The floppy variant boots with a disk image in drive A; then a program reads sector
// after sector through the driver's routine and sums each one onto the screen.
void FloppyReads(CTracedRun& run)
{
    run.RunSlices(150);
    CMotherboard& board = run.Board();
    constexpr uint16_t kBlock = 02000;
    for (int offset = 0; offset < CFloppyController::kBlockWords * 2; offset += 2) board.PokeWord(kBlock + offset, 0);
    board.PokeWord(kBlock + CFloppyController::kBlockBuffer, 03000);
    board.PokeWord(kBlock + CFloppyController::kBlockWordCount, 0400);
    board.PokeWord(kBlock + CFloppyController::kBlockDrive, 1 << 8);  // drive A, sector 1
    board.PokeWord(kBlock + CFloppyController::kBlockSectorsPerTrack, 10);
    static_assert(kBlock + CFloppyController::kBlockTrack == 02033);
    board.Cpu().SetReg(CCpu::kSP, 01000);
    run.Start(01000, {
        012703, kBlock,                // 01000 LOOP: MOV #2000,R3
        004737, 0160372,               // 01004       JSR PC,@#160372
        0105237, 002033,               // 01010       INCB @#2033         ; the next track
        0142737, 000370, 002033,       // 01014       BICB #370,@#2033    ; of the first eight
        012701, 003000,                // 01022       MOV #3000,R1
        012702, 000400,                // 01026       MOV #400,R2
        062104,                        // 01032 SUM:  ADD (R1)+,R4
        077202,                        // 01034       SOB R2,SUM
        010437, 041000,                // 01036       MOV R4,@#41000
        000756,                        // 01042       BR LOOP
    });
    run.RunSlices(50);
}

struct TraceCase {
    const char* name;
    int variant;
    void (*scenario)(CTracedRun&);
    uint64_t instructions;
    uint64_t slices;
};

class GoldenTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(GoldenTraceTest, RunGivesTheRecordedFingerprints)
{
    TERVANE_REQUIRE_ROMS();
    const TraceCase& each = GetParam();
    std::pair<uint64_t, uint64_t> traced, plain;
    {
        CTracedRun run(each.variant, true);
        ASSERT_NO_FATAL_FAILURE(each.scenario(run));
        traced = run.Finish();
    }
    {
        CTracedRun run(each.variant, false);
        ASSERT_NO_FATAL_FAILURE(each.scenario(run));
        plain = run.Finish();
    }
    EXPECT_EQ(traced.second, plain.second) << "the instruction watch changed the run";
    EXPECT_EQ(traced.first, each.instructions) << std::hex << std::uppercase << "0x" << traced.first;
    EXPECT_EQ(plain.second, each.slices) << std::hex << std::uppercase << "0x" << plain.second;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, GoldenTraceTest,
    ::testing::Values(TraceCase{"BasicAtItsPrompt", kMachineBasic, BasicAtItsPrompt,
                                0x835E3242ECF0F991ull, 0x46EC632CE685B08Dull},
                      TraceCase{"CpuTestProgram", kMachineBasic, CpuTestProgram,
                                0x98CEDC47BBA6EB96ull, 0x3F53EC59E58915A0ull},
                      TraceCase{"FocalAnswers", kMachineFocal, FocalAnswers,
                                0x9ABAB7F6393ACC94ull, 0xBC271E9B88901372ull},
                      TraceCase{"ExtendedMemoryPaging", kMachineExtended32, ExtendedMemoryPaging,
                                0x626D7FE696609EB6ull, 0xC2D45053ACD19B67ull},
                      TraceCase{"FloppyReads", kMachineFloppy, FloppyReads,
                                0xFBE24B9B5A131AC2ull, 0x4E3F72E6D6A3BD95ull}),
    [](const ::testing::TestParamInfo<TraceCase>& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace tervane
