#include "files/StatePreview.h"

#include "files/StateFile.h"

namespace tervane {

namespace {

// Revisions up to this one were written before the picture chunk existed.
constexpr uint32_t kLastRevisionWithoutPicture = 9;

}  // namespace

std::optional<StatePreview> ReadStatePreview(const std::string& path)
{
    CStateFile file;
    if (!file.Open(path, true) || file.Revision() <= kLastRevisionWithoutPicture) return std::nullopt;
    return StatePreview{static_cast<int>(file.Variant()), file.ReadPreview()};
}

}  // namespace tervane
