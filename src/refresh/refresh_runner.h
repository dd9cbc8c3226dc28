#pragma once
// RefreshRunner runs the refresh workers for the main list view, one job at
// a time, on its own std::thread, with the query engine it owns (so no two
// jobs ever share it). The view hands it a job whose rows it took on its own
// thread; when a job's worker returns, the runner tells the target
// (JobEnded) once, after the job's last row.
//
// A request while a job runs stops that job (quietly: it neither clears the
// status line nor ends the refresh, and stores nothing more) and starts the
// new one as soon as the old one has ended; a third request before that
// replaces the waiting one. So pressing "Refresh" again, or refreshing the
// selection during a whole-list refresh, does what was asked last.
//
// Shutting down. Workers end on their own when the main window is gone, the
// refresh-running flag is cleared or the job is cancelled; they notice within
// one wait of the query engine (at most 500 ms). Shutdown() (also run by the
// destructor) cancels the running job, drops a waiting one and waits for the
// worker to end. Called on the GUI thread it keeps serving the calls the
// worker carries to the GUI thread while it waits (posted events, no user
// input), so a worker that is waiting for the GUI thread (the main-frame
// link's status calls wait) is never waited for in return. Call it while the view and the main window are still whole
// (for example from the main window's close handling, before the panes are
// destroyed); the target must outlive it.

#include "refresh/refresh_workers.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvik {

class RefreshTarget;
class QueryEngine;

class RefreshRunner {
public:
    explicit RefreshRunner(RefreshTarget& target);
    ~RefreshRunner();
    RefreshRunner(const RefreshRunner&) = delete;
    RefreshRunner& operator=(const RefreshRunner&) = delete;

    // Runs job (after the running one, which it stops). The view sets its
    // refresh-running flag first.
    void Start(RefreshJob job);

    // A job runs or waits.
    bool Running() const;
    // Exit code of the last job that ended: 0 done, 1 ended early; -1 before
    // the first.
    int LastExitCode() const;
    // Waits up to limit for every job to end, without serving the GUI
    // thread (tests and benchmarks without a display). True when idle.
    bool WaitUntilIdle(std::chrono::milliseconds limit);

    // Stops for good: see above. Later requests are ignored.
    void Shutdown();

private:
    void Loop();

    RefreshTarget& m_target;
    std::unique_ptr<QueryEngine> m_engine;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::thread m_thread;
    std::optional<RefreshJob> m_pending;
    std::shared_ptr<std::atomic<bool>> m_current; // cancel flag of the running job
    bool m_busy = false;
    bool m_shutdown = false;
    int m_lastExit = -1;
};

} // namespace tarvik
