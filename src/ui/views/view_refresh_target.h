#pragma once
// The main list as the refresh workers see it.

#include "refresh/refresh_target.h"

namespace tarvik::ui {

class MainListView;

// The view as the refresh workers see it. Their calls are posted to the
// view's thread and not waited for; the view drops what lands too late
// (another mode, the toggle cleared, a newer job).
class ViewRefreshTarget : public RefreshTarget {
public:
    explicit ViewRefreshTarget(MainListView& view) : m_view(view) { }

    bool MainWindowExists() const override;
    bool RefreshRunning() const override;
    int ViewMode() const override;
    ClanDocument* Document() override;
    void ServerFinished(ServerUpdate update) override;
    void JobEnded(int job, int exitCode) override;

private:
    MainListView& m_view;
};

} // namespace tarvik::ui
