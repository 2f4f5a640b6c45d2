#pragma once

// The program's user-visible texts that more than one part of it shows.

namespace tervane {

// A firmware module that cannot be read; the path follows in quotes.
inline constexpr const char* kTextCantOpenFile = "Can't open file.";
// The access-violation question: the faulting address, the instruction's address and the
// reason, for printf.
inline constexpr const char* kTextAccessViolation =
    "Access violation at address: %06o.\n"
    "Wrong instruction at address: %06o.\n"
    "Possible reason: \"%s\".\n"
    "Continue running?          ";
inline constexpr const char* kTextInternalError = "Possible internal emulator error. Emulator stopped.      ";
inline constexpr const char* kTextCantOpenStopCpu =
    "Can't open file \"%s\" !\nStop CPU ?                                      ";
inline constexpr const char* kFilterProgramFiles = "Binary emulator file (.bin)|*.bin|All files (*.*)|*.*|";
inline constexpr const char* kFilterMemoryStates = "Memory state file (.msf)|*.msf|";
inline constexpr const char* kFilterOpenFiles =
    "Files Tervane opens|*.bin;*.msf;*.tap;*.wav;*.bkscript;*.img;*.bkd|Programs (.bin)|*.bin|Memory states (.msf)|*.msf|"
    "Tapes (.tap, .wav)|*.tap;*.wav|Scripts (.bkscript)|*.bkscript|Disk images (.img, .bkd)|*.img;*.bkd|All files|*|";
inline constexpr const char* kFilterTapes = "BK tape file (*.tap)|*.tap|Microsoft Wave (.wav)|*.wav|";

// The disk image manager: its dialog, the list's column titles and the texts of its cells.
inline constexpr const char* kTextImageManagerTitle = "Image manager";
inline constexpr const char* kTextImageManagerHint = "Right mouse click to remap drive";
inline constexpr const char* kTextAssignDriveButtons[4] = {"Drive [&A:]", "Drive [&B:]", "Drive [&C:]", "Drive [&D:]"};
inline constexpr const char* kTextClearAllDrives = "Clear A&ll";
inline constexpr const char* kTextDrivesMenu = "Drives";
inline constexpr const char* kTextDrivesMenuItems[4] = {"Drive A:", "Drive B:", "Drive C:", "Drive D:"};
inline constexpr const char* kTextColumnDrive = "Drive";
inline constexpr const char* kTextColumnImageName = "Image name";
inline constexpr const char* kTextColumnFormat = "Format";
inline constexpr const char* kTextColumnBoot = "Boot";
inline constexpr const char* kTextFormatMicroDos = "MicroDOS";
inline constexpr const char* kTextFormatMkDos = "MKDOS";
inline constexpr const char* kTextFormatAndos = "ANDOS";
inline constexpr const char* kTextFormatUnknown = "Unknown format";
inline constexpr const char* kTextSystemDisk = "System";

}  // namespace tervane
