// The emulated tape request with a parameter block and a program file from arbitrary
// bytes: byte 0 is the command, byte 1 the flags (bit 0 the saves folder as default),
// bytes 2..17 the name in the block, bytes 18..21 the address and length, and the rest
// the program file offered under the name asked for. Whatever the name, the request may
// read and write only inside its two folders, and only plain file names.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "files/ProgramFile.h"
#include "machine/Motherboard.h"
#include "tape/TapeRequest.h"

using namespace tervane;
namespace fs = std::filesystem;

namespace {

constexpr uint16_t kBlock = 01000;
constexpr uint16_t kStack = 0700;
constexpr size_t kHead = 22;

class CNoOneToAsk : public IHostDialogs {
public:
    AccessViolationAnswer AskAccessViolation(const std::string&) override { return AccessViolationAnswer::Abort; }
    void ShowError(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path kRoot = fs::temp_directory_path() / ("tervane-fuzz-" + std::to_string(getpid()));
    uint8_t head[kHead] = {};
    std::copy_n(data, std::min(size, kHead), head);
    const std::string file(reinterpret_cast<const char*>(data) + std::min(size, kHead), size - std::min(size, kHead));

    fs::remove_all(kRoot);
    fs::create_directories(kRoot / "bin");
    fs::create_directories(kRoot / "saves");
    TapeRequestContext context;
    context.emulateLoad = context.emulateSave = true;
    context.useSavesDirectoryAsDefault = head[1] & 1;
    context.programsDirectory = (kRoot / "bin").string() + "/";
    context.userSavesDirectory = (kRoot / "saves").string() + "/";
    const std::string name = PlainFileName(std::string(reinterpret_cast<const char*>(head + 2), 16).c_str());
    if (!name.empty()) std::ofstream(kRoot / "bin" / name, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));

    CMotherboard machine;
    machine.PokeByte(kBlock, head[0]);
    for (uint16_t i = 0; i < 16; ++i) machine.PokeByte(static_cast<uint16_t>(kBlock + 6 + i), head[2 + i]);
    machine.PokeWord(kBlock + 2, static_cast<uint16_t>(head[18] | head[19] << 8));
    machine.PokeWord(kBlock + 4, static_cast<uint16_t>(head[20] | head[21] << 8));
    machine.PokeWord(kStack, 0123456);
    machine.Cpu().SetReg(CCpu::kSP, kStack);
    machine.Cpu().SetReg(1, kBlock);
    CNoOneToAsk dialogs;
    HandleTapeRequest(machine, context, dialogs);

    // Nothing but the two folders and plain names in them.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kRoot)) {
        const fs::path relative = fs::relative(entry.path(), kRoot);
        const std::string first = relative.begin()->string();
        if (first != "bin" && first != "saves") __builtin_trap();
        if (std::distance(relative.begin(), relative.end()) > 2) __builtin_trap();
        const std::string leaf = relative.filename().string();
        if (relative.has_parent_path() && PlainFileName(leaf) != leaf) __builtin_trap();
    }
    return 0;
}
