// Opening files: checked before the running machine is touched, told of when refused, and
// what opening switches on for its own sake switched back; options kept across starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/ProgramFile.h"
#include "session/EmulatorSession.h"
#include "session/IniFile.h"
#include "sound/SoundSinks.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using test::CRecordingHost;

// A session with BASIC booted and the emulated clock.
class OpenFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TERVANE_REQUIRE_ROMS();
        m_session.AttachSoundSink(&m_sink);
        m_session.UseEmulatedClock();
        ASSERT_TRUE(m_session.BuildMachine(kMachineBasic));
        Run(150);
    }
    void Run(int slices)
    {
        for (int i = 0; i < slices; ++i) m_session.RunSlice(false);
    }
    void Type(const std::string& text)
    {
        m_session.TypeText(text);
        // Gives up after 50 * 60 slices even if typing has not finished, so a stuck keyboard queue
        // cannot hang the test.
        for (int i = 0; i < 50 * 60 && m_session.IsTyping(); ++i) Run(1);
    }
    // Reads 020000 words from the screen start; the whole block is compared to tell whether
    // anything on screen changed.
    std::vector<uint16_t> Screen() const { return m_session.ReadWords(CMotherboard::kScreenStart, 020000); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (m_home / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Saves the running machine to whole.msf in the program home and returns its bytes, from which
    // the refused variants are cut.
    std::string Snapshot()
    {
        const std::string path = (m_home / "whole.msf").string();
        EXPECT_TRUE(m_session.SaveMemoryState(path));
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    CProgramHome m_home;
    CRecordingHost m_host;
    CEmulatorSession m_session{m_home.Path(), m_host};
    CImmediateSoundSink m_sink{50, false};
};

// A BASIC program counting on the screen goes on counting whatever snapshot is refused.
TEST_F(OpenFileTest, AFailedSnapshotLoadLeavesTheRunningProgramRunning)
{
    Type("10 PRINT A;\n20 A=A+1\n30 GOTO 10\nRUN\n");
    Run(50);
    const std::string whole = Snapshot();
    std::string oldRevision = whole;
    // Changes one byte of an otherwise whole snapshot.
    oldRevision[4] = 9;
    std::string noMemory = whole;
    noMemory.resize(whole.size() - 65544 - 50);  // the resume chunk and most of the memory go
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"truncated.msf", whole.substr(0, whole.size() / 2)},
        {"junk.msf", std::string(300000, 'j')},
        {"empty.msf", ""},
        {"revision9.msf", oldRevision},
        {"cut.msf", noMemory},
    };
    const CMotherboard* machine = m_session.Machine();
    // Each refusal must keep the same machine object running and add exactly one error that names
    // the path in single quotes. The counting program must still change the screen within 25
    // slices.
    for (const auto& [name, bytes] : refused) {
        const std::string path = Write(name, bytes);
        const size_t errors = m_host.Errors().size();
        const std::vector<uint16_t> before = Screen();

        EXPECT_FALSE(m_session.LoadMemoryState(path)) << name;

        EXPECT_EQ(m_session.Machine(), machine) << name;
        EXPECT_TRUE(m_session.IsMachineRunning()) << name;
        ASSERT_EQ(m_host.Errors().size(), errors + 1) << name;
        EXPECT_NE(m_host.Errors().back().find("'" + path + "'"), std::string::npos) << m_host.Errors().back();
        Run(25);
        EXPECT_NE(Screen(), before) << name << ": the program no longer counts";
    }
    // Files that are no snapshot at all, and the whole one, which loads.
    EXPECT_FALSE(m_session.LoadMemoryState((m_home / "absent.msf").string()));
    EXPECT_NE(m_host.Errors().back().find("does not exist"), std::string::npos);
    // The program home itself is a folder, not a file.
    EXPECT_FALSE(m_session.LoadMemoryState(m_home.Path()));
    EXPECT_NE(m_host.Errors().back().find("is a folder"), std::string::npos);
    EXPECT_EQ(m_session.Machine(), machine);
    // The undamaged snapshot still loads, so the refusals above came from the damage, not from the
    // session's state.
    EXPECT_TRUE(m_session.LoadMemoryState((m_home / "whole.msf").string()));
}

