// The emulated tape operations: the monitor's tape routine short-circuited into program files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/HostDialogs.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "tape/TapeRequest.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::Oct;

// The parameter block whose address the monitor passes in R1.
constexpr uint16_t kBlock = 0320;
// SP at the call; the word stored here is the return address.
constexpr uint16_t kStack = 0600;
constexpr uint16_t kCaller = 0123456;
// The PC at which the tape request is handled.
constexpr uint16_t kTapeRoutine = 0116076;

// Answers file dialogs and Yes/No questions from what the test sets, and records them.
class CScriptedDialogs : public IHostDialogs {
public:
    AccessViolationAnswer AskAccessViolation(const std::string&) override { return AccessViolationAnswer::Abort; }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override
    {
        // Records each request so tests can check which folder the dialog opened in and how often
        // it was shown.
        openRequests.push_back(request);
        // An empty optional stands for a cancelled dialog.
        return openAnswer;
    }
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override
    {
        saveRequests.push_back(request);
        return saveAnswer;
    }
    bool AskYesNo(const std::string& text) override
    {
        questions.push_back(text);
        // Every question in a test gets the same answer, set through yes.
        return yes;
    }

    std::optional<std::string> openAnswer;
    std::optional<std::string> saveAnswer;
    bool yes = false;
    std::vector<FileDialogRequest> openRequests;
    std::vector<FileDialogRequest> saveRequests;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
};

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Handle reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Gives an empty vector when the file cannot be opened.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class TapeRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::MakeTempDir("tervane-tape-request");
        // The directories handed to the handler end in a separator.
        m_programDirectory = (m_dir / "bin").string() + "/";
        fs::create_directories(m_programDirectory);
        fs::create_directories(m_dir / "saves");
        m_context.userSavesDirectory = (m_dir / "saves").string() + "/";
        m_context.emulateLoad = true;
        m_context.emulateSave = true;

        // Each test starts with the machine in the tape routine. A handled request moves PC and
        // SP, so tests that handle a second request call Called again first.
        Called();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The monitor called its tape routine: the return address on the stack, R1 at the block,
    // and a key is down.
    void Called()
    {
        m_board.Cpu().SetReg(CCpu::kSP, kStack);
        m_board.PokeWord(kStack, kCaller);
        m_board.Cpu().SetReg(CCpu::kPC, kTapeRoutine);
        m_board.Cpu().SetReg(1, kBlock);
        // A key is held down, so the tests can see whether the handler releases it.
        m_board.PokeWord(CMotherboard::kRegKeyboardData, 0101);
        m_board.PokeWord(CMotherboard::kRegSystem, 0100200);
    }

    void Block(uint8_t command, uint16_t address, uint16_t length, const std::string& name)
    {
        // Block layout: a command byte (3 loads and 2 saves in these tests), then a result byte
        // preset to 0377 so any written result shows. An address word, a length word and 16 name
        // bytes padded with zeros follow.
        m_board.PokeByte(kBlock, command);
        m_board.PokeByte(kBlock + 1, 0377);
        m_board.PokeWord(kBlock + 2, address);
        m_board.PokeWord(kBlock + 4, length);
        for (uint16_t i = 0; i < 16; ++i)
            m_board.PokeByte(kBlock + 6 + i, i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
    // Handles the request and applies what it changed, as the session does.
    TapeRequestOutcome Handle()
    {
        m_context.programsDirectory = m_programDirectory;
        m_context.pendingProgramName = m_pending;
        const TapeRequestOutcome outcome = HandleTapeRequest(m_board, m_context, m_dialogs);
        // As the session does it: a pending name that was used is cleared so it is not used again,
        // and a folder picked in a dialog becomes the programs directory for later requests.
        if (outcome.pendingNameUsed) m_pending.clear();
        if (outcome.programsDirectory) m_programDirectory = *outcome.programsDirectory;
        return outcome;
    }
    // In these tests, 0 is success, 2 a failed or refused request, and 4 no usable name with no
    // file picked.
    uint8_t Result() const { return m_board.PeekByte(kBlock + 1); }
    void ExpectReturnedToCaller() const
    {
        EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(kCaller));
        // The return address was popped: PC holds kCaller and SP has moved one word past it, to
        // 0602.
        EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kSP)), Oct(kStack + 2));
    }
    void ExpectKeyboardReleased() const
    {
        EXPECT_EQ(m_board.PeekWord(CMotherboard::kRegKeyboardData), 0);
        // Released means no key code and the key-up bit set.
        EXPECT_TRUE(m_board.PeekWord(CMotherboard::kRegSystem) & CMotherboard::kSystemKeyUp);
    }

    fs::path m_dir;
    std::string m_programDirectory;
    std::string m_pending;
    TapeRequestContext m_context;
    CScriptedDialogs m_dialogs;
    CMotherboard m_board;
};

