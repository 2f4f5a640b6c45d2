// The four machine variants: which firmware module goes where, their memory maps, the
// extended-32K paging, the floppy variant's BASIC paging and their snapshot parts.
// Made-up module images stand in for the firmware, so none of this needs the real one.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "machine/Exceptions.h"
#include "machine/MachineArchive.h"
#include "machine/RomModules.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"
#include "support/TestRomLocator.h"
#include "support/WriteRefusal.h"
#include "variants/MachineFactory.h"
#include "variants/MotherboardExt32.h"
#include "variants/MotherboardFdd.h"
#include "variants/MotherboardFocal.h"

namespace tervane {
namespace {

using test::Oct;

// Makes a deterministic byte image per seed. Different seeds differ by 37 at every offset, so one
// module loaded in another's place never matches. The (i >> 8) term breaks the 256-byte period of
// i*13. Example for seed 1: i=0 gives 37, i=1 gives 50, i=256 gives (37 + 3328 + 1) mod 256 = 38,
// not 37.
std::vector<uint8_t> Pattern(int seed, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed * 37 + i * 13 + (i >> 8));
    return bytes;
}

// Module files at the sizes of the real dumps, each with its own byte pattern, in a
// folder of their own.
class CMadeUpRoms {
public:
    // m_folder is declared before m_locator, so the folder path exists before the locator is built
    // from it. Swapping the two declarations would hand the locator an empty path.
    CMadeUpRoms() : m_folder(test::MakeTempDir("tervane-roms")), m_locator(m_folder)
    {
        // Sizes follow the modules: 8192 for most, 8064 for the third BASIC module and the test
        // module, and 4096 for the floppy driver. Seeds 1 to 7 are handed out in this order.
        const std::pair<const char*, size_t> modules[] = {
            {kRomMonitor, 8192}, {kRomBasic1, 8192}, {kRomBasic2, 8192},       {kRomBasic3, 8064},
            {kRomFocal, 8192},   {kRomTests, 8064},  {kRomFloppyDriver, 4096},
        };
        int seed = 1;
        for (const auto& [key, size] : modules) Replace(key, Pattern(seed++, size));
    }
    // The error_code overload of remove_all reports failure through error instead of throwing out
    // of a destructor.
    ~CMadeUpRoms()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    // Copies are forbidden because two owners of one folder would both delete it.
    CMadeUpRoms(const CMadeUpRoms&) = delete;
    CMadeUpRoms& operator=(const CMadeUpRoms&) = delete;

