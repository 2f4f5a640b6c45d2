/*
 * Tests CScript, which types a script file or a string into the machine through the keyboard data
 * and status registers and the pending keyboard vector, timed by an injected clock. The fixture
 * attaches a board and a fake clock, writes script files into a temporary directory and removes it
 * afterwards. RunScript steps the runner once per 20 ms slice and takes each key the way the BK's
 * keyboard interrupt would. The cases cover the one-second start delay and the pause character,
 * and how each line is ended with Enter and a key release. They also cover Rus/Lat switching with
 * code page 1251 letters sent as KOI8-R, and holding a key until the machine can accept it. The
 * rest cover the wait-after-line directive and starting, stopping and restarting scripts.
 */
#include "input/Script.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/Cpu.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;

// kRus and kLat are the alphabet-switch codes the runner sends before a letter of the other
// alphabet. kEnter ends every typed line.
constexpr uint16_t kRus = 016;
constexpr uint16_t kLat = 017;
constexpr uint16_t kEnter = 012;
// Clock advance per RunScript step, which is also the gap between consecutive typed keys.
constexpr uint32_t kSliceMs = 20;

// A key the runner typed, with the fake clock's time when it was typed.
struct Typed {
    // Value of the fixture's now when TakeKey collected the code.
    uint32_t time;
    uint16_t code;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of Typed.
    bool operator==(const Typed&) const = default;
};

// gtest calls this to print mismatching Typed values, with the code shown in octal.
void PrintTo(const Typed& t, std::ostream* os) { *os << "{" << t.time << " ms, " << test::Oct(t.code) << "}"; }

// Drops the times, for cases that check only the order of the codes.
std::vector<uint16_t> Codes(const std::vector<Typed>& typed)
{
    std::vector<uint16_t> codes;
    for (const Typed& t : typed) codes.push_back(t.code);
    return codes;
}

class ScriptTest : public testing::Test {
protected:
    ScriptTest()
    {
        // PSW 0 leaves interrupts unmasked, so the runner may type from the first step.
        board.SetPSW(0);
        board.PokeWord(CMotherboard::kRegSystem, 0100300);
        script.SetMachine(&board);
        // The runner reads time only through this lambda, so each case controls time by changing
        // now.
        script.SetClock([this] { return now; });
    }
    ~ScriptTest() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        // Binary mode keeps "\r\n" as two bytes, which the Windows-line-end cases rely on.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Takes the code the runner left for the machine, as the BK's keyboard interrupt
    // would: the vector must be 060, the data register is read, the ready bit cleared.
    bool TakeKey(std::vector<Typed>& typed)
    {
        const uint16_t vector = board.PendingKeyboardVector();
        if (vector == 0) return false;
        EXPECT_EQ(vector, 060);
        // The ready bit must be set and the key-up bit clear, so a delivered key looks held down.
        EXPECT_TRUE(board.PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady);
        EXPECT_FALSE(board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp) << "key down while typing";
        board.SetPendingKeyboardVector(0);
        board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
        typed.push_back({now, board.PeekWord(CMotherboard::kRegKeyboardData)});
        return true;
    }

    // Steps the runner once per slice until the script ends, the machine taking every key.
    std::vector<Typed> RunScript(int maxSlices = 1000)
    {
        std::vector<Typed> typed;
        for (int i = 0; i < maxSlices; ++i) {
            // A key is taken even after the final step, so the last Enter is collected. The clock
            // advances only while the script still runs.
            const bool running = script.Step();
            TakeKey(typed);
            if (!running) break;
            now += kSliceMs;
        }
        EXPECT_FALSE(script.IsRunning());
        return typed;
    }

    // Starts typing text and lets the initial second pass.
    void StartTextAndWait(const std::string& text)
    {
        // The first Step opens the script. The added 1000 ms matches the start delay: in the first
        // case the clock starts at 5000 and the first key is at 6000.
        script.StartText(text);
        script.Step();
        now += 1000;
    }

    fs::path dir = test::MakeTempDir("tervane-script");
    CMotherboard board;
    CScript script;
    uint32_t now = 5000;
};

TEST_F(ScriptTest, TypesALineOneSecondAfterTheStartThenEnter)
{
    script.Start(Write("load.bkscript", "LOAD"));
    const std::vector<Typed> expected = {
        {6000, 'L'}, {6020, 'O'}, {6040, 'A'}, {6060, 'D'}, {6080, kEnter}};
    EXPECT_EQ(RunScript(), expected);
}

TEST_F(ScriptTest, PauseCharacterWaitsOneSecond)
{
    script.Start(Write("pause.bkscript", "A|B"));
    // B comes at 7020: 20 ms after A's slice plus the one-second pause. The '|' itself is never
    // typed.
    const std::vector<Typed> expected = {{6000, 'A'}, {7020, 'B'}, {7040, kEnter}};
    EXPECT_EQ(RunScript(), expected);
}