TEST_F(TapeRequestTest, LoadsAtTheFilesAddressOrTheBlocksOverride)
{
    // The head 0x00 0x04 gives address 02000, then a length of 3, then three data bytes.
    WriteBytes(fs::path(m_programDirectory) / "GAME", {0x00, 0x04, 3, 0, 0x11, 0x22, 0x33});
    // A block address of 0 loads at the file's own address; any other value overrides it.
    for (const uint16_t blockAddress : {uint16_t{0}, uint16_t{03000}}) {
        Called();
        Block(3, blockAddress, 0, "GAME");
        const TapeRequestOutcome outcome = Handle();

        const uint16_t at = blockAddress ? blockAddress : 02000;
        EXPECT_EQ(m_board.PeekByte(at), 0x11);
        EXPECT_EQ(m_board.PeekByte(at + 2), 0x33);
        EXPECT_EQ(Result(), 0);
        // Cells 0264 and 0266 get the address the data went to and its length.
        EXPECT_EQ(Oct(m_board.PeekWord(0264)), Oct(at));
        EXPECT_EQ(m_board.PeekWord(0266), 3);
        // Block words 22 and 24 get the header's address and length.
        EXPECT_EQ(Oct(m_board.PeekWord(kBlock + 22)), Oct(02000)) << "the header's address, as the tape gives it";
        EXPECT_EQ(m_board.PeekWord(kBlock + 24), 3);
        // R5 points just past the last loaded byte, e.g. 02000 + 3 = 02003.
        EXPECT_EQ(Oct(m_board.Cpu().GetReg(5)), Oct(static_cast<uint16_t>(at + 3)));
        ExpectReturnedToCaller();
        ExpectKeyboardReleased();
        EXPECT_FALSE(outcome.stopScript);
        EXPECT_TRUE(outcome.releaseKeyboard);
    }
}

TEST_F(TapeRequestTest, NameLosesSpacesAndLineFeedsAndIsLookedUpByTheSavesSetting)
{
    WriteBytes(fs::path(m_programDirectory) / "MYGAME", {0, 04, 1, 0, 0x55});
    WriteBytes(m_dir / "saves" / "MYGAME", {0, 04, 1, 0, 0x66});
    // "MY GAME\n" is looked up as MYGAME and found in the programs folder.
    Block(3, 0, 0, "MY GAME\n");
    Handle();
    EXPECT_EQ(m_board.PeekByte(02000), 0x55);

    // With the saves folder as the default, the same name loads the other file.
    m_context.useSavesDirectoryAsDefault = true;
    Called();
    Block(3, 0, 0, "MY GAME");
    Handle();
    EXPECT_EQ(m_board.PeekByte(02000), 0x66);
}

TEST_F(TapeRequestTest, NameInAnotherCaseIsFoundInTheSameFolder)
{
    WriteBytes(fs::path(m_programDirectory) / "Game.bin", {0, 04, 1, 0, 0x77});
    // No file is named exactly GAME.BIN, so Game.bin is found in another case.
    Block(3, 0, 0, "GAME.BIN");
    Handle();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(m_board.PeekByte(02000), 0x77);
}

TEST_F(TapeRequestTest, PendingProgramNameIsUsedOnce)
{
    WriteBytes(fs::path(m_programDirectory) / "GAME.BIN", {0, 04, 1, 0, 0x01});
    WriteBytes(fs::path(m_programDirectory) / "OTHER", {0, 04, 1, 0, 0x02});
    // The pending name wins over the block's name for one request.
    m_pending = "GAME.BIN";
    Block(3, 0, 0, "OTHER");
    Handle();
    EXPECT_EQ(m_board.PeekByte(02000), 0x01);
    EXPECT_TRUE(m_pending.empty());

    Called();
    Block(3, 0, 0, "OTHER");
    Handle();
    // The next request uses the block's name again.
    EXPECT_EQ(m_board.PeekByte(02000), 0x02);
}