    // The temporary ofstream is flushed and closed at the end of the statement, so the file is
    // complete before any power-on reads it. The same bytes are kept for the tests to compare
    // against.
    void Replace(const std::string& key, std::vector<uint8_t> bytes)
    {
        std::ofstream(m_folder / test::CTestRomLocator::FileName(key), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        m_images[key] = std::move(bytes);
    }
    // at() throws for a key that was never written, rather than returning an empty image.
    const std::vector<uint8_t>& Image(const std::string& key) const { return m_images.at(key); }
    const std::filesystem::path& Folder() const { return m_folder; }
    test::CTestRomLocator& Locator() { return m_locator; }

private:
    std::filesystem::path m_folder;
    test::CTestRomLocator m_locator;
    std::map<std::string, std::vector<uint8_t>> m_images;
};

// Builds the variant of the given type, points it at the made-up modules and powers it on. The
// power-on tests find the PC at this same 0100000 afterwards.
std::unique_ptr<CMotherboard> PoweredOn(int type, CMadeUpRoms& roms)
{
    auto board = CreateMotherboard(type);
    board->AttachRomLocator(&roms.Locator());
    board->PowerOn(0100000);
    return board;
}

// Reads through PeekByte, which the bus tests below show gives a value without faulting even where
// a processor read traps. That lets whole ROM ranges be compared.
std::vector<uint8_t> PeekBytes(const CMotherboard& board, uint32_t address, size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = board.PeekByte(static_cast<uint32_t>(address + i));
    return bytes;
}

// ---------------------------------------------------------------------------------------
// The factory

TEST(MachineFactoryTest, BuildsTheVariantOfEachType)
{
    // Types 1 to 4 map to their classes. typeid(*board) checks the dynamic type, so a factory that
    // returns the base class for a variant fails here.
    const std::map<int, const std::type_info*> classes = {
        {1, &typeid(CMotherboard)},
        {2, &typeid(CMotherboardFocal)},
        {3, &typeid(CMotherboardExt32)},
        {4, &typeid(CMotherboardFdd)},
    };
    for (const auto& [type, expected] : classes) {
        const auto board = CreateMotherboard(type);
        // ASSERT stops the loop before typeid(*board) would dereference a null pointer.
        ASSERT_NE(board, nullptr) << type;
        EXPECT_EQ(typeid(*board), *expected) << type;
        EXPECT_EQ(board->GetType(), type);
    }
}

TEST(MachineFactoryTest, BuildsNothingForOtherNumbers)
{
    // Covers zero, the first number past the range, a negative number and a large one.
    for (int type : {0, 5, -1, 100}) EXPECT_EQ(CreateMotherboard(type), nullptr) << type;
}

// ---------------------------------------------------------------------------------------
// Firmware modules

struct ModulePlace {
    int type;
    const char* key;
    // When basicBuffer is set, the address is an offset into the floppy variant's BASIC buffer
    // rather than a bus address.
    uint32_t address;   // in the address space, or in the BASIC buffer
    bool basicBuffer;
};

class ModulePlaceTest : public ::testing::TestWithParam<ModulePlace> {};

// The static_cast to CMotherboardFdd is reached only for basicBuffer rows, and every one of those
// is type 4.
TEST_P(ModulePlaceTest, ModuleIsLoadedWholeAtItsPlace)
{
    const ModulePlace& c = GetParam();
    CMadeUpRoms roms;
    const auto board = PoweredOn(c.type, roms);
    const std::vector<uint8_t>& image = roms.Image(c.key);

    if (c.basicBuffer) {
        const uint8_t* basic = static_cast<CMotherboardFdd&>(*board).BasicBuffer() + c.address;
        EXPECT_EQ(std::vector<uint8_t>(basic, basic + image.size()), image);
    } else {
        EXPECT_EQ(PeekBytes(*board, c.address, image.size()), image);
    }
}

// Each module sits 020000 (8 KiB) apart. Type 1 holds the monitor and three BASIC modules. Type 2
// holds the monitor, FOCAL at 0120000 and tests at 0160000, leaving 0140000 out. Type 3 holds only
// the monitor. Type 4 holds the monitor and the floppy driver, with BASIC in its buffer at 0,
// 020000 and 040000.
INSTANTIATE_TEST_SUITE_P(
    Table, ModulePlaceTest,
    ::testing::Values(ModulePlace{1, kRomMonitor, 0100000, false}, ModulePlace{1, kRomBasic1, 0120000, false},
                      ModulePlace{1, kRomBasic2, 0140000, false}, ModulePlace{1, kRomBasic3, 0160000, false},
                      ModulePlace{2, kRomMonitor, 0100000, false}, ModulePlace{2, kRomFocal, 0120000, false},
                      ModulePlace{2, kRomTests, 0160000, false}, ModulePlace{3, kRomMonitor, 0100000, false},
                      ModulePlace{4, kRomMonitor, 0100000, false}, ModulePlace{4, kRomFloppyDriver, 0160000, false},
                      ModulePlace{4, kRomBasic1, 0, true}, ModulePlace{4, kRomBasic2, 020000, true},
                      ModulePlace{4, kRomBasic3, 040000, true}),
    [](const ::testing::TestParamInfo<ModulePlace>& testCase) {
        // Spaces are removed because gtest parameter names may hold only letters, digits and
        // underscores.
        std::string key = testCase.param.key;
        std::erase(key, ' ');
        return "Type" + std::to_string(testCase.param.type) + "_" + key;
    });

// Extra RAM that no module covers reads as zero after power-on.
struct EmptyRange {
    int type;
    uint16_t from;
    uint16_t to;  // exclusive
};

class EmptyRangeTest : public ::testing::TestWithParam<EmptyRange> {};

// Reads through GetWord, the processor's path, two bytes at a time. ASSERT stops at the first
// nonzero word, so a wrong range reports one address instead of thousands.
TEST_P(EmptyRangeTest, ReadsAsZero)
{
    const EmptyRange& c = GetParam();
    CMadeUpRoms roms;
    const auto board = PoweredOn(c.type, roms);

    for (uint32_t address = c.from; address < c.to; address += 2)
        ASSERT_EQ(Oct(board->GetWord(address)), Oct(0)) << "at " << Oct(static_cast<uint16_t>(address));
}

// Type 3 covers the 8 KiB window at 0120000. Type 4 covers its 16K of extra RAM from 0120000 to
// 0160000.
INSTANTIATE_TEST_SUITE_P(Table, EmptyRangeTest,
                         ::testing::Values(EmptyRange{3, 0120000, 0140000}, EmptyRange{4, 0120000, 0160000}),
                         [](const ::testing::TestParamInfo<EmptyRange>& testCase) {
                             return "Type" + std::to_string(testCase.param.type) + "_" + Oct(testCase.param.from);
                         });

// Where no memory or device is fitted, a processor read gets no reply and traps to 04.
struct BusRead {
    int type;
    uint16_t address;
    bool byte;
    bool answers;
    // Only meaningful for type 4, where the fixture writes 014 to the floppy control register
    // before the test.
    bool basicPaged = false;  // floppy variant: BASIC paged over the upper half
};

class BusReadTest : public ::testing::TestWithParam<BusRead> {
protected:
    // m_roms is declared before m_board, so it is built first and destroyed last. PoweredOn reads
    // from it during this initialiser.
    BusReadTest() : m_board(PoweredOn(GetParam().type, m_roms))
    {
        // Pages BASIC in before PrepareBareMachine sets up the code area, stack and handlers.
        if (GetParam().basicPaged) m_board->WriteWord(CMotherboardFdd::kRegFloppyControl, 014);
        test::PrepareBareMachine(*m_board);
    }

