/*
 * Parses one instruction operand into a six-bit field, with the mode in the high three bits and
 * the register in the low three. For modes that need one, it also returns the expression for the
 * word that follows the instruction. ReadOperand tries the forms in a fixed order: '#', then '@'
 * and '@#', then -(, then (, then a bare register, and last an expression, which may be indexed by
 * a register.
 */
#include "assembler/Operand.h"

#include <string>

namespace tervane {

namespace {

// A register name at the cursor, taken; otherwise the cursor stays where it was.
std::optional<unsigned> TryReadRegister(CLineCursor& cursor)
{
    cursor.SkipSpaces();
    const size_t start = cursor.Position();
    std::string name;
    if (cursor.Peek() == '%') {
        name += cursor.Take();
        name += cursor.Take();
        if (IsSymbolCharacter(cursor.Peek())) name.clear();
    } else {
        name = ReadName(cursor);
    }
    if (const std::optional<unsigned> number = RegisterNumber(name)) return number;
    // Rewinding lets the caller read the same text as an expression, so a label such as R0X, which
    // is not a register name, still works.
    cursor.Rewind(start);
    return std::nullopt;
}

// "(R)" after its opening parenthesis.
unsigned ReadRegisterInParentheses(CLineCursor& cursor)
{
    const unsigned reg = ReadRegister(cursor);
    cursor.Expect(')', "')' after the register");
    return reg;
}

}  // namespace

unsigned ReadRegister(CLineCursor& cursor)
{
    if (const std::optional<unsigned> reg = TryReadRegister(cursor)) return *reg;
    throw CAssemblyError{"expected a register" + cursor.Found()};
}

Operand ReadOperand(CLineCursor& cursor, const CSymbolScope& scope)
{
    Operand operand;
    if (cursor.Accept('#')) {  // immediate: (PC)+
        operand.field = 027;
        operand.hasWord = true;
        operand.value = ReadExpression(cursor, scope);
        return operand;
    }
    const bool deferred = cursor.Accept('@');
    if (deferred && cursor.Accept('#')) {  // absolute: @(PC)+
        operand.field = 037;
        operand.hasWord = true;
        operand.value = ReadExpression(cursor, scope);
        return operand;
    }
    cursor.SkipSpaces();
    // This test comes before any expression is read, so -(R2) is taken as auto-decrement and not
    // as a negated value.
    if (cursor.Peek() == '-' && cursor.Peek(1) == '(') {
        cursor.Take();
        cursor.Take();
        operand.field = (deferred ? 050u : 040u) | ReadRegisterInParentheses(cursor);
        return operand;
    }
    if (cursor.Accept('(')) {
        const unsigned reg = ReadRegisterInParentheses(cursor);
        if (cursor.Accept('+')) {
            operand.field = (deferred ? 030u : 020u) | reg;
        } else if (deferred) {  // @(R) is @0(R)
            // @(R) is treated as @0(R): mode 7 with an index word whose value keeps its default of
            // 0, marked defined.
            operand.field = 070u | reg;
            operand.hasWord = true;
        } else {
            operand.field = 010u | reg;
        }
        return operand;
    }
    if (const std::optional<unsigned> reg = TryReadRegister(cursor)) {
        operand.field = (deferred ? 010u : 0u) | *reg;
        return operand;
    }
    operand.hasWord = true;
    operand.value = ReadExpression(cursor, scope);
    if (cursor.Accept('(')) {
        operand.field = (deferred ? 070u : 060u) | ReadRegisterInParentheses(cursor);
    } else {
        // Without a register, the address is PC-relative, using mode 6 or 7 on register 7. The
        // relative flag asks the encoder to subtract the address that follows the word.
        operand.field = deferred ? 077u : 067u;
        operand.relative = true;
    }
    return operand;
}

}  // namespace tervane
