// Finding the firmware by name or by checksum, telling what is missing, and importing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "session/EmulatorSession.h"
#include "session/FirmwareCatalog.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using test::CRecordingHost;

// A program directory whose roms/ folder is its own (not linked to the shared dumps), with
// each dump copied in under the file name the case gives.
class CFirmwareHome {
public:
    // Removes the roms entry the program home comes with and puts an empty folder of its own in
    // its place, so each case starts with no firmware.
    CFirmwareHome()
    {
        fs::remove(m_home / "roms");
        fs::create_directory(m_home / "roms");
    }
    // Full path of a file in this roms/ folder, as a string.
    std::string Roms(const std::string& name) const { return (m_home / "roms" / name).string(); }
    // Copies a shared dump from the test ROM folder into roms/ under the name given.
    void Copy(const char* dump, const std::string& name) const { fs::copy_file(test::RomDir() / dump, Roms(name)); }
    void CopyAll() const
    {
        // Copies every known dump under its expected file name.
        for (const KnownDump& dump : KnownDumps()) Copy(dump.fileName, dump.fileName);
    }
    // Writes a file of size bytes, each of them fill.
    void Write(const std::string& name, size_t size, char fill) const
    {
        std::ofstream(Roms(name), std::ios::binary) << std::string(size, fill);
    }
    const CProgramHome& Home() const { return m_home; }

private:
    CProgramHome m_home;
};

// Each shared dump must be identified as exactly its own KnownDumps entry, compared by address.
// 8192 bytes of 0x5A must match none.
TEST(FirmwareCatalogTest, KnowsTheSharedDumpsByChecksum)
{
    TERVANE_REQUIRE_ROMS();
    for (const KnownDump& dump : KnownDumps()) {
        const std::optional<std::vector<uint8_t>> bytes = ReadModuleCandidate((test::RomDir() / dump.fileName).string());
        ASSERT_TRUE(bytes) << dump.fileName;
        EXPECT_EQ(IdentifyDump(*bytes), &dump) << dump.fileName;
    }
    const std::vector<uint8_t> other(8192, 0x5A);
    EXPECT_EQ(IdentifyDump(other), nullptr);
}

// One module after the case arranged the roms/ folder: its state and, for the ones
// that cannot be used, words of the message.
struct LookupCase {
    const char* name;
    std::function<void(const CFirmwareHome&)> arrange;
    const char* key;
    FirmwareState state;
    const char* file;     // the file used, in roms/; "" when none
    const char* message;  // part of the problem; "" when there is none
};

class FirmwareLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FirmwareLookupTest, FindsTheModule)
{
    TERVANE_REQUIRE_ROMS();
    CFirmwareHome firmware;
    GetParam().arrange(firmware);
    CRecordingHost host;
    // Lookup runs on a const session, with the module list taken from FirmwareModules.
    const CEmulatorSession session(firmware.Home().Path(), host);

    const std::vector<FirmwareModule> modules = session.FirmwareModules();
    const auto module = std::ranges::find_if(modules, [](const FirmwareModule& m) { return m.key == std::string(GetParam().key); });
    ASSERT_NE(module, modules.end());
    EXPECT_EQ(module->state, GetParam().state);
    EXPECT_EQ(module->path, *GetParam().file ? firmware.Roms(GetParam().file) : std::string());
    // The expected path is the module's own file name in roms/, whatever was found. Indexing
    // KnownDumps by the module's position relies on FirmwareModules listing modules in that same
    // order.
    EXPECT_EQ(module->expectedPath, firmware.Roms(KnownDumps()[size_t(module - modules.begin())].fileName));
    if (*GetParam().message) {
        EXPECT_NE(module->problem.find(GetParam().message), std::string::npos) << module->problem;
    }
}

