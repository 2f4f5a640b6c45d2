#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace tervane {

class CMotherboard;

// How a script types.
struct TypingPace {
    // After each line feed, the next key waits until the program asks for a key again.
    bool waitAfterLine = false;
    // Each key held down this long and let go for as long, whatever the program reads;
    // 0 types each key once the machine has taken the one before.
    uint32_t keyMilliseconds = 0;
};

// Where a monitor waits for a key: a program is taken to be asking for a key while PC is
// in first..last and the word at checkAddress is checkWord, which tells this monitor's
// code from another one's at the same addresses.
struct KeyWaitLoop {
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t checkAddress = 0;
    uint16_t checkWord = 0;
};

// The BK monitor's wait (its routine at 0101010, which EMT 6 and the keyboard input of
// BASIC and FOCAL use): a loop that polls the one-key buffer the keyboard interrupt fills,
// recognised by its closing BEQ 101020.
inline constexpr KeyWaitLoop kMonitorKeyWaitLoop{0101020, 0101122, 0101120, 001737};

// The script runner: types the text of a script file (".bkscript", code page 1251) into
// the BK's keyboard, one key per step and only when the machine has read the previous
// one. Every line ends with the BK's Enter (012); "|" is not typed but pauses for a
// second; Cyrillic letters go as KOI8-R codes, with RUS and LAT typed to switch the BK's
// keyboard between alphabets. A script file whose first line is "#wait-after-line" (not
// typed) waits after each line until the program asks for a key again, as TypingPace says.
class CScript {
public:
    // Milliseconds of some monotonic clock; differences are taken modulo 2^32.
    using Clock = std::function<uint32_t()>;

    // Seconds to wait after the start and after each pause character.
    static constexpr double kDelay = 1.0;
    // A script is typed text; a larger file is no script.
    static constexpr size_t kLargestFile = size_t{4} << 20;
    // The first line of a script file that asks to wait after each line.
    static constexpr const char* kWaitAfterLineDirective = "#wait-after-line";
    // A program that never asks for a key through the monitor gets the next line after this.
    static constexpr uint32_t kLineWaitLimitMs = 10'000;

    // The steady clock's milliseconds.
    static uint32_t SteadyMilliseconds();

    explicit CScript(Clock clock = SteadyMilliseconds);
    ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The machine typed into; not owned, may be null.
    void SetMachine(CMotherboard* machine) { m_machine = machine; }
    // The loop where the machine's monitor waits for a key, which paces typing after a line
    // feed; the BK monitor's unless told otherwise.
    void SetKeyWaitLoop(const KeyWaitLoop& loop) { m_keyWait = loop; }
    // Typing goes by this clock; the headless runner gives it the emulated time.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // Ends a running script and starts the script file at path ('\' is taken as '/'); the
    // file is opened by the next Step. An empty path only ends the running script.
    void Start(const std::string& path);
    // The same for a text that is no file: typed as a script file with this content.
    void StartText(std::string text, TypingPace pace = {});
    void Stop() { Start(std::string()); }

    // One step of typing, once per emulation slice; true while a script runs.
    bool Step();
    bool IsRunning() const { return !m_path.empty() || m_text.has_value(); }
    // Whether the runner has switched the BK's keyboard to Cyrillic; kept across scripts.
    bool IsRussianMode() const { return m_russianMode; }

private:
    // Opens the script; false when it cannot be read (the script then ends).
    bool Open();
    // Reads the next line of the script with the line feed; false at the end.
    bool ReadLine();
    void Type(uint8_t character);
    bool HasDelayPassed() const;
    uint32_t Since(uint32_t mark) const { return m_clock() - mark; }
    // Whether the program is back asking for a key after a line, or has had long enough.
    bool IsLineTaken() const;
    // The paced keys: a step of holding or letting go; true while that goes on.
    bool HoldOrRest();

    // Whether the program is in the monitor's key wait, done with the keys before.
    bool IsWaitingForKey() const;

    CMotherboard* m_machine = nullptr;
    KeyWaitLoop m_keyWait = kMonitorKeyWaitLoop;
    Clock m_clock;
    std::string m_path;
    std::optional<std::string> m_text;
    TypingPace m_pace;
    std::unique_ptr<std::istream> m_input;
    std::string m_line;
    size_t m_position = 0;
    uint32_t m_mark = 0;
    bool m_lineSent = false;  // a line feed was typed and the program has yet to ask again
    uint32_t m_lineMark = 0;
    bool m_keyHeld = false;  // a paced key is down
    uint32_t m_keyMark = 0;  // when the paced key went down or up
    bool m_russianMode = false;
};

}  // namespace tervane
