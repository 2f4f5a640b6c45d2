#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

// One file of a program's source; a program may be given as several, assembled in order
// as one text, as MACRO-11 takes them.
struct SourceFile {
    std::string name;
    std::string_view text;
};

// A fault found in the source, by its file (an index into the files assembled) and its
// line (counted from 1).
struct AssemblyError {
    int file = 0;
    int line = 0;
    std::string message;
};

// A word or byte that a line put into memory.
struct AssembledUnit {
    uint16_t address = 0;
    uint16_t value = 0;
    bool isByte = false;
};

// One source line as the listing shows it.
struct AssembledLine {
    int file = 0;  // an index into the files assembled
    int number = 0;
    std::string text;
    uint16_t location = 0;              // the location counter when the line began
    std::vector<AssembledUnit> units;   // what it put into memory
    std::optional<uint16_t> assigned;   // the value of an assignment (NAME = value, . = value)
    std::string error;                  // the line's fault, if any
};

struct AssemblyResult {
    std::vector<std::string> files;     // the names of the files assembled, in order
    std::vector<AssemblyError> errors;  // in file and line order, one per line at most
    std::vector<AssembledLine> lines;
    std::map<std::string, uint16_t> symbols;  // labels and assigned names; local labels left out
    std::optional<uint16_t> startAddress;     // given by .END
    // The memory image from the lowest to the highest byte that code, data or reserved
    // space (.BLKW, .BLKB) took; bytes nothing was written to are zero.
    uint16_t address = 0;
    std::vector<uint8_t> image;

    bool Succeeded() const { return errors.empty(); }
};

// Assembles MACRO-11 source for the processor in two passes, so that symbols may be used
// before they are defined. Lines hold labels (NAME:, local 1$:), then an instruction, a
// directive (.WORD .BYTE .ASCII .ASCIZ .BLKW .BLKB .EVEN .END) or an assignment
// (NAME = value, . = address), then a comment after ';'. Numbers are octal unless they
// end in '.'; text and character constants are UTF-8 in the source and KOI-8 in memory.
// Instructions are written as the disassembler shows them (BCC and BCS are also taken for
// BHIS and BLO), which includes its WORD for data words and MARK's number as an operand
// (MARK R5 is 006405).
// .END in any file ends the program.
AssemblyResult Assemble(std::span<const SourceFile> files);

// A program of one unnamed file.
AssemblyResult Assemble(std::string_view source);

}  // namespace tervane
