#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "debugger/Debugger.h"
#include "files/MemoryState.h"
#include "input/Keyboard.h"
#include "input/Script.h"
#include "machine/MachineObserver.h"
#include "machine/Motherboard.h"
#include "machine/MachineType.h"
#include "session/DriveConfiguration.h"
#include "session/FirmwareImport.h"
#include "session/IniFile.h"
#include "session/PendingNames.h"
#include "session/RecentFiles.h"
#include "session/Printing.h"
#include "session/RomModuleLocator.h"
#include "session/Settings.h"
#include "sound/SliceSound.h"
#include "sound/SoundChannels.h"
#include "sound/SoundSink.h"
#include "tape/Tape.h"
#include "tape/TapeManager.h"
#include "video/Screen.h"

namespace tervane {

class IHostDialogs;

// The emulator as its front-ends see it: it owns the machine, the screen, the keyboard
// state, the script runner and the settings, builds machines, and runs one slice of
// emulation at a time. The desktop program and the headless runner are shells around it.
class CEmulatorSession : public IMachineObserver {
public:
    static constexpr uint16_t kPowerOnAddress = 0100000;

    // Reads the configuration file of the program directory once.
    CEmulatorSession(std::string programDirectory, IHostDialogs& dialogs);
    ~CEmulatorSession() override;
    CEmulatorSession(const CEmulatorSession&) = delete;
    CEmulatorSession& operator=(const CEmulatorSession&) = delete;

    const std::string& ProgramDirectory() const { return m_programDirectory; }
    Settings& GetSettings() { return m_settings; }
    const Settings& GetSettings() const { return m_settings; }
    // The menus' yes/no options. Setting one takes effect at once and is written to the
    // configuration file straight away; false when the file could not be written (the
    // option holds for this run all the same).
    bool IsOptionOn(OptionId option) const;
    bool SetOption(OptionId option, bool on);
    // Sets the volume of the heard sound (clamped to 0..100) and keeps it in the
    // configuration file; false when the file could not be written.
    bool SaveVolume(int32_t percent);

    // Replaces the machine with a new one of the variant (1..4) and powers it on. False when
    // the variant does not exist or its firmware is missing or unusable; in the second case
    // the user is told which modules, and the machine there (if any) runs on untouched.
    bool BuildMachine(int type);
    // The variant last asked for, which a machine built once the firmware is there has.
    int RequestedMachineType() const { return m_requestedType; }

    // Every firmware module: found (by name or checksum), unknown dump, unusable, missing,
    // or (the monitor) missing with the free monitor in its place.
    std::vector<FirmwareModule> FirmwareModules() const;
    // What keeps the variant from being built, one line per module; empty when nothing does.
    // A missing monitor does not: Tervane's free monitor stands in for it, and in variant 1
    // missing BASIC modules leave their sockets empty then.
    std::string FirmwareProblem(int type) const;
    // Whether the machine runs Tervane's free firmware (its monitor socket holds the free
    // monitor), told once to the user by kFreeFirmwareNotice.
    bool IsFreeFirmwareRunning() const { return m_machine && m_freeFirmware; }
    static constexpr const char* kFreeFirmwareNotice =
        "running Tervane's free firmware; BASIC and FOCAL need the original firmware";
    // Whether the variant asked for can now start on firmware it lacked: the machine there
    // (if any) is another variant, or runs the free firmware while the BK monitor is
    // installed now; and nothing keeps the variant from being built.
    bool CanStartOnNewFirmware() const;
    // Copies a firmware file the user picked into place (see ImportFirmware).
    FirmwareImport ImportFirmware(const std::string& path, const char* key = nullptr);

    // Loads a memory state into a new machine of the file's variant. False, with the
    // machine that was there left running as it was and the user told why, when the file
    // is refused (not a memory state, cut short) or its variant cannot be built.
    bool LoadMemoryState(const std::string& path);
    // Saves the machine as a memory state; nothing to save is a success. A failed save
    // leaves an existing file as it was.
    bool SaveMemoryState(const std::string& path);
    // The machine itself, for tests and tools that look inside it; the front-ends keep to
    // the session's own calls.
    CMotherboard* Machine() const { return m_machine.get(); }

