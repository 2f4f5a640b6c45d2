#pragma once

#include <string>

namespace tervane {

// The file types the emulator registers with the desktop: a shared-mime-info package
// giving each of .bin, .msf, .tap, .bkscript and .rom a type of its own, and a desktop entry
// that opens the first four (a ".rom" file is only given its icon; the emulator does not
// open ROM images). Both files are written at every start, replacing earlier ones, so the
// entry follows the program when it moves.
//
// The files land under the data home ($XDG_DATA_HOME, by default ~/.local/share):
//   applications/tervane.desktop
//   mime/packages/tervane.xml
// Failures are ignored: nothing is reported and nothing is thrown. An empty or relative
// data home registers nothing.
void RegisterFileTypes(const std::string& dataHome, const std::string& executablePath);

// The same for the running program: the data home of the environment and the executable
// of this process. Does nothing when neither $XDG_DATA_HOME nor $HOME gives a data home.
void RegisterFileTypes();

}  // namespace tervane
