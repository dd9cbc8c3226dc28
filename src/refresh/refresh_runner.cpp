#include "refresh/refresh_runner.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "query/query_engine.h"
#include "refresh/refresh_target.h"

#include <QCoreApplication>
#include <QThread>

namespace tarvik {

RefreshRunner::RefreshRunner(RefreshTarget& target) : m_target(target), m_engine(std::make_unique<QueryEngine>())
{ }

RefreshRunner::~RefreshRunner()
{
    Shutdown();
}

void RefreshRunner::Start(RefreshJob job)
{
    std::thread ended;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return;
        m_pending = std::move(job);
        if (m_busy) {
            if (m_current)
                m_current->store(true);
            return; // the running loop takes the new job when the old one ends
        }
        ended = std::move(m_thread); // its loop has returned
        m_busy = true;
        m_thread = std::thread([this] { Loop(); });
    }
    if (ended.joinable())
        ended.join();
}

namespace {

// A refresh of a large list frees as much as it allocated (every server's
// answer is held by its task until the job ends); give those pages back to
// the system, so the program's size follows what it keeps, not its peak.
void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void RefreshRunner::Loop()
{
    for (;;) {
        RefreshJob job;
        {
            std::lock_guard lock(m_mutex);
            if (!m_pending || m_shutdown) {
                m_pending.reset();
                m_busy = false;
                m_idle.notify_all();
                return;
            }
            job = std::move(*m_pending);
            m_pending.reset();
            m_current = job.cancel;
        }
        const int code = RunRefreshJob(m_target, *m_engine, job);
        ReturnFreedMemory();
        {
            std::lock_guard lock(m_mutex);
            m_lastExit = code;
            m_current.reset();
        }
        m_target.JobEnded(job.id, code);
    }
}

bool RefreshRunner::Running() const
{
    std::lock_guard lock(m_mutex);
    return m_busy;
}

int RefreshRunner::LastExitCode() const
{
    std::lock_guard lock(m_mutex);
    return m_lastExit;
}

bool RefreshRunner::WaitUntilIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return !m_busy; });
}

void RefreshRunner::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        m_pending.reset();
        if (m_current)
            m_current->store(true);
    }
    const auto* app = QCoreApplication::instance();
    const bool onGuiThread = app && QThread::currentThread() == app->thread();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_idle.wait_for(lock, std::chrono::milliseconds(5), [this] { return !m_busy; }))
                break;
        }
        // The worker may be waiting for a call it carried to this thread.
        if (onGuiThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace tarvik
