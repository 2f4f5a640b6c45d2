#pragma once

#include <optional>

#include "assembler/Expression.h"

namespace tervane {

// One operand: its six-bit mode and register field and, for the modes that take one, the
// word after the instruction.
struct Operand {
    unsigned field = 0;
    bool hasWord = false;
    bool relative = false;  // the word is the value less the address after the word
    ExpressionValue value;
};

// Reads an operand in any addressing mode: R, (R) or @R, (R)+, @(R)+, -(R), @-(R), X(R),
// @X(R), #X, @#X, and X or @X relative to the PC.
Operand ReadOperand(CLineCursor& cursor, const CSymbolScope& scope);

// Reads a register name (R0..R7, SP, PC, %0..%7); an error if there is none.
unsigned ReadRegister(CLineCursor& cursor);

}  // namespace tervane
