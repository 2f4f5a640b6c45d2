/*
 * Two-pass assembler. Each pass walks every line of every file in order until .END. Pass 1 fixes
 * label values. Pass 2 stores bytes, records listing lines and turns undefined symbols into
 * faults. CAssembler is itself the scope the expression reader asks through Lookup and Location.
 * Each line's first fault is caught and kept by file and line. Finish gathers the faults, the
 * lines, the non-local symbols, and an image spanning the lowest to highest byte written or
 * reserved. Symbols and faults persist from pass 1 into pass 2, while the location, the local
 * block and the end flag restart each pass.
 */
#include "assembler/Assembler.h"

#include <algorithm>

#include "assembler/Expression.h"
#include "assembler/Listing.h"
#include "assembler/Operand.h"
#include "common/Koi8Text.h"
#include "machine/InstructionSet.h"

namespace tervane {

namespace {

// One past 0177777; CheckRoom lets a statement end exactly here, so m_location may equal this
// value.
constexpr uint32_t kMemorySize = 0x10000;

// The carry branches under their other PDP-11 names; the instruction table has one name a
// word, as the disassembler writes it.
std::string_view CanonicalMnemonic(std::string_view name)
{
    if (name == "BCC") return "BHIS";
    if (name == "BCS") return "BLO";
    return name;
}

bool IsLocalLabel(const std::string& name)
{
    // Digits then '$', with at least one digit: "12$" qualifies (first non-digit at index 2 =
    // size-1), while "$" and "1a$" do not.
    return name.size() >= 2 && name.back() == '$' && name.find_first_not_of("0123456789") == name.size() - 1;
}

class CAssembler : public CSymbolScope {
public:
    // Both passes run over the same split lines; pass 1 only has to reach the same locations that
    // pass 2 will use.
    AssemblyResult Run(std::span<const SourceFile> files)
    {
        std::vector<std::vector<std::string_view>> lines;
        for (const SourceFile& file : files) {
            m_fileNames.push_back(file.name);
            lines.push_back(SplitLines(file.text));
        }
        // m_symbols and m_errors are not cleared here, so pass 2 sees labels defined further down
        // in pass 1, and a fault raised in pass 1 stays the one reported for its line.
        for (m_pass = 1; m_pass <= 2; ++m_pass) {
            m_location = 0;
            m_localBlock = 0;
            m_ended = false;
            for (size_t file = 0; file < lines.size() && !m_ended; ++file) {
                for (size_t i = 0; i < lines[file].size() && !m_ended; ++i) {
                    // Line numbers count from 1; the file number is the index in files.
                    AssembleLine({static_cast<int>(file), static_cast<int>(i + 1)}, lines[file][i]);
                }
            }
        }
        return Finish();
    }

    std::optional<uint16_t> Lookup(const std::string& name) const override
    {
        // Local labels are found under their block-scoped key; before pass 2 an unknown or
        // not-yet-valued symbol only marks the expression undefined.
        const auto found = m_symbols.find(ScopedName(name));
        if (found != m_symbols.end() && found->second.defined) return found->second.value;
        if (m_pass == 2) throw CAssemblyError{"undefined symbol " + name};
        return std::nullopt;
    }

    // Truncates, so after a byte at 0177777 the location reads 0.
    uint16_t Location() const override { return static_cast<uint16_t>(m_location); }

private:
    struct Position {
        int file = 0;
        int line = 0;
        // Compares file, then line, so m_errors and the other maps keyed by Position come out in
        // source order.
        auto operator<=>(const Position&) const = default;
    };
    struct Symbol {
        uint16_t value = 0;
        bool defined = false;
        bool label = false;
        Position position;  // where a label is defined
    };
    // Keeps the line that stored a byte, so a later store to the same address can name it.
    struct WrittenByte {
        uint8_t value;
        Position position;
    };

    // "line N", naming the file when it is another than the current line's.
    std::string Describe(const Position& position) const
    {
        std::string text = "line " + std::to_string(position.line);
        if (position.file != m_position.file) text += " of " + m_fileNames[static_cast<size_t>(position.file)];
        return text;
    }

