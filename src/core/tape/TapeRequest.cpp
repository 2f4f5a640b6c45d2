#include "tape/TapeRequest.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/HostDialogs.h"
#include "common/Paths.h"
#include "common/Strings.h"
#include "files/ProgramFile.h"
#include "machine/Motherboard.h"
#include "tape/Tape.h"

namespace tervane {

namespace {

// The parameter block of the monitor's tape routine.
constexpr uint16_t kBlockCommand = 0;
constexpr uint16_t kBlockResult = 1;
constexpr uint16_t kBlockAddress = 2;
constexpr uint16_t kBlockLength = 4;
constexpr uint16_t kBlockName = 6;
constexpr uint16_t kBlockNameLength = 16;
constexpr uint16_t kBlockLoadedAddress = 22;
constexpr uint16_t kBlockLoadedLength = 24;
constexpr uint16_t kBlockLoadedName = 26;

constexpr uint8_t kCommandSave = 2;
constexpr uint8_t kCommandLoad = 3;

constexpr uint8_t kResultDone = 0;
constexpr uint8_t kResultNotDone = 2;
constexpr uint8_t kResultCancelled = 4;

// The monitor's system cells for the last file's address and length, which a read sets.
// A save here sets them too, and 0346 and 0350 with them; the routine's write does not.
constexpr uint16_t kCellAddress = 0264;
constexpr uint16_t kCellLength = 0266;
// The tape routine's own cells. A read marks 0300 when it finds the signal inverted (our
// coder's never is) and measures the bit time into 0314, which stays as it was here, as
// no signal is timed.
constexpr uint16_t kCellInversions = 0300;
constexpr uint16_t kCellResult = 0301;
constexpr uint16_t kCellVerifyOnly = 0302;
constexpr uint16_t kCellByteStep = 0304;
constexpr uint16_t kCellBlock = 0306;
constexpr uint16_t kCellStack = 0310;
constexpr uint16_t kCellChecksum = 0312;
// What the routine keeps on the stack below its return address: R4..R0 and the vector at 4.
constexpr uint16_t kRoutineStackUse = 12;

uint16_t At(uint16_t base, uint16_t offset) { return static_cast<uint16_t>(base + offset); }

// The block's name: cut at the first NUL, with every line feed and then every space removed,
// and reduced to a plain file name, so that the machine reads and writes only inside the
// folders given to it.
std::string BlockName(const CMotherboard& machine, uint16_t block)
{
    std::string name;
    for (uint16_t i = 0; i < kBlockNameLength; ++i) {
        const char c = static_cast<char>(machine.PeekByte(At(block, static_cast<uint16_t>(kBlockName + i))));
        if (c == '\0') break;
        if (c != '\n' && c != ' ') name += c;
    }
    return PlainFileName(name);
}

// The routine copies its result cell into the block as it returns.
void SetResult(CMotherboard& machine, uint16_t block, uint8_t result)
{
    machine.PokeByte(kCellResult, result);
    machine.PokeByte(At(block, kBlockResult), result);
}

void ReturnToCaller(CMotherboard& machine)
{
    CCpu& cpu = machine.Cpu();
    const uint16_t sp = cpu.GetReg(CCpu::kSP);
    cpu.SetReg(CCpu::kPC, machine.PeekWord(sp));
    cpu.SetReg(CCpu::kSP, static_cast<uint16_t>(sp + 2));
}

// The path chosen in a file dialog; its folder becomes the programs directory.
std::optional<std::string> AskProgramPath(bool forSaving, const TapeRequestContext& context, IHostDialogs& dialogs,
                                          TapeRequestOutcome& outcome, const std::string& reason)
{
    FileDialogRequest request{outcome.programsDirectory.value_or(context.programsDirectory),
                              forSaving ? std::string() : kFilterProgramFiles, {}};
    std::optional<std::string> path = forSaving         ? dialogs.AskSaveFile(request)
                                      : reason.empty() ? dialogs.AskOpenFile(request)
                                                       : dialogs.OfferOpenFile(reason, request);
    if (path) outcome.programsDirectory = DirectoryOfPath(*path);
    return path;
}

// The folders a load looks in: the default one first, then the other one, so that a
// program finds what it saved itself.
std::vector<std::string> LoadFolders(const TapeRequestContext& context)
{
    std::vector<std::string> folders{context.programsDirectory, context.userSavesDirectory};
    if (context.useSavesDirectoryAsDefault) std::swap(folders[0], folders[1]);
    if (folders[0] == folders[1]) folders.pop_back();
    return folders;
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The file of that name in the folders: by its exact name in any of them first, then
// without regard to case.
std::optional<std::string> FindFile(const std::string& name, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (IsRegularFile(folder + name)) return folder + name;
    }
    for (const std::string& folder : folders) {
        const std::string match = MatchFileIgnoringCase(folder + name);
        if (IsRegularFile(match)) return match;
    }
    return std::nullopt;
}

// The program of that name; a name without an extension that no file has is taken as the
// program file's, NAME.BIN, as a name typed at a monitor's prompt comes.
std::optional<std::string> FindProgram(const std::string& name, const std::vector<std::string>& folders)
{
    if (std::optional<std::string> found = FindFile(name, folders)) return found;
    if (name.find('.') != std::string::npos) return std::nullopt;
    return FindFile(name + ".BIN", folders);
}

std::string NotFoundReason(const std::string& name, const std::vector<std::string>& folders)
{
    std::string text = "The program \"" + name + "\" is in neither of the folders the load looked in";
    if (folders.size() == 1) text = "The program \"" + name + "\" is not in the folder the load looked in";
    for (const std::string& folder : folders) text += "\n" + folder;
    return text + "\n\nChoose the file to load?";
}

void Load(CMotherboard& machine, uint16_t block, std::string name, const TapeRequestContext& context,
          IHostDialogs& dialogs, TapeRequestOutcome& outcome, uint16_t returnAddress)
{
    if (!context.pendingProgramName.empty()) {
        name = context.pendingProgramName;
        outcome.pendingNameUsed = true;
    }
    const bool nameFromBlock = !outcome.pendingNameUsed;
    std::string path;
    bool cancelled = false;
    bool declined = false;
    if (!name.empty()) {
        const std::vector<std::string> folders = LoadFolders(context);
        if (std::optional<std::string> found = FindProgram(name, folders)) {
            path = std::move(*found);
        } else if (std::optional<std::string> chosen = AskProgramPath(false, context, dialogs, outcome, NotFoundReason(name, folders))) {
            path = *chosen;
        } else {
            declined = true;
        }
    } else if (std::optional<std::string> chosen = AskProgramPath(false, context, dialogs, outcome, {})) {
        path = *chosen;
    } else {
        SetResult(machine, block, kResultCancelled);
        cancelled = true;
    }

    std::optional<ProgramFile> program;
    if (!cancelled && !declined) program = ReadProgramFile(path, ShortProgramFile::kPadWithZeros);
    // A name not found was reported with the offer to choose a file; declining it leaves
    // the request not done, as a tape without that name would.
    if (!program) {
        if (!declined) {
            std::vector<char> text(path.size() + 128);
            std::snprintf(text.data(), text.size(), kTextCantOpenStopCpu, path.c_str());
            if (dialogs.AskYesNo(text.data())) machine.Stop();
        }
    } else {
        // The header keeps the address the tape gives; the data goes where the block says,
        // when it names an address.
        const uint16_t tapeAddress = program->address;
        const uint16_t blockAddress = machine.PeekWord(At(block, kBlockAddress));
        if (blockAddress != 0) program->address = blockAddress;
        const uint16_t address = program->address;
        const auto length = static_cast<uint16_t>(program->data.size());
        CopyIntoMemory(*program, machine);
        SetResult(machine, block, kResultDone);
        machine.PokeWord(kCellAddress, address);
        machine.PokeWord(kCellLength, length);
        machine.PokeWord(kCellChecksum, TapeChecksum(program->data));
        machine.PokeWord(At(block, kBlockLoadedAddress), tapeAddress);
        machine.PokeWord(At(block, kBlockLoadedLength), length);
        // The name found on tape: the routine loads only a record whose name equals the
        // block's, so a file found by that name carries it as it stands; any other file
        // carries the name its record would have.
        const std::array<uint8_t, TapeHeader::kNameSize> found = TapeNameOf(path);
        for (uint16_t i = 0; i < kBlockNameLength; ++i) {
            const uint16_t offset = static_cast<uint16_t>(kBlockName + i);
            const uint8_t c = nameFromBlock && !name.empty() ? machine.PeekByte(At(block, offset)) : found[i];
            machine.PokeByte(At(block, static_cast<uint16_t>(kBlockLoadedName + i)), c);
        }
    }

    CCpu& cpu = machine.Cpu();
    cpu.SetReg(5, static_cast<uint16_t>(machine.PeekWord(kCellAddress) + machine.PeekWord(kCellLength)));
    if (machine.PeekWord(cpu.GetReg(CCpu::kSP)) != returnAddress) outcome.stopScript = true;
    ReturnToCaller(machine);
}

void Save(CMotherboard& machine, uint16_t block, const std::string& name, const TapeRequestContext& context,
          IHostDialogs& dialogs, TapeRequestOutcome& outcome)
{
    std::string path;
    if (!name.empty()) {
        path = context.userSavesDirectory + name;
    } else if (std::optional<std::string> chosen = AskProgramPath(true, context, dialogs, outcome, {})) {
        path = *chosen;
    } else {
        SetResult(machine, block, kResultCancelled);
    }

    if (!path.empty()) {
        const uint16_t address = machine.PeekWord(At(block, kBlockAddress));
        const uint16_t length = machine.PeekWord(At(block, kBlockLength));
        ProgramFile program{address, std::vector<uint8_t>(length)};
        for (uint16_t i = 0; i < length; ++i) program.data[i] = machine.PeekByte(static_cast<uint16_t>(address + i));
        // A save that fails leaves a file of the same name as it was, and says why.
        std::string error;
        if (!WriteProgramFile(path, program, &error)) {
            dialogs.ShowError("The program could not be saved to \"" + path + "\": " + error);
        } else {
            SetResult(machine, block, kResultDone);
            // A save of no bytes writes no data, so no checksum, and leaves R5 at the address.
            if (length != 0) machine.PokeWord(kCellChecksum, TapeChecksum(program.data));
            machine.Cpu().SetReg(5, length != 0 ? 0 : address);
        }
    }
    ReturnToCaller(machine);
}

// What the routine writes before it reads or writes the tape.
void EnterRoutine(CMotherboard& machine, uint16_t block, uint8_t command)
{
    machine.PokeWord(kCellInversions, 0);
    SetResult(machine, block, kResultNotDone);
    machine.PokeWord(kCellVerifyOnly, 0);
    if (command == kCommandLoad) machine.PokeWord(kCellByteStep, 1);
    machine.PokeWord(kCellBlock, block);
    machine.PokeWord(kCellStack, static_cast<uint16_t>(machine.Cpu().GetReg(CCpu::kSP) - kRoutineStackUse));
}

}  // namespace

TapeRequestOutcome HandleTapeRequest(CMotherboard& machine, const TapeRequestContext& context, IHostDialogs& dialogs)
{
    TapeRequestOutcome outcome;
    const uint16_t returnAddress = machine.PeekWord(machine.Cpu().GetReg(CCpu::kSP));
    const uint16_t block = machine.Cpu().GetReg(1);
    const uint8_t command = machine.PeekByte(At(block, kBlockCommand));
    machine.PokeByte(At(block, kBlockResult), kResultNotDone);
    const std::string name = BlockName(machine, block);

    const bool emulatedLoad =
        context.emulateLoad || (context.loadProgramsThatAreThere && !name.empty() && FindProgram(name, LoadFolders(context)));
    const bool emulated = (command == kCommandLoad && emulatedLoad) || (command == kCommandSave && context.emulateSave);
    if (emulated || (command != kCommandLoad && command != kCommandSave)) {
        if (emulated) EnterRoutine(machine, block, command);
        if (command == kCommandLoad) Load(machine, block, name, context, dialogs, outcome, returnAddress);
        if (command == kCommandSave) Save(machine, block, name, context, dialogs, outcome);
        machine.RefreshScreen();
        outcome.releaseKeyboard = true;
    }

    machine.PokeWord(CMotherboard::kRegKeyboardData, 0);
    machine.SetRegisterBits(CMotherboard::kRegSystem, CMotherboard::kSystemKeyUp);
    return outcome;
}

}  // namespace tervane
