#pragma once

#include <cstdint>
#include <string>

namespace tervane {

// A bus or processor fault inside the emulated machine. The message is one of the
// fixed texts below, so raising the fault allocates nothing for it.
class CExceptionHalt {
public:
    CExceptionHalt(uint16_t address, const char* message) : m_address(address), m_message(message) {}

    // The faulting address; for "Wrong addressing" the instruction word.
    uint16_t Address() const { return m_address; }
    const char* Message() const { return m_message; }

private:
    uint16_t m_address;
    const char* m_message;
};

inline constexpr const char* kCantWriteAddress = "Can't write this address.";
inline constexpr const char* kCantReadAddress = "Can't read this address.";
inline constexpr const char* kWrongAddressing = "Wrong addressing";

// A firmware module that could not be opened; the machine must not be run.
class CExceptionFile {
public:
    explicit CExceptionFile(std::string message) : m_message(std::move(message)) {}
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

}  // namespace tervane
