#include "ui/views/view_refresh_target.h"

#include "ui/base/window_presence.h"
#include "ui/views/main_list_view.h"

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
    QMetaObject::invokeMethod(
        &m_view, [view = &m_view, u = std::move(update)]() mutable { view->OnServerFinished(std::move(u)); },
        Qt::QueuedConnection);
}

void ViewRefreshTarget::JobEnded(int job, int exitCode)
{
    QMetaObject::invokeMethod(
        &m_view, [view = &m_view, job, exitCode] { view->OnJobEnded(job, exitCode); }, Qt::QueuedConnection);
}

} // namespace tarvik::ui
