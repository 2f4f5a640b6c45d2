// The device registers at 0177660..0177716: what a processor write stores, where it is
// forwarded, and the side effects of reading them.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/Motherboard.h"
#include "support/TestMachine.h"
#include "support/WriteRefusal.h"

namespace tervane {
namespace {

using test::CRecordingDevice;
using test::Oct;

// Every test starts from a reset board with the system register set to 0100300. Devices record
// what reaches them, and the speaker answers system-register reads with the tape-input bit taken
// from m_tapeInput.
class RegistersTest : public ::testing::Test {
protected:
    RegistersTest()
    {
        m_board.Reset();
        // This replaces the 0140300 that Reset leaves in the system register.
        m_board.PokeWord(CMotherboard::kRegSystem, 0100300);
        // Attached after the reset so that they see only what the test does.
        m_board.AttachScreen(&m_screen);
        m_board.AttachSpeaker(&m_speaker);
        m_board.AttachCovox(&m_covox);
        // The speaker presents the tape input as bit 5 of the system register.
        m_speaker.OnReadWord([this](uint32_t address, uint16_t& value) {
            m_speakerReads.push_back({address, value, false});
            value = static_cast<uint16_t>((value & ~CMotherboard::kSystemTapeInput) | m_tapeInput);
        });
    }

    // Eight consecutive words from kRegistersStart, read with PeekWord, which does not ask the
    // speaker, so taking a snapshot leaves the speaker's read list empty.
    std::array<uint16_t, 8> RegisterWords() const
    {
        std::array<uint16_t, 8> words{};
        for (size_t n = 0; n < words.size(); ++n)
            words[n] = m_board.PeekWord(static_cast<uint32_t>(CMotherboard::kRegistersStart + 2 * n));
        return words;
    }

    bool NoDeviceReached() const
    {
        return m_screen.Writes().empty() && m_speaker.Writes().empty() && m_covox.Writes().empty() &&
               m_speakerReads.empty();
    }

    // Runs one instruction placed at 01000.
    void Execute(std::initializer_list<uint16_t> instruction)
    {
        test::LoadWords(m_board, 01000, instruction);
        m_board.Cpu().SetReg(CCpu::kPC, 01000);
        m_board.Step();
        // A trap would leave PC outside the instruction's words. ASSERT_EQ ends only this helper,
        // so the calling test still runs its own checks.
        ASSERT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(static_cast<uint16_t>(01000 + 2 * instruction.size())))
            << "the instruction trapped";
    }