    // Files handed over from outside, waiting to be started or used by the next tape load.
    PendingNames& Pending() { return m_pending; }
    // A file dropped on the window, chosen in File, Open or named alone: recognised by its
    // extension, checked, then started. False, with everything as it was and the user told
    // what is wrong with which file, when the file is of no kind the emulator opens or
    // cannot be opened as its kind.
    bool OpenFileByType(const std::string& path);
    // The files opened last, newest first, kept in the configuration file.
    const std::vector<std::string>& RecentFiles() const { return m_recentFiles.Files(); }
    bool AddRecentFile(const std::string& path) { return m_recentFiles.Add(path); }
    // Starts what the pending names hold: the script, the memory state or a fresh machine
    // for a program file, the tape, the disk. Each file is checked before it touches the
    // machine; one that fails is reported and left out. False when any failed.
    bool StartNamedFiles();
    // The program's start: the files named on the command line, and machine variant 1
    // unless they bring their own machine (or tried to: the user was told why not).
    void StartUp();

    // The sound output the slices hand their blocks to; its pace is the emulation's pace.
    // Without one, slices make no sound and run as fast as they are called.
    void AttachSoundSink(ISoundSink* sink) { m_sink = sink; }

    // Opens a tape file (".wav" as a wave, anything else as ".tap"), decodes its first
    // record, rewinds it and plays it. False, with the user told why, when the file could
    // not be read; the tape then holds what it held before.
    bool LoadTapeFile(const std::string& path);
    // Records what the machine sends to its tape output, with the settings' auto start and
    // auto end detection; the tape's StopRecording makes the recording the tape.
    void StartTapeRecording();
    // Writes the tape as a wave file when the name ends in ".wav" (in any case), else as a
    // tape file. False when it could not be written.
    bool SaveTape(const std::string& path) const;
    // The tape manager: files captured from a cassette go into the program directory, saved
    // ones into the destination folder (ending in '/'). checkDone is called on the checking
    // thread when a check has finished.
    std::unique_ptr<CTapeManager> CreateTapeManager(std::string destination, std::function<void()> checkDone) const;

    // The floppy drives' images as the configuration names them, with per-run overrides.
    CConfiguredDrives& Drives() { return m_drives; }

    // Breakpoints, the debug commands and what the debug views show.
    CDebugger& Debugger() { return m_debugger; }
    // A breakpoint at the address; false when one is already there.
    bool AddBreakpoint(uint16_t address) { return m_debugger.AddBreakpoint(address); }
    // Whether there is a machine and it is stopped (on a break, a step or a pause).
    bool IsStopped() const { return m_machine && !m_machine->IsRunning(); }
    // Lets a stopped machine run on from where it stopped; the instruction it stopped
    // before runs even when a breakpoint holds it.
    void Continue();
    // One instruction, or a whole call, of a machine stopped for it (a running one stops
    // where it is first); the machine stops again after it.
    void StepInto();
    void StepOver();
    // count words of memory from address (made even), wrapping after 0177776, read with no
    // side effects; none without a machine.
    std::vector<uint16_t> ReadWords(uint16_t address, int count) const;
    // Called after the machine stopped on a break (the debug views show the new state).
    void SetDebugRefreshHandler(std::function<void()> handler) { m_onDebugRefresh = std::move(handler); }

    CScreen& Screen() { return m_screen; }
    CSpeaker& Speaker() { return m_speaker; }
    CCovox& Covox() { return m_covox; }
    CTape& Tape() { return m_tape; }
    CKeyboard& Keyboard() { return m_keyboard; }
    CScript& Script() { return m_script; }

