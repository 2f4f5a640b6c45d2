/*
 * Owns one emulated machine at a time and the host-side parts around it: screen, speaker, covox,
 * tape, keyboard, script runner, debugger, drives, and settings from the configuration file.
 * CreateMachine builds a machine and checks its firmware before powering it on. DestroyMachine,
 * InstallMachine and NoteFirmware then swap it in, so the old machine stays until the new one
 * exists. The front-end advances time by calling RunSlice once per slice, which runs the machine,
 * steps keyboard and script, mixes sound and counts slices for the emulated clock. Named files
 * from the command line or Open are checked, then turned into a state load, a variant build, a
 * disk attachment, a script or a tape.
 */
#include "session/EmulatorSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/HostDialogs.h"
#include "common/Text.h"
#include "debugger/Disassembler.h"
#include "firmware/BuiltInFirmware.h"
#include "files/MemoryState.h"
#include "files/ProgramFile.h"
#include "input/KeyboardPort.h"
#include "machine/Cpu.h"
#include "machine/Exceptions.h"
#include "session/FileChecks.h"
#include "session/ProgramDirectory.h"
#include "sound/SliceSound.h"
#include "sound/SoundSinks.h"
#include "tape/TapeRequest.h"
#include "variants/MachineFactory.h"
#include "variants/MotherboardFdd.h"