// The name found on tape, after the loaded length: the block's own name, byte for byte,
// when the file was found by it; otherwise the name the file's record would carry.
TEST_F(TapeRequestTest, LoadStoresTheNameFoundOnTape)
{
    WriteBytes(fs::path(m_programDirectory) / "MYGAME", {0, 04, 1, 0, 0x01});
    WriteBytes(fs::path(m_programDirectory) / "Picked.bin", {0, 04, 1, 0, 0x02});
    struct Case {
        std::string blockName;
        std::string pending;
        std::string found;
    };
    // The found name goes to block bytes 26 to 41. It is the block's name byte for byte, zeros and
    // line feed included, when that name found the file; with a pending name it is the record
    // name, with .bin dropped and space padding.
    const Case cases[] = {
        {std::string("MY GAME\n") + std::string(8, '\0'), "", std::string("MY GAME\n") + std::string(8, '\0')},
        {"MYGAME          ", "", "MYGAME          "},
        {"OTHER           ", "Picked.bin", "Picked          "},
    };
    for (const Case& c : cases) {
        Called();
        Block(3, 0, 0, c.blockName);
        m_pending = c.pending;
        Handle();
        ASSERT_EQ(Result(), 0) << c.blockName;
        std::string found;
        for (uint16_t i = 0; i < 16; ++i) found += static_cast<char>(m_board.PeekByte(kBlock + 26 + i));
        EXPECT_EQ(found, c.found) << c.blockName;
    }

    m_dialogs.openAnswer = (fs::path(m_programDirectory) / "Picked.bin").string();
    Called();
    Block(3, 0, 0, "");
    Handle();
    ASSERT_EQ(Result(), 0);
    // A file picked in the dialog also gives its record name: 'P' first and a space at the end.
    EXPECT_EQ(m_board.PeekByte(kBlock + 26), 'P');
    EXPECT_EQ(m_board.PeekByte(kBlock + 41), ' ');
}

TEST_F(TapeRequestTest, FileOverTheStackStopsTheScriptAndContinuesAtTheNewTop)
{
    // Loaded at 0600, the file's first word replaces the return address (the BK's autostart).
    WriteBytes(fs::path(m_programDirectory) / "AUTO", {0x80, 0x01, 2, 0, 0x00, 0x02});
    Block(3, 0, 0, "AUTO");
    const TapeRequestOutcome outcome = Handle();
    // The file's address 0x0180 is 0600, the stack top, so its word 01000 replaces the return
    // address and execution continues there.
    EXPECT_TRUE(outcome.stopScript);
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(01000));
}

TEST_F(TapeRequestTest, MissingFileNamesTheFoldersAndOffersAFileDialog)
{
    // The machine is running, so the test can show that a missing file does not stop it.
    m_board.Run();
    fs::create_directories(m_dir / "elsewhere");
    WriteBytes(m_dir / "elsewhere" / "CHOSEN", {0, 04, 1, 0, 0x42});
    m_dialogs.openAnswer = (m_dir / "elsewhere" / "CHOSEN").string();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "file chosen" : "offer declined");
        m_dialogs.yes = yes;
        Called();
        Block(3, 0, 0, "NOPE");
        Handle();
        // Declining gives 2. Yes opens the dialog, which picks CHOSEN, giving 0.
        EXPECT_EQ(Result(), yes ? 0 : 2);
        EXPECT_TRUE(m_board.IsRunning()) << "not finding a file never stops the machine";
        ExpectReturnedToCaller();
    }
    EXPECT_EQ(m_board.PeekByte(02000), 0x42);
    ASSERT_EQ(m_dialogs.questions.size(), 2u);
    const std::string& question = m_dialogs.questions[0];
    EXPECT_NE(question.find("\"NOPE\""), std::string::npos) << question;
    // The question names both folders that were searched.
    EXPECT_NE(question.find((m_dir / "bin").string() + "/"), std::string::npos) << question;
    EXPECT_NE(question.find(m_context.userSavesDirectory), std::string::npos) << question;
    EXPECT_EQ(question.find("Stop CPU"), std::string::npos) << question;
    // Two questions but one dialog.
    EXPECT_EQ(m_dialogs.openRequests.size(), 1u) << "the dialog follows only a Yes";
}