    // One slice of emulation. The frame is composed only when a front-end shows it.
    void RunSlice(bool drawFrame);
    // Sound units the machine runs in one slice at normal speed.
    int32_t SliceUnits() const;
    uint64_t SliceCount() const { return m_sliceCount; }
    // Emulated time since the session started, by slices run.
    uint64_t EmulatedMilliseconds() const;
    // Times the frame counter by emulated time instead of the host's clock, for runs that
    // are not paced at real speed (scripts always go by emulated time).
    void UseEmulatedClock();

    // The machine's variant (kMachineBasic..kMachineFloppy), 0 while there is none.
    int MachineType() const;
    bool IsMachineRunning() const;

    // A key of the PC keyboard pressed and released, with the text it types on the user's
    // layout (for the natural keyboard). Nothing happens without a machine. Keys wait in
    // the type-ahead queue until the machine takes them.
    void KeyDown(PcKey key, std::u32string_view text = {});
    void KeyUp(PcKey key);
    // A BK key code pressed as the BK's keyboard does, and its release; whether the machine
    // has yet to take the code from the keyboard data register.
    void PressKey(uint8_t code);
    void ReleaseKey();
    bool IsKeyWaiting() const;
    // The STOP key: a halt trap before the next instruction.
    void PressStopKey();
    // Types the text into the machine as a script does: a key a slice, each once the
    // machine has taken the one before, and after each line feed once the program asks for
    // a key again. With a pace, each key is instead held down for the pace and let go for as
    // long, whatever the program reads. IsTyping until the typing is done.
    void TypeText(const std::string& text, uint32_t paceMilliseconds = 0)
    {
        m_script.StartText(text, TypingPace{paceMilliseconds == 0, paceMilliseconds});
    }
    bool IsTyping() const { return m_script.IsRunning(); }
    // Types pasted text through the type-ahead queue, after the keys waiting there.
    void PasteText(std::u32string_view text) { m_keyboard.TypeText(text); }
    bool IsPasting() const { return !m_keyboard.IsQueueIdle(); }
    bool IsNaturalKeyboard() const { return m_keyboard.IsNaturalKeyboard(); }

    // Copies a program file into memory at its address, with no side effects and without
    // starting it. False when the file cannot be read or there is no machine.
    bool PlaceProgram(const std::string& path);

    // Puts an image into a floppy drive (0..3) for this run; false for another drive.
    bool AttachDisk(int drive, const std::string& path);
    // The drive values of the configuration file's "Drives" section, and the disk image
    // manager's new assignment: written to the file in one piece, it takes the place of the
    // images put in for this run and applies from the machine's next disk transfer. False,
    // with the file as it was, when it could not be written.
    DriveValues ConfiguredDriveValues() const;
    bool AssignDrives(const DriveValues& values);

    // What a print of the machine needs: its memory as the listing reads it (zeros without a
    // machine) and the current picture.
    WordReader MemoryReader() const;
    RgbPicture ScreenSnapshot() { return m_screen.TakeSnapshot(); }
    // Prints the request on the canvas; false when the request cannot be printed (see
    // PrintRequestProblem) or the printer refused a page.
    bool Print(IPrintCanvas& canvas, const PrintRequest& request);

    // Speed: each step is 2/1024 of real time; normal speed is real time. Each of these
    // ends the maximum speed.
    void Accelerate();
    void SlowDown();
    void ResetSpeed();
    bool CanAccelerate() const;
    bool CanSlowDown() const;
    static constexpr int32_t kNormalSpeedFactor = CMotherboard::kNormalSpeed;
    // A speed factor (kNormalSpeedFactor is real time), kept within the machine's range.
    void SetSpeedFactor(int32_t factor);
    // The machine's speed factor; real time without a machine.
    int32_t SpeedFactor() const;
    // As fast as the host allows: slices no longer wait for the sound output, whose blocks
    // are dropped (the machine's own speed factor stays). Lasts over new machines.
    void SetMaximumSpeed(bool maximum);
    bool IsMaximumSpeed() const { return m_maximumSpeed; }
    // The window's picture scale (0..4, 0 fits the window) and smooth scaling; written to
    // the configuration file. False when the file could not be written.
    bool SetWindowScale(int32_t scale);
    bool SetSmoothScaling(bool smooth);

