#include "input/Script.h"

#include <chrono>
#include <sstream>

#include "common/Files.h"
#include "common/Paths.h"
#include "input/BkCharacters.h"
#include "input/KeyboardPort.h"
#include "machine/Cpu.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

constexpr uint8_t kRus = kBkRus;
constexpr uint8_t kLat = kBkLat;
constexpr uint8_t kLineFeed = kBkEnter;
constexpr char kPause = '|';

constexpr bool IsCyrillicLetter(uint8_t character) { return character >= 0300; }
constexpr bool IsLatinPrintable(uint8_t character) { return character >= 040 && character <= 0177; }

}  // namespace

uint32_t CScript::SteadyMilliseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

CScript::CScript(Clock clock) : m_clock(std::move(clock)) {}

CScript::~CScript() = default;

void CScript::Start(const std::string& path)
{
    m_input.reset();
    m_text.reset();
    m_path = ToForwardSlashes(path);
    m_line.clear();
    m_pace = {};
}

void CScript::StartText(std::string text, TypingPace pace)
{
    Start(std::string());
    m_text = std::move(text);
    m_pace = pace;
}

bool CScript::Open()
{
    if (m_text) {
        m_input = std::make_unique<std::istringstream>(*m_text);
    } else {
        // Read whole at once: a pipe or a device given as a script would stall the machine.
        std::optional<std::string> content = ReadRegularFile(m_path, kLargestFile);
        if (!content) return false;
        m_input = std::make_unique<std::istringstream>(std::move(*content));
    }
    m_line.clear();
    m_position = 0;
    m_mark = m_clock();
    m_lineSent = false;
    m_keyHeld = false;
    if (!m_text) {
        std::string first;
        const std::streampos start = m_input->tellg();
        std::getline(*m_input, first);
        if (!first.empty() && first.back() == '\r') first.pop_back();
        if (first == kWaitAfterLineDirective) {
            m_pace.waitAfterLine = true;
        } else {
            m_input->clear();
            m_input->seekg(start);
        }
    }
    return true;
}

bool CScript::ReadLine()
{
    if (!std::getline(*m_input, m_line)) return false;
    // A file written on Windows ends its lines with CR LF; the CR is part of the line end.
    if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
    m_line += static_cast<char>(kLineFeed);
    return true;
}

bool CScript::HasDelayPassed() const
{
    const uint32_t elapsed = m_clock() - m_mark;
    return elapsed * 0.001 >= kDelay;
}

bool CScript::IsWaitingForKey() const
{
    // Seen in the loop at a step's end, the program has done with the keys before.
    const uint16_t pc = m_machine->Cpu().GetReg(CCpu::kPC);
    return pc >= m_keyWait.first && pc <= m_keyWait.last && m_machine->PeekWord(m_keyWait.checkAddress) == m_keyWait.checkWord;
}

bool CScript::IsLineTaken() const
{
    return !m_lineSent || IsWaitingForKey() || Since(m_lineMark) >= kLineWaitLimitMs;
}

bool CScript::HoldOrRest()
{
    if (m_pace.keyMilliseconds == 0) return false;
    if (Since(m_keyMark) < m_pace.keyMilliseconds) return true;
    if (m_keyHeld) {
        ReleaseMachineKey(*m_machine);
        m_keyHeld = false;
        m_keyMark = m_clock();
        return true;
    }
    return false;
}

bool CScript::Step()
{
    if (!m_machine || !IsRunning()) return IsRunning();
    if (!m_input && !Open()) {
        Stop();
        return false;
    }
    if (!HasDelayPassed()) return true;
    if (HoldOrRest()) return true;
    if (!IsLineTaken()) return true;
    m_lineSent = false;

    if (m_position >= m_line.size()) {
        // The key stays down for a whole line and is let go before the next one.
        m_machine->ClearRegisterBits(CMotherboard::kRegKeyboardStatus, CMotherboard::kKeyReady);
        ReleaseMachineKey(*m_machine);
        m_position = 0;
        if (!ReadLine()) {
            Stop();
            return false;
        }
    }

    // The machine has not read the previous code yet, or it does not take interrupts now:
    // the same character is tried again on a later step. Paced keys go whatever it reads.
    if (m_pace.keyMilliseconds == 0 &&
        ((m_machine->PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady) ||
         (m_machine->GetPSW() & CCpu::kPswPriority)))
        return true;

    const auto character = static_cast<uint8_t>(m_line[m_position++]);
    if (character == kPause) {
        m_mark = m_clock();
    } else if (IsCyrillicLetter(character) && !m_russianMode) {
        Type(kRus);
        m_russianMode = true;
        --m_position;
    } else if (IsLatinPrintable(character) && m_russianMode) {
        Type(kLat);
        m_russianMode = false;
        --m_position;
    } else {
        Type(character);
        if (character == kLineFeed && m_pace.waitAfterLine) {
            m_lineSent = true;
            m_lineMark = m_clock();
        }
    }
    return true;
}

void CScript::Type(uint8_t character)
{
    const uint8_t code = IsCyrillicLetter(character) ? Koi8OfCp1251Letter(character) : character;
    PressMachineKey(*m_machine, code, kKeyboardVector);
    if (m_pace.keyMilliseconds != 0) {
        m_keyHeld = true;
        m_keyMark = m_clock();
    }
}

}  // namespace tervane
