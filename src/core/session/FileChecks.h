#pragma once

#include <string>

#include "session/PendingNames.h"

namespace tervane {

// Why the file at path cannot be read at all (missing, a folder, unreadable), as a message
// naming the file and the system's reason; empty when it can be opened for reading.
std::string UnreadableFileProblem(const std::string& path);

// Why the file at path cannot be opened as a file of its kind, checked before anything
// the emulator runs is touched: a memory state must hold the whole machine of its
// variant, a program file all the bytes its header gives, a tape must decode, a disk
// image hold whole sectors. Empty when it can be opened.
std::string OpenProblem(FileKind kind, const std::string& path);

// The message for a file of no kind the emulator opens.
std::string UnknownKindMessage(const std::string& path);

}  // namespace tervane
