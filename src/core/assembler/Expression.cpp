/*
 * Evaluates MACRO-11 expressions on one line into 16-bit words, reading from a CLineCursor and
 * resolving names through a CSymbolScope. ReadExpression builds a fresh CExpressionReader for each
 * expression. Expression joins Terms from left to right, Term limits nesting, and PlainTerm picks
 * the kind of term from its first character. An undefined symbol reads as 0 with defined cleared,
 * and every operator passes that flag on, so the caller can tell a guess made before all labels
 * are known from a final value.
 */
#include "assembler/Expression.h"

#include <cctype>

#include "common/Koi8Text.h"

namespace tervane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One character, in UTF-8 in the source, as its KOI-8 code.
uint16_t CharacterCode(CLineCursor& cursor)
{
    if (cursor.Rest().empty()) throw CAssemblyError{"character constant without its character"};
    const auto lead = static_cast<uint8_t>(cursor.Peek());
    // The UTF-8 lead byte gives the sequence length: below 0300 one byte, below 0340 two, below
    // 0360 three, otherwise four. Fewer bytes are taken if the line ends first, and Utf8ToKoi8
    // then decides whether they form one KOI-8 character.
    const size_t length = lead < 0300 ? 1 : lead < 0340 ? 2 : lead < 0360 ? 3 : 4;
    std::string character;
    for (size_t i = 0; i < length && !cursor.Rest().empty(); ++i) character += cursor.Take();
    const std::optional<std::string> code = Utf8ToKoi8(character);
    if (!code || code->size() != 1) throw CAssemblyError{"character constant without a KOI-8 code"};
    return static_cast<uint8_t>((*code)[0]);
}

// Digits in a base, as far as they go.
uint16_t ReadDigits(CLineCursor& cursor, unsigned base)
{
    uint32_t value = 0;
    bool any = false;
    while (std::isalnum(static_cast<unsigned char>(cursor.Peek()))) {
        const char c = cursor.Peek();
        // A letter maps to 99, which is never a digit in base 2, 8 or 10, so a letter inside a
        // number is reported instead of ending it: "12A" fails rather than reading as 12 followed
        // by A.
        const unsigned digit = IsDigit(c) ? unsigned(c - '0') : 99;
        if (digit >= base) throw CAssemblyError{std::string("digit '") + c + "' in a number of base " + std::to_string(base)};
        value = value * base + digit;
        // The value is kept in 32 bits so it is checked before it could wrap: ^D65535 reads as
        // 0177777, and ^D65536 is an error.
        if (value > 0177777) throw CAssemblyError{"number does not fit in 16 bits"};
        cursor.Take();
        any = true;
    }
    if (!any) throw CAssemblyError{"expected digits" + cursor.Found()};
    return static_cast<uint16_t>(value);
}

class CExpressionReader {
public:
    CExpressionReader(CLineCursor& cursor, const CSymbolScope& scope) : m_cursor(cursor), m_scope(scope) {}

    ExpressionValue Expression()
    {
        ExpressionValue result = Term();
        for (;;) {
            m_cursor.SkipSpaces();
            const char op = m_cursor.Peek();
            // There is no precedence, so 1+2*3 evaluates as <1+2>*3, giving 011; only <> grouping
            // changes the order.
            if (op != '+' && op != '-' && op != '*' && op != '/' && op != '&' && op != '!') return result;
            m_cursor.Take();
            const ExpressionValue right = Term();
            result.defined = result.defined && right.defined;
            result.value = Apply(op, result.value, right.value, result.defined);
        }
    }

private:
    static uint16_t Apply(char op, uint16_t left, uint16_t right, bool defined)
    {
        switch (op) {
        case '+': return static_cast<uint16_t>(left + right);
        case '-': return static_cast<uint16_t>(left - right);
        case '*': return static_cast<uint16_t>(left * right);
        case '&': return static_cast<uint16_t>(left & right);
        case '!': return static_cast<uint16_t>(left | right);
        default: break;
        }
        // While either side is undefined, the left value may be a 0 placeholder, so the division
        // is skipped and the result is 0 until both values are known.
        if (!defined) return 0;
        if (right == 0) throw CAssemblyError{"division by zero"};
        // Signed, as the values are two's complement words.
        return static_cast<uint16_t>(static_cast<int16_t>(left) / static_cast<int16_t>(right));
    }

    ExpressionValue Term()
    {
        // Nesting is bounded so that no source can exhaust the stack.
        if (++m_depth > kMaxDepth) throw CAssemblyError{"expression nested too deeply"};
        const ExpressionValue value = PlainTerm();
        --m_depth;
        return value;
    }