    // The disassembly listing of count instructions from address, one line each.
    std::vector<std::string> Listing(uint16_t address, int count) const;
    // Redraws the picture from video memory (after the display mode changed).
    void RefreshScreen();

    // "Run CPU": restart the machine at the start address without a reset; without a
    // machine (the firmware was missing), build the variant last asked for.
    void RunCpu();
    // "Break" / "Continue"; true when the machine now runs.
    bool BreakOrContinue();
    // Colour or black-and-white picture, redrawn from video memory at once.
    void SetColorMode(bool color);
    // The adaptive black-and-white picture, redrawn from video memory at once.
    void SetAdaptiveBW(bool adaptive);

    // The status bar's performance line, empty while it is switched off.
    const std::string& PerformanceText() const { return m_performanceText; }

    // IMachineObserver
    void OnEmulationStarted() override { m_stopShown = false; }
    void OnEmulationStopped() override {}
    // Once per stop: a break inside a slice is told of by the break and again by the slice.
    void OnDebugRefresh() override;

private:
    // A powered-on machine of the variant, connected to the session; none when the variant
    // does not exist or its firmware is missing (the user has been told).
    std::unique_ptr<CMotherboard> CreateMachine(int type);
    // Makes the machine the current one and starts it (or stops it, with the option).
    void InstallMachine(std::unique_ptr<CMotherboard> machine);
    // After the machine's memory is final: notes whether it runs the free firmware, whose
    // key wait the typing watches then, and tells the user the first time it does.
    void NoteFirmware();
    void DestroyMachine();
    HeldKeys HeldHostKeys() const;
    // Stops a running machine without telling the front-end.
    void BreakQuietly();
    void UpdatePerformanceLine();
    // Makes the components follow the option's setting.
    void ApplyOption(OptionId option);
    // The monitor's tape routine, a firmware trap of every machine.
    void OnTapeRequest(CMotherboard& machine);

    std::string m_programDirectory;
    IHostDialogs& m_dialogs;
    CIniFile m_configuration;
    Settings m_settings;
    CRomModuleLocator m_roms;
    PendingNames m_pending;
    CRecentFiles m_recentFiles;
    int m_requestedType = kMachineBasic;
    // Tape-load emulation was switched on for a program file alone, and goes off once the
    // file is loaded.
    bool m_tapeLoadForProgram = false;
    uint64_t m_buildAttempts = 0;  // machines asked for, built or not
    CConfiguredDrives m_drives;  // before the machine, which reads it

    std::unique_ptr<CMotherboard> m_machine;
    bool m_freeFirmware = false;      // the machine runs the free monitor
    bool m_freeFirmwareTold = false;  // the user has been told so
    CScreen m_screen;
    CSpeaker m_speaker;
    CCovox m_covox;
    CTape m_tape;
    TapeSignal m_tapeSignal;  // the tape's side of each slice's sound
    CKeyboard m_keyboard;
    CScript m_script;
    CDebugger m_debugger;
    std::function<void()> m_onDebugRefresh;
    bool m_stopShown = false;  // the debug views have shown the machine's stop
    ISoundSink* m_sink = nullptr;
    bool m_maximumSpeed = false;
    std::unique_ptr<ISoundSink> m_droppingSink;  // takes the blocks at maximum speed
    std::vector<uint8_t> m_soundBlock;  // the slice's mixed samples

    uint64_t m_sliceCount = 0;
    int32_t m_performanceSlices = 0;  // slices towards the next MClock second
    int32_t m_mclockSeconds = 0;
    std::chrono::steady_clock::time_point m_mclockStart = std::chrono::steady_clock::now();
    double m_measuredSpeed = 0;  // over the last MClock second, against the host's clock
    std::string m_performanceText;
};

}  // namespace tervane
