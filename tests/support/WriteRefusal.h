/*
 * Gtest assertions that the bus rejects a write. IsWriteRefused writes a byte or a word, chosen by
 * the value's size, and expects a CExceptionHalt carrying the same address and the fixed message.
 * The two wrappers fix the value type, so each picks its width.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/Exceptions.h"
#include "machine/Motherboard.h"
#include "support/TestMachine.h"

namespace tervane::test {

// Success when the bus refuses the write with "Can't write this address." for that address.
template <typename Value>
testing::AssertionResult IsWriteRefused(CMotherboard& board, uint16_t address, Value value)
{
    try {
        // The width is chosen at compile time: a one-byte Value goes to WriteByte and anything
        // wider to WriteWord.
        if constexpr (sizeof(Value) == 1)
            board.WriteByte(address, value);
        else
            board.WriteWord(address, value);
    } catch (const CExceptionHalt& fault) {
        // Both the address and the exact message must match. Exceptions other than CExceptionHalt
        // are not caught and pass through.
        if (fault.Address() == address && std::string(fault.Message()) == "Can't write this address.")
            return testing::AssertionSuccess();
        // A refusal for another address or with another message fails, naming what actually came
        // back.
        return testing::AssertionFailure() << "refused with address " << Oct(fault.Address()) << " and \""
                                           << fault.Message() << "\"";
    }
    return testing::AssertionFailure() << "the write to " << Oct(address) << " was accepted";
}

inline testing::AssertionResult IsWordWriteRefused(CMotherboard& board, uint16_t address, uint16_t value = 0)
{
    // The value is uint16_t here, so this always checks a word write.
    return IsWriteRefused(board, address, value);
}

inline testing::AssertionResult IsByteWriteRefused(CMotherboard& board, uint16_t address, uint8_t value = 0)
{
    return IsWriteRefused(board, address, value);
}

}  // namespace tervane::test
