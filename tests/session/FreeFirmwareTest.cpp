// When the BK firmware is not installed: which machines boot Tervane's free firmware, which
// refuse and why, and memory states saved on one firmware loaded with the other installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "firmware/BuiltInFirmware.h"
#include "floppy/ImageFiles.h"
#include "machine/Exceptions.h"
#include "session/EmulatorSession.h"
#include "support/ProgramHome.h"
#include "support/TestMachine.h"
#include "support/TestPaths.h"

namespace tervane {
namespace {

namespace fs = std::filesystem;
using test::CProgramHome;
using test::CRecordingHost;

// A program directory whose roms/ folder holds the given dumps of the shared firmware, or
// nothing at all.
class CFirmwareFolder {
public:
    explicit CFirmwareFolder(std::initializer_list<const char*> dumps = {})
    {
        fs::remove(m_home / "roms");
        fs::create_directory(m_home / "roms");
        for (const char* dump : dumps) fs::copy_file(test::RomDir() / dump, m_home / "roms" / dump);
    }
    std::string Path() const { return m_home.Path(); }

private:
    CProgramHome m_home;
};

std::vector<uint8_t> Bytes(const CMotherboard& machine, uint16_t address, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = machine.PeekByte(static_cast<uint32_t>(address + i));
    return bytes;
}

bool ReadTraps(CMotherboard& machine, uint16_t address)
{
    try {
        machine.GetWord(address);
    } catch (const CExceptionHalt&) {
        return true;
    }
    return false;
}

void ExpectFreeMonitor(const CMotherboard& machine)
{
    const std::span<const uint8_t> image = FreeMonitorImage();
    EXPECT_EQ(Bytes(machine, kFreeMonitorAddress, kFreeMonitorSize), std::vector<uint8_t>(image.begin(), image.end()));
}

// The machines that need the monitor alone boot the free one, BASIC's sockets empty; the
// user is told once, however many machines follow.
TEST(FreeFirmwareTest, WithoutAnyFirmwareVariantsOneAndThreeBootTheFreeMonitor)
{
    CFirmwareFolder firmware;
    CRecordingHost host;
    CEmulatorSession session(firmware.Path(), host);

    for (const int type : {kMachineBasic, kMachineExtended32, kMachineBasic}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(session.BuildMachine(type));
        CMotherboard& machine = *session.Machine();
        EXPECT_TRUE(session.IsFreeFirmwareRunning());
        ExpectFreeMonitor(machine);
        EXPECT_EQ(machine.Cpu().GetReg(CCpu::kPC), kFreeMonitorAddress);
        for (const uint16_t socket : std::initializer_list<uint16_t>{0120000, 0140000, 0160000, 0177600})
            EXPECT_EQ(ReadTraps(machine, socket), type == kMachineBasic || socket >= 0140000) << std::oct << socket;
        EXPECT_FALSE(ReadTraps(machine, CMotherboard::kRegSystem));
        EXPECT_FALSE(ReadTraps(machine, 0117776));
    }
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(host.Notices(), std::vector<std::string>{CEmulatorSession::kFreeFirmwareNotice});
}

// FOCAL and the floppy machine exist for their modules; without them the machine there runs
// on, and the message names every module the free firmware cannot stand in for.
TEST(FreeFirmwareTest, VariantsTwoAndFourNameTheModulesTheyLack)
{
    CFirmwareFolder firmware;
    CRecordingHost host;
    CEmulatorSession session(firmware.Path(), host);
    ASSERT_TRUE(session.BuildMachine(kMachineBasic));
    const CMotherboard* running = session.Machine();
    const std::pair<int, std::string> cases[] = {
        {kMachineFocal, "(Focal module, Tests module)"},
        {kMachineFloppy, "(First Basic module, Second Basic module, Third Basic and registers module, "
                         "Floppy disk driver module)"},
    };
    for (const auto& [type, names] : cases) {
        SCOPED_TRACE(type);
        const size_t before = host.Errors().size();
        EXPECT_FALSE(session.BuildMachine(type));
        EXPECT_EQ(session.Machine(), running);
        ASSERT_EQ(host.Errors().size(), before + 1);
        const std::string& message = host.Errors().back();
        EXPECT_NE(message.find(names + ". Tervane's free firmware stands in for a missing monitor only."),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("Monitor:"), std::string::npos) << message;
    }
    EXPECT_TRUE(session.IsFreeFirmwareRunning());
    EXPECT_FALSE(session.CanStartOnNewFirmware());
}

// With part of the firmware: the free monitor stands in for a missing one beside the other
// modules' files; a BK monitor without BASIC does not start, as it would enter BASIC.
TEST(FreeFirmwareTest, PartOfTheFirmwareTakesTheFreeMonitorOnlyInThePlaceOfTheMonitor)
{
    TERVANE_REQUIRE_ROMS();
    {
        // FOCAL's files arriving while the free firmware runs let the FOCAL machine start.
        CFirmwareFolder firmware;
        CRecordingHost host;
        CEmulatorSession session(firmware.Path(), host);
        ASSERT_TRUE(session.BuildMachine(kMachineBasic));
        ASSERT_FALSE(session.BuildMachine(kMachineFocal));
        for (const char* dump : {"focal.rom", "tests.rom"}) fs::copy_file(test::RomDir() / dump, firmware.Path() + "roms/" + dump);
        EXPECT_TRUE(session.CanStartOnNewFirmware());
    }
    {
        CFirmwareFolder firmware({"focal.rom", "tests.rom", "basic10_1.rom"});
        CRecordingHost host;
        CEmulatorSession session(firmware.Path(), host);
        ASSERT_TRUE(session.BuildMachine(kMachineFocal));
        EXPECT_TRUE(session.IsFreeFirmwareRunning());
        ExpectFreeMonitor(*session.Machine());
        const std::vector<uint8_t> focal = test::ReadBytes(test::RomDir() / "focal.rom");
        EXPECT_EQ(Bytes(*session.Machine(), 0120000, focal.size()), focal);
        EXPECT_FALSE(ReadTraps(*session.Machine(), 0120000));
        // Variant 1 takes the BASIC module there and leaves the others' sockets empty.
        ASSERT_TRUE(session.BuildMachine(kMachineBasic));
        EXPECT_FALSE(ReadTraps(*session.Machine(), 0120000));
        EXPECT_TRUE(ReadTraps(*session.Machine(), 0140000));
        EXPECT_TRUE(host.Errors().empty());
    }
    CFirmwareFolder firmware({"monit10.rom"});
    CRecordingHost host;
    CEmulatorSession session(firmware.Path(), host);
    EXPECT_TRUE(session.BuildMachine(kMachineExtended32));
    EXPECT_FALSE(session.IsFreeFirmwareRunning());
    EXPECT_FALSE(session.BuildMachine(kMachineBasic));
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_NE(host.Errors()[0].find("(First Basic module, Second Basic module, Third Basic and registers module)"),
              std::string::npos)
        << host.Errors()[0];
    EXPECT_TRUE(host.Notices().empty());
}

// A memory state holds the whole address space, ROM included, and the empty sockets: it
// loads back onto the firmware it was saved with, whichever is installed at load time.
TEST(FreeFirmwareTest, StatesResumeOnTheFirmwareTheyWereSavedWith)
{
    TERVANE_REQUIRE_ROMS();
    CFirmwareFolder empty;
    CProgramHome real;  // its roms/ is the shared firmware
    const fs::path states = test::MakeTempDir("tervane-free-states");
    struct Saved {
        const char* name;
        const std::string& home;
        bool free;
    };
    const std::string emptyPath = empty.Path();
    const std::string realPath = real.Path();
    for (const Saved& saved : {Saved{"free.bkm", emptyPath, true}, Saved{"real.bkm", realPath, false}}) {
        CRecordingHost host;
        CEmulatorSession session(saved.home, host);
        ASSERT_TRUE(session.BuildMachine(kMachineBasic));
        for (int i = 0; i < 20; ++i) session.RunSlice(false);
        ASSERT_EQ(session.IsFreeFirmwareRunning(), saved.free);
        const std::vector<uint8_t> memory = Bytes(*session.Machine(), 0, 0177600);
        ASSERT_TRUE(session.SaveMemoryState((states / saved.name).string()));

        for (const std::string* home : {&emptyPath, &realPath}) {
            SCOPED_TRACE(std::string(saved.name) + (home == &emptyPath ? " loaded without firmware" : " loaded with it"));
            CRecordingHost loadHost;
            CEmulatorSession loading(*home, loadHost);
            ASSERT_TRUE(loading.LoadMemoryState((states / saved.name).string()));
            EXPECT_EQ(loading.IsFreeFirmwareRunning(), saved.free);
            EXPECT_EQ(Bytes(*loading.Machine(), 0, 0177600), memory);
            EXPECT_EQ(ReadTraps(*loading.Machine(), 0120000), saved.free);
            EXPECT_EQ(loadHost.Notices().size(), saved.free ? 1u : 0u);
        }
    }
    fs::remove_all(states);
}

}  // namespace
}  // namespace tervane
