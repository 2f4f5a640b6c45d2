/*
 * Renders an AssemblyResult as a fixed-column text listing. Each source line appears with its
 * number, its location and the words or bytes it produced, with any fault printed beneath it. The
 * symbol table and an error count follow. Row lays out every printed row.
 */
#include "assembler/Listing.h"

#include <algorithm>
#include <cstdio>

namespace tervane {

namespace {

constexpr size_t kUnitsPerRow = 3;
constexpr int kCodeWidth = 20;

std::string Row(const std::string& number, const std::string& address, const std::string& code, const std::string& text)
{
    char head[64];
    // The columns are the number (5 wide), the address (6) and the code padded to kCodeWidth. A
    // width of 20 holds exactly three six-digit words and their two separating spaces, so it
    // matches kUnitsPerRow.
    std::snprintf(head, sizeof head, "%5s %6s  %-*s  ", number.c_str(), address.c_str(), kCodeWidth, code.c_str());
    std::string row = head;
    row += text;
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row + "\n";
}

// Whether the line holds more than spaces and a comment.
bool HasStatement(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\f");
    return first != std::string::npos && text[first] != ';';
}

}  // namespace

std::string OctalDigits(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*o", digits, value);
    return text;
}

std::string FormatAssemblyListing(const AssemblyResult& result)
{
    std::string listing;
    int file = -1;
    for (const AssembledLine& line : result.lines) {
        // File names are printed only for programs of several files, each time the file index
        // changes, with a blank line before every name except the first.
        if (result.files.size() > 1 && line.file != file) {
            file = line.file;
            listing += (listing.empty() ? "" : "\n") + result.files[static_cast<size_t>(file)] + "\n";
        }
        const std::string number = std::to_string(line.number);
        if (line.assigned) {
            listing += Row(number, "", OctalDigits(*line.assigned, 6), line.text);
        } else if (line.units.empty()) {
            // A line with no units shows its location only when it holds a statement, so blank
            // lines and comment-only lines have an empty address column.
            listing += Row(number, HasStatement(line.text) ? OctalDigits(line.location, 6) : "", "", line.text);
        }
        for (size_t first = 0; first < line.units.size(); first += kUnitsPerRow) {
            std::string code;
            for (size_t i = first; i < std::min(first + kUnitsPerRow, line.units.size()); ++i) {
                const AssembledUnit& unit = line.units[i];
                if (!code.empty()) code += ' ';
                code += OctalDigits(unit.value, unit.isByte ? 3 : 6);
            }
            const bool firstRow = first == 0;
            // Units are split into rows of three, each row headed by the address of its first
            // unit. Five units give two rows, and only the first row carries the line number and
            // the source text.
            listing += Row(firstRow ? number : "", OctalDigits(line.units[first].address, 6), code, firstRow ? line.text : "");
        }
        if (!line.error.empty()) {
            listing += "***** error: ";
            listing += line.error;
            listing += '\n';
        }
    }
    listing += "\nSymbols\n";
    for (const auto& [name, value] : result.symbols) listing += Row("", OctalDigits(value, 6), name, "");
    listing += '\n';
    listing += std::to_string(result.errors.size());
    listing += result.errors.size() == 1 ? " error\n" : " errors\n";
    return listing;
}

}  // namespace tervane
