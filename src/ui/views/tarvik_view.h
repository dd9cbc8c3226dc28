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
}

namespace tarvik::ui {

// Server modes: the frequent servers (2), the search results (4) and every
// category id; members (0), wars (1) and links (3) are not.
bool IsServerMode(int mode);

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

    // How the refresh is started; until one is set, a refresh rebuilds the
    // list from stored data. selected: the selected rows only.
    void SetRefreshStarter(std::function<void(bool selected)> starter) { m_startRefresh = std::move(starter); }
    // The server-status picture of a stored or refreshed server.
    int StatusPicture(const ClanServer& server) const;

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
    void FillServers();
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
};

} // namespace tarvik::ui
