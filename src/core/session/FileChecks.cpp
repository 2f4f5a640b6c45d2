/*
 * Turns a path into a readable reason why it cannot be opened, or an empty string when it can.
 * OpenProblem first runs the general readability check in UnreadableFileProblem. It then applies
 * the test for the file's kind: a loader for states, programs and tapes, or a size test for disks.
 * Each test works on a local object, so a failing file changes nothing the emulator runs.
 */
#include "session/FileChecks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "files/MemoryState.h"
#include "common/Text.h"
#include "common/WaveFile.h"
#include "files/ProgramFile.h"
#include "tape/TapeFile.h"

namespace tervane {

namespace {

// A disk image must be a whole number of these sectors: 819200 bytes is 1600 sectors and passes,
// while 819201 bytes fails.
constexpr uintmax_t kSectorSize = 512;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

std::string UnreadableFileProblem(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // fs::status also sets error for a missing path, so the not_found test must come before the
    // error test for a missing file to get the plainer message.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return Quoted(path) + " does not exist.";
    if (error) return Quoted(path) + " cannot be opened: " + error.message() + ".";
    if (status.type() == fs::file_type::directory) return Quoted(path) + " is a folder, not a file.";
    if (status.type() != fs::file_type::regular) return Quoted(path) + " is not a regular file.";
    // Actually opening the file catches a lack of read permission, which the status type does not
    // show.
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return Quoted(path) + " cannot be read: " + std::strerror(errno) + ".";
    return {};
}

std::string OpenProblem(FileKind kind, const std::string& path)
{
    // The kind-specific checks below only ever see existing regular files that opened for reading.
    if (std::string problem = UnreadableFileProblem(path); !problem.empty()) return problem;
    if (kind == FileKind::Other) return UnknownKindMessage(path);
    switch (kind) {
    case FileKind::State: {
        CMemoryState state;
        if (!state.Open(path))
            return Quoted(path) + " is not a memory state Tervane can load: its header is wrong or of another revision.";
        // Even a header that loads can belong to a truncated file; MissingPart names the part of
        // the machine that is not held whole.
        if (const std::string missing = state.MissingPart(); !missing.empty())
            return Quoted(path) + " is cut short or damaged: it does not hold the machine's " + missing + " whole.";
        return {};
    }
    case FileKind::Program:
        if (!ReadProgramFile(path))
            return Quoted(path) + " is not a program file: it holds fewer bytes than its header gives.";
        return {};
    case FileKind::Disk: {
        std::error_code error;
        // A size that cannot be found is reported with the same sector message as a size that does
        // not divide.
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (error || size % kSectorSize != 0)
            return Quoted(path) + " is not a disk image: its size is not a whole number of 512-byte sectors.";
        return {};
    }
    case FileKind::Tape:
        // The extension decides the reader and is matched without regard to case, so "GAME.WAV"
        // goes to ReadWaveFile and anything else to ReadTapeFile.
        if (EndsWithIgnoringCase(path, ".wav") ? !ReadWaveFile(path) : !ReadTapeFile(path))
            return Quoted(path) + " is not a tape Tervane can play: " +
                   (EndsWithIgnoringCase(path, ".wav") ? "it is not a wave file of PCM samples."
                                                       : "it is not a .tap file or it is damaged.");
        return {};
    // Scripts need nothing beyond the readability check and pass with an empty result.
    case FileKind::Script:
    case FileKind::Other:
        break;
    }
    return {};
}

std::string UnknownKindMessage(const std::string& path)
{
    return "Tervane does not open " + Quoted(path) +
           ": it opens programs (.bin), memory states (.msf), tapes (.tap, .wav), scripts (.bkscript) and disk "
           "images (.img, .bkd).";
}

}  // namespace tervane