TEST_F(OpenFileTest, FilesThatCannotBeOpenedChangeNothingAndAreNamed)
{
    const CMotherboard* machine = m_session.Machine();
    // Five bytes under a .bin name, expected to be refused as not a program file.
    const std::string bin = Write("short.bin", std::string("\x00\x10\x10\x00\x01", 5));
    const std::string text = Write("notes.txt", "hello");
    const std::string disk = Write("odd.img", std::string(1000, 0));
    const std::string tape = Write("bad.tap", "not a tape");
    // Settings and pending names are captured so the five refusals can be shown to change neither.
    const Settings settings = m_session.GetSettings();
    const PendingNames pending = m_session.Pending();

    struct Refusal {
        std::string path;
        const char* says;
    };
    // Each kind of file is refused with its own phrase, and the message always quotes the path.
    for (const Refusal& refusal : {Refusal{bin, "is not a program file"}, Refusal{text, "does not open"},
                                   Refusal{disk, "not a disk image"}, Refusal{tape, "is not a tape"},
                                   Refusal{(m_home / "gone.bin").string(), "does not exist"}}) {
        EXPECT_FALSE(m_session.OpenFileByType(refusal.path)) << refusal.path;
        ASSERT_FALSE(m_host.Errors().empty());
        EXPECT_NE(m_host.Errors().back().find("'" + refusal.path + "'"), std::string::npos) << m_host.Errors().back();
        EXPECT_NE(m_host.Errors().back().find(refusal.says), std::string::npos) << m_host.Errors().back();
        EXPECT_EQ(m_session.Machine(), machine);
    }
    EXPECT_EQ(m_session.GetSettings(), settings);
    EXPECT_EQ(m_session.Pending(), pending);
}

// Tape-load emulation, switched on to load a program file, goes off once it has loaded.
TEST_F(OpenFileTest, OpeningAProgramSwitchesTapeLoadingOnForItsLoadAlone)
{
    ASSERT_FALSE(m_session.GetSettings().emulateTapeLoad);
    // Four bytes to be loaded at address 01000.
    ASSERT_TRUE(WriteProgramFile((m_home / "bin" / "GAME.BIN").string(), {01000, {0x12, 0x34, 0x56, 0x78}}));

    ASSERT_TRUE(m_session.OpenFileByType((m_home / "bin" / "GAME.BIN").string()));
    EXPECT_TRUE(m_session.GetSettings().emulateTapeLoad);
    // Runs until the pending program name is cleared, at most 2000 slices.
    for (int slice = 0; slice < 2000 && !m_session.Pending().program.empty(); ++slice) Run(1);

    EXPECT_TRUE(m_session.Pending().program.empty());
    // Bytes land little-endian: 0x12 then 0x34 make the word 0x3412.
    EXPECT_EQ(m_session.ReadWords(01000, 2), (std::vector<uint16_t>{0x3412, 0x7856}));
    EXPECT_FALSE(m_session.GetSettings().emulateTapeLoad);
    // The setting is off again, and the value written to the ini file is no.
    EXPECT_EQ(CIniFile((m_home / "tervane.ini").string()).ReadText("Options", "Emulate load tape operations"), "no");
}

TEST(OptionsTest, MenuOptionsSurviveARestart)
{
    CProgramHome home;
    const std::string ini = (home / "tervane.ini").string();
    CRecordingHost host;
    Settings flipped;
    {
        // The first session lives only in this block, so it is destroyed before the second is
        // built on the same home.
        CEmulatorSession session(home.Path(), host);
        for (const OptionKey& option : OptionKeys()) {
            EXPECT_TRUE(session.SetOption(option.option, !session.IsOptionOn(option.option))) << option.key;
            // The pointer-to-member records each flipped value in a Settings, against which the
            // restarted session is checked.
            flipped.*option.member = session.IsOptionOn(option.option);
        }
        EXPECT_TRUE(session.AddRecentFile("/games/b.bin"));
        EXPECT_TRUE(session.AddRecentFile("/games/a.msf"));
        // Adding b.bin again leaves it listed once, ahead of a.msf.
        EXPECT_TRUE(session.AddRecentFile("/games/b.bin"));
    }
    CEmulatorSession restarted(home.Path(), host);
    for (const OptionKey& option : OptionKeys())
        EXPECT_EQ(restarted.IsOptionOn(option.option), flipped.*option.member) << option.key;
    EXPECT_EQ(restarted.RecentFiles(), (std::vector<std::string>{"/games/b.bin", "/games/a.msf"}));
    // The file keeps what the program did not change, its comment among it.
    std::ifstream file(ini);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // rfind from position 0 can match only at the start, so this checks that the file still begins
    // with its comment.
    EXPECT_EQ(text.rfind("; Tervane configuration.", 0), 0u);
    EXPECT_NE(text.find("Monitor=roms/monit10.rom"), std::string::npos);
    EXPECT_TRUE(host.Errors().empty());
}

}  // namespace
}  // namespace tervane
