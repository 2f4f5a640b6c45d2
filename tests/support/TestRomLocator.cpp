/*
 * Maps firmware module keys to dump file names inside one folder; a per-key override path takes
 * precedence over the folder.
 */
#include "support/TestRomLocator.h"

namespace tervane::test {

std::string CTestRomLocator::FileName(const std::string& key)
{
    static const std::map<std::string, std::string> names = {
        {kRomMonitor, "monit10.rom"},       {kRomBasic1, "basic10_1.rom"},
        {kRomBasic2, "basic10_2.rom"},      {kRomBasic3, "basic10_3.rom"},
        {kRomFocal, "focal.rom"},           {kRomTests, "tests.rom"},
        {kRomFloppyDriver, "disk_327.rom"},
    };
    const auto found = names.find(key);
    // An unknown key yields an empty name, and ModulePath then returns the folder itself.
    return found == names.end() ? std::string() : found->second;
}

std::string CTestRomLocator::ModulePath(const char* key) const
{
    // Overrides are checked first, so SetModulePath wins even for a known key.
    if (const auto found = m_overrides.find(key); found != m_overrides.end()) return found->second;
    return (m_folder / FileName(key)).string();
}

}  // namespace tervane::test