namespace tervane {

namespace {

// "CPU speed" times 1024, truncated, kept within the machine's speed range (a value the
// file gives as nan, inf or beyond the range cannot be converted as it stands).
int32_t InitialSpeedFactor(float speed)
{
    // E.g. a speed of 1.5 gives 1536 before clamping; infinities clamp to the range's ends.
    const double factor = double(speed) * CMotherboard::kNormalSpeed;
    // nan compares false with both bounds, so clamp would pass it through to the integer
    // conversion; it falls back to normal speed instead.
    if (std::isnan(factor)) return CMotherboard::kNormalSpeed;
    return static_cast<int32_t>(std::clamp<double>(factor, CMotherboard::kMinSpeed, CMotherboard::kMaxSpeed));
}

// Whether the monitor's socket holds Tervane's free monitor.
bool RunsFreeMonitor(const CMotherboard& machine)
{
    const std::span<const uint8_t> image = FreeMonitorImage();
    // Compares every byte of the built-in image; the first mismatch means some other monitor is
    // installed.
    for (size_t i = 0; i < image.size(); ++i) {
        if (machine.PeekByte(static_cast<uint32_t>(kFreeMonitorAddress + i)) != image[i]) return false;
    }
    return true;
}

// The free monitor's key wait, recognised by its first word.
KeyWaitLoop FreeMonitorKeyWaitLoop()
{
    const FreeMonitorRange loop = FreeMonitorKeyWait();
    const size_t at = loop.start - kFreeMonitorAddress;
    const std::span<const uint8_t> image = FreeMonitorImage();
    // The recognising word is assembled little-endian from the two image bytes at the loop's start
    // offset.
    return {loop.start, loop.end, loop.start, static_cast<uint16_t>(image[at] | image[at + 1] << 8)};
}

}  // namespace

// m_settings, m_roms and m_recentFiles are built from m_configuration, so it must be declared
// before them; the tape signal's lambdas forward each sound block to m_tape.
CEmulatorSession::CEmulatorSession(std::string programDirectory, IHostDialogs& dialogs)
    : m_programDirectory(std::move(programDirectory)),
      m_dialogs(dialogs),
      m_configuration(m_programDirectory + kConfigurationFileName),
      m_settings(LoadSettings(m_configuration, m_programDirectory)),
      m_roms(m_configuration, m_programDirectory),
      m_recentFiles(m_configuration),
      m_drives(m_programDirectory),
      m_tapeSignal{[this](uint8_t* block, size_t samples) { m_tape.PlayBlock(block, samples); },
                   [this](const uint8_t* block, size_t samples) { m_tape.RecordBlock(block, samples); }}
{
    // A read error is reported but does not stop the session, which goes on with whatever
    // LoadSettings produced.
    if (!m_configuration.GetReadError().empty())
        m_dialogs.ShowError("The configuration file " + m_configuration.GetPath() + " could not be read (" +
                            m_configuration.GetReadError() + "); Tervane runs on its built-in settings.");
    // Each option is pushed to its device once, so the speaker, keyboard and screen start as the
    // file says.
    for (const OptionKey& option : OptionKeys()) ApplyOption(option.option);
    // Scripts type into the emulated machine, so they wait by its time: on a busy host
    // the machine may run slower than the host's clock, and a key typed by the host's
    // clock would reach a machine not yet ready for it.
    m_script.SetClock([this] { return static_cast<uint32_t>(EmulatedMilliseconds()); });
}

CEmulatorSession::~CEmulatorSession() { DestroyMachine(); }

bool CEmulatorSession::SaveVolume(int32_t percent)
{
    // E.g. -5 is stored as 0; the clamped value, not the one asked for, is what gets written.
    m_settings.volume = std::clamp(percent, 0, Settings::kMaxVolume);
    return m_configuration.WriteText(kSectionOptions, kKeyVolume, std::to_string(m_settings.volume));
}

bool CEmulatorSession::BuildMachine(int type)
{
    // The running machine is destroyed only after the new one was built, so a failed build leaves
    // the old one running.
    std::unique_ptr<CMotherboard> machine = CreateMachine(type);
    if (!machine) return false;
    DestroyMachine();
    InstallMachine(std::move(machine));
    NoteFirmware();
    return true;
}

std::vector<FirmwareModule> CEmulatorSession::FirmwareModules() const
{
    std::vector<FirmwareModule> modules;
    // One entry per key of the locator's list, in that order.
    for (const char* key : CRomModuleLocator::ModuleKeys()) modules.push_back(m_roms.Module(key));
    return modules;
}

std::string CEmulatorSession::FirmwareProblem(int type) const
{
    // A built-in monitor means the free monitor is standing in for the dump.
    const bool freeMonitor = m_roms.Module(kRomMonitor).state == FirmwareState::BuiltIn;
    const std::span<const char* const> optional = ModulesOptionalOnFreeMonitor(type);
    std::string names;
    std::string lines;
    for (const char* key : RomModuleKeys(type)) {
        const FirmwareModule module = m_roms.Module(key);
        // A missing module is excused only when the free monitor is in use and the variant lists
        // this key as optional with it; keys are compared by content with strcmp.
        const bool leftOut = module.state == FirmwareState::Missing && freeMonitor &&
                             std::ranges::any_of(optional, [key](const char* each) { return std::strcmp(each, key) == 0; });
        // Skipped: modules that are usable, and missing ones that are excused; kept for the
        // report: unusable ones and missing ones not excused.
        if (module.state != FirmwareState::Unusable && (module.state != FirmwareState::Missing || leftOut)) continue;
        // Names are joined with ", " for the summary line; the details go one module per line.
        names += (names.empty() ? "" : ", ") + std::string(key);
        lines += std::string(key) + ": " + module.problem + "\n";
    }
    // An empty result means the variant can start.
    if (lines.empty()) return lines;
    return std::string(MachineName(type)) + " cannot start: its firmware is missing or unusable (" + names +
           "). Tervane's free firmware stands in for a missing monitor only.\n\n" + lines +
           "\nThe BK firmware images go in the folder " + m_programDirectory +
           "roms/ (any file name will do for the dumps Tervane knows); Options, Firmware... lists the modules "
           "and imports the files.";
}

bool CEmulatorSession::CanStartOnNewFirmware() const
{
    // A restart is offered when the running machine is not the one last asked for (its build
    // failed), or when it runs the free monitor though a real monitor is now installed; only if
    // the requested variant's firmware now passes.
    const bool lacked = MachineType() != m_requestedType ||
                        (m_freeFirmware && m_roms.Module(kRomMonitor).state != FirmwareState::BuiltIn);
    return lacked && FirmwareProblem(m_requestedType).empty();
}

FirmwareImport CEmulatorSession::ImportFirmware(const std::string& path, const char* key)
{
    return tervane::ImportFirmware(m_roms, path, key);
}

std::unique_ptr<CMotherboard> CEmulatorSession::CreateMachine(int type)
{
    // A type CreateMotherboard does not know gives nullptr before any bookkeeping changes.
    std::unique_ptr<CMotherboard> machine = CreateMotherboard(type);
    if (!machine) return nullptr;
    // Both are updated even if the firmware check below fails: StartUp counts attempts, and
    // CanStartOnNewFirmware and RunCpu use the requested type.
    m_requestedType = type;
    ++m_buildAttempts;
    // Checked before anything is built, so that a variant without its firmware leaves the
    // machine there running rather than a stale picture of it.
    if (const std::string problem = FirmwareProblem(type); !problem.empty()) {
        // Reported and abandoned before any device is attached or the machine powered on.
        m_dialogs.ShowFirmwareProblem(problem);
        return nullptr;
    }

    // Everything is attached before PowerOn, which loads firmware through the locator and may
    // throw.
    machine->AttachObserver(this);
    // Calls into the firmware's tape routine are intercepted and handed to OnTapeRequest with this
    // machine.
    machine->SetFirmwareTrap(CMotherboard::kTapeRoutineAddress, [this](CMotherboard& board) { OnTapeRequest(board); });
    machine->AttachDialogs(&m_dialogs);
    machine->AttachRomLocator(&m_roms);
    machine->AttachScreen(&m_screen);
    machine->AttachSpeaker(&m_speaker);
    machine->AttachCovox(&m_covox);
    // Only the floppy-capable variant is given the drive source.
    if (auto* floppyMachine = dynamic_cast<CMotherboardFdd*>(machine.get())) floppyMachine->AttachDriveSource(&m_drives);
    try {
        machine->PowerOn(kPowerOnAddress);
    } catch (const CExceptionFile& error) {
        // The files changed between the check and the load.
        m_dialogs.ShowFirmwareProblem(std::string(MachineName(type)) + " cannot start: " + error.Message());
        return nullptr;
    }
    // Speed and the speaker's input size are set once power-on has succeeded; the speaker takes
    // one slice's worth of units per block.
    machine->SetSpeedFactor(InitialSpeedFactor(m_settings.cpuSpeed));
    m_speaker.SetInputSize(static_cast<size_t>(SliceUnits()));
    return machine;
}

void CEmulatorSession::InstallMachine(std::unique_ptr<CMotherboard> machine)
{
    // The previous machine is already gone: DestroyMachine detached the debugger and script from
    // it.
    m_machine = std::move(machine);
    // The debugger and the script runner take the new machine before its first notification.
    // The tape control bar takes it here too once it exists.
    m_debugger.Attach(m_machine.get());
    m_script.SetMachine(m_machine.get());
    // Cleared so that the new machine's first stop reaches the debugger through OnDebugRefresh.
    m_stopShown = false;
    // Keys queued for the old machine are dropped.
    m_keyboard.ClearQueue();
    m_machine->SetShowAccessViolationDialog(m_settings.showAccessViolationDialog);
    // The debugger's panes show the new machine, not the stop of the one it replaced: its
    // first stop tells them, or else they are told it runs.
    if (m_settings.pauseAfterStart) {
        // With pause-after-start, the first stop comes from this Break and goes through
        // OnDebugRefresh.
        m_machine->Break();
    } else {
        m_machine->Run();
        if (m_onDebugRefresh) m_onDebugRefresh();
    }
}

void CEmulatorSession::NoteFirmware()
{
    // Decided from the machine's memory, not the settings, so a loaded state's own monitor counts.
    m_freeFirmware = RunsFreeMonitor(*m_machine);
    m_script.SetKeyWaitLoop(m_freeFirmware ? FreeMonitorKeyWaitLoop() : kMonitorKeyWaitLoop);
    // std::exchange makes the notice appear once per session, the first time the free monitor is
    // found.
    if (m_freeFirmware && !std::exchange(m_freeFirmwareTold, true)) m_dialogs.ShowNotice(kFreeFirmwareNotice);
}

void CEmulatorSession::DestroyMachine()
{
    if (!m_machine) return;
    // Stopped and unhooked from script and debugger before release, so neither keeps a pointer to
    // a freed machine.
    m_machine->Stop();
    m_script.SetMachine(nullptr);
    m_debugger.Attach(nullptr);
    m_machine.reset();
}

bool CEmulatorSession::LoadMemoryState(const std::string& path)
{
    // Checked before anything changes, so a refused file leaves the current machine as it was.
    if (const std::string problem = OpenProblem(FileKind::State, path); !problem.empty()) {
        m_dialogs.ShowError(problem);
        return false;
    }
    CMemoryState state;
    if (!state.Open(path)) return false;
    // The machine there goes only once the file's variant could be built. A variant that
    // fails does so while loading its firmware, before it touches the screen or the sound
    // channels that the machine there shares.
    std::unique_ptr<CMotherboard> machine = CreateMachine(state.Variant());
    if (!machine) return false;
    DestroyMachine();
    InstallMachine(std::move(machine));
    SoundLevels levels;
    HeldKeys keys = HeldHostKeys();  // kept as they are when the file has no resume chunk
    // LoadInto may overwrite the held keys and fills the sound levels, which are pushed to the
    // keyboard and channels below.
    state.LoadInto(*m_machine, keys, &levels);
    m_keyboard.SetHeld(keys.control, keys.shift, keys.key);
    // Levels are narrowed to a byte for the speaker and covox.
    m_speaker.SetLevel(static_cast<uint8_t>(levels.speaker));
    m_covox.SetLevel(static_cast<uint8_t>(levels.covox));
    // The state brings its own firmware, whatever is installed now.
    NoteFirmware();
    return true;
}

HeldKeys CEmulatorSession::HeldHostKeys() const
{
    return HeldKeys{m_keyboard.IsControlHeld(), m_keyboard.IsShiftHeld(), m_keyboard.IsKeyHeld()};
}

bool CEmulatorSession::SaveMemoryState(const std::string& path)
{
    // With no machine there is nothing to save, and that counts as success.
    if (!m_machine) return true;
    return tervane::SaveMemoryState(path, *m_machine, m_screen.TakeSnapshot().View(), HeldHostKeys(),
                                    SoundLevels{m_speaker.GetLevel(), m_covox.GetLevel()});
}

int32_t CEmulatorSession::SliceUnits() const
{
    // At least one unit, so that a slice rate beyond one a unit still moves the machine.
    const uint32_t units = CMotherboard::kSoundUnitsPerSecond / static_cast<uint32_t>(m_settings.cpuSetsPerSecond);
    // Integer division drops the remainder, so slices can add up to slightly less than a second of
    // units; cpuSetsPerSecond must not be zero.
    return static_cast<int32_t>(units == 0 ? 1 : units);
}

uint64_t CEmulatorSession::EmulatedMilliseconds() const
{
    // Emulated time is counted in slices, not host time: at 50 slices a second, 125 slices give
    // 2500 ms.
    return m_sliceCount * 1000 / static_cast<uint64_t>(m_settings.cpuSetsPerSecond);
}

// From here on, the screen takes its time from the slice counter.
void CEmulatorSession::UseEmulatedClock() { m_screen.SetClock([this] { return EmulatedMilliseconds(); }); }

void CEmulatorSession::RunSlice(bool drawFrame)
{
    // Sound channels open their slice before the machine runs, so the machine's writes during the
    // slice land in this block.
    m_speaker.BeginSlice();
    m_covox.BeginSlice();
    if (drawFrame) m_screen.DrawFrame();
    if (m_machine && m_machine->IsRunning()) m_machine->RunSlice(SliceUnits());
    // Keyboard and script are stepped even while the machine is stopped or paused.
    if (m_machine) m_keyboard.Step(*m_machine);
    m_script.Step();
    // At maximum speed the block is still made, for the tape plays and records through it.
    if (m_sink)
        MixSliceSound(m_speaker, m_covox, m_tapeSignal, m_maximumSpeed ? *m_droppingSink : *m_sink, m_soundBlock);
    // At maximum speed, the mix goes to m_droppingSink, which SetMaximumSpeed creates. Called on
    // every slice, sink or not, so the clock and performance counters advance.
    UpdatePerformanceLine();
}

void CEmulatorSession::UpdatePerformanceLine()
{
    // MClock counts 50 slices as a second whatever the slice rate.
    if (m_performanceSlices >= 50) {
        // E.g. at 100 slices a second, 50 slices are only 0.5 s of emulated time, yet MClock still
        // adds one second.
        ++m_mclockSeconds;
        m_performanceSlices = 0;
        // At maximum speed the factor says nothing of the speed: the line shows the speed
        // measured over these 50 slices instead.
        const auto now = std::chrono::steady_clock::now();
        const double hostSeconds = std::chrono::duration<double>(now - m_mclockStart).count();
        // E.g. 50 slices at 50 a second and speed 2.0 give 2.0 s emulated; if the host took 1.0 s,
        // the measured speed is 2.0.
        const double emulatedSeconds = 50.0 / m_settings.cpuSetsPerSecond * (m_machine ? m_machine->GetSpeed() : 1.0);
        // A zero host interval gives 0 rather than dividing by zero.
        m_measuredSpeed = hostSeconds > 0 ? emulatedSeconds / hostSeconds : 0;
        m_mclockStart = now;
    }
    if (m_settings.showPerformance) {
        char text[128];
        // Without a machine the line shows 1.0.
        const double speed = m_maximumSpeed ? m_measuredSpeed : m_machine ? m_machine->GetSpeed() : 1.0;
        // snprintf cuts the line to fit 128 bytes.
        std::snprintf(text, sizeof text, "MClock %i sec., CPU speed %9.6f, FPS %i", m_mclockSeconds, speed,
                      m_screen.GetFps());
        m_performanceText = text;
    } else {
        m_performanceText.clear();
    }
    // Counted after the check above, so the check sees the slices of earlier calls.
    ++m_performanceSlices;
    ++m_sliceCount;
}

// 0 stands for no machine.
int CEmulatorSession::MachineType() const { return m_machine ? m_machine->GetType() : 0; }

bool CEmulatorSession::IsMachineRunning() const { return m_machine && m_machine->IsRunning(); }

void CEmulatorSession::KeyDown(PcKey key, std::u32string_view text)
{
    if (m_machine) m_keyboard.KeyDown(*m_machine, key, text);
}

void CEmulatorSession::KeyUp(PcKey key)
{
    if (m_machine) m_keyboard.KeyUp(*m_machine, key);
}

void CEmulatorSession::PressKey(uint8_t code)
{
    // Presses the code on the machine directly through the keyboard vector, without m_keyboard's
    // host-key mapping.
    if (m_machine) PressMachineKey(*m_machine, code, kKeyboardVector);
}

void CEmulatorSession::ReleaseKey()
{
    if (m_machine) ReleaseMachineKey(*m_machine);
}

bool CEmulatorSession::IsKeyWaiting() const
{
    // True while the machine holds a key it has not yet read; reading the data register clears
    // kKeyReady.
    return m_machine && (m_machine->PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady);
}

void CEmulatorSession::PressStopKey()
{
    // The STOP key arrives as a halt trap request.
    if (m_machine) m_machine->RequestHaltTrap();
}

bool CEmulatorSession::PlaceProgram(const std::string& path)
{
    if (!m_machine) return false;
    const std::optional<ProgramFile> program = ReadProgramFile(path);
    if (!program) return false;
    // The file's words are copied into memory only; the machine is not restarted.
    CopyIntoMemory(*program, *m_machine);
    return true;
}

bool CEmulatorSession::AttachDisk(int drive, const std::string& path) { return m_drives.AttachImage(drive, path); }

DriveValues CEmulatorSession::ConfiguredDriveValues() const
{
    // Reads the file afresh on every call, unlike m_drives, which caches.
    return ReadDriveValues(m_programDirectory + kConfigurationFileName);
}

bool CEmulatorSession::AssignDrives(const DriveValues& values)
{
    // Attachments are dropped only after the file was written, so the drives then follow the new
    // values; on failure they stay as they were.
    if (!WriteDriveValues(m_programDirectory + kConfigurationFileName, values)) return false;
    for (int drive = 0; drive < kDriveCount; ++drive) m_drives.DetachImage(drive);
    return true;
}

WordReader CEmulatorSession::MemoryReader() const
{
    // Without a machine every word reads as 0.
    if (!m_machine) return [](uint16_t) { return uint16_t{0}; };
    return MachineWordReader(*m_machine);
}

bool CEmulatorSession::Print(IPrintCanvas& canvas, const PrintRequest& request)
{
    // A screen snapshot is taken only when the request asks for one.
    const RgbPicture screen = request.printScreen ? ScreenSnapshot() : RgbPicture{};
    return PrintPages(canvas, request, MemoryReader(), screen);
}

void CEmulatorSession::Accelerate()
{
    // Each manual speed change ends maximum-speed mode.
    m_maximumSpeed = false;
    if (m_machine) m_machine->Accelerate();
}

void CEmulatorSession::SlowDown()
{
    m_maximumSpeed = false;
    if (m_machine) m_machine->SlowDown();
}

void CEmulatorSession::ResetSpeed()
{
    m_maximumSpeed = false;
    if (m_machine) m_machine->ResetSpeed();
}

void CEmulatorSession::SetSpeedFactor(int32_t factor)
{
    m_maximumSpeed = false;
    // Clamped here, since the machine receives the value as it is.
    if (m_machine) m_machine->SetSpeedFactor(std::clamp(factor, CMotherboard::kMinSpeed, CMotherboard::kMaxSpeed));
}

int32_t CEmulatorSession::SpeedFactor() const
{
    return m_machine ? m_machine->GetSpeedFactor() : CMotherboard::kNormalSpeed;
}

void CEmulatorSession::SetMaximumSpeed(bool maximum)
{
    // The dropping sink is made on first use at the slice rate of that moment and kept afterwards.
    if (maximum && !m_droppingSink)
        m_droppingSink = std::make_unique<CImmediateSoundSink>(m_settings.cpuSetsPerSecond, false);
    m_maximumSpeed = maximum;
}

bool CEmulatorSession::SetWindowScale(int32_t scale)
{
    // Clamped like the volume; the in-memory value changes even if the write fails.
    m_settings.windowScale = std::clamp(scale, 0, Settings::kMaxWindowScale);
    return m_configuration.WriteText(kSectionOptions, kKeyWindowScale, std::to_string(m_settings.windowScale));
}

bool CEmulatorSession::SetSmoothScaling(bool smooth) { return SetOption(OptionId::SmoothScaling, smooth); }

bool CEmulatorSession::CanAccelerate() const { return m_machine && m_machine->CanAccelerate(); }

bool CEmulatorSession::CanSlowDown() const { return m_machine && m_machine->CanSlowDown(); }

std::vector<std::string> CEmulatorSession::Listing(uint16_t address, int count) const
{
    if (!m_machine) return {};
    return FormatListing(address, count, MachineWordReader(*m_machine));
}

void CEmulatorSession::RefreshScreen()
{
    if (m_machine) m_machine->RefreshScreen();
}

void CEmulatorSession::RunCpu()
{
    // With no machine (a build failed), Run retries the last requested variant instead of
    // restarting.
    if (!m_machine) {
        BuildMachine(m_requestedType);
        return;
    }
    m_machine->Stop();
    // Stopped, then restarted from the configured start address.
    m_machine->Restart(m_settings.cpuStartAddress);
    m_machine->Run();
}

// KeyOf gives a pointer to the option's bool member in Settings; the same entry names the section
// and key it is saved under.
bool CEmulatorSession::IsOptionOn(OptionId option) const { return m_settings.*KeyOf(option).member; }

bool CEmulatorSession::SetOption(OptionId option, bool on)
{
    const OptionKey& key = KeyOf(option);
    m_settings.*key.member = on;
    // Setting tape-load emulation by hand cancels the one-program override from StartNamedFiles,
    // so OnTapeRequest no longer switches it back off.
    if (option == OptionId::EmulateTapeLoad) m_tapeLoadForProgram = false;  // the user's choice now
    ApplyOption(option);
    // Saved as "yes" or "no"; the setting has already taken effect even if the write fails.
    return m_configuration.WriteText(key.section, key.key, on ? "yes" : "no");
}

void CEmulatorSession::ApplyOption(OptionId option)
{
    const bool on = m_settings.*KeyOf(option).member;
    switch (option) {
    case OptionId::Speaker: m_speaker.SetEnabled(on); break;
    case OptionId::Covox: m_covox.SetEnabled(on); break;
    case OptionId::NaturalKeyboard: m_keyboard.SetNaturalKeyboard(on); break;
    case OptionId::EmulateBkKeyboard: m_keyboard.SetEmulateBkKeyboard(on); break;
    case OptionId::Joystick: m_keyboard.SetJoystickEnabled(on); break;
    case OptionId::ColorMode: SetColorMode(on); break;
    case OptionId::AdaptiveBW: SetAdaptiveBW(on); break;
    case OptionId::PreserveMode: m_screen.SetPreserveMode(on); break;
    case OptionId::EmulateTapeLoad:
    case OptionId::EmulateTapeSave:
    case OptionId::UseSavesDirectory:
    case OptionId::ShowPerformance:
    case OptionId::ShowRegistersAndMemoryDump:
    case OptionId::ShowDebugWindow:
    case OptionId::ShowToolBar:
    case OptionId::ShowStatusBar:
    case OptionId::SmoothScaling:
        // These have no device to set here.
        break;  // read where they act
    }
}

bool CEmulatorSession::BreakOrContinue() { return m_debugger.BreakOrContinue(); }

void CEmulatorSession::BreakQuietly()
{
    // A machine that is absent or already stopped is left as it is.
    if (!m_machine || !m_machine->IsRunning()) return;
    // The front-end's handler is taken out around Break, so this stop is not reported to it, then
    // put back for the step that follows.
    const std::function<void()> handler = std::exchange(m_onDebugRefresh, nullptr);
    m_machine->Break();
    m_onDebugRefresh = handler;
}

void CEmulatorSession::Continue()
{
    if (!IsStopped()) return;
    // A free run stops at once on a breakpoint at PC, so the instruction there runs alone
    // first; that stop is no news to the front-end.
    if (m_debugger.HasBreakpoint(m_machine->Cpu().GetReg(CCpu::kPC))) {
        const std::function<void()> handler = std::exchange(m_onDebugRefresh, nullptr);
        // Step plus one slice runs the lone instruction at PC past its breakpoint while the
        // handler is muted.
        m_machine->StepInto();
        m_machine->RunSlice(SliceUnits());
        m_onDebugRefresh = handler;
    }
    // Run only if the step did not already leave it running.
    if (!m_machine->IsRunning()) m_machine->Run();
}

void CEmulatorSession::StepInto()
{
    BreakQuietly();
    m_debugger.StepInto();
}

void CEmulatorSession::StepOver()
{
    BreakQuietly();
    m_debugger.StepOver();
}

std::vector<uint16_t> CEmulatorSession::ReadWords(uint16_t address, int count) const
{
    std::vector<uint16_t> words;
    if (!m_machine || count <= 0) return words;
    words.reserve(static_cast<size_t>(count));
    // An odd address is rounded down to a word; at is uint16_t, so after 0177776 the next word
    // read is 0.
    uint16_t at = address & 0177776;
    for (int i = 0; i < count; ++i, at = static_cast<uint16_t>(at + 2)) words.push_back(m_machine->PeekWord(at));
    return words;
}

void CEmulatorSession::OnDebugRefresh()
{
    // Each stop is reported once; InstallMachine clears the flag for a new machine.
    if (m_stopShown) return;
    m_stopShown = true;
    m_debugger.OnDebugRefresh();
    if (m_onDebugRefresh) m_onDebugRefresh();
}

void CEmulatorSession::SetColorMode(bool color)
{
    m_settings.colorMode = color;
    m_screen.SetColorMode(color);
    // The machine is asked to redraw in the new mode.
    if (m_machine) m_machine->RefreshScreen();
}

void CEmulatorSession::SetAdaptiveBW(bool adaptive)
{
    m_settings.adaptBlackWhite = adaptive;
    m_screen.SetAdaptiveBW(adaptive);
    // The tables are rebuilt after the adaptive setting changes, before the redraw uses them.
    m_screen.BuildTables();
    if (m_machine) m_machine->RefreshScreen();
}

bool CEmulatorSession::OpenFileByType(const std::string& path)
{
    // Checked before the pending names and the settings change, so that a file refused
    // leaves everything as it was.
    if (const std::string problem = OpenProblem(FileKindOf(path), path); !problem.empty()) {
        m_dialogs.ShowError(problem);
        return false;
    }
    // Fills m_pending by the file's kind and may change m_settings.
    RecognizeFileByType(path, m_pending, m_settings);
    return StartNamedFiles();
}

bool CEmulatorSession::StartNamedFiles()
{
    bool started = true;
    // A named file that cannot be opened is told of and dropped before it touches anything.
    const auto check = [this, &started](std::string& name, FileKind kind, const std::string& folder) {
        // An empty name means nothing of that kind is pending.
        if (name.empty()) return;
        if (const std::string problem = OpenProblem(kind, folder + name); !problem.empty()) {
            m_dialogs.ShowError(problem);
            name.clear();
            started = false;
        }
    };
    check(m_pending.state, FileKind::State, m_settings.memoryDirectory);
    check(m_pending.program, FileKind::Program, m_settings.programsDirectory);
    // Disk names are full paths, so no folder is put in front.
    check(m_pending.disk, FileKind::Disk, std::string());
    // The program-load script is kept only together with a program; without one it is dropped
    // before being checked.
    if (m_pending.program.empty() && m_pending.script == kProgramLoadScript) m_pending.script.clear();
    check(m_pending.script, FileKind::Script, m_settings.scriptsDirectory);

    if (!m_pending.program.empty() && !m_settings.emulateTapeLoad) {
        // Switched on for this program's load alone.
        m_settings.emulateTapeLoad = true;
        // The flag lets OnTapeRequest switch emulation back off once the program has been taken.
        m_tapeLoadForProgram = true;
    }
    // A named disk always goes into drive 0, for this run only.
    if (!m_pending.disk.empty()) AttachDisk(0, m_pending.disk);
    if (!m_pending.script.empty()) m_script.Start(m_settings.scriptsDirectory + m_pending.script);
    // Precedence: a state brings its own variant; otherwise a program builds kMachineBasic, and a
    // disk builds the floppy variant unless that variant is already running.
    if (!m_pending.state.empty()) {
        if (!LoadMemoryState(m_settings.memoryDirectory + m_pending.state)) started = false;
    } else if (!m_pending.program.empty()) {
        BuildMachine(kMachineBasic);
    } else if (!m_pending.disk.empty() && MachineType() != kMachineFloppy) {
        BuildMachine(kMachineFloppy);
    }
    // The tape comes last, onto whatever machine is now there.
    if (!m_pending.tape.empty() && !LoadTapeFile(m_settings.tapesDirectory + m_pending.tape)) started = false;
    return started;
}

bool CEmulatorSession::LoadTapeFile(const std::string& path)
{
    // The extension decides the format, regardless of case; anything other than .wav is read as
    // .tap.
    const bool wave = EndsWithIgnoringCase(path, ".wav");
    if (!(wave ? m_tape.LoadWav(path) : m_tape.LoadTap(path))) {
        // OpenProblem is asked only after a failed load, for a more precise message; if it finds
        // nothing wrong, a generic one is used.
        std::string problem = OpenProblem(FileKind::Tape, path);
        m_dialogs.ShowError(problem.empty() ? "'" + path + "' could not be read." : std::move(problem));
        return false;
    }
    TapeRecordInfo record;
    // The first record is decoded, then the tape is rewound to its start before playback begins.
    m_tape.DecodeRecord(record, false);
    m_tape.Rewind();
    m_tape.StartPlayback();
    return true;
}

void CEmulatorSession::StartTapeRecording()
{
    m_tape.StartRecording(m_settings.tapeAutoStartDetection, m_settings.tapeAutoEndDetection);
}

bool CEmulatorSession::SaveTape(const std::string& path) const
{
    return EndsWithIgnoringCase(path, ".wav") ? m_tape.SaveWav(path) : m_tape.SaveTap(path);
}

std::unique_ptr<CTapeManager> CEmulatorSession::CreateTapeManager(std::string destination,
                                                                 std::function<void()> checkDone) const
{
    return std::make_unique<CTapeManager>(m_programDirectory, std::move(destination), std::move(checkDone));
}

void CEmulatorSession::StartUp()
{
    // Counting build attempts tells "no file asked for a machine" from "a build was tried and
    // refused"; variant 1 is built only in the first case.
    const uint64_t builds = m_buildAttempts;
    StartNamedFiles();
    // Variant 1 unless the files brought a machine or tried to and were told why not.
    if (!m_machine && m_buildAttempts == builds) BuildMachine(kMachineBasic);
}

void CEmulatorSession::OnTapeRequest(CMotherboard& machine)
{
    TapeRequestContext context;
    context.emulateLoad = m_settings.emulateTapeLoad;
    // The free monitor is what decides this, not a setting.
    context.loadProgramsThatAreThere = m_freeFirmware;
    context.emulateSave = m_settings.emulateTapeSave;
    context.useSavesDirectoryAsDefault = m_settings.useSavesDirectoryAsDefault;
    context.programsDirectory = m_settings.programsDirectory;
    context.userSavesDirectory = m_settings.userSavesDirectory;
    context.pendingProgramName = m_pending.program;
    const TapeRequestOutcome outcome = HandleTapeRequest(machine, context, m_dialogs);
    if (outcome.pendingNameUsed) {
        // The pending name is used once; tape-load emulation switched on for that program alone is
        // switched back off.
        m_pending.program.clear();
        if (std::exchange(m_tapeLoadForProgram, false)) m_settings.emulateTapeLoad = false;
    }
    // Only a directory the handler reports is stored.
    if (outcome.programsDirectory) m_settings.programsDirectory = *outcome.programsDirectory;
    if (outcome.stopScript) m_script.Stop();
    // Held keys are released when the handler asks for it.
    if (outcome.releaseKeyboard) m_keyboard.ReleaseAll();
}

}  // namespace tervane
