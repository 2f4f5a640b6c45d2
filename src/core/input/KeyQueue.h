#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace tervane {

class CMotherboard;

// One key of the BK as the keyboard delivers it: its code (0..0177) and the interrupt
// vector it arrives through.
struct BkKeyStroke {
    uint8_t code;
    uint16_t vector;
    bool operator==(const BkKeyStroke&) const = default;
};

// Type-ahead: keys come faster than the machine takes them (a fast typist, overlapping
// presses, pasted text), so they wait here and reach the machine one at a time, each once
// the machine has read the one before. Every key stays down for at least one step, so
// programs that poll the key-down bit of 0177716 see it, and the machine sees no key down
// for a step between two keys. While the monitor's keyboard interrupt handles the keys, a
// key counts as read only once the program has taken it from the monitor's one-key buffer,
// which the handler would otherwise leave full and drop further keys into (BASIC busy
// with a line, or tidying up after one): typed and pasted keys alike. A key that nothing
// reads within kTakeSteps steps is overwritten by the next one, as on the real keyboard.
class CKeyQueue {
public:
    static constexpr int kTakeSteps = 25;
    // Text waits longer: a BASIC line may run for seconds before the next one is read.
    static constexpr int kTextTakeSteps = 500;
    // The PC key a stroke came from, so that its release can end it; text has none.
    static constexpr int kNoSource = -1;

    // A key pressed: it goes down at once when the machine is free for it (no other key
    // down, or the same key repeating) and nothing waits before it, else it is queued.
    void Press(CMotherboard& board, BkKeyStroke stroke, int source);
    // The PC key let go: its key goes up (after a step down when the machine has not read
    // it yet) and the next waiting key, if the machine is ready for it, goes down.
    void Release(CMotherboard& board, int source);
    // A key of typed or pasted text, queued after the others.
    void Type(BkKeyStroke stroke);

    // One step of delivery, once per emulation slice.
    void Step(CMotherboard& board);

    bool IsIdle() const { return m_waiting.empty() && !m_current.active; }
    void Clear();
    // The alphabet the keys so far leave the machine's keyboard in (РУС or ЛАТ), queued
    // ones included.
    bool IsRussian() const { return m_russian; }
    void SetRussian(bool russian) { m_russian = russian; }

private:
    struct Waiting {
        BkKeyStroke stroke;
        int source;
    };
    struct Current {
        bool active = false;
        int source = kNoSource;
        bool held = false;  // its PC key is still down
        int steps = 0;
    };

    // Whether the machine has read the last key; byProgram: and the program has taken it
    // from the monitor's buffer.
    static bool HasTaken(const CMotherboard& board, bool byProgram);
    void Deliver(CMotherboard& board, const Waiting& key);
    void DeliverNext(CMotherboard& board);
    void Lift(CMotherboard& board);
    void Follow(BkKeyStroke stroke);

    std::deque<Waiting> m_waiting;
    Current m_current;
    std::vector<int> m_heldSources;  // PC keys down now
    int m_idleSteps = 0;             // steps without a key down
    bool m_russian = false;
};

}  // namespace tervane
