#include "common/Paths.h"

#include <algorithm>

namespace tervane {

std::string ToForwardSlashes(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string WithOneTrailingSlash(std::string_view directory)
{
    const size_t last = directory.find_last_not_of('/');
    std::string result(directory.substr(0, last == std::string_view::npos ? 0 : last + 1));
    result += '/';
    return result;
}

std::string DirectoryOfPath(std::string_view path)
{
    const std::string slashed = ToForwardSlashes(path);
    const size_t separator = slashed.rfind('/');
    if (separator == std::string::npos) return {};
    return WithOneTrailingSlash(std::string_view(slashed).substr(0, separator + 1));
}

}  // namespace tervane