    CMadeUpRoms m_roms;
    std::unique_ptr<CMotherboard> m_board;
};

// Runs one MOV @#address,R0 (013700) or MOVB @#address,R0 (0113700). R0 is preset to 0123456 and
// the PSW to 017, so a trap is seen by R0 staying unchanged and by 017 being pushed.
TEST_P(BusReadTest, ProcessorReadAnswersOrTrapsToFour)
{
    const BusRead& c = GetParam();
    // The value is taken by Peek before the step, for comparison both with R0 and with the final
    // Peek.
    const uint16_t stored = c.byte ? m_board->PeekByte(c.address) : m_board->PeekWord(c.address);
    test::LoadWords(*m_board, test::kBareCode, {static_cast<uint16_t>(c.byte ? 0113700 : 0013700), c.address});
    m_board->Cpu().SetReg(0, 0123456);
    m_board->SetPSW(017);

    m_board->Step();

    if (c.answers) {
        // An answered read moves the PC past both words of the instruction, opcode and address.
        EXPECT_EQ(Oct(m_board->Cpu().GetReg(CCpu::kPC)), Oct(test::kBareCode + 4));
        // MOVB into a register extends the byte's sign.
        const auto expected = c.byte ? static_cast<uint16_t>(static_cast<int8_t>(stored)) : stored;
        EXPECT_EQ(Oct(m_board->Cpu().GetReg(0)), Oct(expected));
    } else {
        // On a trap the PSW is pushed at kBareStack-2 and then the PC at kBareStack-4. The pushed
        // PC is kBareCode+4 because the address word was already fetched.
        EXPECT_EQ(Oct(m_board->Cpu().GetReg(CCpu::kPC)), Oct(test::BareHandler(04)));
        EXPECT_EQ(Oct(m_board->Cpu().GetReg(CCpu::kSP)), Oct(test::kBareStack - 4));
        EXPECT_EQ(Oct(m_board->PeekWord(test::kBareStack - 4)), Oct(test::kBareCode + 4));
        EXPECT_EQ(Oct(m_board->PeekWord(test::kBareStack - 2)), Oct(017));
        EXPECT_EQ(Oct(m_board->Cpu().GetReg(0)), Oct(0123456));
    }
    // The debugger's look at the same address changes nothing and never faults.
    EXPECT_EQ(c.byte ? m_board->PeekByte(c.address) : m_board->PeekWord(c.address), stored);
}

// In type 2, 0140000 to 0157777 is FOCAL's empty socket. In type 3, everything from 0140000 traps
// except the register 0177716. In type 4, the 4096-byte driver ROM ends at 0167777, so 0170000
// traps; 0177130 to 0177133 answer while 0177126 and 0177134 trap. Paging BASIC in makes 0170000
// and 0177656 answer.
INSTANTIATE_TEST_SUITE_P(
    Table, BusReadTest,
    ::testing::Values(
        // BASIC fills every socket.
        BusRead{1, 0140000, false, true}, BusRead{1, 0157777, true, true}, BusRead{1, 0170000, false, true},
        // FOCAL, an empty socket, then the test module.
        BusRead{2, 0137776, false, true}, BusRead{2, 0140000, false, false}, BusRead{2, 0147777, true, false},
        BusRead{2, 0157776, false, false}, BusRead{2, 0160000, false, true}, BusRead{2, 0177576, false, true},
        // Extended 32K: the monitor, the window, then nothing below the registers.
        BusRead{3, 0117776, false, true}, BusRead{3, 0137777, true, true}, BusRead{3, 0140000, false, false},
        BusRead{3, 0160001, true, false}, BusRead{3, 0177130, false, false}, BusRead{3, 0177656, false, false},
        BusRead{3, 0177716, false, true},
        // Floppy: the driver's ROM fills half its socket; the controller answers in the gap.
        BusRead{4, 0157776, false, true}, BusRead{4, 0167776, false, true}, BusRead{4, 0170000, false, false},
        BusRead{4, 0177126, false, false}, BusRead{4, 0177130, false, true}, BusRead{4, 0177133, true, true},
        BusRead{4, 0177134, false, false}, BusRead{4, 0177657, true, false}, BusRead{4, 0177716, false, true},
        BusRead{4, 0170000, false, true, true}, BusRead{4, 0177656, false, true, true}),
    [](const ::testing::TestParamInfo<BusRead>& testCase) {
        return "Type" + std::to_string(testCase.param.type) + (testCase.param.basicPaged ? "_Paged" : "") +
            (testCase.param.byte ? "_Byte" : "_Word") + Oct(testCase.param.address);
    });

// 0000137 is JMP @#address. The first Step only lands the PC on 0140000. The second Step's fetch
// is refused, and the pushed PC is 0140002, one word past the fetch.
TEST(BusReadTest, FetchFromAnEmptySocketTrapsWithThePcPastIt)
{
    CMadeUpRoms roms;
    const auto board = PoweredOn(2, roms);
    test::PrepareBareMachine(*board);
    test::LoadWords(*board, test::kBareCode, {0000137, CMotherboardFocal::kEmptySocketStart});  // JMP @#140000

    board->Step();
    EXPECT_EQ(Oct(board->Cpu().GetReg(CCpu::kPC)), Oct(CMotherboardFocal::kEmptySocketStart));
    board->Step();

    EXPECT_EQ(Oct(board->Cpu().GetReg(CCpu::kPC)), Oct(test::BareHandler(04)));
    EXPECT_EQ(Oct(board->PeekWord(test::kBareStack - 4)), Oct(CMotherboardFocal::kEmptySocketStart + 2));
}

// Calls GetByte or GetWord directly on a board that was never powered on. The even address takes a
// word read and the odd one a byte read. A refusal throws CExceptionHalt, which carries the exact
// address.
TEST(BusReadTest, RefusedReadNamesItsAddress)
{
    CMotherboardFocal board;
    for (const uint16_t address : {uint16_t{0140000}, uint16_t{0150001}}) {
        try {
            (address & 1) ? board.GetByte(address) : board.GetWord(address);
            ADD_FAILURE() << "the read of " << Oct(address) << " was answered";
        } catch (const CExceptionHalt& fault) {
            EXPECT_EQ(Oct(fault.Address()), Oct(address));
            EXPECT_STREQ(fault.Message(), "Can't read this address.");
        }
    }
}

// Every type is expected to end power-on with PC 0100000, PSW 0340 (processor priority 7) and the
// system register at 0100300.
TEST(ModuleLoadTest, PowerOnStartsTheMonitor)
{
    for (int type = 1; type <= 4; ++type) {
        CMadeUpRoms roms;
        const auto board = PoweredOn(type, roms);
        EXPECT_EQ(Oct(board->Cpu().GetReg(CCpu::kPC)), Oct(0100000)) << type;
        EXPECT_EQ(Oct(board->GetPSW()), Oct(0340)) << type;
        EXPECT_EQ(Oct(board->PeekWord(CMotherboard::kRegSystem)), Oct(0100300)) << type;
    }
}

// The modules a variant is said to need are the ones its power-on loads, so that the
// firmware check before a build asks for no more and no less.
TEST(ModuleLoadTest, EachVariantLoadsTheModulesItIsSaidToNeed)
{
    // Wraps the fixture's locator and records every key asked for, in order. keys is mutable
    // because ModuleSource is const.
    class CRecordingLocator : public IRomLocator {
    public:
        explicit CRecordingLocator(const IRomLocator& inner) : m_inner(inner) {}
        RomModuleSource ModuleSource(const char* key) const override
        {
            keys.emplace_back(key);
            return m_inner.ModuleSource(key);
        }
        mutable std::vector<std::string> keys;

    private:
        const IRomLocator& m_inner;
    };
    CMadeUpRoms roms;
    for (int type = 1; type <= 4; ++type) {
        CRecordingLocator locator(roms.Locator());
        auto board = CreateMotherboard(type);
        board->AttachRomLocator(&locator);
        board->PowerOn(0100000);
        const std::span<const char* const> said = RomModuleKeys(type);
        // Compares order and repeats as well as membership, so a module loaded twice or out of
        // turn fails.
        EXPECT_EQ(locator.keys, std::vector<std::string>(said.begin(), said.end())) << type;
    }
    // An unknown type needs no modules.
    EXPECT_TRUE(RomModuleKeys(5).empty());
}

// The message of the file error that stops the power-on.
std::string FileErrorOf(CMotherboard& board)
{
    // Returns a fixed text when power-on succeeds, so the caller's EXPECT_EQ fails with a visible
    // mismatch. Exceptions other than CExceptionFile propagate and fail the test.
    try {
        board.PowerOn(0100000);
    } catch (const CExceptionFile& error) {
        return error.Message();
    }
    return "(no error)";
}

// A module file of a size no BK ROM has is refused before anything is read, with a
// message naming the file and its size: an empty file, a stub, a file far too large.
class ModuleSizeTest : public ::testing::TestWithParam<uintmax_t> {};

// Points only the monitor key at odd.rom. The file is created empty and resize_file extends it
// with zeros to the size under test.
TEST_P(ModuleSizeTest, IsRefusedNamingTheFile)
{
    CMadeUpRoms roms;
    const std::string path = (roms.Folder() / "odd.rom").string();
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, GetParam());  // sparse: a gigabyte costs nothing
    roms.Locator().SetModulePath(kRomMonitor, path);
    auto board = CreateMotherboard(1);
    board->AttachRomLocator(&roms.Locator());

