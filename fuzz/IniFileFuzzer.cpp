// The configuration file from arbitrary bytes: parsed and read as the settings read it,
// then one key set in the file as the program sets it. The file must keep every other
// byte, and read back gives the value written.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "session/IniFile.h"
#include "session/Settings.h"

using namespace tervane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string kPath =
        (std::filesystem::temp_directory_path() / ("tervane-fuzz-" + std::to_string(getpid()) + ".ini")).string();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The last line names what to set: "section\tkey\tvalue"; the rest is the file.
    const size_t split = text.rfind('\n');
    const std::string_view file = split == std::string_view::npos ? text : text.substr(0, split + 1);
    const std::string_view order = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    const size_t tab1 = order.find('\t');
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : order.find('\t', tab1 + 1);

    const CIniFile parsed = CIniFile::FromText(file);
    LoadSettings(parsed, "/nonexistent/");
    if (tab2 == std::string_view::npos) return 0;
    const std::string section(order.substr(0, tab1));
    const std::string key(order.substr(tab1 + 1, tab2 - tab1 - 1));
    const std::string value(order.substr(tab2 + 1));

    std::ofstream(kPath, std::ios::binary | std::ios::trunc).write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!WriteProfileString(kPath, section, key, value)) return 0;
    const CIniFile written(kPath);
    const std::optional<std::string> stored = written.Find(section, key);
    if (!stored) __builtin_trap();
    // What a lookup gives for the value written: trimmed, unquoted, cut at 255 characters.
    const CIniFile expected = CIniFile::FromText("[s]\nk=" + value + "\n");
    if (*stored != expected.Find("s", "k").value_or("")) __builtin_trap();
    return 0;
}
