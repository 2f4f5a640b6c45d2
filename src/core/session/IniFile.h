#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tervane {

// The configuration file, read once and answered from memory, with the lookup rules of the
// Windows profile functions that the configuration files were first written for:
// - sections and keys match without regard to case;
// - blanks around section names, keys and values do not count, on either side of the
//   comparison: the key "Covox enabled " (its trailing blank belongs to the key) matches
//   both "Covox enabled =yes" and "Covox enabled=yes";
// - a value enclosed in a pair of matching single or double quotes loses the quotes;
// - a value is cut at 255 characters;
// - lines without '=' and lines starting with ';' are ignored; CRLF and LF both end lines;
// - a section that appears twice reads as one; of a key that appears twice, the first counts;
// - a missing file reads as an empty one, so every lookup gives its default; so does a file
//   that cannot be read, is no regular file or is larger than kLargestFile, with the cause
//   kept for a message.
class CIniFile {
public:
    static constexpr size_t kMaxValueLength = 255;
    // A configuration file is a few kilobytes; anything near this is no configuration.
    static constexpr size_t kLargestFile = size_t{1} << 20;

    CIniFile() = default;
    // Reads the file at path; a missing or unreadable file leaves the configuration empty.
    explicit CIniFile(std::string path);

    // Builds the configuration from the text of a file (no file behind it).
    static CIniFile FromText(std::string_view text);

    const std::string& GetPath() const { return m_path; }
    // Why an existing file could not be read; empty when it was read or is missing.
    const std::string& GetReadError() const { return m_readError; }

    // The value as stored, or nothing when the section or key is absent.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Typed reads: a missing key gives the default; a present key is converted, so a
    // present but empty or malformed value gives "", false or 0.
    std::string ReadText(std::string_view section, std::string_view key,
                         std::string_view defaultValue = {}) const;
    // True exactly when the value is "yes" in any case; "1" and "true" are no.
    bool ReadYesNo(std::string_view section, std::string_view key, bool defaultValue) const;
    // The leading decimal integer, as atoi reads it (out-of-range values saturate).
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // The octal number as "%o" scans it: blanks, an optional sign, octal digits.
    uint32_t ReadOctal(std::string_view section, std::string_view key, uint32_t defaultValue) const;
    // The decimal real as strtod reads it in the C locale, in single precision.
    float ReadReal(std::string_view section, std::string_view key, float defaultValue) const;

    // Writes the value to the file behind this configuration (WriteProfileString) and, when
    // that succeeds, to the copy in memory, so later lookups see it.
    bool WriteText(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    void Parse(std::string_view text);
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string_view name);

    std::string m_path;
    std::string m_readError;
    std::vector<Section> m_sections;
    // Each section's place in m_sections by its name in lower case, so that a file of many
    // sections reads in linear time.
    std::unordered_map<std::string, size_t> m_sectionIndex;
};

// Sets one key of an INI file the way the Windows WritePrivateProfileString does, touching
// nothing else: the key's line is rewritten in place, a missing key is added at the end of
// its section, a missing section (or file) is added at the end. All other bytes of the file
// stay as they were, line ends included. The new file is written beside the old one and
// renamed over it, so a failed write leaves the old file whole. Returns false when the file
// cannot be written, and refuses keys and values that would break the line structure
// (line breaks, a key with '=' or an empty key).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// Several keys of one section set at once, in one replacement of the file: either all of
// them are written or the file stays as it was.
struct ProfileEntry {
    std::string_view key;
    std::string_view value;
};
bool WriteProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries);

}  // namespace tervane