// A known dump under another name is found by its checksum. A file under the right name that
// matches no checksum is UnknownDump and still the file used. A wrong-size file, or another
// module's dump under the name, is Unusable. A missing file is Missing, except the Monitor, which
// falls back to the built-in one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareLookupTest,
    ::testing::Values(
        LookupCase{"ByName", [](const CFirmwareHome& f) { f.CopyAll(); }, kRomMonitor, FirmwareState::Found,
                   "monit10.rom", ""},
        LookupCase{"RenamedFoundByChecksum", [](const CFirmwareHome& f) { f.Copy("monit10.rom", "BK MONITOR.BIN"); },
                   kRomMonitor, FirmwareState::FoundByChecksum, "BK MONITOR.BIN", ""},
        LookupCase{"RenamedAmongOthers",
                   [](const CFirmwareHome& f) {
                       f.Copy("focal.rom", "a.rom");
                       f.Copy("tests.rom", "b");
                       // A 100000-byte file sits among the candidates; the lookup still settles on
                       // "b".
                       f.Write("big.rom", 100000, 'x');
                   },
                   kRomTests, FirmwareState::FoundByChecksum, "b", ""},
        LookupCase{"OwnDumpUnderItsName", [](const CFirmwareHome& f) { f.Write("focal.rom", 8192, 'f'); }, kRomFocal,
                   FirmwareState::UnknownDump, "focal.rom", ""},
        LookupCase{"AnotherModulesDumpUnderTheName", [](const CFirmwareHome& f) { f.Copy("focal.rom", "monit10.rom"); },
                   kRomMonitor, FirmwareState::Unusable, "monit10.rom", "is the FOCAL dump, not the Monitor"},
        LookupCase{"StubUnderTheName", [](const CFirmwareHome& f) { f.Write("basic10_1.rom", 100, 0); }, kRomBasic1,
                   FirmwareState::Unusable, "basic10_1.rom", "is 100 bytes long"},
        LookupCase{"EmptyUnderTheName", [](const CFirmwareHome& f) { f.Write("disk_327.rom", 0, 0); },
                   kRomFloppyDriver, FirmwareState::Unusable, "disk_327.rom", "is 0 bytes long"},
        LookupCase{"Missing",
                   [](const CFirmwareHome& f) {
                       f.CopyAll();
                       // Only basic10_2.rom is removed; the other modules stay found by name.
                       fs::remove(f.Roms("basic10_2.rom"));
                   },
                   kRomBasic2, FirmwareState::Missing, "", "missing: no file '"},
        LookupCase{"MonitorMissing", [](const CFirmwareHome&) {}, kRomMonitor, FirmwareState::BuiltIn, "",
                   "Tervane's free monitor stands in for it."}),
    [](const ::testing::TestParamInfo<LookupCase>& testCase) { return std::string(testCase.param.name); });

// Every dump is copied in under a name like dump0.ROM, so none can be found by name. Each variant
// from kMachineBasic to kMachineFloppy must still build, by checksum alone, with no error
// reported.
TEST(FirmwareTest, RenamedDumpsBootTheMachine)
{
    TERVANE_REQUIRE_ROMS();
    CFirmwareHome firmware;
    int n = 0;
    for (const KnownDump& dump : KnownDumps()) firmware.Copy(dump.fileName, "dump" + std::to_string(n++) + ".ROM");
    CRecordingHost host;
    CEmulatorSession session(firmware.Home().Path(), host);
    for (int type = kMachineBasic; type <= kMachineFloppy; ++type) EXPECT_TRUE(session.BuildMachine(type)) << type;
    EXPECT_TRUE(host.Errors().empty());
}

