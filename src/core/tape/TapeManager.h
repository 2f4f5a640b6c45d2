#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tape/TapeCapture.h"
#include "tape/TapeChecker.h"
#include "tape/TapeLibrary.h"

namespace tervane {

// The tape manager's work without its window: the files captured from a cassette and added
// from disk as a list whose entries are checked in the background, saving the selected
// ones into a folder in one of three formats, and the information log. Everything but the
// checking happens on the owner's thread.
class CTapeManager {
public:
    static constexpr size_t kLogLines = 300;

    // Captured files go into the capture folder, saved ones into the destination; both end
    // in '/'. checkDone is called on the checking thread whenever a check has finished:
    // the owner then calls ApplyCheckResults on its own thread.
    CTapeManager(std::string captureFolder, std::string destination, std::function<void()> checkDone);

    // A block of sound from the cassette. True when it finished a file and added its row.
    bool AddCaptureBlock(std::span<const uint8_t> block);
    const CTapeCapture& Capture() const { return m_capture; }

    const std::vector<TapeListEntry>& Entries() const { return m_entries; }
    // Lists the files that are tape files, tape waves or program files and starts checking
    // them; the others are refused, each with a message that is also logged.
    std::vector<std::string> AddFiles(const std::vector<std::string>& paths);
    // Removes the rows (indexes into Entries), in any order.
    void RemoveRows(std::vector<int> rows);
    // Saves the rows, in their order, into the destination and logs how each went.
    void SaveRows(const std::vector<int>& rows, TapeSaveFormat format);
    // Takes the finished checks into the rows that still exist; true when any row changed.
    bool ApplyCheckResults();
    bool IsChecking() const { return m_checker->IsBusy(); }

    const std::string& Destination() const { return m_destination; }
    void SetDestination(std::string folder) { m_destination = std::move(folder); }

    const std::deque<std::string>& Log() const { return m_log; }
    // The log as the information box shows it, a line each.
    std::string LogText() const;
    void AddLog(std::string line);

private:
    void AddEntry(TapeListEntry entry);

    CTapeCapture m_capture;
    std::string m_destination;
    std::vector<TapeListEntry> m_entries;
    std::vector<uint64_t> m_ids;  // each row's, so that a late result finds its row or none
    uint64_t m_nextId = 1;
    std::deque<std::string> m_log;
    std::unique_ptr<CTapeChecker> m_checker;  // last: its thread goes first
};

}  // namespace tervane