    CMotherboard m_board;
    CRecordingDevice m_screen;
    CRecordingDevice m_speaker;
    CRecordingDevice m_covox;
    // Set by default, so system-register reads return the tape bit until a test clears it.
    uint16_t m_tapeInput = CMotherboard::kSystemTapeInput;
    std::vector<CRecordingDevice::Write> m_speakerReads;
};

// ---------------------------------------------------------------------------------------
// Word writes: the stored result and the device the written word goes to.

struct RegisterWrite {
    uint16_t address;
    uint16_t before;
    // The word the processor writes; after is what the register must then hold.
    uint16_t value;
    uint16_t after;
    const char* receiver;  // "screen", "speaker", "covox" or "" for none
};

class RegisterWriteTest : public RegistersTest, public ::testing::WithParamInterface<RegisterWrite> {};

// The device gets the written value, not the masked one, and only the named device gets it,
// exactly once.
TEST_P(RegisterWriteTest, StoresThroughTheMaskAndForwards)
{
    const RegisterWrite& c = GetParam();
    m_board.PokeWord(c.address, c.before);

    m_board.WriteWord(c.address, c.value);

    EXPECT_EQ(Oct(m_board.PeekWord(c.address)), Oct(c.after));
    const std::string receiver = c.receiver;
    const std::vector<CRecordingDevice::Write> forwarded = {{c.address, c.value, false}};
    const std::vector<CRecordingDevice::Write> none;
    EXPECT_EQ(m_screen.Writes(), receiver == "screen" ? forwarded : none);
    EXPECT_EQ(m_speaker.Writes(), receiver == "speaker" ? forwarded : none);
    EXPECT_EQ(m_covox.Writes(), receiver == "covox" ? forwarded : none);
}

// Scroll keeps bits 0..7 and 9 (mask 01377), so writing 0177777 stores 01377 and writing 0400
// stores 0. Keyboard status 0300 written with 0177677 keeps bit 7 and takes bit 6 as 0, giving
// 0200. Timer control 0177440 written with 0 keeps its high byte: 0177400.
INSTANTIATE_TEST_SUITE_P(
    Table, RegisterWriteTest,
    ::testing::Values(
        // Keyboard status: only bit 6 (interrupt disable); the key-ready bit is the keyboard's.
        RegisterWrite{0177660, 0200, 0100, 0300, ""}, RegisterWrite{0177660, 0200, 0200, 0200, ""},
        RegisterWrite{0177660, 0300, 0177677, 0200, ""},
        // Scroll: bits 0..7 and 9 are kept; the screen gets the whole word.
        RegisterWrite{0177664, 01330, 0177777, 01377, "screen"}, RegisterWrite{0177664, 01330, 0400, 0, "screen"},
        RegisterWrite{0177664, 0, 01123, 01123, "screen"},
        // Timer reload: all bits.
        RegisterWrite{0177706, 0177777, 0123456, 0123456, ""}, RegisterWrite{0177706, 0177777, 0, 0, ""},
        // Timer counter: the processor cannot change it.
        RegisterWrite{0177710, 0177777, 0, 0177777, ""}, RegisterWrite{0177710, 5, 0123456, 5, ""},
        // Timer control: the low byte.
        RegisterWrite{0177712, 0177440, 0177777, 0177777, ""}, RegisterWrite{0177712, 0177440, 0, 0177400, ""},
        RegisterWrite{0177712, 0, 0177400, 0, ""},
        // Parallel port and system register: nothing stored, the word goes to the channel.
        RegisterWrite{0177714, 0, 0123456, 0, "covox"}, RegisterWrite{0177714, 0777, 0123, 0777, "covox"},
        RegisterWrite{0177716, 0100300, 0123456, 0100300, "speaker"}),
    [](const ::testing::TestParamInfo<RegisterWrite>& testCase) {
        // Address, prior word and written value together keep the generated names distinct, which
        // gtest requires.
        return "At" + Oct(testCase.param.address) + "_" + Oct(testCase.param.before) + "_Write" + Oct(testCase.param.value);
    });

// Any bit but the run bit written to the timer control restarts the counter from the reload value.
struct TimerControlWrite {
    uint16_t value;
    bool reloads;
};

class TimerControlWriteTest : public RegistersTest, public ::testing::WithParamInterface<TimerControlWrite> {};

TEST_P(TimerControlWriteTest, ReloadsTheCounterUnlessOnlyTheRunBitIsSet)
{
    // Reload and counter differ, so a restart of the counter shows in the counter's value.
    m_board.PokeWord(CMotherboard::kRegTimerReload, 01234);
    m_board.PokeWord(CMotherboard::kRegTimerCounter, 0777);

    m_board.WriteWord(CMotherboard::kRegTimerControl, GetParam().value);

    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegTimerCounter)), Oct(GetParam().reloads ? 01234 : 0777));
}

// 020 alone and 0 leave the counter alone. 0400 and 0160020 restart it although their extra bits
// lie above the stored byte, so the decision is made on the written word.
INSTANTIATE_TEST_SUITE_P(Table, TimerControlWriteTest,
                         ::testing::Values(TimerControlWrite{020, false}, TimerControlWrite{0, false},
                                           TimerControlWrite{022, true}, TimerControlWrite{01, true},
                                           TimerControlWrite{0200, true},
                                           // a bit above the stored byte still counts
                                           TimerControlWrite{0400, true}, TimerControlWrite{0160020, true}),
                         [](const ::testing::TestParamInfo<TimerControlWrite>& testCase) {
                             return "Write" + Oct(testCase.param.value);
                         });