struct LinesCase {
    const char* name;
    std::string content;
    std::vector<uint16_t> expected;
};

class ScriptLinesTest : public ScriptTest, public testing::WithParamInterface<LinesCase> {};

TEST_P(ScriptLinesTest, FileTypesEachLineWithEnter)
{
    script.Start(Write("lines.bkscript", GetParam().content));
    EXPECT_EQ(Codes(RunScript()), GetParam().expected);
}

TEST_P(ScriptLinesTest, TextTypesLikeAFileWithTheSameContent)
{
    // File and text sources must give identical codes for the same content.
    script.StartText(GetParam().content);
    EXPECT_EQ(Codes(RunScript()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, ScriptLinesTest,
    testing::Values(LinesCase{"Empty", "", {}},
                    LinesCase{"OneLineWithoutEnd", "A", {'A', kEnter}},
                    LinesCase{"OneLineWithEnd", "A\n", {'A', kEnter}},
                    LinesCase{"WindowsLineEnds", "A\r\nB\r\n", {'A', kEnter, 'B', kEnter}},
                    LinesCase{"EmptyLine", "\n", {kEnter}},
                    LinesCase{"EmptyLineBetween", "A\n\nB", {'A', kEnter, kEnter, 'B', kEnter}},
                    LinesCase{"TabAndControlBytesAsTheyAre", "\t\x01", {011, 01, kEnter}},
                    LinesCase{"OnlyAPause", "|", {kEnter}}),
    [](const testing::TestParamInfo<LinesCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(ScriptTest, KeyIsReleasedOncePerLine)
{
    StartTextAndWait("AB\nC");
    std::vector<Typed> typed;
    std::vector<bool> releasedAfter;
    // Each pass types one key with interrupts open, then steps again with them masked. Only the
    // second step can release the key, and only after a line's Enter.
    for (bool running = true; running;) {
        board.SetPSW(0);
        script.Step();
        ASSERT_TRUE(TakeKey(typed));
        // With interrupts masked nothing is typed, but a finished line is ended first.
        board.SetPSW(CCpu::kPswPriority);
        running = script.Step();
        EXPECT_EQ(board.PendingKeyboardVector(), 0);
        releasedAfter.push_back(board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp);
    }
    EXPECT_EQ(Codes(typed), (std::vector<uint16_t>{'A', 'B', kEnter, 'C', kEnter}));
    // The key-up bit is set only after the two Enter codes, so the key is released once per line.
    EXPECT_EQ(releasedAfter, (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(ScriptTest, EndOfLineReleasesTheKeyEvenIfTheMachineHasNotReadIt)
{
    StartTextAndWait("A");
    script.Step();  // A
    // Clearing only the status word takes A. The pending vector stays set, so the following Enter
    // is never collected.
    board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
    script.Step();  // Enter, left unread
    ASSERT_EQ(board.PeekWord(CMotherboard::kRegKeyboardData), kEnter);
    // The next step ends the script even though Enter was never read. It drops the ready bit, sets
    // key-up and leaves the rest of the system word as 0100200.
    EXPECT_FALSE(script.Step());
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady, 0);
    EXPECT_TRUE(board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp);
    EXPECT_EQ(board.PeekWord(CMotherboard::kRegSystem) & ~CMotherboard::kSystemKeyUp, 0100200);
}

// With the directive, a line waits until the program is back in the monitor's wait for a
// key; a machine with no monitor never is, so each line waits the whole limit.
TEST_F(ScriptTest, WaitAfterLineDirectiveIsNotTypedAndHoldsTheNextLine)
{
    script.Start(Write("wait.bkscript", "#wait-after-line\r\nA\r\nB\r\n"));
    // More slices than the default so the line-wait limit can elapse. The directive line is not
    // typed, and the gap between A's Enter (typed[1]) and B (typed[2]) equals the whole limit.
    const std::vector<Typed> typed = RunScript(2000);
    ASSERT_EQ(Codes(typed), (std::vector<uint16_t>{'A', kEnter, 'B', kEnter}));
    EXPECT_EQ(typed[2].time - typed[1].time, CScript::kLineWaitLimitMs);
}

// The wait watched is the one the script is told of: with PC in that loop and its code in
// place the next line goes at once; the same PC under other code waits the whole limit.
TEST_F(ScriptTest, WaitAfterLineWatchesTheKeyWaitItIsTold)
{
    // Only checkAddress, checkWord and last are used here: PC is set to last and checkAddress is
    // poked.
    constexpr KeyWaitLoop kLoop{0110000, 0110004, 0110002, 0000776};
    script.SetKeyWaitLoop(kLoop);
    board.Cpu().SetReg(CCpu::kPC, kLoop.last);
    // The first pass puts the expected word at checkAddress, so B follows A's Enter one slice
    // later. The second pass puts 0777 there instead, which makes B wait the full limit.
    for (const uint16_t word : {kLoop.checkWord, uint16_t{0000777}}) {
        SCOPED_TRACE(test::Oct(word));
        board.PokeWord(kLoop.checkAddress, word);
        script.Start(Write("wait.bkscript", "#wait-after-line\r\nA\r\nB\r\n"));
        const std::vector<Typed> typed = RunScript(2000);
        ASSERT_EQ(Codes(typed), (std::vector<uint16_t>{'A', kEnter, 'B', kEnter}));
        EXPECT_EQ(typed[2].time - typed[1].time, word == kLoop.checkWord ? kSliceMs : CScript::kLineWaitLimitMs);
    }
}

TEST_F(ScriptTest, EmptyFileEndsAtTheFirstLineReadAfterTheWait)
{
    script.Start(Write("empty.bkscript", ""));
    // At 5000 the step opens the file and the script stays running.
    EXPECT_TRUE(script.Step());  // opens
    now += 999;
    EXPECT_TRUE(script.Step());
    now += 1;
    // Exactly 1000 ms after opening, the first line read finds the file empty, so the script ends
    // with the key released.
    EXPECT_FALSE(script.Step());
    EXPECT_FALSE(script.IsRunning());
    EXPECT_TRUE(board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp);
}

// The runner keeps the character until the machine can take it.
struct WaitCase {
    const char* name;
    // PSW and keyboard status applied after the first key has been taken.
    uint16_t psw;
    uint16_t keyboardStatus;
};

class ScriptWaitTest : public ScriptTest, public testing::WithParamInterface<WaitCase> {};

TEST_P(ScriptWaitTest, WaitsUntilTheMachineCanTakeTheKey)
{
    StartTextAndWait("AB");
    script.Step();
    std::vector<Typed> typed;
    ASSERT_TRUE(TakeKey(typed));

    board.SetPSW(GetParam().psw);
    board.PokeWord(CMotherboard::kRegKeyboardStatus, GetParam().keyboardStatus);
    // For five slices the runner stays running and raises no vector, holding B rather than
    // dropping it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(script.Step());
        EXPECT_EQ(board.PendingKeyboardVector(), 0);
        now += kSliceMs;
    }
    board.SetPSW(0);
    board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
    // Once the machine can accept a key again, B and its Enter follow as usual.
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{'B', kEnter}));
}

INSTANTIATE_TEST_SUITE_P(
    Machine, ScriptWaitTest,
    testing::Values(WaitCase{"PriorityFour", 0200, 0}, WaitCase{"PrioritySeven", 0340, 0},
                    WaitCase{"PreviousKeyNotRead", 0, CMotherboard::kKeyReady},
                    WaitCase{"PreviousKeyNotReadInterruptsMasked", 0, CMotherboard::kKeyReady | CMotherboard::kKeyboardInterruptDisabled}),
    [](const testing::TestParamInfo<WaitCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(ScriptTest, LowPriorityAndDisabledKeyboardInterruptDoNotHoldTheRunnerBack)
{
    // PSW 0140 plus C is a priority below the 0200 that holds the runner. With the disable bit
    // also set, vector 060 is still raised.
    board.SetPSW(0140 | CCpu::kPswC);
    board.PokeWord(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyboardInterruptDisabled);
    StartTextAndWait("A");
    script.Step();
    EXPECT_EQ(board.PendingKeyboardVector(), 060);
}

TEST_F(ScriptTest, CyrillicLettersGoAsKoi8AfterRusAndLatinAfterLat)
{
    // "да" in code page 1251, then a Latin letter.
    script.StartText("\xE4\xE0Z");
    // 0xE4 and 0xE0 become KOI8-R 0xC4 and 0xC1, sent as their low seven bits after Rus. Z needs
    // Lat first, and the script ends in Latin mode.
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{kRus, 0xC4 & 0177, 0xC1 & 0177, kLat, 'Z', kEnter}));
    EXPECT_FALSE(script.IsRussianMode());
}

TEST_F(ScriptTest, RussianModeIsKeptForTheNextScript)
{
    script.StartText("\xE4\xE0");
    // Russian mode survives the end of this script.
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{kRus, 0104, 0101, kEnter}));
    EXPECT_TRUE(script.IsRussianMode());

    script.Start(Write("next.bkscript", "A\xE4"));
    // The next script starts in Russian mode, so A needs Lat first and the later Cyrillic letter
    // needs Rus again.
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{kLat, 'A', kRus, 0104, kEnter}));
}