// A variant whose modules are missing says which, and the machine there runs on.
TEST(FirmwareTest, AVariantWithoutItsModulesLeavesTheMachineRunning)
{
    TERVANE_REQUIRE_ROMS();
    CFirmwareHome firmware;
    firmware.CopyAll();
    // Focal is missing and tests.rom is a 100-byte stub, so the Focal variant has two problems to
    // report.
    fs::remove(firmware.Roms("focal.rom"));
    firmware.Write("tests.rom", 100, 0);
    CRecordingHost host;
    CEmulatorSession session(firmware.Home().Path(), host);
    ASSERT_TRUE(session.BuildMachine(kMachineBasic));
    const CMotherboard* running = session.Machine();

    // The failed build keeps the running machine: the same object, still running, with one error
    // reported.
    EXPECT_FALSE(session.BuildMachine(kMachineFocal));

    EXPECT_EQ(session.Machine(), running);
    EXPECT_TRUE(session.IsMachineRunning());
    ASSERT_EQ(host.Errors().size(), 1u);
    const std::string& message = host.Errors()[0];
    EXPECT_EQ(message.rfind("Run BK0010(01) with Focal cannot start", 0), 0u) << message;
    EXPECT_NE(message.find("Focal module: "), std::string::npos) << message;
    // The stub is reported with its full path and its size; the Monitor, which is present, is not
    // mentioned.
    EXPECT_NE(message.find("Tests module: The firmware file '" + firmware.Roms("tests.rom") + "' is 100 bytes long"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("Monitor"), std::string::npos) << message;
    // FirmwareProblem is per variant, and kMachineExtended32 gets no problem text here.
    EXPECT_EQ(session.FirmwareProblem(kMachineExtended32), "");
}

TEST(FirmwareImportTest, TakesKnownDumpsUnderTheExpectedNameAndRefusesTheRest)
{
    TERVANE_REQUIRE_ROMS();
    CFirmwareHome firmware;
    // The import sources live outside the program directory.
    const fs::path outside = test::MakeTempDir("tervane-import");
    fs::copy_file(test::RomDir() / "monit10.rom", outside / "my monitor.bin");
    std::ofstream(outside / "stub.rom", std::ios::binary) << std::string(100, 'x');
    std::ofstream(outside / "own.rom", std::ios::binary) << std::string(8192, 'o');
    std::ofstream(outside / "huge.rom", std::ios::binary).close();
    // huge.rom is made 1 GiB long by resizing it, without writing its bytes.
    fs::resize_file(outside / "huge.rom", uintmax_t{1} << 30);
    CRecordingHost host;
    CEmulatorSession session(firmware.Home().Path(), host);
    // With an empty roms/ folder, kMachineExtended32 still builds, running on the free firmware.
    // Nothing has been imported yet, so there is nothing new to start on.
    ASSERT_TRUE(session.BuildMachine(kMachineExtended32));
    EXPECT_TRUE(session.IsFreeFirmwareRunning());
    EXPECT_FALSE(session.CanStartOnNewFirmware());

    // The monitor dump under an unfamiliar name is recognised and copied to roms/monit10.rom.
    const FirmwareImport monitor = session.ImportFirmware((outside / "my monitor.bin").string());
    EXPECT_TRUE(monitor.imported) << monitor.message;
    EXPECT_EQ(monitor.target, firmware.Roms("monit10.rom"));
    // Once the file is there, the machine asked for starts on it: no restart needed.
    EXPECT_TRUE(session.CanStartOnNewFirmware());
    // Rebuilding the requested variant now runs on the imported monitor, which clears both flags.
    EXPECT_TRUE(session.BuildMachine(session.RequestedMachineType()));
    EXPECT_EQ(session.MachineType(), kMachineExtended32);
    EXPECT_FALSE(session.IsFreeFirmwareRunning());
    EXPECT_FALSE(session.CanStartOnNewFirmware());

    for (const char* refused : {"stub.rom", "huge.rom"}) {
        // Even with the module named, files of the wrong size are refused, and the message names
        // the source file and its length.
        const FirmwareImport result = session.ImportFirmware((outside / refused).string(), kRomFocal);
        EXPECT_FALSE(result.imported);
        EXPECT_NE(result.message.find((outside / refused).string()), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("bytes long"), std::string::npos) << result.message;
    }
    // Without a module given, a file matching no known checksum is refused.
    const FirmwareImport unknown = session.ImportFirmware((outside / "own.rom").string());
    EXPECT_FALSE(unknown.imported);
    EXPECT_NE(unknown.message.find("no firmware dump Tervane knows"), std::string::npos) << unknown.message;
    // Given the module, the user's own dump goes in; a known dump of another module does not.
    EXPECT_TRUE(session.ImportFirmware((outside / "own.rom").string(), kRomFocal).imported);
    EXPECT_FALSE(session.ImportFirmware((outside / "my monitor.bin").string(), kRomFocal).imported);
    // The refused stub was not copied into roms/, and the accepted own dump is stored as focal.rom
    // with its 8192 bytes.
    EXPECT_FALSE(fs::exists(firmware.Roms("stub.rom")));
    EXPECT_EQ(fs::file_size(firmware.Roms("focal.rom")), 8192u);
    fs::remove_all(outside);
}

}  // namespace
}  // namespace tervane