    EXPECT_EQ(FileErrorOf(*board), "The firmware file '" + path + "' is " + std::to_string(GetParam()) +
                                       " bytes long; a firmware module is 4096 to 8192 bytes.");
}

// 0, 100 and 4095 fall below 4096. 8193 is just above 8192. 0200000 is 65536. 1 << 30 is
// 1073741824.
INSTANTIATE_TEST_SUITE_P(Sizes, ModuleSizeTest, ::testing::Values(0, 100, 4095, 8193, 0200000, uintmax_t{1} << 30));

TEST(ModuleLoadTest, FullSizeModuleAtTheTopStopsBeforeTheDeviceRegisters)
{
    // Some dumps of the third BASIC module are a full 8 KiB; the bytes over the registers
    // must not replace the system register that gives the start address.
    CMadeUpRoms roms;
    // 020000 is 8192 bytes. From 0160000 only 017660 = 8112 bytes fit below 0177660, so the bytes
    // meant for 0177660 and up must be dropped.
    roms.Replace(kRomBasic3, Pattern(9, 020000));

    const auto board = PoweredOn(1, roms);

    EXPECT_EQ(PeekBytes(*board, 0160000, 017660), std::vector<uint8_t>(roms.Image(kRomBasic3).begin(),
                                                                       roms.Image(kRomBasic3).begin() + 017660));
    // 0100300 and 0100000 are the same values PowerOnStartsTheMonitor expects from a normal-sized
    // module.
    EXPECT_EQ(Oct(board->PeekWord(CMotherboard::kRegSystem)), Oct(0100300));
    EXPECT_EQ(Oct(board->Cpu().GetReg(CCpu::kPC)), Oct(0100000));
}

TEST(ModuleLoadTest, SmallestModuleIsLoadedWhole)
{
    CMadeUpRoms roms;
    // 4096 is the smallest size the size check accepts. For type 4 the third BASIC module goes to
    // buffer offset 040000.
    roms.Replace(kRomBasic3, Pattern(9, 4096));

    const auto board = PoweredOn(4, roms);

    const uint8_t* third = static_cast<CMotherboardFdd&>(*board).BasicBuffer() + 040000;
    EXPECT_EQ(std::vector<uint8_t>(third, third + 4096), roms.Image(kRomBasic3));
}

// A module that cannot be read stops the power-on with the file's path in the message.
struct MissingModule {
    int type;
    const char* key;
};

class MissingModuleTest : public ::testing::TestWithParam<MissingModule> {};

// The file is never created, so opening it fails. The message format is matched exactly, including
// the quote right after the full stop.
TEST_P(MissingModuleTest, NamesTheMissingFile)
{
    CMadeUpRoms roms;
    const std::string path = (roms.Folder() / "absent.rom").string();
    roms.Locator().SetModulePath(GetParam().key, path);
    auto board = CreateMotherboard(GetParam().type);
    board->AttachRomLocator(&roms.Locator());

    EXPECT_EQ(FileErrorOf(*board), "Can't open file.'" + path + "'");
}

INSTANTIATE_TEST_SUITE_P(Table, MissingModuleTest,
                         ::testing::Values(MissingModule{1, kRomBasic3}, MissingModule{2, kRomTests},
                                           MissingModule{3, kRomMonitor}, MissingModule{4, kRomBasic1},
                                           MissingModule{4, kRomFloppyDriver}),
                         [](const ::testing::TestParamInfo<MissingModule>& testCase) {
                             std::string key = testCase.param.key;
                             std::erase(key, ' ');
                             return "Type" + std::to_string(testCase.param.type) + "_" + key;
                         });

TEST(ModuleLoadTest, FolderInPlaceOfAModuleIsReportedAsUnopenable)
{
    // A key missing from the configuration leaves the program directory as the path.
    CMadeUpRoms roms;
    // The trailing slash makes the path a directory, which must fail as an open error rather than
    // as a size error.
    const std::string folder = roms.Folder().string() + "/";
    roms.Locator().SetModulePath(kRomMonitor, folder);
    CMotherboard board;
    board.AttachRomLocator(&roms.Locator());

    EXPECT_EQ(FileErrorOf(board), "Can't open file.'" + folder + "'");
}

TEST(ModuleLoadTest, UnreadableModuleIsReportedAsUnopenable)
{
    CMadeUpRoms roms;
    const std::filesystem::path path = roms.Folder() / test::CTestRomLocator::FileName(kRomFocal);
    // Removes every permission bit. When the process can still open the file, as a superuser can,
    // the case cannot be tested and is skipped.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (std::ifstream(path).is_open()) GTEST_SKIP() << "file permissions do not apply to this user";
    auto board = CreateMotherboard(2);
    board->AttachRomLocator(&roms.Locator());

    EXPECT_EQ(FileErrorOf(*board), "Can't open file.'" + path.string() + "'");
}

// ---------------------------------------------------------------------------------------
// Memory maps

struct MapWrite {
    int type;
    uint16_t address;
    bool byte;
    bool accepted;
};

class MemoryMapTest : public ::testing::TestWithParam<MapWrite> {};

// Only Reset is called, with no power-on, so the memory map is checked without any ROM images.
// refused converts to true when the write was refused, and its message explains the mismatch.
TEST_P(MemoryMapTest, WriteIsAcceptedOrRefused)
{
    const MapWrite& c = GetParam();
    auto board = CreateMotherboard(c.type);
    board->Reset();

    const testing::AssertionResult refused =
        c.byte ? test::IsByteWriteRefused(*board, c.address) : test::IsWordWriteRefused(*board, c.address);

    EXPECT_EQ(static_cast<bool>(refused), !c.accepted) << refused.message();
}

// In type 1, 077776 is RAM, and 0100000 up to 0177656 is read-only except timer control 0177706.
// In type 3, 0100000 to 0117777 is the page register and 0120000 to 0137777 the window. In type 4,
// the monitor is refused, 0120000 to 0157777 accepts writes, and 0177130 and 0177132 take words
// and even bytes while odd bytes and 0177126 and 0177134 are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryMapTest,
    ::testing::Values(
        // The base machine and the Focal one: ROM from 0100000 up, registers at the top.
        MapWrite{1, 077776, false, true}, MapWrite{1, 0100000, false, false}, MapWrite{1, 0120000, false, false},
        MapWrite{1, 0140000, false, false}, MapWrite{1, 0160000, false, false}, MapWrite{1, 0177656, false, false},
        MapWrite{1, 0177130, false, false}, MapWrite{1, 0177706, false, true}, MapWrite{1, 0177661, true, false},
        MapWrite{2, 0100000, false, false}, MapWrite{2, 0120000, false, false}, MapWrite{2, 0140000, false, false},
        MapWrite{2, 0157777, true, false}, MapWrite{2, 0160000, false, false}, MapWrite{2, 0177706, false, true},
        // Extended 32K: page register, window, then nothing writable but the registers.
        MapWrite{3, 0100000, false, true}, MapWrite{3, 0117777, true, true}, MapWrite{3, 0120000, false, true},
        MapWrite{3, 0137777, true, true}, MapWrite{3, 0140000, false, false}, MapWrite{3, 0157777, true, false},
        MapWrite{3, 0160000, false, false}, MapWrite{3, 0177130, false, false}, MapWrite{3, 0177706, false, true},
        MapWrite{3, 0177661, true, false},
        // Floppy: 16K of extra RAM, the floppy ROM, two more registers.
        MapWrite{4, 0100000, false, false}, MapWrite{4, 0117776, false, false}, MapWrite{4, 0120000, false, true},
        MapWrite{4, 0157777, true, true}, MapWrite{4, 0160000, false, false}, MapWrite{4, 0177126, false, false},
        MapWrite{4, 0177130, false, true}, MapWrite{4, 0177130, true, true}, MapWrite{4, 0177131, true, false},
        MapWrite{4, 0177132, false, true}, MapWrite{4, 0177133, true, false}, MapWrite{4, 0177134, false, false},
        MapWrite{4, 0177706, false, true}),
    [](const ::testing::TestParamInfo<MapWrite>& testCase) {
        return "Type" + std::to_string(testCase.param.type) + (testCase.param.byte ? "_Byte" : "_Word") +
               Oct(testCase.param.address);
    });

