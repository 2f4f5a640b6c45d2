/*
 * Turns a --type argument into the bytes the machine's keyboard takes. ResolveEscapes first
 * replaces backslash escapes, then Utf8ToCp1251 decodes the UTF-8 result and maps each code point
 * through ToCp1251. Escapes are resolved first so that an octal escape can yield a byte of 0200 or
 * above, which the decoder keeps as it is when it does not start a valid UTF-8 sequence. Only a
 * malformed escape makes the result empty; the decoding step itself never fails.
 */
#include "runner/TypedText.h"

namespace tervane {

namespace {

std::optional<std::string> ResolveEscapes(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the whole text is rejected.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        case '\\': result += '\\'; break;
        default: {
            unsigned value = 0;
            size_t digits = 0;
            // Reads at most three octal digits: "\101" gives 'A', and "\1012" gives 'A' followed
            // by a literal '2'.
            while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
                value = value * 8 + unsigned(text[i] - '0');
                ++i;
                ++digits;
            }
            // No digits (an unknown escape such as \q) or a value above 0377 (\777 is 511) is
            // rejected. The index steps back so that the loop's ++i lands on the first character
            // after the digits.
            if (digits == 0 || value > 0377) return std::nullopt;
            --i;
            result += static_cast<char>(value);
        }
        }
    }
    return result;
}

// Code page 1251 of a Unicode code point; '?' for what the code page lacks.
char ToCp1251(char32_t codePoint)
{
    if (codePoint < 0200) return static_cast<char>(codePoint);
    // The 64 letters U+0410..U+044F are contiguous in code page 1251 from 0xC0. For example,
    // U+0416 gives 0xC0 + 6 = 0xC6.
    if (codePoint >= 0x410 && codePoint <= 0x44F) return static_cast<char>(0xC0 + (codePoint - 0x410));
    if (codePoint == 0x401) return static_cast<char>(0xA8);  // Ё
    if (codePoint == 0x451) return static_cast<char>(0xB8);  // ё
    return '?';
}

std::optional<std::string> Utf8ToCp1251(std::string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Escaped bytes of 0200 and above arrive here as single bytes that are not UTF-8
        // sequences; they are taken as code page 1251 bytes already.
        size_t length = lead < 0200 ? 1 : (lead >> 5) == 06 ? 2 : (lead >> 4) == 016 ? 3 : (lead >> 3) == 036 ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            result += static_cast<char>(lead);
            ++i;
            continue;
        }
        // 0177 >> length keeps the lead byte's payload bits. For a 2-byte lead that is 037, five
        // bits; for 3 bytes it is 017; for 4 bytes it is 07.
        char32_t codePoint = length == 1 ? lead : lead & (0177 >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // Each continuation byte must be 10xxxxxx. On a bad one only the lead byte is kept,
            // and decoding resumes at the byte after it.
            if ((next >> 6) != 02) valid = false;
            codePoint = (codePoint << 6) | (next & 077);
        }
        if (!valid) {
            result += static_cast<char>(lead);
            ++i;
            continue;
        }
        result += ToCp1251(codePoint);
        i += length;
    }
    return result;
}

}  // namespace

std::optional<std::string> DecodeTypedText(std::string_view argument)
{
    const std::optional<std::string> unescaped = ResolveEscapes(argument);
    if (!unescaped) return std::nullopt;
    return Utf8ToCp1251(*unescaped);
}

}  // namespace tervane