    ExpressionValue PlainTerm()
    {
        m_cursor.SkipSpaces();
        const char c = m_cursor.Peek();
        if (c == '<') {
            m_cursor.Take();
            const ExpressionValue inner = Expression();
            m_cursor.Expect('>', "'>' to close '<'");
            return inner;
        }
        if (c == '-' || c == '+') {
            m_cursor.Take();
            ExpressionValue operand = Term();
            // Unary minus negates only the next term in two's complement: -1 gives 0177777, and
            // -1+2 is <-1>+2, giving 1.
            if (c == '-') operand.value = static_cast<uint16_t>(-operand.value);
            return operand;
        }
        if (c == '^') {
            m_cursor.Take();
            const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(m_cursor.Peek())));
            m_cursor.Take();
            switch (kind) {
            case 'C': {
                ExpressionValue operand = Term();
                operand.value = static_cast<uint16_t>(~operand.value);
                return operand;
            }
            case 'D': return {ReadDigits(m_cursor, 10)};
            case 'O': return {ReadDigits(m_cursor, 8)};
            case 'B': return {ReadDigits(m_cursor, 2)};
            default: throw CAssemblyError{"expected C, D, O or B after '^'"};
            }
        }
        if (c == '\'') {
            m_cursor.Take();
            return {CharacterCode(m_cursor)};
        }
        if (c == '"') {
            m_cursor.Take();
            const uint16_t low = CharacterCode(m_cursor);
            // The first character's code fills the low byte and the second character's code fills
            // the high byte.
            return {static_cast<uint16_t>(low | CharacterCode(m_cursor) << 8)};
        }
        if (IsDigit(c)) return Number();
        if (IsSymbolStart(c)) return Symbol(ReadName(m_cursor));
        if (m_cursor.AtEnd()) throw CAssemblyError{"expected a value, found the end of the line"};
        throw CAssemblyError{"expected a value, found '" + std::string(m_cursor.Rest()) + "'"};
    }

    // An octal number, a decimal one ending in '.', or a local label such as 10$.
    ExpressionValue Number()
    {
        const size_t start = m_cursor.Position();
        while (IsDigit(m_cursor.Peek())) m_cursor.Take();
        // Digits followed by '$' form a local label such as 10$, so the cursor goes back to read
        // the whole thing as a name.
        if (m_cursor.Peek() == '$') {
            m_cursor.Rewind(start);
            return Symbol(ReadName(m_cursor));
        }
        const bool decimal = m_cursor.Peek() == '.';
        m_cursor.Rewind(start);
        // A trailing '.' chooses base 10 and is consumed after the digits: "10." is ten, "10" is
        // eight, and "8" without the point fails as a non-octal digit.
        const uint16_t value = ReadDigits(m_cursor, decimal ? 10 : 8);
        if (decimal) m_cursor.Take();
        return {value};
    }

    ExpressionValue Symbol(const std::string& name)
    {
        if (name == ".") return {m_scope.Location()};
        if (RegisterNumber(name)) throw CAssemblyError{"register " + name + " where a value is expected"};
        const std::optional<uint16_t> value = m_scope.Lookup(name);
        // An undefined name reads as 0 marked undefined, which lets an early pass size
        // instructions before every label is defined.
        if (!value) return {0, false};
        return {*value};
    }

    static constexpr int kMaxDepth = 100;

    CLineCursor& m_cursor;
    const CSymbolScope& m_scope;
    int m_depth = 0;
};

}  // namespace

ExpressionValue ReadExpression(CLineCursor& cursor, const CSymbolScope& scope)
{
    return CExpressionReader(cursor, scope).Expression();
}

bool IsSymbolStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '$' || c == '.' || c == '_'; }

bool IsSymbolCharacter(char c) { return IsSymbolStart(c) || IsDigit(c); }

std::string ReadName(CLineCursor& cursor)
{
    std::string name;
    while (IsSymbolCharacter(cursor.Peek())) {
        // Names are upper-cased as they are read, so symbols and register names match whatever
        // their case in the source.
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(cursor.Take())));
    }
    return name;
}

std::optional<unsigned> RegisterNumber(std::string_view name)
{
    if (name == "SP") return 6;
    if (name == "PC") return 7;
    if (name.size() == 2 && (name[0] == 'R' || name[0] == '%') && name[1] >= '0' && name[1] <= '7') {
        return static_cast<unsigned>(name[1] - '0');
    }
    return std::nullopt;
}

}  // namespace tervane
