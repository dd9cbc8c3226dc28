#pragma once
// The main list as the refresh workers see it.

#include "refresh/refresh_target.h"

#include <mutex>
#include <vector>

namespace tarvik::ui {

class MainListView;

// The view as the refresh workers see it. Their calls are posted to the
// view's thread and not waited for; the view drops what lands too late
// (another mode, the toggle cleared, a newer job). Finished servers are
// handed over in batches, at most about every kBatchMs: one call into the
// window for many servers rather than one each.
class ViewRefreshTarget : public RefreshTarget {
public:
    static constexpr int kBatchMs = 30;

    explicit ViewRefreshTarget(MainListView& view) : m_view(view) { }

    bool MainWindowExists() const override;
    bool RefreshRunning() const override;
    int ViewMode() const override;
    ClanDocument* Document() override;
    void ServerFinished(ServerUpdate update) override;
    void JobEnded(int job, int exitCode) override;

private:
    // On the view's thread: hands what waits to the view.
    void Deliver();

    MainListView& m_view;
    std::mutex m_lock;
    std::vector<ServerUpdate> m_waiting; // guarded by m_lock
    bool m_deliveryDue = false; // guarded by m_lock: a delivery is on its way
};

} // namespace tarvik::ui
