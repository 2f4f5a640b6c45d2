#include "session/RomModuleLocator.h"

#include "session/ProgramDirectory.h"
#include "session/Settings.h"

namespace tervane {

CRomModuleLocator::CRomModuleLocator(CIniFile configuration, std::string programDirectory)
    : m_configuration(std::move(configuration)), m_programDirectory(std::move(programDirectory))
{
}

std::string CRomModuleLocator::ModulePath(const char* key) const
{
    return m_programDirectory + ToForwardSlashes(m_configuration.ReadText(kSectionRomModules, key));
}

}  // namespace tervane
