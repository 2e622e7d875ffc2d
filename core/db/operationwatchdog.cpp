/*
 * Runs one background thread, started by a watch() that has sockets and a positive bound. The
 * thread sleeps on m_wake until an operation is armed, then shuts the sockets down once
 * m_lastAnswer is older than m_timeout. Guard raises m_depth through arm(), Pause zeroes it and
 * later restores it, and progress() restarts the clock; all shared state is read and written under
 * m_mutex. After a cut the list is cleared, so the thread idles, and m_cut stays set until watch()
 * or forget().
 */
#include "core/db/operationwatchdog.h"

#include <algorithm>

OperationWatchdog::~OperationWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // m_stop is set under the lock before the notify, so the loop either sees it at its next
        // check or is woken by the notify; only then is the thread joined.
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void OperationWatchdog::watch(std::vector<AttachmentSocket> sockets, int timeoutSeconds)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets = std::move(sockets);
        // Negative bounds become 0, which keeps the loop idle.
        m_timeout = std::chrono::seconds(std::max(timeoutSeconds, 0));
        // An operation that was armed before the attach must not count the
        // attach's own time against the new connection.
        m_lastAnswer = Clock::now();
        m_cut = false;
        // A running thread is reused for the new sockets. With no sockets or a bound of 0, no
        // thread starts here; a later watch() may start it.
        if (m_sockets.empty() || m_timeout.count() == 0 || m_thread.joinable())
            return;
    }
    m_thread = std::thread([this] { loop(); });
}

void OperationWatchdog::forget()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.clear();
    m_cut = false;
}

bool OperationWatchdog::hasCut() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_cut;
}

int OperationWatchdog::timeoutSeconds() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_timeout.count());
}

void OperationWatchdog::progress()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_lastAnswer = Clock::now();
}

void OperationWatchdog::arm()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only the outermost Guard restarts the clock and wakes the thread: depth 0→1 does both,
        // while 1→2 just counts.
        if (m_depth++ > 0)
            return;
        m_lastAnswer = Clock::now();
    }
    m_wake.notify_one();
}

void OperationWatchdog::disarm()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    --m_depth;
}

int OperationWatchdog::pause()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const int depth = m_depth;
    // Depth 0 idles the loop during the caller's callback; resume restores the saved depth and
    // restarts the clock, so the callback's time is never counted.
    m_depth = 0;
    return depth;
}

void OperationWatchdog::resume(int depth)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_depth = depth;
        m_lastAnswer = Clock::now();
    }
    m_wake.notify_one();
}

void OperationWatchdog::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        if (m_depth == 0 || m_sockets.empty() || m_timeout.count() == 0) {
            m_wake.wait(lock);
            continue;
        }
        // Recomputed after every wakeup from the current m_lastAnswer, so a progress() pushes the
        // cut back: with a 30 s bound and the last answer at t, the cut comes at t+30.
        const Clock::time_point deadline = m_lastAnswer + m_timeout;
        if (Clock::now() < deadline) {
            m_wake.wait_until(lock, deadline);
            continue;
        }
        for (const AttachmentSocket &socket : m_sockets)
            socket.shutDown();
        // Once cut, the descriptors are the client's to close and reuse.
        m_sockets.clear();
        m_cut = true;
    }
}