// ---------------------------------------------------------------------------------------
// Extended 32K: four pages of 8 KiB seen through the window at 0120000

class Ext32Test : public ::testing::Test {
protected:
    // Only Reset is called. These tests need no ROM images, and Reset leaves page 3 selected.
    Ext32Test() { m_board.Reset(); }

    // Reads the page store directly, bypassing the window. The offset is page * kPageSize plus the
    // distance from 0120000, and the low byte comes first.
    uint16_t StoredInPage(int page, uint16_t address) const
    {
        const uint8_t* at = m_board.PageStore() + page * CMotherboardExt32::kPageSize + (address - 0120000);
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    }

    CMotherboardExt32 m_board;
};

// Traced: writes land in page 3. Writing 1 to 0100000 selects page 1, so the window reads 0 while
// page 3 still holds 0111. 7 at 0117776 selects 7 & 3 = 3. A byte write of 1 to the odd address
// 0100001 selects page 1 again, which shows the 0222 written earlier.
TEST_F(Ext32Test, WindowWritesStayWithTheirPage)
{
    EXPECT_EQ(m_board.CurrentPage(), 3);
    m_board.WriteWord(0120000, 0111);
    m_board.WriteByte(0137777, 0132);

    m_board.WriteWord(0100000, 1);
    EXPECT_EQ(m_board.CurrentPage(), 1);
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0));
    EXPECT_EQ(Oct(StoredInPage(3, 0120000)), Oct(0111));
    m_board.WriteWord(0120000, 0222);

    m_board.WriteWord(0117776, 7);  // only the low two bits choose the page
    EXPECT_EQ(m_board.CurrentPage(), 3);
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0111));
    EXPECT_EQ(Oct(m_board.PeekByte(0137777)), Oct(0132));

    m_board.WriteByte(0100001, 1);
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0222));
}

