/*
 * Path helpers for names from configuration values, scripts and the emulated machine: '\' becomes
 * '/', directories end in exactly one slash, names are cut to a plain file name, and a missing
 * file is searched for case-blind in its folder.
 */
#include "common/Paths.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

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
    // An empty or all-slash directory keeps nothing before the added '/', so "a//" gives "a/" and
    // "///" gives "/".
    std::string result(directory.substr(0, last == std::string_view::npos ? 0 : last + 1));
    result += '/';
    return result;
}

std::string DirectoryOfPath(std::string_view path)
{
    const std::string slashed = ToForwardSlashes(path);
    const size_t separator = slashed.rfind('/');
    if (separator == std::string::npos) return {};
    // The cut keeps the last separator, so "x\\y\\z.bin" gives "x/y/" and "/z" gives "/".
    return WithOneTrailingSlash(std::string_view(slashed).substr(0, separator + 1));
}

std::string PlainFileName(std::string_view name)
{
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
    std::string plain;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) continue;
        // Dots are dropped only while nothing has been kept, so "..name" becomes "name" while
        // "a.b" stays.
        if (c == '.' && plain.empty()) continue;
        plain += c;
    }
    return plain;
}

std::string MatchFileIgnoringCase(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(path, error)) return path;
    const fs::path wanted(path);
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    const std::string name = wanted.filename().string();
    // A folder that cannot be listed, or an error partway, ends the search with the path
    // unchanged.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string candidate = entry->path().filename().string();
        if (strcasecmp(candidate.c_str(), name.c_str()) == 0 && entry->is_regular_file(error))
            return (wanted.has_parent_path() ? folder / candidate : fs::path(candidate)).string();
    }
    return path;
}

}  // namespace tervane