TEST_F(RegistersTest, KeyboardDataIsListedWritableButRefusesWrites)
{
    m_board.PokeWord(CMotherboard::kRegKeyboardData, 0101);
    // Listed as writable, yet both word and byte writes are refused and the key code stays.
    EXPECT_TRUE(m_board.IsWritableRegister(CMotherboard::kRegKeyboardData));

    EXPECT_TRUE(test::IsWordWriteRefused(m_board, CMotherboard::kRegKeyboardData, 0123));
    EXPECT_TRUE(test::IsByteWriteRefused(m_board, CMotherboard::kRegKeyboardData, 0123));
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegKeyboardData)), Oct(0101));
}

// Odd register addresses and the addresses between the registers take no writes at all.
class RefusedRegisterTest : public RegistersTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(RefusedRegisterTest, WriteIsRefusedAndChangesNothing)
{
    const uint16_t address = GetParam();
    const auto before = RegisterWords();

    // An odd address is tried with a byte, an even one with a word.
    if (address & 1)
        EXPECT_TRUE(test::IsByteWriteRefused(m_board, address, 0377));
    else
        EXPECT_TRUE(test::IsWordWriteRefused(m_board, address, 0177777));

    EXPECT_EQ(RegisterWords(), before);
    EXPECT_TRUE(NoDeviceReached());
}

INSTANTIATE_TEST_SUITE_P(OddAddresses, RefusedRegisterTest,
                         ::testing::Values(0177661, 0177663, 0177665, 0177707, 0177711, 0177713, 0177715, 0177717),
                         [](const ::testing::TestParamInfo<uint16_t>& testCase) { return "Byte" + Oct(testCase.param); });
// Even addresses around and between the registers that are not among them.
INSTANTIATE_TEST_SUITE_P(Unlisted, RefusedRegisterTest,
                         ::testing::Values(0177656, 0177666, 0177700, 0177704, 0177720, 0177776),
                         [](const ::testing::TestParamInfo<uint16_t>& testCase) { return "Word" + Oct(testCase.param); });

// A byte reaches an even register as a word with a zero high byte.
struct ByteWrite {
    uint16_t address;
    uint16_t before;
    uint8_t value;
    uint16_t after;
};

class RegisterByteWriteTest : public RegistersTest, public ::testing::WithParamInterface<ByteWrite> {};

TEST_P(RegisterByteWriteTest, StoresAWholeWord)
{
    const ByteWrite& c = GetParam();
    m_board.PokeWord(c.address, c.before);

    m_board.WriteByte(c.address, c.value);

    EXPECT_EQ(Oct(m_board.PeekWord(c.address)), Oct(c.after));
}

// The reload 0123456 becomes 05, so the high byte is cleared. Keyboard status 0200 with byte 0100
// still goes through the mask and keeps bit 7: 0300.
INSTANTIATE_TEST_SUITE_P(Table, RegisterByteWriteTest,
                         ::testing::Values(ByteWrite{0177706, 0123456, 05, 05}, ByteWrite{0177664, 01330, 0377, 0377},
                                           ByteWrite{0177660, 0200, 0100, 0300}),
                         [](const ::testing::TestParamInfo<ByteWrite>& testCase) { return "At" + Oct(testCase.param.address); });

TEST_F(RegistersTest, MovbToTimerReloadClearsItsHighByte)
{
    m_board.PokeWord(CMotherboard::kRegTimerReload, 0123456);

    // The same as a byte write, reached through an executed MOVB.
    Execute({0112737, 05, 0177706});  // MOVB #5, @#177706

    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegTimerReload)), Oct(05));
}

// ---------------------------------------------------------------------------------------
// Reads

TEST_F(RegistersTest, ReadingKeyboardDataClearsKeyReadyAndKeepsTheCode)
{
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, 0300);
    m_board.PokeWord(CMotherboard::kRegKeyboardData, 0101);

    // Status 0300 becomes 0100: only bit 7, key ready, is cleared, and a second read still returns
    // the code.
    EXPECT_EQ(Oct(m_board.GetWord(CMotherboard::kRegKeyboardData)), Oct(0101));
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegKeyboardStatus)), Oct(0100));
    EXPECT_EQ(Oct(m_board.GetWord(CMotherboard::kRegKeyboardData)), Oct(0101));
}

