/*
 * Keeps the tape manager's list, the ids that pair each row with its background check, and a
 * bounded log. Every new row, whether from a finished capture or an added file, goes through
 * AddEntry, which hands the entry to the checker under a fresh id. ApplyCheckResults later matches
 * results to rows by id. Rows removed while they are being checked therefore leave results that
 * match nothing and are dropped.
 */
#include "tape/TapeManager.h"

#include <algorithm>
#include <filesystem>

namespace tervane {

CTapeManager::CTapeManager(std::string captureFolder, std::string destination, std::function<void()> checkDone)
    : m_capture(std::move(captureFolder)),
      m_destination(std::move(destination)),
      m_checker(std::make_unique<CTapeChecker>(std::move(checkDone)))
{
}

bool CTapeManager::AddCaptureBlock(std::span<const uint8_t> block)
{
    // The capture's log lines are passed on whether or not the block finished a file.
    CaptureOutcome outcome = m_capture.AddBlock(block);
    for (std::string& line : outcome.log) AddLog(std::move(line));
    if (outcome.finishedFile.empty()) return false;
    TapeListEntry entry;
    entry.type = TapeEntryType::RawCapture;
    entry.path = std::move(outcome.finishedFile);
    AddEntry(std::move(entry));
    return true;
}

std::vector<std::string> CTapeManager::AddFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> refused;
    for (const std::string& path : paths) {
        std::string problem;
        if (std::optional<TapeListEntry> entry = TapeEntryOfFile(path, problem)) {
            AddEntry(std::move(*entry));
        } else {
            AddLog(problem);
            refused.push_back(std::move(problem));
        }
    }
    return refused;
}

void CTapeManager::AddEntry(TapeListEntry entry)
{
    const uint64_t id = m_nextId++;
    // The entry is submitted before it is moved into the list below, while it still holds its
    // contents.
    m_checker->Submit(id, entry);
    m_entries.push_back(std::move(entry));
    m_ids.push_back(id);
}

void CTapeManager::RemoveRows(std::vector<int> rows)
{
    // Rows are sorted in descending order and duplicates removed, so each erase leaves the rows
    // still to be erased in place: removing row 5 before row 2 keeps row 2 where it was.
    std::ranges::sort(rows, std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows) {
        // A row outside the list is skipped rather than erased.
        if (row < 0 || static_cast<size_t>(row) >= m_entries.size()) continue;
        m_entries.erase(m_entries.begin() + row);
        m_ids.erase(m_ids.begin() + row);
    }
}

void CTapeManager::SaveRows(const std::vector<int>& rows, TapeSaveFormat format)
{
    AddLog("Save selection:");
    for (const int row : rows) {
        if (row < 0 || static_cast<size_t>(row) >= m_entries.size()) continue;
        const TapeListEntry& entry = m_entries[static_cast<size_t>(row)];
        AddLog("\t" + entry.name +
               (SaveTapeEntry(entry, format, m_destination) ? " - succeed."
                                                            : " - error. Can't write file of file already exists."));
    }
}

bool CTapeManager::ApplyCheckResults()
{
    bool changed = false;
    // Results are matched by id, not by row index, because rows may have moved or gone since the
    // check was submitted.
    for (CTapeChecker::Result& result : m_checker->TakeResults()) {
        const auto found = std::ranges::find(m_ids, result.id);
        if (found == m_ids.end()) continue;  // the row went while it was checked
        TapeListEntry& entry = m_entries[static_cast<size_t>(found - m_ids.begin())];
        entry = std::move(result.entry);
        changed = true;
        if (!entry.checksumOk) {
            // A file that could not be read at all has no tape name: its file's name stands in.
            const std::string name = entry.name.empty() ? std::filesystem::path(entry.path).filename().string() : entry.name;
            AddLog("Crc error in file " + name + ". ");
        }
    }
    return changed;
}

std::string CTapeManager::LogText() const
{
    std::string text;
    for (const std::string& line : m_log) (text += line) += '\n';
    return text;
}

void CTapeManager::AddLog(std::string line)
{
    // The oldest line is dropped once kLogLines are held, so the log never keeps more than 300
    // lines.
    if (m_log.size() >= kLogLines) m_log.pop_front();
    m_log.push_back(std::move(line));
}

}  // namespace tervane
