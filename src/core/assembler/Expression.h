#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assembler/LineCursor.h"

namespace tervane {

// What the names in an expression stand for.
class CSymbolScope {
public:
    virtual ~CSymbolScope() = default;
    // The value of a symbol (upper case; a local label as "1$"); none while it is not yet
    // defined, which is an error once every line has been seen.
    virtual std::optional<uint16_t> Lookup(const std::string& name) const = 0;
    // The location counter, ".".
    virtual uint16_t Location() const = 0;
};

// An expression's 16-bit value; not defined when it uses a symbol defined further on.
struct ExpressionValue {
    uint16_t value = 0;
    bool defined = true;
};

// Reads an expression: terms (octal numbers, decimal numbers ending in '.', 'c and "cc
// character constants, symbols, ".", <grouping>, unary - and +, ^C complement, ^D ^O ^B
// numbers in that base) joined by + - * / & ! strictly from left to right, as MACRO-11 does.
ExpressionValue ReadExpression(CLineCursor& cursor, const CSymbolScope& scope);

// Whether the character can begin a symbol, and can continue one.
bool IsSymbolStart(char c);
bool IsSymbolCharacter(char c);
// Reads the name at the cursor (letters, digits, '$', '.', '_'), upper-cased; empty if none.
std::string ReadName(CLineCursor& cursor);

// The number of a register name (R0..R7, SP, PC, %0..%7), upper case; none for other names.
std::optional<unsigned> RegisterNumber(std::string_view name);

}  // namespace tervane
