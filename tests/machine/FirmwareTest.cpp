// Every variant with the BK's own firmware: it powers on into the monitor and runs
// without faults; the extended-memory variants page their memory after the boot.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "machine/CpuDecode.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "support/TestRomLocator.h"
#include "variants/MachineFactory.h"
#include "variants/MotherboardExt32.h"
#include "variants/MotherboardFdd.h"

namespace tervane {
namespace {

using test::Oct;

// Sits where the debugger's breakpoint list would and looks at every instruction before it
// runs, never asking for a stop: counts the words that trap as reserved instructions.
// FOCAL calls its own routines with the words 0070xx through a handler it installs at 010;
// those are its design, not a fault.
class CInstructionWatch : public IInstructionHook {
public:
    explicit CInstructionWatch(const CMotherboard& board) : m_board(board) {}

    int ReservedInstructions() const { return m_reserved; }
    uint16_t FirstReservedAddress() const { return m_firstReservedAddress; }

    bool StopBefore(uint16_t) override
    {
        // The PC rather than the address passed in: after a trap that one is stale.
        const uint16_t pc = m_board.Cpu().GetReg(CCpu::kPC);
        const uint16_t instruction = m_board.PeekWord(pc);
        if (DecodeInstruction(instruction) != Op::Illegal || IsFocalCall(pc, instruction)) return false;
        if (m_reserved++ == 0) m_firstReservedAddress = pc;
        return false;
    }

private:
    bool IsFocalCall(uint16_t pc, uint16_t instruction) const
    {
        const auto inFocal = [](uint16_t address) { return address >= 0120000 && address < 0140000; };
        return m_board.GetType() == 2 && (instruction & 0177700) == 007000 && inFocal(pc) &&
               inFocal(m_board.PeekWord(CCpu::kVectorReservedInstruction));
    }

    const CMotherboard& m_board;
    int m_reserved = 0;
    uint16_t m_firstReservedAddress = 0;
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> PeekBytes(const CMotherboard& board, uint32_t address, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = board.PeekByte(static_cast<uint32_t>(address + i));
    return bytes;
}

// The module's checksum as the test module forms it: words added with end-around carry.
uint16_t ModuleSum(const std::vector<uint8_t>& image, size_t words)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < words && 2 * i + 1 < image.size(); ++i) {
        sum += static_cast<uint32_t>(image[2 * i] | image[2 * i + 1] << 8);
        if (sum > 0xFFFF) sum = (sum & 0xFFFF) + 1;
    }
    return static_cast<uint16_t>(sum);
}

class FirmwareTest : public ::testing::TestWithParam<int> {
protected:
    // Powers the variant on and runs it for three emulated seconds.
    void Boot(int type)
    {
        m_board = CreateMotherboard(type);
        m_watch = std::make_unique<CInstructionWatch>(*m_board);
        m_board->AttachRomLocator(&m_roms);
        m_host.AttachTo(*m_board);
        m_board->AttachDialogs(&m_host);
        m_board->AttachInstructionHook(m_watch.get());
        CMotherboard::SetTimerPrescaler(64);

        m_board->PowerOn(0100000);
        ASSERT_EQ(Oct(m_board->Cpu().GetReg(CCpu::kPC)), Oct(0100000));
        ASSERT_EQ(Oct(m_board->PeekWord(0100000)), Oct(000167)) << "the monitor starts with a JMP";

        m_board->Run();
        for (int slice = 0; slice < 150 && m_board->IsRunning(); ++slice) m_board->RunSlice(2646);
    }

    void ExpectRanCleanly() const
    {
        EXPECT_TRUE(m_board->IsRunning());
        EXPECT_GE(m_board->Ticks(), 150u * 2646u) << "three seconds of sound units";
        EXPECT_TRUE(m_host.Questions().empty()) << m_host.Questions().front();
        EXPECT_TRUE(m_host.Errors().empty()) << m_host.Errors().front();
        EXPECT_EQ(m_watch->ReservedInstructions(), 0)
            << "first at " << Oct(m_watch->FirstReservedAddress());
    }

    test::CTestRomLocator m_roms{test::RomDir()};
    test::CRecordingHost m_host;
    std::unique_ptr<CMotherboard> m_board;
    std::unique_ptr<CInstructionWatch> m_watch;
};

TEST_P(FirmwareTest, RunsThreeSecondsWithoutFaults)
{
    TERVANE_REQUIRE_ROMS();
    ASSERT_NO_FATAL_FAILURE(Boot(GetParam()));
    ExpectRanCleanly();
}

INSTANTIATE_TEST_SUITE_P(Variants, FirmwareTest, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& testCase) { return "Type" + std::to_string(testCase.param); });