TEST_F(RegistersTest, ReadingOtherRegistersHasNoSideEffect)
{
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, 0300);
    const auto before = RegisterWords();

    // The loop stops at 0177714, below the system register, whose read asks the speaker.
    for (uint16_t address = 0177660; address <= 0177714; address += 2) {
        if (address == CMotherboard::kRegKeyboardData) continue;
        EXPECT_EQ(Oct(m_board.GetWord(address)), Oct(m_board.PeekWord(address))) << Oct(address);
    }

    EXPECT_EQ(RegisterWords(), before);
    EXPECT_TRUE(NoDeviceReached());
}

TEST_F(RegistersTest, SystemRegisterReadReturnsTheWordRefreshedByTheSpeaker)
{
    // The refreshed word is both returned and stored, and the speaker saw the stored 0100300.
    EXPECT_EQ(Oct(m_board.GetWord(CMotherboard::kRegSystem)), Oct(0100340));
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegSystem)), Oct(0100340));
    const std::vector<CRecordingDevice::Write> asked = {{CMotherboard::kRegSystem, 0100300, false}};
    EXPECT_EQ(m_speakerReads, asked);

    m_tapeInput = 0;
    // With the tape bit clear the read returns 0100300, the bit taken out.
    EXPECT_EQ(Oct(m_board.GetWord(CMotherboard::kRegSystem)), Oct(0100300));
}

TEST_F(RegistersTest, SystemRegisterReadWithoutSpeakerReturnsTheStoredWord)
{
    CMotherboard board;
    // No speaker is attached to this board, so nothing refreshes the word.
    board.PokeWord(CMotherboard::kRegSystem, 0100300);

    EXPECT_EQ(Oct(board.GetWord(CMotherboard::kRegSystem)), Oct(0100300));
    EXPECT_EQ(Oct(board.PeekWord(CMotherboard::kRegSystem)), Oct(0100300));
}

TEST_F(RegistersTest, SystemRegisterReadAfterWriteReturnsTheStoredWordNotTheWritten)
{
    // The written word only goes to the speaker; the stored 0100300 is refreshed with the tape bit
    // to 0100340.
    m_board.WriteWord(CMotherboard::kRegSystem, 0123456);

    EXPECT_EQ(Oct(m_board.GetWord(CMotherboard::kRegSystem)), Oct(0100340));
}

// A byte read has the side effects of the even address and returns the byte asked for.
struct ByteRead {
    uint16_t address;
    uint8_t result;
};

class RegisterByteReadTest : public RegistersTest, public ::testing::WithParamInterface<ByteRead> {};

TEST_P(RegisterByteReadTest, HasTheEvenAddressSideEffects)
{
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, 0300);
    m_board.PokeWord(CMotherboard::kRegKeyboardData, 0x2A41);

    // 0x2A41 gives 0x41 at the even keyboard address and 0x2A at the odd one. The system register
    // refreshed to 0100340 gives 0340 and 0200.
    EXPECT_EQ(Oct(m_board.GetByte(GetParam().address)), Oct(GetParam().result));

    const uint16_t even = GetParam().address & ~1;
    if (even == CMotherboard::kRegKeyboardData) {
        EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegKeyboardStatus)), Oct(0100));
    } else {
        EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegSystem)), Oct(0100340));
        EXPECT_EQ(m_speakerReads.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RegisterByteReadTest,
                         ::testing::Values(ByteRead{0177662, 0x41}, ByteRead{0177663, 0x2A}, ByteRead{0177716, 0340},
                                           ByteRead{0177717, 0200}),
                         [](const ::testing::TestParamInfo<ByteRead>& testCase) { return "At" + Oct(testCase.param.address); });

TEST_F(RegistersTest, MovbFromOddKeyboardAddressReadsTheHighByteAndClearsKeyReady)
{
    m_board.PokeWord(CMotherboard::kRegKeyboardStatus, 0200);
    m_board.PokeWord(CMotherboard::kRegKeyboardData, 0x2A41);

    // The byte read from the odd address is 0x2A, whose top bit is clear, so R0 holds 0x2A, and
    // status 0200 drops to 0.
    Execute({0113700, 0177663});  // MOVB @#177663, R0

    EXPECT_EQ(Oct(m_board.Cpu().GetReg(0)), Oct(0x2A));
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegKeyboardStatus)), Oct(0));
}

}  // namespace
}  // namespace tervane
