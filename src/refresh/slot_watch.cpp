/*
 * Polls one server on a thread of its own until a slot is free, the time limit passes or Stop is
 * called. Start launches Run, which alternates a query with a wait on m_wake; Stop sets m_stop,
 * wakes that wait and joins the thread. The query engine checks m_stop too, so a stop need not
 * wait for the next pause.
 */
#include "refresh/slot_watch.h"

#include "query/query_engine.h"
#include "query/query_entry.h"

namespace tarvik {

SlotWatch::~SlotWatch()
{
    Stop();
}

int SlotWatch::WatchKind(const ClanServer& server)
{
    switch (server.GameKindOfPort()) {
    case GAME_QUAKE: return QUERY_QUAKE;
    case GAME_QUAKEWORLD: return QUERY_QUAKEWORLD;
    default: return 0;
    }
}

bool SlotWatch::HasFreeSlot(const ClanServer& server)
{
    if (server.m_strName == "TIMEOUT" || server.m_strName == "DOWN")
        return false;
    return server.m_nMaxPlayers > 0 && server.m_nPlayers < server.m_nMaxPlayers;
}

bool SlotWatch::Start(const ClanServer& server, TryCallback onTry, EndCallback onEnd)
{
    return Start(server, std::move(onTry), std::move(onEnd), Timing{});
}

bool SlotWatch::Start(const ClanServer& server, TryCallback onTry, EndCallback onEnd, Timing timing)
{
    const int kind = WatchKind(server);
    if (kind == 0 || m_running.load())
        return false;
    if (m_thread.joinable())
        m_thread.join(); // an earlier watch that ended on its own
    m_stop = false;
    m_running = true;
    m_thread = std::thread(&SlotWatch::Run, this, server, kind, std::move(onTry), std::move(onEnd), timing);
    return true;
}

void SlotWatch::Stop()
{
    {
        // Setting the flag under the mutex means Run cannot miss the wake-up between testing
        // m_stop and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A callback may call Stop on the watch's own thread, which cannot join itself; a later Start
    // or Stop joins it.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void SlotWatch::Run(ClanServer server, int kind, TryCallback onTry, EndCallback onEnd, Timing timing)
{
    const auto deadline = std::chrono::steady_clock::now() + timing.limit;
    QueryEngine engine;
    engine.SetStopCheck([this] { return m_stop.load(); });
    End end = End::GaveUp;
    for (int tries = 1;; ++tries) {
        if (m_stop) {
            end = End::Stopped;
            break;
        }
        if (onTry)
            onTry(tries);
        ClanServer answer = server;
        if (engine.QueryServer(answer, kind) == 1) {
            end = End::Stopped;
            break;
        }
        if (answer.m_strName != "TIMEOUT" && answer.m_strName != "DOWN")
            server = answer;
        if (HasFreeSlot(answer)) {
            end = End::SlotFree;
            break;
        }
        std::unique_lock lock(m_mutex);
        const auto next = std::chrono::steady_clock::now() + timing.interval;
        // No further try fits, so only the rest is waited out: with a 5 s interval, a 12 s limit
        // and instant answers, tries start at 0, 5 and 10 s and the watch gives up at 12 s.
        if (next >= deadline) {
            m_wake.wait_until(lock, deadline, [this] { return m_stop.load(); });
            end = m_stop ? End::Stopped : End::GaveUp;
            break;
        }
        if (m_wake.wait_until(lock, next, [this] { return m_stop.load(); })) {
            end = End::Stopped;
            break;
        }
    }
    // m_running is still true during onEnd, so a Start made from inside it returns false.
    if (onEnd)
        onEnd(end, server);
    m_running = false;
}

} // namespace tarvik