// Watches the test module's ROM check (tests.rom at 0160000): which sockets it summed and
// which it found absent through its bus-error handler.
class CRomCheckWatch : public IInstructionHook {
public:
    static constexpr uint16_t kRomCheck = 0172510;       // entered from the module's main loop
    static constexpr uint16_t kMainLoopStack = 0736;     // SP as the main loop keeps it
    static constexpr uint16_t kSumPrinted = 0172776;     // R4 holds the sum, R1 the socket's end
    static constexpr uint16_t kAbsentHandler = 0173034;  // R1 holds the address that trapped

    explicit CRomCheckWatch(const CMotherboard& board) : m_board(board) {}

    std::vector<uint16_t> summed;  // each socket's start, then its sum
    std::vector<uint16_t> absent;

    bool StopBefore(uint16_t) override
    {
        const uint16_t pc = m_board.Cpu().GetReg(CCpu::kPC);
        const uint16_t r1 = m_board.Cpu().GetReg(1);
        if (pc == kSumPrinted) {
            summed.push_back(static_cast<uint16_t>(r1 == 0177600 ? 0160000 : (r1 - 020000)));
            summed.push_back(m_board.Cpu().GetReg(4));
        } else if (pc == kAbsentHandler) {
            absent.push_back(r1);
        }
        return false;
    }

private:
    const CMotherboard& m_board;
};

using FocalFirmwareTest = FirmwareTest;

TEST_F(FocalFirmwareTest, TestModuleFindsTheSocketAfterFocalEmpty)
{
    TERVANE_REQUIRE_ROMS();
    ASSERT_NO_FATAL_FAILURE(Boot(2));
    CRomCheckWatch watch(*m_board);
    m_board->AttachInstructionHook(&watch);

    // Start the module as the monitor's T command does, then let its main loop run the ROM check.
    m_board->Cpu().SetReg(CCpu::kPC, 0160000);
    for (int slice = 0; slice < 50; ++slice) m_board->RunSlice(2646);
    m_board->Cpu().SetReg(CCpu::kSP, CRomCheckWatch::kMainLoopStack);
    m_board->Cpu().SetReg(CCpu::kPC, CRomCheckWatch::kRomCheck);
    for (int slice = 0; slice < 400; ++slice) m_board->RunSlice(2646);

    EXPECT_EQ(watch.absent, std::vector<uint16_t>{0140000});
    const std::vector<uint16_t> expected = {
        0100000, ModuleSum(ReadFile(test::RomDir() / "monit10.rom"), 010000),
        0120000, ModuleSum(ReadFile(test::RomDir() / "focal.rom"), 010000),
        0160000, ModuleSum(ReadFile(test::RomDir() / "tests.rom"), 07700),
    };
    EXPECT_EQ(watch.summed, expected);
    EXPECT_TRUE(m_board->IsRunning());
    EXPECT_TRUE(m_host.Questions().empty());
}

using Ext32FirmwareTest = FirmwareTest;

TEST_F(Ext32FirmwareTest, PagesItsWindowAfterTheBoot)
{
    TERVANE_REQUIRE_ROMS();
    ASSERT_NO_FATAL_FAILURE(Boot(3));

    m_board->WriteWord(0100000, 3);
    m_board->WriteWord(0120000, 0111);
    m_board->WriteWord(0137776, 0112);
    m_board->WriteWord(0100000, 0);
    m_board->WriteWord(0120000, 0222);
    m_board->WriteWord(0100000, 3);
    EXPECT_EQ(Oct(m_board->GetWord(0120000)), Oct(0111));
    EXPECT_EQ(Oct(m_board->GetWord(0137776)), Oct(0112));
    m_board->WriteWord(0100000, 0);
    EXPECT_EQ(Oct(m_board->GetWord(0120000)), Oct(0222));

    for (int slice = 0; slice < 10; ++slice) m_board->RunSlice(2646);
    ExpectRanCleanly();
}

using FddFirmwareTest = FirmwareTest;

TEST_F(FddFirmwareTest, PagesBasicInAndOutAfterTheBoot)
{
    TERVANE_REQUIRE_ROMS();
    ASSERT_NO_FATAL_FAILURE(Boot(4));
    m_board->WriteWord(0120000, 0111);
    const std::vector<uint8_t> ram = PeekBytes(*m_board, 0120000, 040000);

    m_board->WriteWord(CMotherboardFdd::kRegFloppyControl, 014);
    const std::vector<uint8_t> basic1 = ReadFile(test::RomDir() / "basic10_1.rom");
    const std::vector<uint8_t> basic2 = ReadFile(test::RomDir() / "basic10_2.rom");
    EXPECT_EQ(PeekBytes(*m_board, 0120000, basic1.size()), basic1);
    EXPECT_EQ(PeekBytes(*m_board, 0140000, basic2.size()), basic2);

    m_board->WriteWord(CMotherboardFdd::kRegFloppyControl, 0);
    EXPECT_EQ(PeekBytes(*m_board, 0120000, 040000), ram);

    for (int slice = 0; slice < 10; ++slice) m_board->RunSlice(2646);
    ExpectRanCleanly();
}

}  // namespace
}  // namespace tervane
