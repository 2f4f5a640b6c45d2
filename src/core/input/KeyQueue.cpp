#include "input/KeyQueue.h"

#include <algorithm>

#include "input/BkCharacters.h"
#include "input/KeyboardPort.h"
#include "machine/Motherboard.h"

namespace tervane {

namespace {

// The monitor's keyboard interrupt keeps the last key in a one-key buffer: the code at 0104
// and, while no program has taken it, the code again at 0105. A handler of the program at
// 0260 takes the keys instead.
constexpr uint16_t kMonitorKeyBuffer = 0105;
constexpr uint16_t kMonitorKeyHandler = 0260;

bool UsesMonitorKeyBuffer(const CMotherboard& board)
{
    const uint16_t handler = board.PeekWord(kKeyboardVector);
    return handler >= CMotherboard::kRomStart && handler < 0120000 && board.PeekWord(kMonitorKeyHandler) == 0;
}

}  // namespace

bool CKeyQueue::HasTaken(const CMotherboard& board, bool byProgram)
{
    if (board.PeekWord(CMotherboard::kRegKeyboardStatus) & CMotherboard::kKeyReady) return false;
    return !byProgram || !UsesMonitorKeyBuffer(board) || board.PeekByte(kMonitorKeyBuffer) == 0;
}

void CKeyQueue::Follow(BkKeyStroke stroke)
{
    if (stroke.code == kBkRus) m_russian = true;
    if (stroke.code == kBkLat) m_russian = false;
}

void CKeyQueue::Press(CMotherboard& board, BkKeyStroke stroke, int source)
{
    Follow(stroke);
    if (std::ranges::find(m_heldSources, source) == m_heldSources.end()) m_heldSources.push_back(source);
    const bool free = !m_current.active || m_current.source == source;
    if (m_waiting.empty() && free && HasTaken(board, true)) {
        Deliver(board, {stroke, source});
    } else {
        m_waiting.push_back({stroke, source});
    }
}

void CKeyQueue::Release(CMotherboard& board, int source)
{
    std::erase(m_heldSources, source);
    if (!m_current.active || m_current.source != source) return;
    m_current.held = false;
    // A key let go before the machine ran with it down stays down for a step, unless the
    // machine has read it already or another key waits.
    if (m_current.steps == 0 && !HasTaken(board, false) && m_waiting.empty()) return;
    Lift(board);
    if (!m_waiting.empty() && HasTaken(board, true)) DeliverNext(board);
}

void CKeyQueue::Type(BkKeyStroke stroke)
{
    Follow(stroke);
    m_waiting.push_back({stroke, kNoSource});
}

void CKeyQueue::Step(CMotherboard& board)
{
    if (m_current.active) {
        ++m_current.steps;
        const bool text = m_current.source == kNoSource;
        const bool taken = HasTaken(board, true) || m_current.steps >= (text ? kTextTakeSteps : kTakeSteps);
        // A held key stays down until it is let go or another key follows it.
        if (taken && (!m_current.held || !m_waiting.empty())) Lift(board);
        return;
    }
    ++m_idleSteps;
    if (m_waiting.empty()) return;
    // Delivery waits for a step, so the step after a key went up shows no key down.
    const bool text = m_waiting.front().source == kNoSource;
    if (HasTaken(board, true) || m_idleSteps >= (text ? kTextTakeSteps : kTakeSteps)) {
        DeliverNext(board);
    }
}

void CKeyQueue::DeliverNext(CMotherboard& board)
{
    const Waiting next = m_waiting.front();
    m_waiting.pop_front();
    Deliver(board, next);
}

void CKeyQueue::Clear()
{
    m_waiting.clear();
    m_heldSources.clear();
    m_current = Current{};
    m_idleSteps = 0;
}

void CKeyQueue::Deliver(CMotherboard& board, const Waiting& key)
{
    PressMachineKey(board, key.stroke.code, key.stroke.vector);
    const bool held = key.source != kNoSource && std::ranges::find(m_heldSources, key.source) != m_heldSources.end();
    m_current = Current{.active = true, .source = key.source, .held = held, .steps = 0};
}

void CKeyQueue::Lift(CMotherboard& board)
{
    ReleaseMachineKey(board);
    m_current = Current{};
    m_idleSteps = 0;
}

}  // namespace tervane
