/*
 * Finds each firmware module's file. ExpectedPath joins the program directory with the name from
 * the Rom modules section; ModulePath uses that file when it exists, else scans its folder for a
 * file that IdentifyDump matches to the same key. ModuleSource turns the path into a source,
 * falling back to the built-in free monitor for the monitor alone. Module repeats the lookup to
 * report a state and a problem sentence.
 */
#include "session/RomModuleLocator.h"

#include <cstring>
#include <filesystem>

#include "common/Paths.h"
#include "firmware/BuiltInFirmware.h"
#include "session/FirmwareCatalog.h"
#include "session/ProgramDirectory.h"
#include "session/Settings.h"

namespace tervane {

namespace {

// A folder with more files than this is not searched further: the search reads files.
constexpr int kMaxFilesSearched = 4096;

// Appended straight to the program directory, so it carries only its trailing slash.
const char* const kDefaultFirmwareFolder = "roms/";

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

const std::vector<const char*>& CRomModuleLocator::ModuleKeys()
{
    static const std::vector<const char*> kKeys = {kRomMonitor, kRomBasic1, kRomBasic2,      kRomBasic3,
                                                   kRomFocal,   kRomTests,  kRomFloppyDriver};
    return kKeys;
}

CRomModuleLocator::CRomModuleLocator(CIniFile configuration, std::string programDirectory)
    : m_configuration(std::move(configuration)), m_programDirectory(std::move(programDirectory))
{
}

std::string CRomModuleLocator::ExpectedPath(const char* key) const
{
    // Plain concatenation: a key with an empty value gives the program directory itself.
    return m_programDirectory + ToForwardSlashes(m_configuration.ReadText(kSectionRomModules, key));
}

std::string CRomModuleLocator::ModulePath(const char* key) const
{
    const std::string expected = ExpectedPath(key);
    if (IsRegularFile(expected)) return expected;
    // The search runs only when the configured file is absent; with no match the configured path
    // is returned, so loading fails under that name.
    std::string found = FindByChecksum(key, expected);
    return found.empty() ? expected : found;
}

RomModuleSource CRomModuleLocator::ModuleSource(const char* key) const
{
    std::string path = ModulePath(key);
    if (IsRegularFile(path)) return RomModuleSource::FromFile(std::move(path));
    if (std::strcmp(key, kRomMonitor) == 0) return RomModuleSource::FromImage(FreeMonitorImage());
    return RomModuleSource::None();
}

std::string CRomModuleLocator::FirmwareFolder(const std::string& expectedPath) const
{
    // A missing key names the program directory itself; its modules go in roms/ then.
    std::string folder = DirectoryOfPath(expectedPath);
    // A trailing '/' means the configuration gave no file name: program directory "/p/" and an
    // empty value give "/p/", searched as "/p/roms/".
    if (folder.empty() || expectedPath.back() == '/') folder = m_programDirectory + kDefaultFirmwareFolder;
    return folder;
}

std::string CRomModuleLocator::FindByChecksum(const char* key, const std::string& expectedPath) const
{
    std::error_code error;
    std::filesystem::directory_iterator entries(FirmwareFolder(expectedPath), error);
    if (error) return {};
    int searched = 0;
    for (auto entry = std::filesystem::begin(entries); entry != std::filesystem::end(entries);
         entry.increment(error)) {
        // Every entry counts, modules or not, so a folder of 5000 files is searched through its
        // first 4096 only; an iteration error also ends the search.
        if (error || ++searched > kMaxFilesSearched) break;
        const std::string path = entry->path().string();
        const std::optional<std::vector<uint8_t>> bytes = ReadModuleCandidate(path);
        // Files that ReadModuleCandidate rejects are passed over.
        if (!bytes) continue;
        const KnownDump* dump = IdentifyDump(*bytes);
        // A known dump of another module in the folder does not count.
        if (dump && std::strcmp(dump->key, key) == 0) return path;
    }
    return {};
}

FirmwareModule CRomModuleLocator::Module(const char* key) const
{
    FirmwareModule module;
    module.key = key;
    module.expectedPath = ExpectedPath(key);
    module.path = ModulePath(key);
    module.problem = RomModuleProblem(module.path);
    // A path other than the expected one can only come from the checksum search.
    if (module.path != module.expectedPath) {
        module.state = FirmwareState::FoundByChecksum;
    } else if (!IsRegularFile(module.path)) {
        module.state = FirmwareState::Missing;
        // The path is cleared, so the read below finds no file and the state set here stands.
        module.path.clear();
        module.problem = "missing: no file '" + module.expectedPath + "', and no file in " +
                         FirmwareFolder(module.expectedPath) + " has its checksum.";
        if (std::strcmp(key, kRomMonitor) == 0) {
            module.state = FirmwareState::BuiltIn;
            module.problem += " Tervane's free monitor stands in for it.";
        }
    } else if (!module.problem.empty()) {
        // An existing file that RomModuleProblem objects to is Unusable.
        module.state = FirmwareState::Unusable;
    } else {
        module.state = FirmwareState::UnknownDump;
    }
    // The read runs for every state, so a file holding another module's dump, such as a BASIC dump
    // named as the monitor, becomes Unusable even when found by name.
    if (const std::optional<std::vector<uint8_t>> bytes = ReadModuleCandidate(module.path)) {
        module.dump = IdentifyDump(*bytes);
        if (module.dump && std::strcmp(module.dump->key, key) != 0) {
            module.state = FirmwareState::Unusable;
            module.problem = "The firmware file '" + module.path + "' is the " + module.dump->description +
                             " dump, not the " + key + ".";
        } else if (module.dump && module.state == FirmwareState::UnknownDump) {
            // Only UnknownDump turns into Found; FoundByChecksum keeps its state.
            module.state = FirmwareState::Found;
        }
    }
    return module;
}

}  // namespace tervane
