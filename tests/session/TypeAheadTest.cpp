// Typing into BASIC on the real firmware: keys faster than the machine takes them, and
// pasted text while BASIC is busy, all arrive in order.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "session/EmulatorSession.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

class TypeAheadTest : public testing::Test {
protected:
    void Boot()
    {
        m_session.UseEmulatedClock();
        ASSERT_TRUE(m_session.BuildMachine(1));
        Run(150);
    }
    void Run(int slices)
    {
        for (int i = 0; i < slices; ++i) m_session.RunSlice(false);
    }
    // Runs until the queue is empty and BASIC had time for the last line.
    void RunUntilTyped()
    {
        for (int i = 0; i < 3000 && m_session.IsPasting(); ++i) Run(1);
        EXPECT_FALSE(m_session.IsPasting());
        Run(100);
    }
    // Types the text as a fast typist does: a key down and up every 12 ms or so, which is
    // two keys in some slices.
    void TypeKeys(std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const PcKey key = KeyOf(c);
            m_session.KeyDown(key, c == '\n' ? std::u32string(U"\r") : std::u32string(1, static_cast<char32_t>(c)));
            m_session.KeyUp(key);
            if (i % 5 != 0) Run(1);
        }
    }
    static PcKey KeyOf(char c)
    {
        if (c >= 'A' && c <= 'Z') return PcKeyAfter(PcKey::A, c - 'A');
        if (c >= '0' && c <= '9') return PcKeyAfter(PcKey::Digit0, c - '0');
        switch (c) {
        case '\n': return PcKey::Enter;
        case ' ': return PcKey::Space;
        case ',': return PcKey::Comma;
        case '+': return PcKey::Equals;
        default: ADD_FAILURE() << "no key for " << c; return PcKey::Space;
        }
    }
    bool MemoryHolds(std::string_view text) const
    {
        const CMotherboard& board = *m_session.Machine();
        for (uint32_t address = 0; address + text.size() < CMotherboard::kScreenStart; ++address) {
            size_t i = 0;
            while (i < text.size() && board.PeekByte(address + static_cast<uint32_t>(i)) == static_cast<uint8_t>(text[i])) ++i;
            if (i == text.size()) return true;
        }
        return false;
    }

    test::CProgramHome m_home;
    test::CRecordingHost m_host;
    CEmulatorSession m_session{m_home.Path(), m_host};
};

TEST_F(TypeAheadTest, TwentyKeysTenMillisecondsApartReachBasicInOrder)
{
    TERVANE_REQUIRE_ROMS();
    Boot();
    const std::string letters = "ABCDEFGHIJKLMNOPQRST";
    // Two presses in each 20 ms slice, the second overlapping the first.
    for (size_t i = 0; i < letters.size(); i += 2) {
        const auto first = PcKeyAfter(PcKey::A, letters[i] - 'A');
        const auto second = PcKeyAfter(PcKey::A, letters[i + 1] - 'A');
        m_session.KeyDown(first, std::u32string(1, static_cast<char32_t>(letters[i])));
        m_session.KeyDown(second, std::u32string(1, static_cast<char32_t>(letters[i + 1])));
        m_session.KeyUp(first);
        m_session.KeyUp(second);
        Run(1);
    }
    RunUntilTyped();
    EXPECT_TRUE(MemoryHolds(letters));
}

// BASIC goes on working for a while after it printed the result of a line, and leaves the
// keys typed meanwhile in the monitor's buffer: the next line typed at once arrives whole.
TEST_F(TypeAheadTest, ALineTypedAsBasicFinishesTheLastOneArrivesWhole)
{
    TERVANE_REQUIRE_ROMS();
    Boot();
    TypeKeys("PRINT 2+2\n");
    Run(25);
    TypeKeys("POKE 16000,1234\n");
    RunUntilTyped();
    EXPECT_EQ(m_session.Machine()->PeekWord(16000), 1234);
}

TEST_F(TypeAheadTest, PasteWhileBasicRunsALoopLosesNothing)
{
    TERVANE_REQUIRE_ROMS();
    Boot();
    m_session.PasteText(U"FOR I=1 TO 1500:NEXT I\n");
    Run(40);  // the loop is running
    m_session.PasteText(U"10 A=1234\n20 B=4321\n30 POKE 16000,A+B\nRUN\n");
    RunUntilTyped();
    EXPECT_EQ(m_session.Machine()->PeekWord(16000), 5555);
}

}  // namespace
}  // namespace tervane