TEST_F(TapeRequestTest, UnreadableFileAsksWhetherToStop)
{
    m_board.Run();
    fs::create_directories(fs::path(m_programDirectory) / "FOLDER");
    // A folder cannot be opened as a program file.
    m_dialogs.openAnswer = (fs::path(m_programDirectory) / "FOLDER").string();
    m_dialogs.yes = true;
    Block(3, 0, 0, "");
    Handle();
    EXPECT_EQ(Result(), 2);
    // Answering Yes to "Stop CPU ?" stops the machine.
    EXPECT_FALSE(m_board.IsRunning());
    ASSERT_EQ(m_dialogs.questions.size(), 1u);
    EXPECT_EQ(m_dialogs.questions[0].rfind("Can't open file \"" + *m_dialogs.openAnswer + "\" !\nStop CPU ?", 0), 0u);
}

TEST_F(TapeRequestTest, LoadLooksInTheOtherFolderAndThenWithoutRegardToCase)
{
    struct Case {
        const char* what;
        bool savesFirst;
        std::vector<std::string> files;  // "bin/NAME" or "saves/NAME", each holding its own index
        std::string asked;
        uint8_t found;  // the index of the file loaded
    };
    // The folder order flips with savesFirst. An exact name in either folder wins over another
    // case, and a .BIN ending is tried only when nothing has the name itself.
    const Case cases[] = {
        {"the programs folder first", false, {"saves/GAME", "bin/GAME"}, "GAME", 1},
        {"then where saves go", false, {"saves/GAME"}, "GAME", 0},
        {"the saves folder first when it is the default", true, {"bin/GAME", "saves/GAME"}, "GAME", 1},
        {"then the programs folder", true, {"bin/GAME"}, "GAME", 0},
        {"the exact name in either folder before another case", false, {"bin/game", "saves/GAME"}, "GAME", 1},
        {"another case in the saves folder", false, {"saves/Game"}, "GAME", 0},
        // A name without an extension is the program file's when no file has it.
        {"with .BIN when nothing has the name", false, {"bin/demo.bin", "saves/DEMO.txt"}, "DEMO", 0},
        {"with .BIN in the saves folder", false, {"saves/DEMO.BIN"}, "DEMO", 0},
        {"the name itself before the one with .BIN", false, {"bin/DEMO.BIN", "saves/demo"}, "DEMO", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir / "bin");
        fs::remove_all(m_dir / "saves");
        fs::create_directories(m_dir / "bin");
        fs::create_directories(m_dir / "saves");
        m_programDirectory = (m_dir / "bin").string() + "/";
        // Each file holds its own index, so the loaded byte tells which file was taken.
        for (size_t i = 0; i < c.files.size(); ++i) WriteBytes(m_dir / c.files[i], {0, 04, 1, 0, static_cast<uint8_t>(i)});
        m_context.useSavesDirectoryAsDefault = c.savesFirst;
        // 0377 is no file's index, so a byte left from the case before cannot pass.
        m_board.PokeByte(02000, 0377);
        Called();
        Block(3, 0, 0, c.asked);
        Handle();
        EXPECT_EQ(Result(), 0);
        EXPECT_EQ(m_board.PeekByte(02000), c.found);
    }
    // Every case is settled without asking anything.
    EXPECT_TRUE(m_dialogs.questions.empty());
}