TEST_F(ScriptTest, BytesBetweenLatinAndCyrillicDoNotSwitchTheAlphabet)
{
    // Enter, Tab and code page 1251's Ё (0250) leave Russian mode as it is.
    script.StartText("\xE4\t\xA8");
    // Tab goes as 011, and Ё goes as 0250's low seven bits. Neither sends Rus or Lat.
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{kRus, 0104, 011, 0250 & 0177, kEnter}));
    EXPECT_TRUE(script.IsRussianMode());
}

// Every Cyrillic letter of code page 1251 becomes its KOI8-R code; checked against the C
// library's own conversion.
TEST_F(ScriptTest, CyrillicLettersMatchTheSystemsKoi8RTable)
{
    iconv_t converter = iconv_open("KOI8-R", "CP1251");
    // The case is skipped rather than failed when iconv lacks this conversion.
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP1251 to KOI8-R conversion";
    std::string letters;
    // All 64 bytes 0300 to 0377 are taken as the Cyrillic letters of code page 1251.
    for (int c = 0300; c <= 0377; ++c) letters += static_cast<char>(c);
    std::string koi8(letters.size(), '\0');
    char* in = letters.data();
    char* out = koi8.data();
    size_t inLeft = letters.size();
    size_t outLeft = koi8.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    ASSERT_NE(result, static_cast<size_t>(-1));
    // Every input byte must map to exactly one KOI8-R byte, filling the output buffer.
    ASSERT_EQ(outLeft, 0u);

    script.StartText(letters);
    std::vector<uint16_t> expected = {kRus};
    // One Rus comes first, then no switch at all, since every letter is Cyrillic.
    for (char c : koi8) expected.push_back(static_cast<uint8_t>(c) & 0177);
    expected.push_back(kEnter);
    EXPECT_EQ(Codes(RunScript()), expected);
}

