#include "session/IniFile.h"

#include <locale.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "common/Files.h"
#include "common/Text.h"

namespace tervane {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}


// Names compare without regard to case and to blanks around them.
bool SameName(std::string_view stored, std::string_view wanted)
{
    return EqualsIgnoringCase(Trim(stored), Trim(wanted));
}

// What a lookup returns for a value written in the file (already trimmed): without a pair
// of enclosing quotes, and no longer than the profile functions' 255 characters.
std::string LookupValue(std::string_view written)
{
    if (written.size() >= 2 && (written.front() == '"' || written.front() == '\'') &&
        written.back() == written.front()) {
        written = written.substr(1, written.size() - 2);
    }
    return std::string(written.substr(0, CIniFile::kMaxValueLength));
}

// One line of the file, without its line end, as the profile functions see it.
struct Line {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed
};

Line ClassifyLine(std::string_view text)
{
    Line line;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';') return line;
    if (trimmed.front() == '[') {
        const size_t close = trimmed.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::kSection;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
        return line;
    }
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return line;
    line.kind = Line::kEntry;
    line.name = Trim(text.substr(0, equals));
    line.value = Trim(text.substr(equals + 1));
    return line;
}

// The file split into lines, each with its own line end ("\r\n", "\n" or none at the end).
struct RawLine {
    std::string_view text;
    std::string_view end;
};