TEST_F(Ext32Test, PageRegisterWriteStoresNothing)
{
    // Poke puts known words under the page register's addresses. The writes below must change only
    // the page, leaving these words intact. The word 0177776 alone would select page 2, and the
    // byte 3 then selects 3.
    m_board.PokeWord(0100000, 0167);
    m_board.PokeWord(0117776, 0123);

    m_board.WriteWord(0100000, 0177776);
    m_board.WriteByte(0117777, 3);

    EXPECT_EQ(Oct(m_board.PeekWord(0100000)), Oct(0167));
    EXPECT_EQ(Oct(m_board.PeekWord(0117776)), Oct(0123));
    EXPECT_EQ(m_board.CurrentPage(), 3);
}

// After re-selecting page 1, the window and page 1's store both hold 0333, and page 3 was never
// written.
TEST_F(Ext32Test, SelectingTheCurrentPageAgainChangesNothing)
{
    m_board.WriteWord(0100000, 1);
    m_board.WriteWord(0120000, 0333);

    m_board.WriteWord(0100000, 1);

    EXPECT_EQ(m_board.CurrentPage(), 1);
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0333));
    EXPECT_EQ(Oct(StoredInPage(1, 0120000)), Oct(0333));
    EXPECT_EQ(Oct(StoredInPage(3, 0120000)), Oct(0));
}

// ---------------------------------------------------------------------------------------
// Floppy variant: BASIC paged over 0120000..0177777 by bits 2 and 3 of 0177130

class FddTest : public ::testing::Test {
protected:
    // m_roms is declared before m_board, so the modules exist before this power-on reads them.
    FddTest()
    {
        m_board.AttachRomLocator(&m_roms.Locator());
        m_board.PowerOn(0100000);
    }

    // Upper is what the bus shows over the paged range. Basic is the buffer that power-on filled
    // with the three BASIC modules.
    std::vector<uint8_t> Upper() const { return PeekBytes(m_board, 0120000, CMotherboardFdd::kBasicSize); }
    std::vector<uint8_t> Basic() const
    {
        return std::vector<uint8_t>(m_board.BasicBuffer(), m_board.BasicBuffer() + CMotherboardFdd::kBasicSize);
    }

    CMadeUpRoms m_roms;
    CMotherboardFdd m_board;
};

