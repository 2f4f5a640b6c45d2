#include "tape/TapeCompression.h"

#include <algorithm>
#include <array>
#include <memory>

namespace tervane {

namespace {

constexpr uint32_t kFirstPairCode = 257;
// When this code is due, the dictionary is cleared instead.
constexpr uint32_t kDictionaryLimit = 65000;

// The coder's dictionary: (prefix code, byte) -> code, open addressing. At most
// kDictionaryLimit - kFirstPairCode pairs live at once, so the table stays under half full.
class CPairTable {
public:
    CPairTable() { Clear(); }

    void Clear()
    {
        m_keys->fill(kEmpty);
        m_next = kFirstPairCode;
    }

    // The code of the pair, or 0 when the pair is not in the dictionary.
    uint32_t Find(uint32_t prefix, uint8_t byte) const
    {
        const uint32_t key = Key(prefix, byte);
        for (uint32_t slot = Slot(key);; slot = (slot + 1) & kMask) {
            if ((*m_keys)[slot] == key) return (*m_codes)[slot];
            if ((*m_keys)[slot] == kEmpty) return 0;
        }
    }

    void Add(uint32_t prefix, uint8_t byte)
    {
        if (m_next == kDictionaryLimit) {
            Clear();
            return;
        }
        const uint32_t key = Key(prefix, byte);
        uint32_t slot = Slot(key);
        while ((*m_keys)[slot] != kEmpty) slot = (slot + 1) & kMask;
        (*m_keys)[slot] = key;
        (*m_codes)[slot] = static_cast<uint16_t>(m_next++);
    }

private:
    static constexpr uint32_t kSlots = 1u << 17;
    static constexpr uint32_t kMask = kSlots - 1;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    static uint32_t Key(uint32_t prefix, uint8_t byte) { return prefix << 8 | byte; }
    static uint32_t Slot(uint32_t key) { return (key * 2654435761u) >> (32 - 17); }

    std::unique_ptr<std::array<uint32_t, kSlots>> m_keys = std::make_unique<std::array<uint32_t, kSlots>>();
    std::unique_ptr<std::array<uint16_t, kSlots>> m_codes = std::make_unique<std::array<uint16_t, kSlots>>();
    uint32_t m_next = kFirstPairCode;
};

// The decoder's dictionary: every code knows its prefix, its last and first bytes and the
// length of its string.
class CStringTable {
public:
    CStringTable()
    {
        for (uint32_t code = 0; code < 256; ++code) {
            m_entries[code] = {0, static_cast<uint8_t>(code), static_cast<uint8_t>(code), 1};
        }
    }

    bool IsMade(uint32_t code) const { return code < 256 || (code >= kFirstPairCode && code < m_next); }
    // The code that the next pair receives, when one can be made without a clearing.
    bool IsNext(uint32_t code) const { return code == m_next && code < kDictionaryLimit; }
    uint8_t FirstByte(uint32_t code) const { return m_entries[code].first; }

    void Add(uint32_t prefix, uint8_t byte)
    {
        if (m_next == kDictionaryLimit) {
            m_next = kFirstPairCode;
            return;
        }
        const Entry& head = m_entries[prefix];
        m_entries[m_next++] = {static_cast<uint16_t>(prefix), byte, head.first, head.length + 1};
    }

    // Appends the string of a made code to out, but never beyond limit bytes in all.
    void Append(uint32_t code, std::vector<uint8_t>& out, size_t limit) const
    {
        const size_t start = out.size();
        const size_t kept = std::min<size_t>(m_entries[code].length, limit - start);
        out.resize(start + kept);
        // The string is spelled backwards from its last byte.
        for (size_t index = m_entries[code].length; index-- > 0; code = m_entries[code].prefix) {
            if (index < kept) out[start + index] = m_entries[code].last;
        }
    }

private:
    struct Entry {
        uint16_t prefix;
        uint8_t last;
        uint8_t first;
        uint32_t length;
    };
    std::vector<Entry> m_entries = std::vector<Entry>(kDictionaryLimit);
    uint32_t m_next = kFirstPairCode;
};

}  // namespace

std::vector<uint16_t> CompressTapeBytes(std::span<const uint8_t> bytes)
{
    std::vector<uint16_t> codes;
    if (bytes.empty()) return codes;
    CPairTable table;
    const size_t last = bytes.size() - 1;
    uint32_t current = bytes[0];
    for (size_t i = 1; i <= last; ++i) {
        // The last byte never extends a string: it ends the codes on its own.
        if (i < last) {
            if (const uint32_t longer = table.Find(current, bytes[i])) {
                current = longer;
                continue;
            }
        }
        codes.push_back(static_cast<uint16_t>(current));
        table.Add(current, bytes[i]);
        current = bytes[i];
    }
    codes.push_back(static_cast<uint16_t>(current));
    return codes;
}

std::optional<std::vector<uint8_t>> DecompressTapeBytes(std::span<const uint16_t> codes, size_t size)
{
    std::vector<uint8_t> out;
    if (size == 0) return out;
    CStringTable table;
    bool hasPrevious = false;
    uint32_t previous = 0;
    for (const uint32_t code : codes) {
        if (out.size() == size) break;
        uint8_t first;
        if (table.IsMade(code)) {
            first = table.FirstByte(code);
            table.Append(code, out, size);
        } else if (hasPrevious && table.IsNext(code)) {
            // The pair being made right now: the previous string and its own first byte.
            first = table.FirstByte(previous);
            table.Append(previous, out, size);
            if (out.size() < size) out.push_back(first);
        } else {
            return std::nullopt;
        }
        if (hasPrevious) table.Add(previous, first);
        previous = code;
        hasPrevious = true;
    }
    if (out.size() < size) return std::nullopt;
    return out;
}

}  // namespace tervane
