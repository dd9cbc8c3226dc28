#pragma once
// CTarvikView: the main list. Shows, by view mode, the clan's members, wars,
// frequent servers, links, the search results or one server category; fills
// its rows from the clan document and the stored server lists; starts the
// refresh; offers the row commands (properties, delete, add to the frequent
// servers, update selected, launch, open a link, select all, print) and the
// context menu. The players and rules panes follow its selected server.

#include "data/clan_document.h"
#include "data/document_observer.h"
#include "ui/frame/command_ids.h"
#include "ui/views/list_view_ex.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarvik {
class TKquery;
class QPing;
class RefreshRunner;
class RefreshTarget;
}

namespace tarvik::ui {

class CTarvikView : public CListViewEx, public DocumentObserver, public CommandPane {
    Q_OBJECT
public:
    // withPing: hold the ICMP echo service for the view's life (the start-up
    // check found it usable).
    explicit CTarvikView(QWidget* parent = nullptr, bool withPing = false);
    ~CTarvikView() override;

    void SetDocument(CTarvikDoc* doc);
    CTarvikDoc* Document() const { return m_doc; }
    // The control pad's tab index, which Delete and Add dispatch on.
    void SetTabSource(std::function<int()> currentTab) { m_currentTab = std::move(currentTab); }

    int ViewMode() const { return m_mode.load(); }
    bool RefreshRunning() const { return m_refreshRunning.load(); }
    TKquery& QueryEngine() { return *m_query; }

    // DocumentObserver: every update switches to the mode in its hint.
    void OnUpdate(DocumentObserver* sender, long hint, void* hintObject) override;

    void RebuildList();
    void RefreshAll();
    void RefreshSelected();
    void StopRefresh();
    bool FirstSelectedServer(ClanServer& server) const;
    void UpdateDetailPanes() { emit detailPanesUpdate(); }

    // The server-mode row write: rewrites the row with this key when it
    // exists and has an address, otherwise inserts it (map and players only
    // below 9000 ms). Returns the row.
    int WriteServerRow(int key, const ClanServer& server, int picture);

    // Row commands routed from the frame.
    void DeleteSelected(int tab);
    void AddSelectedToFrequent();
    void OpenSelectedLink();
    void PrintList();

    // CommandPane.
    bool Handles(int id) const override;
    bool IsEnabled(int id) const override;
    void Run(int id) override;

    // The context menu as it would open now (for the keyboard and tests).
    QMenu* BuildContextMenu(QWidget* parent);

    // Replaces how a refresh is started (tests); by default the refresh
    // workers run on the view's runner. selected: the selected rows only.
    void SetRefreshStarter(std::function<void(bool selected)> starter) { m_startRefresh = std::move(starter); }
    // The server-status picture of a stored or refreshed server.
    int StatusPicture(const ClanServer& server) const;
    // What the refresh workers use (rows addressed by their keys).
    RefreshTarget& Target();
    RefreshRunner& Runner();
    // Ends the running refresh and waits for its worker (serving the GUI
    // thread meanwhile). Call before the window goes away.
    void ShutdownRefresh();
    // Rows that the refresh just finished did not rewrite (their picture
    // was 0) show the stored answer.
    void ShowUnwrittenAnswers();
    void AfterRefreshEnded(int triesLeft);

signals:
    void tabRequested(int tab);          // set the pad's tab without notification
    void commandRequested(int id);        // a context-menu command for the frame
    void propertyRequested(int mode);     // the record dialog of the first selected row
    void detailPanesUpdate();
    void refreshEnded();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

signals:
    void activated(CommandPane* pane);

private:
    void EmptyList();
    void FillMembers();
    void FillWars();
    void FillLinks();
    void FillServers(bool report = true);
    void BuildServerColumns();
    void OnSelectionChanged();
    CQSlaveDoc* ModeList() const;

    CTarvikDoc* m_doc = nullptr;
    std::atomic<int> m_mode{0};
    std::atomic<bool> m_refreshRunning{false};
    std::unique_ptr<TKquery> m_query;
    std::unique_ptr<QPing> m_ping;
    std::function<int()> m_currentTab;
    std::function<void(bool)> m_startRefresh;
    std::unique_ptr<RefreshTarget> m_target;
    std::unique_ptr<RefreshRunner> m_runner;
    std::vector<int> m_refreshScope;  // keys the running refresh covers
    std::vector<int> m_writtenKeys;   // keys it rewrote
    int m_refreshMode = -1;

    friend class ViewRefreshTarget;
};

} // namespace tarvik::ui
