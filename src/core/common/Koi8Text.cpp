/*
 * Converts between the BK's KOI-8 bytes and UTF-8 through the system's iconv, opening a converter
 * for each call and closing it before returning. ASCII passes through unchanged both ways:
 * Koi8ToUtf8 blanks control codes before the converter sees them, and Utf8ToKoi8 skips iconv
 * altogether for text that is all ASCII.
 */
#include "common/Koi8Text.h"

#include <iconv.h>

#include <vector>

namespace tervane {

namespace {

constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;

bool IsShown(uint8_t byte) { return byte >= 32 || byte == kTab || byte == kLineFeed; }

}  // namespace

std::string Koi8ToUtf8(std::span<const uint8_t> text)
{
    std::vector<char> in;
    in.reserve(text.size());
    // Each byte stays one char, so the input keeps its length; the bytes 0x41, 0x07, 0x0A become
    // "A", a space and a line feed.
    for (const uint8_t byte : text) in.push_back(static_cast<char>(IsShown(byte) ? byte : ' '));

    const iconv_t converter = iconv_open("UTF-8", "KOI8-R");
    // Without the system's converter the Latin half still reads right.
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        std::string latin;
        for (const char c : in) latin += static_cast<uint8_t>(c) < 128 ? c : '?';
        return latin;
    }
    // Every KOI8-R byte is at most three bytes of UTF-8.
    std::string out(3 * in.size(), '\0');
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out.data();
    size_t toLeft = out.size();
    iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    // toLeft counts the unused tail of the three-bytes-per-byte buffer, so cutting it off leaves
    // only what iconv wrote.
    out.resize(out.size() - toLeft);
    return out;
}

std::optional<std::string> Utf8ToKoi8(std::string_view text)
{
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<uint8_t>(c) < 128;
    if (ascii) return std::string(text);

    const iconv_t converter = iconv_open("KOI8-R", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::vector<char> in(text.begin(), text.end());
    // Every character takes one byte in KOI8-R and at least one in UTF-8.
    std::string out(in.size(), '\0');
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t converted = iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    // A nonzero fromLeft means the input stopped partway, as at a character KOI8-R lacks; the text
    // is then refused as a whole.
    if (converted == static_cast<size_t>(-1) || fromLeft != 0) return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
}

}  // namespace tervane