TEST_F(ScriptTest, MissingFileIsIgnored)
{
    script.Start((dir / "missing.bkscript").string());
    // Start on a missing path still reports running until the first Step finds the file absent and
    // ends.
    EXPECT_TRUE(script.IsRunning());
    EXPECT_FALSE(script.Step());
    EXPECT_FALSE(script.IsRunning());
    now += 2000;
    // Later steps, even past the start delay, raise nothing.
    EXPECT_FALSE(script.Step());
    EXPECT_EQ(board.PendingKeyboardVector(), 0);
}

TEST_F(ScriptTest, BackslashesInThePathAreFolderSeparators)
{
    Write("autorun/monitor_load.bkscript", "M");
    // The runner must find the file by this Windows-style path built from backslashes.
    script.Start(dir.string() + "\\autorun\\monitor_load.bkscript");
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{'M', kEnter}));
}

TEST_F(ScriptTest, StartingAnotherScriptEndsTheRunningOne)
{
    StartTextAndWait("AAAA");
    script.Step();
    std::vector<Typed> typed;
    TakeKey(typed);
    // The pending A is taken and three A's remain untyped when the new text starts. None of them
    // appear later.
    script.StartText("B");
    EXPECT_TRUE(script.Step());
    // The new script restarts the one-second delay.
    EXPECT_EQ(board.PendingKeyboardVector(), 0) << "the new script waits its own second";
    now += 1000;
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{'B', kEnter}));
}

TEST_F(ScriptTest, StopEndsTheScript)
{
    StartTextAndWait("AB");
    script.Step();
    script.Stop();
    EXPECT_FALSE(script.IsRunning());
    // Clearing the machine side ensures that nothing raised afterwards could come from the stopped
    // script.
    board.SetPendingKeyboardVector(0);
    board.PokeWord(CMotherboard::kRegKeyboardStatus, 0);
    EXPECT_FALSE(script.Step());
    EXPECT_EQ(board.PendingKeyboardVector(), 0);
}

TEST_F(ScriptTest, WithoutAMachineTheScriptWaitsUnopened)
{
    const std::string path = Write("later.bkscript", "A");
    script.SetMachine(nullptr);
    script.Start(path);
    now += 5000;
    // Without a machine the step keeps the script running but does not open the file, even 5 s
    // after Start.
    EXPECT_TRUE(script.Step());
    fs::remove(path);  // a file is opened only by a step with a machine
    script.SetMachine(&board);
    // The file was removed before the machine was attached, so this first opening step finds it
    // missing and ends.
    EXPECT_FALSE(script.Step());
}

TEST_F(ScriptTest, ClockWrapAroundDoesNotStallTheScript)
{
    // Starts 256 ms before the 32-bit clock wraps, so the one-second delay crosses the wrap.
    now = 0xFFFFFF00u;
    script.StartText("A");
    EXPECT_EQ(Codes(RunScript()), (std::vector<uint16_t>{'A', kEnter}));
}

}  // namespace
}  // namespace tervane