    // A final newline adds no empty line: "A\nB\n" gives two lines and "A\n\nB" three; empty
    // source gives none.
    static std::vector<std::string_view> SplitLines(std::string_view source)
    {
        std::vector<std::string_view> lines;
        while (!source.empty()) {
            const size_t end = source.find('\n');
            std::string_view line = source.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines.push_back(line);
            if (end == std::string_view::npos) break;
            source.remove_prefix(end + 1);
        }
        return lines;
    }

    std::string ScopedName(const std::string& name) const
    {
        // "12$" in block 3 becomes "12$@3"; the '@' is also how Finish leaves local labels out of
        // the symbol table.
        return IsLocalLabel(name) ? name + "@" + std::to_string(m_localBlock) : name;
    }

    void AssembleLine(Position position, std::string_view text)
    {
        // Set before Statement so DefineLabel, Assign, Store and Describe see this line.
        m_position = position;
        m_line = AssembledLine{};
        m_line.file = position.file;
        m_line.number = position.line;
        m_line.text = std::string(text);
        m_line.location = Location();
        try {
            CLineCursor cursor(text);
            Statement(cursor);
        } catch (const CAssemblyError& error) {
            m_errors.emplace(position, error.message);  // the first fault of a line is the one reported
        }
        // Only pass 2 keeps listing lines, so each source line is listed once.
        if (m_pass == 2) {
            const auto error = m_errors.find(position);
            if (error != m_errors.end()) m_line.error = error->second;
            m_lines.push_back(std::move(m_line));
        }
    }

    void Statement(CLineCursor& cursor)
    {
        // Any number of labels ("A: B: MOV R1,R2") may precede one assignment or operation; a line
        // of labels alone ends when the cursor does.
        while (!cursor.AtEnd()) {
            const std::string name = ReadName(cursor);
            if (name.empty()) throw CAssemblyError{"expected a label, an instruction or a directive" + cursor.Found()};
            if (cursor.Accept(':')) {
                cursor.Accept(':');  // NAME:: (global) is a label here as well
                DefineLabel(name);
                continue;
            }
            // Both "=" and "==" assign.
            if (cursor.Accept('=')) {
                cursor.Accept('=');
                Assign(name, cursor);
            } else {
                m_line.location = Location();
                Operation(name, cursor);
            }
            if (!cursor.AtEnd()) throw CAssemblyError{"unexpected text '" + std::string(cursor.Rest()) + "'"};
            return;
        }
    }

    void CheckSymbolName(const std::string& name)
    {
        if (RegisterNumber(name)) throw CAssemblyError{name + " is a register name"};
        if (!IsSymbolStart(name[0]) && !IsLocalLabel(name)) throw CAssemblyError{"'" + name + "' is no symbol name"};
    }

    void DefineLabel(const std::string& name)
    {
        if (name == ".") throw CAssemblyError{"'.' is the location counter, not a label"};
        CheckSymbolName(name);
        // Every non-local label opens a new block, so "1$" after A: and after B: are two symbols;
        // the count runs the same way each pass, so keys match.
        if (!IsLocalLabel(name)) ++m_localBlock;
        Symbol& symbol = m_symbols[ScopedName(name)];
        // Pass 2 defines each label again on the same line, which is allowed; only another
        // position counts as a duplicate, including a name given a value with '='.
        if (symbol.defined && symbol.position != m_position) {
            throw CAssemblyError{symbol.label ? name + " is already defined on " + Describe(symbol.position)
                                              : name + " is already assigned a value"};
        }
        symbol = Symbol{Location(), true, true, m_position};
    }

    void Assign(const std::string& name, CLineCursor& cursor)
    {
        const ExpressionValue value = ReadExpression(cursor, *this);
        // Moving the location changes every later address, so its value must be known already in
        // pass 1.
        if (name == ".") {
            if (!value.defined) throw CAssemblyError{"the location must be known here; define its symbols above"};
            m_location = value.value;
            m_line.location = value.value;
            m_line.assigned = value.value;
            return;
        }
        CheckSymbolName(name);
        if (IsLocalLabel(name)) throw CAssemblyError{"a local label cannot be assigned"};
        // Assigned names are never block-scoped.
        Symbol& symbol = m_symbols[name];
        // A plain symbol may be reassigned; in pass 2 a use before a later assignment sees the
        // value it had at the end of pass 1.
        if (symbol.label) throw CAssemblyError{name + " is a label, defined on " + Describe(symbol.position)};
        // An undefined value leaves the symbol as it was, unknown in pass 1 until the value can be
        // computed.
        if (value.defined) symbol = Symbol{value.value, true, false, m_position};
        m_line.assigned = value.value;
    }