TEST_F(TapeRequestTest, NamesFromTheMachineStayInsideTheirFolder)
{
    struct Case {
        const char* asked;
        const char* saved;  // the file made in the saves folder; "" for none
    };
    // "../OUT" and "/tmp/ABS" lose their folders, "..\\WIN" its part before the backslash,
    // ".HIDDEN" its leading dot and the middle name its control bytes; ".." and "a/b/" leave
    // nothing.
    const Case cases[] = {
        {"../OUT", "OUT"},
        {"/tmp/ABS", "ABS"},
        {"..\\WIN", "WIN"},
        {".HIDDEN", "HIDDEN"},
        {"A\x01\x1F\x7F" "B", "AB"},
        {"..", ""},
        {"a/b/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        for (uint16_t i = 0; i < 4; ++i) m_board.PokeByte(01000 + i, static_cast<uint8_t>(0x30 + i));
        Called();
        // Saves four bytes from 01000 under the asked name.
        Block(2, 01000, 4, c.asked);
        Handle();
        if (*c.saved) {
            EXPECT_EQ(Result(), 0);
            // A 4-byte head plus 4 data bytes.
            EXPECT_EQ(ReadBytes(m_dir / "saves" / c.saved).size(), 8u);
        } else {
            // Nothing is left of the name: the name counts as empty and a file is asked for.
            EXPECT_EQ(Result(), 4);
        }
    }
    // Nothing was made outside the saves folder.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_dir)) {
        // Only bin, saves and files under saves may exist in the temp folder.
        const std::string relative = fs::relative(entry.path(), m_dir).string();
        EXPECT_TRUE(relative == "bin" || relative == "saves" || relative.rfind("saves/", 0) == 0) << relative;
    }
    EXPECT_FALSE(fs::exists("/tmp/ABS"));

    // Nor is anything read from outside the folders.
    WriteBytes(m_dir / "SECRET", {0, 04, 1, 0, 0x55});
    m_board.PokeByte(02000, 0);
    Called();
    // The name is not followed above the folders, so the load fails with 2 and memory stays 0.
    Block(3, 0, 0, "../SECRET");
    Handle();
    EXPECT_EQ(Result(), 2);
    EXPECT_EQ(m_board.PeekByte(02000), 0);
}

TEST_F(TapeRequestTest, EmptyNameAsksForAFileAndItsFolderBecomesTheProgramDirectory)
{
    fs::create_directories(m_dir / "elsewhere");
    WriteBytes(m_dir / "elsewhere" / "PICKED", {0, 04, 1, 0, 0x42});
    m_dialogs.openAnswer = (m_dir / "elsewhere" / "PICKED").string();
    Block(3, 0, 0, "");
    Handle();
    EXPECT_EQ(m_board.PeekByte(02000), 0x42);
    // The picked file's folder, with a trailing slash, becomes the programs directory through
    // outcome.programsDirectory.
    EXPECT_EQ(m_programDirectory, (m_dir / "elsewhere").string() + "/");
    ASSERT_EQ(m_dialogs.openRequests.size(), 1u);
    // The dialog opens in the programs folder.
    EXPECT_EQ(m_dialogs.openRequests[0].directory, (m_dir / "bin").string() + "/");
}

TEST_F(TapeRequestTest, CancelledDialogLeavesResultFourAndAsksWithAnEmptyPath)
{
    Block(3, 0, 0, "");
    Handle();
    // A cancelled dialog gives 4, and the question quotes an empty path.
    EXPECT_EQ(Result(), 4);
    ASSERT_EQ(m_dialogs.questions.size(), 1u);
    EXPECT_EQ(m_dialogs.questions[0].rfind("Can't open file \"\" !", 0), 0u);
    ExpectReturnedToCaller();
}

TEST_F(TapeRequestTest, SaveWritesTheFileAndLeavesTheLastFileCells)
{
    for (uint16_t i = 0; i < 0100; ++i) m_board.PokeByte(01000 + i, static_cast<uint8_t>(i * 3));
    // Marks the four cells that hold the last file read.
    for (const uint16_t cell : std::initializer_list<uint16_t>{0264, 0266, 0346, 0350}) m_board.PokeWord(cell, 012345);
    Block(2, 01000, 0100, "SAVED");
    Handle();

    EXPECT_EQ(Result(), 0);
    // The monitor's write leaves the cells of the last file read as they were.
    for (const uint16_t cell : std::initializer_list<uint16_t>{0264, 0266, 0346, 0350}) EXPECT_EQ(Oct(m_board.PeekWord(cell)), Oct(012345)) << Oct(cell);
    const std::vector<uint8_t> file = ReadBytes(m_dir / "saves" / "SAVED");
    ASSERT_EQ(file.size(), 4u + 0100);
    // The head holds address 01000 and length 0100, 64 bytes; byte 077 of the data is 077 × 3.
    EXPECT_EQ(file[0] | file[1] << 8, 01000);
    EXPECT_EQ(file[2] | file[3] << 8, 0100);
    EXPECT_EQ(file[4 + 077], static_cast<uint8_t>(077 * 3));
    ExpectReturnedToCaller();
}

