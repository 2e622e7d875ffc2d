#pragma once

#include "core/db/attachmentsocket.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Bounds the wait for a server that hangs with its connection open. The
// Firebird 3 client waits for an answer in recv() without a time limit, so a
// stopped server process or a host gone silent would block the caller for
// good. While an operation is under way, a thread of its own watches the
// time since the server last answered; when that exceeds the bound it shuts
// the attachment's sockets down. The blocked call then returns with a network
// error and the connection counts as lost.
//
// The thread touches only the socket list, never the client's objects.
class OperationWatchdog
{
public:
    OperationWatchdog() = default;
    ~OperationWatchdog();
    OperationWatchdog(const OperationWatchdog &) = delete;
    OperationWatchdog &operator=(const OperationWatchdog &) = delete;

    // Watches the sockets of a new attachment; no sockets (an embedded
    // database) or a bound of 0 leave the connection unwatched.
    void watch(std::vector<AttachmentSocket> sockets, int timeoutSeconds);
    // The attachment is closed: its descriptors may be reused from now on.
    void forget();

    // True once the sockets were shut down, until the next watch() or forget().
    bool hasCut() const;
    int timeoutSeconds() const;

    // The server answered (a row, a blob segment): the wait starts anew.
    void progress();

    // An operation that waits for the server; guards may nest.
    class Guard
    {
    public:
        explicit Guard(OperationWatchdog &watchdog) : m_watchdog(watchdog) { m_watchdog.arm(); }
        ~Guard() { m_watchdog.disarm(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        OperationWatchdog &m_watchdog;
    };

    // The caller's own work inside an operation (a row callback) is no wait
    // for the server and does not count.
    class Pause
    {
    public:
        explicit Pause(OperationWatchdog &watchdog) : m_watchdog(watchdog), m_depth(watchdog.pause()) {}
        ~Pause() { m_watchdog.resume(m_depth); }
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;

    private:
        OperationWatchdog &m_watchdog;
        int m_depth;
    };

private:
    using Clock = std::chrono::steady_clock;

    void arm();
    void disarm();
    int pause();
    void resume(int depth);
    void loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::vector<AttachmentSocket> m_sockets;
    std::chrono::seconds m_timeout{0};
    Clock::time_point m_lastAnswer;
    int m_depth = 0;
    bool m_cut = false;
    bool m_stop = false;
};
