#pragma once
// Puts the window's commands in the frame: the panes below the main list,
// the hunter, the dialogs (options, record dialogs, messenger, reports,
// news), HTML pages, launching the game (JoinWiring: spectator and
// password joins, the slot watch), buddies after each refresh (BuddyWiring),
// the automatic refresh and the server-list downloads.

#include <memory>

namespace tarvik {
class ClanDocument;
}

namespace tarvik::ui {

class MainWindow;

// Each adds one part of the window and its commands (the tests call them on
// their own).
void InstallDetailPanes(MainWindow& frame, ClanDocument& doc);
void InstallHunter(MainWindow& frame);
class ListDownloadJob;
class AutoRefresh;
class BuddyWiring;
class JoinWiring;

// The commands of one frame. Destroy it before the document.
class CommandWiring {
public:
    CommandWiring(MainWindow& frame, ClanDocument& doc);
    ~CommandWiring();
    ListDownloadJob& Downloads() { return *m_downloads; }
    JoinWiring& Joining() { return *m_join; }
    BuddyWiring& Buddies() { return *m_buddies; }
    AutoRefresh& AutoRefresher() { return *m_autoRefresh; }
    // A refresh of the main list runs (from its start to its end).
    bool Refreshing() const { return m_refreshing; }

private:
    MainWindow& m_frame;
    ClanDocument& m_doc;
    std::unique_ptr<ListDownloadJob> m_downloads;
    std::unique_ptr<JoinWiring> m_join;
    std::unique_ptr<BuddyWiring> m_buddies;
    std::unique_ptr<AutoRefresh> m_autoRefresh;
    bool m_refreshing = false;
};

} // namespace tarvik::ui
