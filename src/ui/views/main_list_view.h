#pragma once
// MainListView: the main list. Shows, by view mode, the clan's members, wars,
// frequent servers, links, the search results or one server category; fills
// its rows from the clan document and the stored server lists; starts the
// refresh; offers the row commands (properties, delete, add to the frequent
// servers, update selected, launch, open a link, select all, print) and the
// context menu. The players and rules panes follow its selected server.
//
// Rows are records with keys (RecordListModel): members, wars and links are
// keyed by their place in the document, servers by their address (the same
// address keeps its key while the mode stays, so a refresh's rows survive a
// sort and a Delete). Every command finds its record by key.

#include "data/clan_document.h"
#include "data/document_observer.h"
#include "refresh/refresh_workers.h"
#include "ui/base/command_ids.h"
#include "ui/views/record_list_model.h"
#include "ui/views/record_list_view.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tarvik {
class CountryLookup;
class Pinger;
class RefreshRunner;
class RefreshTarget;
struct ServerUpdate;
} // namespace tarvik

namespace tarvik::ui {

class ServerFilterProxy;

class MainListView : public RecordListView, public DocumentObserver, public CommandPane {
    Q_OBJECT
public:
    // withPing: hold the ICMP echo service for the view's life (the start-up
    // check found it usable).
    explicit MainListView(QWidget* parent = nullptr, bool withPing = false);
    ~MainListView() override;

    void SetDocument(ClanDocument* doc);
    ClanDocument* Document() const { return m_doc; }
    // The control pad's tab index, which Delete and Add dispatch on.
    void SetTabSource(std::function<int()> currentTab) { m_currentTab = std::move(currentTab); }

    // The records, all of them; the view shows them through Proxy(), which
    // hides the rows the filter bar does not match. Rows of the view are
    // the proxy's: code that has a row of the records asks for its key.
    RecordListModel& Model() { return *m_model; }
    const RecordListModel& Model() const { return *m_model; }
    ServerFilterProxy& Proxy() { return *m_proxy; }
    const ServerFilterProxy& Proxy() const { return *m_proxy; }

    // The country lookup the location column uses (shared with the rest of
    // the window); its message, when it has one, goes out as notice.
    void SetCountries(std::shared_ptr<const CountryLookup> countries);
    // Sends the country lookup's message (once) as notice.
    void ReportCountryNotice();

    int ViewMode() const { return m_mode.load(); }
    bool RefreshRunning() const { return m_refreshRunning.load(); }

    // DocumentObserver: every update switches to the mode in its hint.
    void OnUpdate(DocumentObserver* sender, long hint, void* hintObject) override;

    void RebuildList();
    void RefreshAll();
    void RefreshSelected();
    void StopRefresh();
    bool FirstSelectedServer(ClanServer& server) const;
    void UpdateDetailPanes() { emit detailPanesUpdate(); }

    // Keys of the selected rows, ascending; the first selected row's key
    // (in view order), or -1.
    std::vector<int> SelectedKeys() const;
    int FirstSelectedKey() const;
    // The view's index of the row with key (invalid when none has it).
    QModelIndex IndexOfKey(int key) const;
    bool SelectKey(int key);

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
    // Adds the app's own server commands after "Launch Game".
    void SetServerMenuExtender(std::function<void(QMenu&)> extend) { m_extendServerMenu = std::move(extend); }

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
    // A refresh worker's calls, on this thread: one finished server, and the
    // end of a job (refreshEnded when it is the running one).
    void OnServersFinished(std::vector<ServerUpdate> updates);
    void OnJobEnded(int job, int exitCode);

signals:
    void tabRequested(int tab); // set the pad's tab without notification
    void commandRequested(int id); // a context-menu command for the frame
    void propertyRequested(int mode); // the record dialog of the first selected row
    void detailPanesUpdate();
    // A refresh of mode's list begins (by hand or automatic).
    void refreshStarted(int mode);
    // A refresh ended (ran out, was stopped or failed), after its last row;
    // once per refresh.
    void refreshEnded();
    // A line for the status bar (the country database could not be used).
    void notice(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

signals:
    void activated(CommandPane* pane);

protected:
    bool SortByClick(int column) override;

private:
    // Fills every row of the mode in one reset (report: the bar shows the
    // fill).
    void Fill(bool report);
    std::vector<RecordListModel::Entry> MemberEntries() const;
    std::vector<RecordListModel::Entry> WarEntries() const;
    std::vector<RecordListModel::Entry> LinkEntries() const;
    std::vector<RecordListModel::Entry> ServerEntries(const ServerList& list);
    void StartRefresh(bool selection, std::vector<int> keys);
    void DeselectKey(int key);
    void OnSelectionChanged();
    ServerList* ModeList() const;

    ClanDocument* m_doc = nullptr;
    ServerFilterProxy* m_proxy;
    RecordListModel* m_model;
    std::shared_ptr<const CountryLookup> m_countries;
    std::atomic<int> m_mode{0};
    std::atomic<bool> m_refreshRunning{false};
    std::unique_ptr<Pinger> m_ping;
    std::function<int()> m_currentTab;
    std::function<void(bool)> m_startRefresh;
    std::function<void(QMenu&)> m_extendServerMenu;
    std::unique_ptr<RefreshTarget> m_target;
    std::unique_ptr<RefreshRunner> m_runner;
    // Server keys by address for m_keysMode; an address listed n more
    // times in one fill has n more keys ("address\nn").
    struct ServerKey {
        int key;
        int fill; // the last fill that gave it out
        int repeats; // further entries with the address in that fill
    };
    std::unordered_map<std::string, ServerKey> m_serverKeys;
    int m_nextServerKey = 0;
    int m_fillCount = 0;
    int m_keysMode = -1;
    std::vector<RefreshRow> m_refreshScope; // rows the running refresh covers
    std::unordered_set<int> m_writtenKeys; // keys it rewrote
    int m_refreshMode = -1;
    int m_refreshJob = 0; // id of the running refresh

    friend class ViewRefreshTarget;
};

} // namespace tarvik::ui
