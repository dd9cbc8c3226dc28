/*
 * Carries what the refresh workers finish over to the view's thread. A finished server is queued
 * under a lock, and only the first of a batch posts a timer, whose firing takes the whole queue. A
 * job's end is posted on its own and empties the queue first. The state queries read the view
 * directly on the calling thread.
 */
#include "ui/views/view_refresh_target.h"

#include "ui/base/window_presence.h"
#include "ui/views/main_list_view.h"

#include <QTimer>

namespace tarvik::ui {

bool ViewRefreshTarget::MainWindowExists() const
{
    return ui::MainWindowExists();
}
bool ViewRefreshTarget::RefreshRunning() const
{
    return m_view.m_refreshRunning.load();
}
int ViewRefreshTarget::ViewMode() const
{
    return m_view.m_mode.load();
}
ClanDocument* ViewRefreshTarget::Document()
{
    return m_view.m_doc;
}

void ViewRefreshTarget::ServerFinished(ServerUpdate update)
{
    {
        std::lock_guard lock(m_lock);
        m_waiting.push_back(std::move(update));
        if (m_deliveryDue)
            return;
        m_deliveryDue = true;
    }
    // The timer starts on the view's thread; what finishes meanwhile joins
    // the same delivery.
    QMetaObject::invokeMethod(
        &m_view, [this] { QTimer::singleShot(kBatchMs, &m_view, [this] { Deliver(); }); }, Qt::QueuedConnection);
}

void ViewRefreshTarget::Deliver()
{
    std::vector<ServerUpdate> updates;
    {
        std::lock_guard lock(m_lock);
        // Swapped out under the lock but handed over after it, so workers can go on queueing while
        // the view updates its rows.
        updates.swap(m_waiting);
        m_deliveryDue = false;
    }
    // Nothing waits when JobEnded has already delivered what this timer was started for.
    if (!updates.empty())
        m_view.OnServersFinished(std::move(updates));
}

void ViewRefreshTarget::JobEnded(int job, int exitCode)
{
    // Every server the job finished comes before its end.
    QMetaObject::invokeMethod(
        &m_view,
        [this, job, exitCode] {
            Deliver();
            m_view.OnJobEnded(job, exitCode);
        },
        Qt::QueuedConnection);
}

} // namespace tarvik::ui