    void Operation(const std::string& name, CLineCursor& cursor)
    {
        if (name == ".WORD" || name == kDataMnemonic) return Words(cursor);
        if (name == ".BYTE") return Bytes(cursor);
        if (name == ".ASCII") return Text(cursor, false);
        if (name == ".ASCIZ") return Text(cursor, true);
        if (name == ".BLKW") return Reserve(cursor, 2);
        if (name == ".BLKB") return Reserve(cursor, 1);
        if (name == ".EVEN") {
            // Skips one byte without storing it, only when the location is odd.
            if (m_location & 1) Reserve(1);
            return;
        }
        if (name == ".END") {
            // Stops both loops, so lines and files after .END are neither assembled nor listed.
            if (!cursor.AtEnd()) m_start = Value(cursor);
            m_ended = true;
            return;
        }
        if (const InstructionForm* form = FindInstruction(CanonicalMnemonic(name))) return Instruction(*form, cursor);
        if (name[0] == '.') throw CAssemblyError{"unknown directive " + name};
        throw CAssemblyError{"unknown instruction " + name};
    }

    // A value that must be known by the end: forward references are fine.
    uint16_t Value(CLineCursor& cursor) { return ReadExpression(cursor, *this).value; }

    void Words(CLineCursor& cursor)
    {
        CheckEven("a word");
        // A bare .WORD stores one zero word.
        if (cursor.AtEnd()) return EmitWord(0);
        do {
            EmitWord(Value(cursor));
        } while (cursor.Accept(','));
    }

    void Bytes(CLineCursor& cursor)
    {
        if (cursor.AtEnd()) return EmitByte(0);
        do {
            const uint16_t value = Value(cursor);
            // Accepts 0..0377 and 0177600..0177777, the 16-bit forms of -128..-1: -1 (0177777) is
            // stored as 0377, while 0400 is refused.
            if (value > 0377 && value < 0177600) throw CAssemblyError{"value " + OctalDigits(value) + " does not fit in a byte"};
            EmitByte(static_cast<uint8_t>(value));
        } while (cursor.Accept(','));
    }

    // Text between a delimiter and its repetition (/text/), in KOI-8, and byte values in <>.
    void Text(CLineCursor& cursor, bool zeroTerminated)
    {
        if (cursor.AtEnd()) throw CAssemblyError{"expected text between delimiters, such as /text/"};
        while (!cursor.AtEnd()) {
            if (cursor.Accept('<')) {
                const uint16_t value = Value(cursor);
                cursor.Expect('>', "'>' after the byte value");
                // Unlike .BYTE, a value in <> may not be negative.
                if (value > 0377) throw CAssemblyError{"value " + OctalDigits(value) + " does not fit in a byte"};
                EmitByte(static_cast<uint8_t>(value));
                continue;
            }
            // Any character delimits; the closing one is searched after it, e.g. "/AB/" gives A
            // and B, then the cursor moves past the second '/'.
            const char delimiter = cursor.Take();
            const size_t length = cursor.Rest().find(delimiter);
            if (length == std::string_view::npos) throw CAssemblyError{std::string("text without its closing ") + delimiter};
            const std::optional<std::string> text = Utf8ToKoi8(cursor.Rest().substr(0, length));
            if (!text) throw CAssemblyError{"text with a character that has no KOI-8 code"};
            for (const char c : *text) EmitByte(static_cast<uint8_t>(c));
            cursor.Rewind(cursor.Position() + length + 1);
        }
        if (zeroTerminated) EmitByte(0);
    }

    void Reserve(CLineCursor& cursor, uint32_t unit)
    {
        uint32_t count = 1;
        if (!cursor.AtEnd()) {
            const ExpressionValue value = ReadExpression(cursor, *this);
            if (!value.defined) throw CAssemblyError{"the count must be known here; define its symbols above"};
            count = value.value;
        }
        if (unit == 2) CheckEven("a word");
        // At most 0177777 × 2, so no overflow; CheckRoom refuses what does not fit.
        Reserve(count * unit);
    }

