#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <utility>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tape/TapeLibrary.h"

namespace tervane {

// Checks list entries one at a time on a thread of its own, so that decoding minutes of
// sound never holds up the window. Each job works on its own copy of an entry; the owner
// takes the results and applies them to the rows that still exist.
class CTapeChecker {
public:
    struct Result {
        uint64_t id;
        TapeListEntry entry;
    };

    // The notification is called on the checking thread after each result.
    explicit CTapeChecker(std::function<void()> notify);
    // Waits for the check under way, if any; jobs not begun are dropped.
    ~CTapeChecker();
    CTapeChecker(const CTapeChecker&) = delete;
    CTapeChecker& operator=(const CTapeChecker&) = delete;

    void Submit(uint64_t id, TapeListEntry entry);
    std::vector<Result> TakeResults();
    // Whether jobs wait or run.
    bool IsBusy() const;

private:
    void Work();

    std::function<void()> m_notify;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Result> m_jobs;
    std::vector<Result> m_results;
    bool m_running = false;  // a job is being checked
    bool m_exit = false;
    std::thread m_thread;  // last: it starts once everything it uses exists
};

}  // namespace tervane
