/*
 * Helpers for driving a motherboard directly in tests: octal text for messages, raw word loading,
 * a firmware-free setup, a small program that calls EMT 36, and a recording host. CRecordingHost
 * appends every callback to one ordered event list, runs an optional test hook, and answers
 * access-violation questions from a queue. AttachTo must be called for the host to see the
 * machine's notifications and tape requests.
 */
#include "support/TestMachine.h"

#include <cstdio>

#include "machine/Motherboard.h"

namespace tervane::test {

std::string Oct(uint16_t value)
{
    char text[8];
    // An 8-byte buffer fits six digits and the terminator; 0xFFFF gives "177777".
    std::snprintf(text, sizeof text, "%06o", static_cast<unsigned>(value));
    return text;
}

void LoadWords(CMotherboard& board, uint16_t address, std::initializer_list<uint16_t> words)
{
    for (uint16_t word : words) {
        board.PokeWord(address, word);
        // The cast wraps the address, so a word after 0177776 goes to 0.
        address = static_cast<uint16_t>(address + 2);
    }
}

void PrepareBareMachine(CMotherboard& board)
{
    for (uint16_t vector : std::initializer_list<uint16_t>{004, 010, 014, 020, 030, 034, 060, 0274}) {
        // Vector 004, for example, gets handler 02004 with PSW 0, and that handler holds a branch
        // to itself, so each trap parks at its own known address.
        board.PokeWord(vector, BareHandler(vector));
        board.PokeWord(vector + 2, 0);
        board.PokeWord(BareHandler(vector), 000777);  // BR .
    }
    // Fills 01000 up to 01776 with NOP (000240).
    for (uint16_t address = kBareCode; address < 02000; address += 2) board.PokeWord(address, 000240);
    board.Cpu().SetReg(CCpu::kSP, kBareStack);
    board.Cpu().SetReg(CCpu::kPC, kBareCode);
    board.SetPSW(0);
}

void CRecordingHost::AttachTo(CMotherboard& board)
{
    board.AttachObserver(this);
    // The routine's address becomes a firmware trap, so the monitor's tape code is replaced by
    // OnTapeRequest.
    board.SetFirmwareTrap(CMotherboard::kTapeRoutineAddress, [this](CMotherboard&) { OnTapeRequest(); });
}

void CRecordingHost::OnTapeRequest()
{
    m_events.push_back("tape");
    if (m_onTape) m_onTape();
}

AccessViolationAnswer CRecordingHost::AskAccessViolation(const std::string& text)
{
    m_events.push_back("ask");
    m_questions.push_back(text);
    if (m_onAsk) m_onAsk();
    // Answers are used first in, first out; once the queue is empty every further question gets
    // Abort.
    if (m_answers.empty()) return AccessViolationAnswer::Abort;
    const AccessViolationAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void CRecordingHost::ShowError(const std::string& text)
{
    m_events.push_back("error");
    m_errors.push_back(text);
}

void PrepareTapeRoutineCall(CMotherboard& board, uint8_t command, uint16_t address, uint16_t length,
                            const std::string& name)
{
    LoadWords(board, kTapeCallProgram, {012701, kTapeCallBlock, 0104036, 0777});  // MOV #1100,R1; EMT 36; BR .
    board.PokeByte(kTapeCallBlock, command);
    // The result byte is cleared so a test can tell whether the routine set it.
    board.PokeByte(kTapeCallBlock + 1, 0);
    board.PokeWord(kTapeCallBlock + 2, address);
    board.PokeWord(kTapeCallBlock + 4, length);
    // The name is padded with spaces or cut to exactly 16 characters: "AB" becomes "AB" followed
    // by 14 spaces.
    const std::string padded = (name + std::string(16, ' ')).substr(0, 16);
    for (uint16_t i = 0; i < 16; ++i) board.PokeByte(kTapeCallBlock + 6 + i, static_cast<uint8_t>(padded[i]));
    board.Cpu().SetReg(CCpu::kPC, kTapeCallProgram);
}

}  // namespace tervane::test