// RAM at both ends of the range and the timer reload are written first. Then 014 pages BASIC in,
// BASIC is shown read-only, and the reload is overwritten with 0555 while paged. Writing 0 must
// bring back 0111, 0132, the reload 0123 and the driver ROM at 0160000.
TEST_F(FddTest, PagingBasicInAndOutRestoresRamAndRegisters)
{
    m_board.WriteWord(0120000, 0111);
    m_board.WriteByte(0157777, 0132);
    m_board.WriteWord(CMotherboard::kRegTimerReload, 0123);

    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, 014);
    ASSERT_TRUE(m_board.IsBasicPaged());
    EXPECT_EQ(Upper(), Basic());
    EXPECT_TRUE(test::IsWordWriteRefused(m_board, 0120000));
    EXPECT_TRUE(test::IsByteWriteRefused(m_board, 0157777));
    m_board.WriteWord(CMotherboard::kRegTimerReload, 0555);

    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, 0);
    EXPECT_FALSE(m_board.IsBasicPaged());
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0111));
    EXPECT_EQ(Oct(m_board.PeekByte(0157777)), Oct(0132));
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboard::kRegTimerReload)), Oct(0123));
    EXPECT_EQ(PeekBytes(m_board, 0160000, 4096), m_roms.Image(kRomFloppyDriver));
    m_board.WriteWord(0120000, 0222);
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0222));
}

TEST_F(FddTest, PagingInAgainKeepsTheFirstSavedRam)
{
    m_board.WriteWord(0120000, 0111);
    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, 014);

    // A second page-in while already paged must not save the BASIC image over the RAM saved by the
    // first.
    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, 04);
    EXPECT_TRUE(m_board.IsBasicPaged());
    // (The control register itself now holds the 04 just written over BASIC's copy.)
    EXPECT_EQ(PeekBytes(m_board, 0120000, 020000), m_roms.Image(kRomBasic1));

    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, 0);
    EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0111));
}

TEST_F(FddTest, ByteWriteOfTheControlRegisterPagesToo)
{
    m_board.WriteByte(CMotherboardFdd::kRegFloppyControl, 010);

    EXPECT_TRUE(m_board.IsBasicPaged());
    EXPECT_EQ(Upper(), Basic());
}

struct FloppyControlWrite {
    uint16_t value;
    bool pagesIn;
};

class FddControlTest : public FddTest, public ::testing::WithParamInterface<FloppyControlWrite> {};

// A value with bit 2 or bit 3 set pages BASIC in, whatever else it holds. 0177763 is every bit
// except those two.
TEST_P(FddControlTest, BitsTwoAndThreePageBasicIn)
{
    m_board.WriteWord(0120000, 0111);

    m_board.WriteWord(CMotherboardFdd::kRegFloppyControl, GetParam().value);

    EXPECT_EQ(m_board.IsBasicPaged(), GetParam().pagesIn);
    if (GetParam().pagesIn) {
        EXPECT_EQ(Upper(), Basic());
    } else {
        // Without paging, the register keeps the whole value written, and RAM at 0120000 is
        // untouched.
        EXPECT_EQ(Oct(m_board.PeekWord(CMotherboardFdd::kRegFloppyControl)), Oct(GetParam().value));
        EXPECT_EQ(Oct(m_board.PeekWord(0120000)), Oct(0111));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FddControlTest,
                         ::testing::Values(FloppyControlWrite{04, true}, FloppyControlWrite{010, true},
                                           FloppyControlWrite{014, true}, FloppyControlWrite{0177777, true},
                                           FloppyControlWrite{0, false}, FloppyControlWrite{01, false},
                                           FloppyControlWrite{02, false}, FloppyControlWrite{020, false},
                                           FloppyControlWrite{0177763, false}),
                         [](const ::testing::TestParamInfo<FloppyControlWrite>& testCase) {
                             return "Write" + Oct(testCase.param.value);
                         });

TEST_F(FddTest, DataRegisterIsStoredWholeAndDoesNotPage)
{
    m_board.WriteWord(CMotherboardFdd::kRegFloppyData, 0177777);
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboardFdd::kRegFloppyData)), Oct(0177777));
    EXPECT_EQ(Oct(m_board.GetWord(CMotherboardFdd::kRegFloppyData)), Oct(0177777));
    EXPECT_FALSE(m_board.IsBasicPaged());

    // A byte write replaces the whole register rather than only its low byte: 0177777 becomes
    // 0377.
    m_board.WriteByte(CMotherboardFdd::kRegFloppyData, 0377);
    EXPECT_EQ(Oct(m_board.PeekWord(CMotherboardFdd::kRegFloppyData)), Oct(0377));
}

// ---------------------------------------------------------------------------------------
// Snapshot parts

// Records the parts in their order; a loading archive hands out the values it was given.
class CPartsArchive : public IMachineArchive {
public:
    explicit CPartsArchive(bool loading) : m_loading(loading) {}

    bool IsLoading() const override { return m_loading; }
    bool SavePreview(const ScreenPicture&) override { return Record("preview"); }
    bool TransferRegisters(uint16_t (&)[9]) override { return Record("registers"); }
    bool TransferMemory(uint8_t*) override { return Record("memory"); }
    // State and bytes go through Transfer over all the pages, kPageSize * kPageCount bytes.
    bool TransferExtendedMemory(int32_t& page, uint8_t* pages) override
    {
        Transfer(page, pages, CMotherboardExt32::kPageSize * CMotherboardExt32::kPageCount);
        return Record("extended");
    }
    // Only the BASIC buffer is transferred. The third buffer argument is ignored.
    bool TransferFloppyMemory(int32_t& paged, uint8_t* basic, uint8_t*) override
    {
        Transfer(paged, basic, CMotherboardFdd::kBasicSize);
        return Record("floppy");
    }