    void Reserve(uint32_t bytes)
    {
        CheckRoom(bytes);
        // Reserved bytes widen the image bounds but are not in m_written: Finish leaves them zero,
        // and a later store there is not an overwrite.
        if (m_pass == 2 && bytes > 0) Touch(m_location, m_location + bytes - 1);
        m_location += bytes;
    }

    void Instruction(const InstructionForm& form, CLineCursor& cursor)
    {
        CheckEven("an instruction");
        uint16_t word = form.opcode;
        std::vector<Operand> operands;
        const auto target = [&]() { return ReadExpression(cursor, *this); };
        switch (form.operands) {
        case OperandKind::None:
            break;
        case OperandKind::Register:
            word |= static_cast<uint16_t>(ReadRegister(cursor));
            break;
        case OperandKind::Destination:
            operands.push_back(ReadOperand(cursor, *this));
            break;
        case OperandKind::Branch:
            word |= BranchOffset(target());
            break;
        case OperandKind::TrapNumber: {
            const uint16_t number = cursor.AtEnd() ? 0 : Value(cursor);
            if (number > 0377) throw CAssemblyError{"trap number " + OctalDigits(number) + " is above 377"};
            word |= number;
            break;
        }
        case OperandKind::RegisterDestination:
            word |= static_cast<uint16_t>(ReadRegister(cursor) << 6);
            cursor.Expect(',', "',' after the register");
            operands.push_back(ReadOperand(cursor, *this));
            break;
        case OperandKind::RegisterTarget:
            word |= static_cast<uint16_t>(ReadRegister(cursor) << 6);
            cursor.Expect(',', "',' after the register");
            word |= SobOffset(target());
            break;
        case OperandKind::SourceDestination:
            operands.push_back(ReadOperand(cursor, *this));
            cursor.Expect(',', "',' between the operands");
            operands.push_back(ReadOperand(cursor, *this));
            break;
        }
        if (!cursor.AtEnd()) throw CAssemblyError{"unexpected text '" + std::string(cursor.Rest()) + "'"};

        // The source's field is bits 11-6 of a two-operand instruction.
        unsigned shift = operands.size() == 2 ? 6 : 0;
        for (const Operand& operand : operands) {
            word |= static_cast<uint16_t>(operand.field << shift);
            shift = 0;
        }
        std::vector<uint16_t> words = {word};
        for (const Operand& operand : operands) {
            if (!operand.hasWord) continue;
            // Each extra word follows the instruction and any earlier extra word; a PC-relative
            // value counts from the address after its own word, e.g. an instruction at 01000 with
            // one such word stores target - 01004.
            const uint32_t wordAddress = m_location + 2 * static_cast<uint32_t>(words.size());
            words.push_back(operand.relative ? static_cast<uint16_t>(operand.value.value - (wordAddress + 2))
                                             : operand.value.value);
        }
        // Checked for the whole instruction first, so no partial instruction is stored before the
        // fault.
        CheckRoom(2 * static_cast<uint32_t>(words.size()));
        for (uint16_t w : words) EmitWord(w);
    }

    // The low byte of a branch: the signed distance in words from the next instruction.
    uint16_t BranchOffset(ExpressionValue target)
    {
        // An unknown target in pass 1 gives 0; the branch stays one word either way.
        if (!target.defined) return 0;
        // A branch at 01000 to 01010 gives 6 bytes, offset 3; one to itself gives -2, offset 0377.
        // The limits are -128..127 words.
        const int distance = static_cast<int16_t>(static_cast<uint16_t>(target.value - (m_location + 2)));
        if (distance & 1) throw CAssemblyError{"branch to the odd address " + OctalDigits(target.value)};
        if (distance < -0400 || distance > 0376) {
            throw CAssemblyError{"branch target " + OctalDigits(target.value) + " is out of reach (" +
                                 std::to_string(distance / 2) + " words away; -128 to 127 allowed)"};
        }
        return static_cast<uint16_t>((distance / 2) & 0377);
    }

    // SOB's low six bits: the distance in words back from the next instruction.
    uint16_t SobOffset(ExpressionValue target)
    {
        if (!target.defined) return 0;
        // Taken as unsigned, so a target after the next instruction wraps large and is refused;
        // SOB at 01042 to 01012 gives 032 bytes, offset 015.
        const int distance = static_cast<uint16_t>(m_location + 2 - target.value);
        if (distance & 1) throw CAssemblyError{"SOB to the odd address " + OctalDigits(target.value)};
        if (distance > 0176) {
            throw CAssemblyError{"SOB target " + OctalDigits(target.value) + " is out of reach (0 to 63 words back allowed)"};
        }
        return static_cast<uint16_t>(distance / 2);
    }

