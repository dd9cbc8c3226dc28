#pragma once
// Watches a full server for a free player slot: asks it every few seconds on
// a thread of its own and says so as soon as a slot is free, or why it gave
// up. One watch asks one server; the window keeps at most one watch.

#include "data/clan_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvik {

class SlotWatch {
public:
    enum class End {
        SlotFree, // the server had a free slot at the last try
        Stopped, // Stop() was called
        GaveUp, // no slot within the time limit
    };
    struct Timing {
        std::chrono::milliseconds interval{5000};
        std::chrono::milliseconds limit{30 * 60 * 1000};
    };
    // Both are called on the watch's thread: onTry before each question with
    // its number (1, 2, ...), onEnd once at the end with the server as last
    // answered (its record as given when it never answered). They must not
    // wait for the thread that calls Start or Stop: post, never block.
    using TryCallback = std::function<void(int)>;
    using EndCallback = std::function<void(End, const ClanServer&)>;

    SlotWatch() = default;
    ~SlotWatch();
    SlotWatch(const SlotWatch&) = delete;
    SlotWatch& operator=(const SlotWatch&) = delete;

    // Starts watching server (a Quake or QuakeWorld server by its port);
    // false when a watch is running or the server is of another game.
    bool Start(const ClanServer& server, TryCallback onTry, EndCallback onEnd);
    bool Start(const ClanServer& server, TryCallback onTry, EndCallback onEnd, Timing timing);
    // Ends a running watch (onEnd gets Stopped) and waits for its thread.
    void Stop();
    bool Running() const { return m_running.load(); }

    // Whether an answered server has a player slot free.
    static bool HasFreeSlot(const ClanServer& server);
    // The query kind for the server's game, or 0 when it cannot be watched.
    static int WatchKind(const ClanServer& server);

private:
    void Run(ClanServer server, int kind, TryCallback onTry, EndCallback onEnd, Timing timing);

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

} // namespace tarvik