    std::vector<std::string> parts;
    int32_t state = 0;
    std::vector<uint8_t> memory;

private:
    bool Record(const char* part)
    {
        parts.push_back(part);
        return true;
    }
    // When loading, this hands the board the preset state and copies memory.size() bytes, so
    // callers size memory to the board's buffer. When saving, it keeps the board's value and
    // copies size bytes.
    void Transfer(int32_t& value, uint8_t* bytes, size_t size)
    {
        if (m_loading) {
            value = state;
            std::copy(memory.begin(), memory.end(), bytes);
        } else {
            state = value;
            memory.assign(bytes, bytes + size);
        }
    }

    bool m_loading;
};

// Every type saves the same three base parts in the same order. Types 3 and 4 each append exactly
// one part of their own.
TEST(SnapshotPartsTest, VariantsAppendTheirMemoryAfterTheBaseParts)
{
    const std::map<int, std::vector<std::string>> expected = {
        {1, {"preview", "registers", "memory"}},
        {2, {"preview", "registers", "memory"}},
        {3, {"preview", "registers", "memory", "extended"}},
        {4, {"preview", "registers", "memory", "floppy"}},
    };
    for (const auto& [type, parts] : expected) {
        auto board = CreateMotherboard(type);
        CPartsArchive archive(false);
        EXPECT_TRUE(board->Serialize(archive, ScreenPicture{}));
        EXPECT_EQ(archive.parts, parts) << type;
    }
}

// 0111 goes into page 3, the one selected after Reset, and then page 2 is selected. The saved
// store must hold page 3's word at 3 * 020000, low byte first, and the saved state must be 2.
TEST(SnapshotPartsTest, Ext32SavesTheCurrentPage)
{
    CMotherboardExt32 board;
    board.Reset();
    board.WriteWord(0120000, 0111);
    board.WriteWord(0100000, 2);
    CPartsArchive archive(false);

    ASSERT_TRUE(board.Serialize(archive, ScreenPicture{}));

    EXPECT_EQ(archive.state, 2);
    EXPECT_EQ(Oct(static_cast<uint16_t>(archive.memory[3 * 020000] | archive.memory[3 * 020000 + 1] << 8)), Oct(0111));
}

// For paged 1, a board that is not paged must page in from the snapshot, and 0170000 then answers.
// For paged 0, the board is paged in with 014 first, so the load must page it out, and the read
// then throws CExceptionHalt.
TEST(SnapshotPartsTest, FloppyGapAnswersAsTheLoadedPagingSays)
{
    for (const int32_t paged : {1, 0}) {
        CMotherboardFdd board;
        if (!paged) board.WriteWord(CMotherboardFdd::kRegFloppyControl, 014);
        CPartsArchive archive(true);
        archive.state = paged;
        archive.memory = Pattern(5, CMotherboardFdd::kBasicSize);

        ASSERT_TRUE(board.Serialize(archive, ScreenPicture{}));

        ASSERT_EQ(board.IsBasicPaged(), paged != 0);
        bool answered = true;
        try {
            board.GetWord(0170000);
        } catch (const CExceptionHalt&) {
            answered = false;
        }
        EXPECT_EQ(answered, paged != 0) << paged;
    }
}

struct LoadedPage {
    int32_t stored;
    int current;
};

class Ext32LoadTest : public ::testing::TestWithParam<LoadedPage> {};

// Each expected page equals the stored number's low two bits: 5 gives 1, 7 gives 3, -1 gives 3 and
// 0x7FFFFFFF gives 3.
TEST_P(Ext32LoadTest, PageNumberFromASnapshotIsKeptToTheFourPages)
{
    CMotherboardExt32 board;
    board.Reset();
    CPartsArchive archive(true);
    archive.state = GetParam().stored;
    archive.memory = Pattern(5, CMotherboardExt32::kPageSize * CMotherboardExt32::kPageCount);

    ASSERT_TRUE(board.Serialize(archive, ScreenPicture{}));
    EXPECT_EQ(board.CurrentPage(), GetParam().current);

    // Switching to the next page shows it as loaded.
    const int next = (GetParam().current + 1) & 3;
    board.WriteWord(0100000, static_cast<uint16_t>(next));
    const auto page = archive.memory.begin() + next * CMotherboardExt32::kPageSize;
    EXPECT_EQ(PeekBytes(board, 0120000, CMotherboardExt32::kPageSize),
              std::vector<uint8_t>(page, page + CMotherboardExt32::kPageSize));
}

INSTANTIATE_TEST_SUITE_P(Table, Ext32LoadTest,
                         ::testing::Values(LoadedPage{0, 0}, LoadedPage{3, 3}, LoadedPage{5, 1}, LoadedPage{7, 3},
                                           LoadedPage{-1, 3}, LoadedPage{0x7FFFFFFF, 3}),
                         [](const ::testing::TestParamInfo<LoadedPage>& testCase) {
                             // The cast to uint32_t turns -1 into 4294967295, keeping the minus
                             // sign, which gtest does not allow, out of the test name.
                             return "Stored" + std::to_string(static_cast<uint32_t>(testCase.param.stored));
                         });

}  // namespace
}  // namespace tervane