std::vector<RawLine> SplitLines(std::string_view content)
{
    std::vector<RawLine> lines;
    while (!content.empty()) {
        const size_t newline = content.find('\n');
        RawLine line;
        if (newline == std::string_view::npos) {
            line.text = content;
            content = {};
        } else {
            const size_t textEnd = (newline > 0 && content[newline - 1] == '\r') ? newline - 1 : newline;
            line.text = content.substr(0, textEnd);
            line.end = content.substr(textEnd, newline + 1 - textEnd);
            content.remove_prefix(newline + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

// The key of a section name in the index: trimmed, ASCII letters in lower case.
std::string IndexKey(std::string_view name)
{
    std::string key(Trim(name));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

std::string_view SkipByteOrderMark(std::string_view text)
{
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
    return text;
}

// The whole file, or nothing when it cannot be read, with the cause in *error.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr)
{
    return ReadRegularFile(path, CIniFile::kLargestFile, error);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Names and values that the file's line structure can hold.
bool IsWritable(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    return !sectionName.empty() && !HasLineBreak(section) && sectionName.find(']') == std::string_view::npos &&
           !keyName.empty() && !HasLineBreak(key) && keyName.find('=') == std::string_view::npos &&
           keyName.front() != ';' && keyName.front() != '[' && !HasLineBreak(value);
}

}  // namespace

CIniFile::CIniFile(std::string path) : m_path(std::move(path))
{
    struct stat info {};
    if (::lstat(m_path.c_str(), &info) != 0 && errno == ENOENT) return;  // no file: all defaults
    if (const std::optional<std::string> content = ReadWholeFile(m_path, &m_readError)) Parse(*content);
}

CIniFile CIniFile::FromText(std::string_view text)
{
    CIniFile file;
    file.Parse(text);
    return file;
}

void CIniFile::Parse(std::string_view text)
{
    // Entries before the first section belong to none; a section named twice reads as one.
    Section* current = nullptr;
    for (const RawLine& raw : SplitLines(SkipByteOrderMark(text))) {
        const Line line = ClassifyLine(raw.text);
        if (line.kind == Line::kSection) {
            current = FindSection(line.name);
            if (!current) current = &AddSection(line.name);
        } else if (line.kind == Line::kEntry && current) {
            current->entries.push_back(Entry{std::string(line.name), LookupValue(line.value)});
        }
    }
}

CIniFile::Section* CIniFile::FindSection(std::string_view name)
{
    const auto found = m_sectionIndex.find(IndexKey(name));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

const CIniFile::Section* CIniFile::FindSection(std::string_view name) const
{
    const auto found = m_sectionIndex.find(IndexKey(name));
    return found == m_sectionIndex.end() ? nullptr : &m_sections[found->second];
}

CIniFile::Section& CIniFile::AddSection(std::string_view name)
{
    m_sectionIndex.emplace(IndexKey(name), m_sections.size());
    m_sections.push_back(Section{std::string(Trim(name)), {}});
    return m_sections.back();
}

std::optional<std::string> CIniFile::Find(std::string_view section, std::string_view key) const
{
    if (const Section* found = FindSection(section)) {
        for (const Entry& entry : found->entries) {
            if (SameName(entry.key, key)) return entry.value;
        }
    }
    return std::nullopt;
}

std::string CIniFile::ReadText(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const
{
    std::optional<std::string> value = Find(section, key);
    return value ? std::move(*value) : std::string(defaultValue.substr(0, kMaxValueLength));
}

bool CIniFile::ReadYesNo(std::string_view section, std::string_view key, bool defaultValue) const
{
    const std::optional<std::string> value = Find(section, key);
    return value ? EqualsIgnoringCase(*value, "yes") : defaultValue;
}

int32_t CIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    const std::optional<std::string> value = Find(section, key);
    if (!value) return defaultValue;
    // strtol reads what atoi reads, and defines what atoi leaves undefined: out-of-range
    // values saturate.
    const long number = std::strtol(value->c_str(), nullptr, 10);
    if (number > INT32_MAX) return INT32_MAX;
    if (number < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(number);
}

uint32_t CIniFile::ReadOctal(std::string_view section, std::string_view key, uint32_t defaultValue) const
{
    const std::optional<std::string> value = Find(section, key);
    if (!value) return defaultValue;
    // "%o" converts as strtoul with base 8 does, a minus sign wrapping around.
    return static_cast<uint32_t>(std::strtoul(value->c_str(), nullptr, 8));
}

float CIniFile::ReadReal(std::string_view section, std::string_view key, float defaultValue) const
{
    const std::optional<std::string> value = Find(section, key);
    if (!value) return defaultValue;
    // The desktop program runs in the user's locale, where the decimal point may be a
    // comma; the file always uses a point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double number =
        cLocale ? strtod_l(value->c_str(), nullptr, cLocale) : std::strtod(value->c_str(), nullptr);
    // Beyond the range of a float the conversion is undefined; such a value is infinite.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (number > kLargest) return std::numeric_limits<float>::infinity();
    if (number < -kLargest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

bool CIniFile::WriteText(std::string_view section, std::string_view key, std::string_view value)
{
    if (!WriteProfileString(m_path, section, key, value)) return false;
    Section* target = FindSection(section);
    if (!target) target = &AddSection(section);
    const std::string stored = LookupValue(Trim(value));
    for (Entry& entry : target->entries) {
        if (SameName(entry.key, key)) {
            entry.value = stored;
            return true;
        }
    }
    target->entries.push_back(Entry{std::string(Trim(key)), stored});
    return true;
}

namespace {

// The file's text as it stands, "" for a file that is not there; nothing when an existing
// file cannot be read, which must then never be replaced.
std::optional<std::string> ReadForRewrite(const std::string& path)
{
    std::error_code error;
    if (std::filesystem::exists(path, error)) return ReadWholeFile(path);
    if (error) return std::nullopt;
    return std::string();
}

// Where a key stands in the lines: the first section of that name, its last entry and
// the key's own line.
struct KeyPlace {
    std::optional<size_t> sectionLine;
    std::optional<size_t> keyLine;
    size_t lastLineOfSection = 0;
};

KeyPlace FindKey(const std::vector<RawLine>& lines, std::string_view section, std::string_view key)
{
    KeyPlace place;
    bool inSection = false;
    for (size_t i = 0; i < lines.size() && !place.keyLine; ++i) {
        const Line line = ClassifyLine(i == 0 ? SkipByteOrderMark(lines[i].text) : lines[i].text);
        if (line.kind == Line::kSection) {
            if (inSection) break;
            inSection = !place.sectionLine && SameName(line.name, section);
            if (inSection) place.sectionLine = place.lastLineOfSection = i;
        } else if (line.kind == Line::kEntry && inSection) {
            place.lastLineOfSection = i;
            if (SameName(line.name, key)) place.keyLine = i;
        }
    }
    return place;
}

void AppendLine(std::string& out, const RawLine& line)
{
    out.append(line.text);
    out.append(line.end);
}

// The key's line gets the new value; the key stays as the file spells it, up to and
// including '='.
std::string ReplaceValue(const std::vector<RawLine>& lines, size_t keyLine, std::string_view value)
{
    std::string result;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != keyLine) {
            AppendLine(result, lines[i]);
            continue;
        }
        const std::string_view text = lines[i].text;
        result.append(text.substr(0, text.find('=') + 1));
        result.append(value);
        result.append(lines[i].end);
    }
    return result;
}

// The new entry goes after the section's last entry.
std::string InsertEntry(const std::vector<RawLine>& lines, size_t afterLine, const std::string& entry,
                        std::string_view lineEnd)
{
    std::string result;
    for (size_t i = 0; i < lines.size(); ++i) {
        AppendLine(result, lines[i]);
        if (i != afterLine) continue;
        if (lines[i].end.empty()) result.append(lineEnd);
        result.append(entry);
        result.append(lineEnd);
    }
    return result;
}

// A new section with the entry at the end of the file, after one blank line.
std::string AppendSection(std::string content, const std::vector<RawLine>& lines, std::string_view section,
                          const std::string& entry, std::string_view lineEnd)
{
    if (!lines.empty()) {
        if (lines.back().end.empty()) content.append(lineEnd);
        if (!Trim(lines.back().text).empty()) content.append(lineEnd);
    }
    content.append("[").append(Trim(section)).append("]").append(lineEnd);
    content.append(entry).append(lineEnd);
    return content;
}

}  // namespace

namespace {

// The file's text with one key set.
std::string WithProfileString(const std::string& content, std::string_view section, std::string_view key,
                              std::string_view value)
{
    const std::vector<RawLine> lines = SplitLines(content);
    std::string_view lineEnd = "\n";  // a new file gets the system's line ends, others keep theirs
    if (!lines.empty() && !lines.front().end.empty()) lineEnd = lines.front().end;
    const std::string entry = std::string(Trim(key)) + "=" + std::string(value);

    const KeyPlace place = FindKey(lines, section, key);
    if (place.keyLine) return ReplaceValue(lines, *place.keyLine, value);
    if (place.sectionLine) return InsertEntry(lines, place.lastLineOfSection, entry, lineEnd);
    return AppendSection(content, lines, section, entry, lineEnd);
}

}  // namespace

bool WriteProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries)
{
    if (path.empty()) return false;
    for (const ProfileEntry& entry : entries) {
        if (!IsWritable(section, entry.key, entry.value)) return false;
    }
    const std::optional<std::string> content = ReadForRewrite(path);
    if (!content) return false;
    std::string text = *content;
    for (const ProfileEntry& entry : entries) text = WithProfileString(text, section, entry.key, entry.value);
    return WriteFileReplacing(path, text);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    const ProfileEntry entry{key, value};
    return WriteProfileStrings(path, section, {&entry, 1});
}

}  // namespace tervane