    void CheckEven(const char* what)
    {
        if (m_location & 1) throw CAssemblyError{std::string(what) + " at the odd address " + OctalDigits(m_location) + "; add .EVEN"};
    }

    void CheckRoom(uint32_t bytes)
    {
        // A word at 0177776 fits (ends at 0x10000) and so does a byte at 0177777.
        if (m_location + bytes > kMemorySize) throw CAssemblyError{"beyond the end of the address space (177777)"};
    }

    void EmitWord(uint16_t value)
    {
        CheckRoom(2);
        Store(static_cast<uint16_t>(m_location), static_cast<uint8_t>(value & 0377));
        Store(static_cast<uint16_t>(m_location + 1), static_cast<uint8_t>(value >> 8));
        // Listing units carry their address and value; the flag marks a byte.
        m_line.units.push_back({static_cast<uint16_t>(m_location), value, false});
        m_location += 2;
    }

    void EmitByte(uint8_t value)
    {
        CheckRoom(1);
        Store(static_cast<uint16_t>(m_location), value);
        m_line.units.push_back({static_cast<uint16_t>(m_location), value, true});
        m_location += 1;
    }

    void Store(uint16_t address, uint8_t value)
    {
        // Pass 1 only advances the location; overlap is judged in pass 2 alone, so the same
        // statement is not counted twice.
        if (m_pass != 2) return;
        const auto [written, isNew] = m_written.try_emplace(address, WrittenByte{value, m_position});
        // Any second store to an address is refused, even with the same value.
        if (!isNew) throw CAssemblyError{"overwrites " + OctalDigits(address) + ", written on " + Describe(written->second.position)};
        Touch(address, address);
    }

    void Touch(uint32_t first, uint32_t last)
    {
        m_lowest = std::min(m_lowest, first);
        // m_highest is one past the last byte.
        m_highest = std::max(m_highest, last + 1);
    }

    AssemblyResult Finish()
    {
        AssemblyResult result;
        result.files = m_fileNames;
        for (const auto& [position, message] : m_errors) result.errors.push_back({position.file, position.line, message});
        result.lines = std::move(m_lines);
        for (const auto& [name, symbol] : m_symbols) {
            // Block-scoped keys hold '@' and are left out; labels and assigned values both appear.
            if (symbol.defined && name.find('@') == std::string::npos) result.symbols[name] = symbol.value;
        }
        result.startAddress = m_start;
        // With nothing written or reserved, address and image keep their defaults.
        if (m_lowest < m_highest) {
            result.address = static_cast<uint16_t>(m_lowest);
            // Bytes in the range that nothing stored stay zero.
            result.image.assign(m_highest - m_lowest, 0);
            for (const auto& [address, written] : m_written) result.image[address - m_lowest] = written.value;
        }
        return result;
    }

    int m_pass = 1;
    uint32_t m_location = 0;  // up to the end of the address space, 0200000
    // Reset each pass so the blocks count the same way in both.
    int m_localBlock = 0;     // local labels belong to the stretch between two other labels
    bool m_ended = false;
    std::optional<uint16_t> m_start;
    std::map<std::string, Symbol> m_symbols;
    std::vector<std::string> m_fileNames;
    Position m_position;  // of the line being assembled
    // Keyed by line, so a line keeps one fault.
    std::map<Position, std::string> m_errors;
    AssembledLine m_line;
    std::vector<AssembledLine> m_lines;
    // Ordered by address; only pass 2 fills it.
    std::map<uint16_t, WrittenByte> m_written;
    // Start inverted so the first Touch sets both bounds.
    uint32_t m_lowest = kMemorySize;
    uint32_t m_highest = 0;
};

}  // namespace

AssemblyResult Assemble(std::span<const SourceFile> files)
{
    return CAssembler().Run(files);
}

AssemblyResult Assemble(std::string_view source)
{
    // An unnamed single file; Describe names a file only when it differs from the current line's,
    // which never happens here.
    const SourceFile file{"", source};
    return Assemble(std::span(&file, 1));
}

}  // namespace tervane
