#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tervane {

// A fault in one line of assembly source, with the text that explains it.
struct CAssemblyError {
    std::string message;
};

// Reads one line of assembly source from left to right; a semicolon starts the comment.
class CLineCursor {
public:
    explicit CLineCursor(std::string_view text) : m_text(text) {}

    char Peek(size_t ahead = 0) const { return m_position + ahead < m_text.size() ? m_text[m_position + ahead] : '\0'; }
    char Take() { return m_position < m_text.size() ? m_text[m_position++] : '\0'; }
    void SkipSpaces()
    {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\f') ++m_position;
    }
    // Whether only spaces and a comment are left.
    bool AtEnd()
    {
        SkipSpaces();
        return m_position >= m_text.size() || Peek() == ';';
    }
    // Takes the character after any spaces if it is c.
    bool Accept(char c)
    {
        SkipSpaces();
        if (Peek() != c) return false;
        ++m_position;
        return true;
    }
    void Expect(char c, std::string_view what)
    {
        if (!Accept(c)) throw CAssemblyError{std::string("expected ") + std::string(what) + Found()};
    }
    // ", found 'x'" for a message, or ", found the end of the line".
    std::string Found()
    {
        if (AtEnd()) return ", found the end of the line";
        return ", found '" + std::string(Rest()) + "'";
    }
    std::string_view Rest() const { return m_text.substr(m_position); }
    size_t Position() const { return m_position; }
    void Rewind(size_t position) { m_position = position; }

private:
    std::string_view m_text;
    size_t m_position = 0;
};

}  // namespace tervane
