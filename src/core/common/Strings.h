#pragma once

// The program's user-visible texts, keyed by their resource numbers.

namespace tervane {

enum StringId : int {
    IDR_MAINFRAME = 128,  // the main window's caption
    IDS_CANT_OPEN_FILE = 61206,
    IDS_ACCESS_VIOLATION = 61344,
    IDS_INTERNAL_ERROR = 61345,
};

// Texts the string table holds without a resource number of their own.
inline constexpr const char* kTextCantOpenStopCpu =
    "Can't open file \"%s\" !\nStop CPU ?                                      ";
inline constexpr const char* kFilterProgramFiles = "Binary emulator file (.bin)|*.bin|All files (*.*)|*.*|";
inline constexpr const char* kFilterMemoryStates = "Memory state file (.msf)|*.msf|";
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

// The text for an id; an unknown id gives an empty text.
const char* LoadString(int id);

}  // namespace tervane