TEST_F(TapeRequestTest, FailedSaveSaysWhyAndLeavesResultTwo)
{
    // A folder that does not exist, so the save cannot create its file.
    m_context.userSavesDirectory = (m_dir / "no" / "such" / "folder").string() + "/";
    Block(2, 01000, 2, "X");
    Handle();
    EXPECT_EQ(Result(), 2);
    EXPECT_TRUE(m_dialogs.questions.empty());
    ASSERT_EQ(m_dialogs.errors.size(), 1u);
    // The error names the full target path and the system's reason.
    EXPECT_NE(m_dialogs.errors[0].find(m_context.userSavesDirectory + "X"), std::string::npos) << m_dialogs.errors[0];
    EXPECT_NE(m_dialogs.errors[0].find("No such file or directory"), std::string::npos) << m_dialogs.errors[0];
    ExpectReturnedToCaller();
}

TEST_F(TapeRequestTest, SavedProgramLoadsByItsNameWithTheDefaultFolders)
{
    for (uint16_t i = 0; i < 3; ++i) m_board.PokeByte(01000 + i, static_cast<uint8_t>(0x61 + i));
    Block(2, 01000, 3, "MINE");
    // The save goes to the saves folder; the load below misses in bin and finds it there.
    Handle();
    ASSERT_EQ(Result(), 0);
    for (uint16_t i = 0; i < 3; ++i) m_board.PokeByte(01000 + i, 0);
    Called();
    Block(3, 0, 0, "MINE");
    Handle();
    EXPECT_EQ(Result(), 0);
    // The third byte saved, 0x63, is back.
    EXPECT_EQ(m_board.PeekByte(01002), 0x63);
    EXPECT_TRUE(m_dialogs.questions.empty());
}

TEST_F(TapeRequestTest, WithEmulationOffTheRoutineRunsButTheKeyboardIsReleased)
{
    m_context.emulateLoad = false;
    m_context.emulateSave = false;
    for (const uint8_t command : {uint8_t{2}, uint8_t{3}}) {
        Block(command, 0, 0, "GAME");
        const TapeRequestOutcome outcome = Handle();
        EXPECT_EQ(Result(), 2);
        // PC stays at the routine, so the machine's own tape routine runs. releaseKeyboard is
        // false, yet the keyboard registers are released all the same.
        EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(kTapeRoutine));
        EXPECT_FALSE(outcome.releaseKeyboard);
        ExpectKeyboardReleased();
    }
}

TEST_F(TapeRequestTest, WithEmulationOffProgramsThatAreThereStillLoadWhenAsked)
{
    // DEMO.BIN holds address 0x0200, which is 01000, a length of 2 and the word 0123.
    WriteBytes(fs::path(m_programDirectory) / "DEMO.BIN", {0, 02, 2, 0, 0123, 0});
    m_context.emulateLoad = false;
    m_context.loadProgramsThatAreThere = true;

    // "DEMO" finds DEMO.BIN even with load emulation off.
    Block(3, 0, 0, "DEMO");
    Handle();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(Oct(m_board.PeekWord(01000)), Oct(0123));
    ExpectReturnedToCaller();

    // A name that no file has, and a load without a name, are the tape's.
    for (const char* name : {"TAPEONLY", ""}) {
        // No dialog and no question: the routine runs as if there were no file.
        Called();
        Block(3, 0, 0, name);
        Handle();
        EXPECT_EQ(Result(), 2) << name;
        EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(kTapeRoutine)) << name;
    }
    EXPECT_TRUE(m_dialogs.openRequests.empty());
    EXPECT_TRUE(m_dialogs.questions.empty());
}

TEST_F(TapeRequestTest, OtherCommandsRunTheRoutineAndReleaseTheHostKeyboard)
{
    // Command 1 is neither a load nor a save.
    Block(1, 0, 0, "");
    const TapeRequestOutcome outcome = Handle();
    EXPECT_EQ(Result(), 2);
    EXPECT_EQ(Oct(m_board.Cpu().GetReg(CCpu::kPC)), Oct(kTapeRoutine));
    EXPECT_TRUE(outcome.releaseKeyboard);
    ExpectKeyboardReleased();
}

}  // namespace
}  // namespace tervane
