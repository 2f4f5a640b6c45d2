/*
 * Runs a single worker thread that takes jobs from m_jobs in order and checks each one without
 * holding the lock. It then moves the result to m_results and calls the notification. TakeResults
 * swaps out every result gathered so far in one step.
 */
#include "tape/TapeChecker.h"

namespace tervane {

CTapeChecker::CTapeChecker(std::function<void()> notify) : m_notify(std::move(notify)), m_thread([this] { Work(); }) {}

CTapeChecker::~CTapeChecker()
{
    {
        const std::lock_guard lock(m_lock);
        m_exit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CTapeChecker::Submit(uint64_t id, TapeListEntry entry)
{
    {
        const std::lock_guard lock(m_lock);
        m_jobs.push_back(Result{id, std::move(entry)});
    }
    m_wake.notify_one();
}

std::vector<CTapeChecker::Result> CTapeChecker::TakeResults()
{
    const std::lock_guard lock(m_lock);
    return std::exchange(m_results, {});
}

bool CTapeChecker::IsBusy() const
{
    const std::lock_guard lock(m_lock);
    return m_running || !m_jobs.empty();
}

void CTapeChecker::Work()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_exit || !m_jobs.empty(); });
        // Exit is tested before the queue, so jobs still waiting when the destructor runs are
        // dropped.
        if (m_exit) return;
        Result job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set before the lock is released, so IsBusy cannot report idle between taking a job and
        // storing its result.
        m_running = true;
        lock.unlock();
        job.entry = CheckTapeEntry(std::move(job.entry));
        lock.lock();
        m_running = false;
        m_results.push_back(std::move(job));
        lock.unlock();
        // Called without the lock, so the notification may call TakeResults or Submit without
        // blocking on the mutex this thread holds.
        m_notify();
        lock.lock();
    }
}

}  // namespace tervane
