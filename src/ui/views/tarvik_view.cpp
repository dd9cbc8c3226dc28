/*
 * Fills the main list for the current mode (0 members, 1 wars, 3 links, otherwise servers) and
 * runs refreshes over the server rows. OnUpdate takes a new mode and rebuilds; RefreshAll and
 * RefreshSelected note the keys they cover and start the runner or the m_startRefresh hook. The
 * workers reach the view through ViewRefreshTarget, which moves row calls to the GUI thread and
 * notes each key written, and after StopRefresh the rows left alone can still get their answers.
 * Menu, Return key and double click on a server emit commandRequested, while Run carries out the
 * commands this view handles. A server row's key is its index in the category list, so a change to
 * that list calls for a rebuild.
 */
#include "ui/views/tarvik_view.h"

#include "data/categories.h"
#include "platform/main_frame_link.h"
#include "platform/user_interface.h"
#include "query/qping.h"
#include "query/result_format.h"
#include "query/tk_query.h"
#include "refresh/refresh_runner.h"
#include "refresh/refresh_target.h"
#include "refresh/server_status.h"
#include "ui/frame/main_frame.h"
#include "ui/gui_thread.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

namespace tarvik::ui {

namespace {

// Cell columns of the server modes.
enum { COL_NAME, COL_ADDRESS, COL_PING, COL_IP, COL_PORT, COL_LOCATION, COL_MAP, COL_PLAYERS };

constexpr int kFillPause = 100; // ms between the last row and clearing the bar

} // namespace

// The view as the refresh workers see it: rows are addressed by their keys
// (the server's place in the list), so a sort during a refresh does not
// send answers to the wrong rows. Row calls run on the GUI thread.
class ViewRefreshTarget : public RefreshTarget {
public:
    // Holds only a reference; the view owns this target and has to outlive it.
    explicit ViewRefreshTarget(CTarvikView& view) : m_view(view) {}

    bool MainWindowExists() const override { return CMainFrame::MainWindowExists(); }
    bool RefreshRunning() const override { return m_view.m_refreshRunning.load(); }
    int ViewMode() const override { return m_view.m_mode.load(); }
    CTarvikDoc* Document() override { return m_view.m_doc; }
    TKquery& QueryEngine() override { return *m_view.m_query; }

    std::vector<int> SelectedRows() override
    {
        std::vector<int> keys;
        // Rows are turned into keys within one GUI call, so no sort can come between reading the
        // selection and looking up its keys.
        RunOnGuiThread([&] {
            for (int row : m_view.CListViewEx::SelectedRows())
                keys.push_back(m_view.Model().RowKey(row));
        });
        // The rows may be shown in another order than their keys, so the keys are sorted again
        // here.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    std::string CellText(int key, int column) override
    {
        std::string text;
        // The row is looked up inside the GUI call, since a row number taken earlier could be out
        // of date after a sort. text is captured by reference, so the call must have finished
        // before the return below.
        RunOnGuiThread([&] { text = m_view.Model().CellText(m_view.Model().RowOfKey(key), column); });
        return text;
    }
    void WriteServerRow(int key, const ClanServer& server, int picture) override
    {
        RunOnGuiThread([&] {
            // A key is a place in the list of the mode the refresh began in. In another mode the
            // same key would name a different server, so the answer is dropped.
            if (m_view.m_mode != m_view.m_refreshMode)
                return;
            m_view.WriteServerRow(key, server, picture);
            // ShowUnwrittenAnswers skips the keys noted here.
            m_view.m_writtenKeys.push_back(key);
        });
    }
    void DeselectRow(int key) override
    {
        RunOnGuiThread([&] { m_view.CListViewEx::DeselectRow(m_view.Model().RowOfKey(key)); });
    }

private:
    CTarvikView& m_view;
};

CTarvikView::CTarvikView(QWidget* parent, bool withPing) : CListViewEx(parent), m_query(std::make_unique<TKquery>())
{
    setObjectName(QStringLiteral("mainList"));
    setAccessibleName(QStringLiteral("Main list"));
    if (withPing)
        m_ping = std::make_unique<QPing>();
    m_target = std::make_unique<ViewRefreshTarget>(*this);
    // The runner takes the target by reference, so the target is made first.
    m_runner = std::make_unique<RefreshRunner>(*m_target);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CTarvikView::OnSelectionChanged);
}

CTarvikView::~CTarvikView()
{
    // The workers use this view through m_target, so they are shut down before any member is
    // destroyed.
    ShutdownRefresh();
    if (m_doc)
        m_doc->RemoveObserver(this);
}

RefreshTarget& CTarvikView::Target() { return *m_target; }
RefreshRunner& CTarvikView::Runner() { return *m_runner; }

void CTarvikView::ShutdownRefresh()
{
    // Lowered first, so RefreshRunning already answers false to the workers while the runner shuts
    // down.
    m_refreshRunning = false;
    if (m_runner)
        m_runner->Shutdown();
}

void CTarvikView::SetDocument(CTarvikDoc* doc)
{
    ObserveDocument(this, m_doc, doc);
}

// Null without a document or outside the server modes, so each caller tests the result before
// using it.
CQSlaveDoc* CTarvikView::ModeList() const
{
    if (!m_doc || !IsServerMode(m_mode))
        return nullptr;
    return &m_doc->GetCategoryList(m_mode);
}

// The hint is the new mode. Modes above 3 share tab 4 and mode 2 has its own; 0, 1 and 3 request
// no tab. The unsigned cast turns a negative hint into a large number, which also lands on tab 4.
void CTarvikView::OnUpdate(DocumentObserver*, long hint, void*)
{
    const int mode = int(hint);
    m_mode = mode;
    if (unsigned(mode) > 3)
        emit tabRequested(4);
    else if (mode == 2)
        emit tabRequested(2);
    // m_mode is already the new mode here, so after a change of mode the follow-up of the stopped
    // refresh finds it unlike m_refreshMode and writes nothing.
    StopRefresh();
    RebuildList();
}

void CTarvikView::EmptyList()
{
    // OnSelectionChanged then finds no selected server and leaves m_selectedServer as it was.
    clearSelection();
    Model().RemoveAllRows();
    // The columns must go too, because BuildServerColumns adds nothing while any are left.
    Model().DeleteColumns(10);
    header()->setSortIndicatorShown(false);
}

void CTarvikView::RebuildList()
{
    m_refreshRunning = false;
    EmptyList();
    if (!m_doc)
        return;
    m_doc->ClassifyPainKeep();
    switch (m_mode) {
    case 0: FillMembers(); break;
    case 1: FillWars(); break;
    case 3: FillLinks(); break;
    default:
        m_refreshRunning = true;
        FillServers();
        break;
    }
    // Done after the fill, since the widths are measured from the texts in the rows.
    WidenColumnsToContents();
}

// Members, wars and links are only filled again from the document; a server mode also starts a
// refresh over every row.
void CTarvikView::RefreshAll()
{
    EmptyList();
    if (!m_doc)
        return;
    switch (m_mode) {
    case 0: FillMembers(); return;
    case 1: FillWars(); return;
    case 3: FillLinks(); return;
    default: break;
    }
    // Every server of the list keeps its row while the refresh rewrites
    // them, so servers whose rows the refresh leaves alone do not vanish.
    FillServers(false);
    WidenColumnsToContents();
    m_refreshRunning = true;
    // Mode, written keys and scope are all set before the start, because the first answer may be
    // compared with m_refreshMode and noted in m_writtenKeys at once.
    m_refreshMode = m_mode;
    m_writtenKeys.clear();
    m_refreshScope.clear();
    // The scope holds keys rather than row numbers, so it stays right when the list is sorted
    // during the refresh.
    for (int r = 0; r < Model().rowCount(); ++r)
        m_refreshScope.push_back(Model().RowKey(r));
    // When m_startRefresh is set it replaces the runner; its argument tells whether only selected
    // rows are meant.
    if (m_startRefresh)
        m_startRefresh(false);
    else
        m_runner->Start();
}

// Unlike RefreshAll this keeps the rows and the selection as they are, because the selection
// decides what is refreshed.
void CTarvikView::RefreshSelected()
{
    if (!m_doc || !IsServerMode(m_mode))
        return;
    m_refreshRunning = true;
    m_refreshMode = m_mode;
    m_writtenKeys.clear();
    m_refreshScope.clear();
    const std::vector<int> selected = CListViewEx::SelectedRows();
    // With rows 1 and 3 selected out of five, the scope gets the keys of those two; with nothing
    // selected it gets all five. The binary search needs the selected rows in ascending order.
    for (int r = 0; r < Model().rowCount(); ++r)
        if (selected.empty() || std::binary_search(selected.begin(), selected.end(), r))
            m_refreshScope.push_back(Model().RowKey(r));
    if (m_startRefresh)
        m_startRefresh(!selected.empty());
    else
        m_runner->Start();
}

// Writes the list's current answer into rows that the refresh covered but did not write, provided
// their status picture is 0 and the row still exists.
void CTarvikView::ShowUnwrittenAnswers()
{
    CQSlaveDoc* list = ModeList();
    if (!list || m_mode != m_refreshMode)
        return;
    // Keys were noted in the order the answers came, and the binary search below needs them
    // sorted. With scope 0, 1, 2 and written keys 2, 0 only key 1 is left to look at.
    std::sort(m_writtenKeys.begin(), m_writtenKeys.end());
    for (int key : m_refreshScope) {
        // The list may have become shorter since the scope was noted, so a key past its end is
        // skipped before GetServer.
        if (std::binary_search(m_writtenKeys.begin(), m_writtenKeys.end(), key) || key >= list->GetServerCount())
            continue;
        const ClanServer server = list->GetServer(key);
        if (StatusPicture(server) == 0 && Model().RowOfKey(key) >= 0)
            WriteServerRow(key, server, 0);
    }
    // Emptied so that a later StopRefresh finds no scope and starts no second follow-up.
    m_refreshScope.clear();
    m_writtenKeys.clear();
}

void CTarvikView::StopRefresh()
{
    // The exchange reads and clears the flag in one step, so of several calls only the first sees
    // a running refresh.
    const bool wasRunning = m_refreshRunning.exchange(false);
    if (!wasRunning || m_refreshScope.empty())
        return;
    // Left to the event loop, so the caller does not wait. 100 tries at 20 ms give the worker
    // about two seconds to leave, and with this as context the timer is dropped if the view is
    // destroyed.
    QTimer::singleShot(0, this, [this] { AfterRefreshEnded(100); });
}

// A refresh that ran to its end leaves its worker with exit code 0 a moment
// after it ended the refresh; then the rows it left alone get their answers.
void CTarvikView::AfterRefreshEnded(int triesLeft)
{
    // Asks again later instead of waiting here: a blocked GUI thread could not serve the row calls
    // that a worker may still have to finish.
    if (m_runner->Running()) {
        if (triesLeft > 0)
            QTimer::singleShot(20, this, [this, triesLeft] { AfterRefreshEnded(triesLeft - 1); });
        return;
    }
    // After any other exit code the rows stay as they are, and the next refresh replaces the scope
    // and the written keys.
    if (m_runner->LastExitCode() == 0)
        ShowUnwrittenAnswers();
}

void CTarvikView::FillMembers()
{
    // The blanks at the end make the column wider, since its width comes from the header text;
    // PrintList trims them off.
    AppendColumn("Quake NIC   ");
    AppendColumn("Rank                              ");
    AppendColumn("Spotted on following servers                 ");
    for (int i = 0; i < m_doc->GetMemberCount(); ++i) {
        ClanMember member = m_doc->GetMember(i);
        std::string spotted;
        const std::string nick = Trimmed(LowerCase(member.m_strName));
        if (m_doc->FindServersWithPlayer(nick) > 0) {
            // The matches are read from the search results list straight after the search, before
            // the next member's search. Servers at a and b give "[ a ] [ b ] ".
            const auto found = m_doc->GetCategoryList(ID_SEARCH_RESULTS).Servers();
            for (const auto& server : found)
                spotted += "[ " + server.m_strAddress + " ] ";
        }
        member.m_strSpare = spotted;
        // Picture 6 marks a member found on some server, 5 one found nowhere. The key is the
        // member's index in the document.
        const int row = Model().InsertRow(i, member.m_strName, spotted.empty() ? 5 : 6, i);
        Model().SetCellText(row, 1, member.m_strRank);
        Model().SetCellText(row, 2, spotted);
    }
}

void CTarvikView::FillWars()
{
    AppendColumn("Num    ", Qt::AlignLeft, SortAs::Number);
    AppendColumn("Enemy Clan");
    AppendColumn("Enemy Frag", Qt::AlignLeft, SortAs::Number);
    AppendColumn("Home Frag", Qt::AlignLeft, SortAs::Number);
    AppendColumn("Result");
    AppendColumn("Game Type");
    AppendColumn("Level  ");
    AppendColumn("Setting");
    for (int i = 0; i < m_doc->GetWarCount(); ++i) {
        const ClanWar war = m_doc->GetWar(i);
        // The picture follows the frags: 7 enemy against 10 home frags gives 2, a draw gives 3,
        // and more enemy than home frags gives 1.
        const int picture = war.m_nEnemyFrags < war.m_nHomeFrags ? 2 : war.m_nEnemyFrags == war.m_nHomeFrags ? 3 : 1;
        const int row = Model().InsertRow(i, std::to_string(war.m_nNumber), picture, i);
        Model().SetCellText(row, 1, war.m_strEnemy);
        Model().SetCellText(row, 2, std::to_string(war.m_nEnemyFrags));
        Model().SetCellText(row, 3, std::to_string(war.m_nHomeFrags));
        Model().SetCellText(row, 4, war.ResultText());
        Model().SetCellText(row, 5, war.m_strGameType);
        Model().SetCellText(row, 6, war.m_strLevel);
        Model().SetCellText(row, 7, war.m_strSetting);
    }
}

void CTarvikView::FillLinks()
{
    AppendColumn("Web Name                    ");
    AppendColumn("HTTP Link                                                   ");
    for (int i = 0; i < m_doc->GetLinkCount(); ++i) {
        const ClanLink link = m_doc->GetLink(i);
        const int row = Model().InsertRow(i, link.m_strName, 4, i);
        // OpenSelectedLink and DeleteSelected read the address back from this column, so it has to
        // hold the link's full text.
        Model().SetCellText(row, 1, link.m_strUrl);
    }
}

void CTarvikView::BuildServerColumns()
{
    // Columns that are already there are kept, so a second fill does not double them.
    if (Model().columnCount() > 0)
        return;
    // The order must match the COL_ values, which are used as column numbers when cells are
    // written and read.
    AppendColumn("Server Name             ");
    AppendColumn("Server Addr             ");
    AppendColumn("Ping    ", Qt::AlignLeft, SortAs::Number);
    AppendColumn("IP Addr                 ");
    AppendColumn("Port      ", Qt::AlignLeft, SortAs::Number);
    AppendColumn("Location  ");
    AppendColumn("Map  ");
    AppendColumn("Players", Qt::AlignLeft, SortAs::Number);
}

// Rewrites the key's row in place when its IP cell has text; otherwise it makes the row anew, at
// the same place if it existed. Returns the row number, which holds only until rows are next
// sorted, inserted or removed.
int CTarvikView::WriteServerRow(int key, const ClanServer& server, int picture)
{
    int row = Model().RowOfKey(key);
    if (row >= 0 && !Model().CellText(row, COL_IP).empty()) {
        Model().ReplaceCellText(row, COL_NAME, server.m_strName);
        Model().ReplaceCellText(row, COL_ADDRESS, server.m_strAddress);
        Model().ReplaceCellText(row, COL_PING, PingText(server.m_nPing));
        Model().ReplaceCellText(row, COL_IP, server.m_strIP);
        Model().ReplaceCellText(row, COL_PORT, server.m_strPort);
        Model().ReplaceCellText(row, COL_LOCATION, server.m_strLocation);
        Model().ReplaceCellText(row, COL_MAP, server.m_strMap);
        Model().ReplaceCellText(row, COL_PLAYERS, server.m_strPlayers);
    } else {
        // Keep the rows in list order: a new row goes before the first row
        // with a larger key.
        int at = Model().rowCount();
        if (row >= 0) {
            // The row is taken out and inserted again at the same number, so its neighbours keep
            // their places.
            Model().RemoveRow(row);
            at = row;
        } else {
            // With keys 0, 1 and 4 shown, a new key 3 goes in at row 2, before key 4; a key larger
            // than all others goes to the end.
            for (int r = 0; r < Model().rowCount(); ++r)
                if (Model().RowKey(r) > key) {
                    at = r;
                    break;
                }
        }
        row = Model().InsertRow(at, server.m_strName, picture, key);
        Model().SetCellText(row, COL_ADDRESS, server.m_strAddress);
        Model().SetCellText(row, COL_PING, PingText(server.m_nPing));
        Model().SetCellText(row, COL_IP, server.m_strIP);
        Model().SetCellText(row, COL_PORT, server.m_strPort);
        Model().SetCellText(row, COL_LOCATION, server.m_strLocation);
        // A new row with a ping of 9000 or more keeps its map and players cells empty, while a row
        // rewritten in place gets both whatever the ping.
        if (server.m_nPing < 9000) {
            Model().SetCellText(row, COL_MAP, server.m_strMap);
            Model().SetCellText(row, COL_PLAYERS, server.m_strPlayers);
        }
    }
    // Needed for a row rewritten in place, whose picture has not been touched so far.
    Model().SetRowPicture(row, picture);
    return row;
}

int CTarvikView::StatusPicture(const ClanServer& server) const
{
    // Without a document the status is judged against an empty list of strings.
    return m_doc ? ServerStatusPicture(*m_doc, server) : ServerStatusPicture(std::vector<std::string>{}, server);
}

// With report false the frame's status and progress are left alone; RefreshAll fills that way
// before it starts the runner.
void CTarvikView::FillServers(bool report)
{
    BuildServerColumns();
    CQSlaveDoc* list = ModeList();
    if (!list)
        return;
    const std::vector<ClanServer> servers = list->Servers();
    MainFrameLink* frame = report ? MainFrame() : nullptr;
    if (frame)
        frame->SetStepCount(unsigned(servers.size()));
    for (std::size_t i = 0; i < servers.size(); ++i) {
        if (frame)
            frame->ShowStatus("");
        // The index in the list becomes the row's key, which is what lets a refresh find the
        // server again by key.
        WriteServerRow(int(i), servers[i], StatusPicture(servers[i]));
    }
    if (frame) {
        frame->SetProgressPos(int(servers.size()));
        // The bar shows its end for a moment, without holding up the window.
        QTimer::singleShot(kFillPause, this, [] {
            // The frame is asked for again, because it may be gone by the time the timer fires.
            if (MainFrameLink* f = MainFrame())
                f->ClearStatus();
        });
    }
}

// Finds the server by the IP and port shown in the row, not by its key. On false the caller's
// server is left unchanged.
bool CTarvikView::FirstSelectedServer(ClanServer& server) const
{
    const int row = FirstSelectedRow();
    const CQSlaveDoc* list = ModeList();
    if (row < 0 || !list)
        return false;
    const int at = list->FindServer(Model().CellText(row, COL_IP), Model().CellText(row, COL_PORT));
    if (at < 0)
        return false;
    server = list->GetServer(at);
    return true;
}

void CTarvikView::OnSelectionChanged()
{
    if (!m_doc)
        return;
    ClanServer server;
    // When no server is found the document keeps the one selected last; the detail panes are
    // updated either way.
    if (FirstSelectedServer(server))
        m_doc->m_selectedServer = server;
    UpdateDetailPanes();
}

void CTarvikView::DeleteSelected(int tab)
{
    if (!m_doc)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Read every row first: the rows stay as they are until the rebuild.
    for (int row : rows) {
        m_doc->SetModifiedFlag();
        switch (tab) {
        // Each kind is removed by what its cells show: a member by name, a war by number, a link
        // by address, a server by IP and port. Removing one therefore does not shift the identity
        // of the next, as indexes would.
        case 0: m_doc->RemoveMember(Model().CellText(row, 0)); break;
        case 1: m_doc->RemoveWar(std::atoi(Model().CellText(row, 0).c_str())); break;
        case 3: m_doc->RemoveLink(Model().CellText(row, 1)); break;
        default:
            if (CQSlaveDoc* list = ModeList())
                list->RemoveServer(Model().CellText(row, COL_IP), Model().CellText(row, COL_PORT));
            break;
        }
    }
    const int next = rows.front();
    RebuildList();
    // The row that took the place of the first deleted one is selected, so
    // Delete can be pressed again.
    if (Model().rowCount() > 0) {
        // If rows 3 and 4 of five were deleted, three remain and min(3, 2) selects row 2, the new
        // last one.
        const int row = std::min(next, Model().rowCount() - 1);
        setCurrentIndex(Model().index(row, 0));
    }
}

void CTarvikView::AddSelectedToFrequent()
{
    ClanServer server;
    if (m_doc && FirstSelectedServer(server))
        m_doc->GetCategoryList(ID_FREQUENT).AddServer(server);
}

void CTarvikView::OpenSelectedLink()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    const std::string url = Model().CellText(row, 1);
    if (!url.empty())
        UI().OpenUrl(url);
}

void CTarvikView::PrintList()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    // Headers and cells are escaped, so a "<" or "&" in a name prints as text and cannot break the
    // table.
    for (int c = 0; c < Model().columnCount(); ++c)
        html += QStringLiteral("<th align=\"left\">%1</th>").arg(Latin1(Model().HeaderText(c)).trimmed().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < Model().rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < Model().columnCount(); ++c)
            html += QStringLiteral("<td>%1</td>").arg(Latin1(Model().CellText(r, c)).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setHtml(html);
    document.print(&printer);
}

// The menu also offers add, delete and launch, which are not listed here: they leave only as
// commandRequested, for a receiver to carry out.
bool CTarvikView::Handles(int id) const
{
    switch (id) {
    case ID_REFRESH_ALL:
    case ID_UPDATE_SELECTED:
    case ID_ADD_TO_FREQUENT:
    case ID_PROPERTY:
    case ID_SELECT_ALL:
    case ID_FILE_PRINT:
        return true;
    default:
        return false;
    }
}

// Ids that Handles refuses also get true, so the answer means something only for an id that
// Handles accepts.
bool CTarvikView::IsEnabled(int id) const
{
    switch (id) {
    case ID_UPDATE_SELECTED:
    case ID_ADD_TO_FREQUENT:
        return IsServerMode(m_mode);
    default:
        return true;
    }
}

void CTarvikView::Run(int id)
{
    switch (id) {
    case ID_REFRESH_ALL: RefreshAll(); break;
    case ID_UPDATE_SELECTED: RefreshSelected(); break;
    case ID_ADD_TO_FREQUENT: AddSelectedToFrequent(); break;
    case ID_PROPERTY:
        // Without a selected row there is nothing to show properties of, so no request goes out.
        if (FirstSelectedRow() >= 0)
            emit propertyRequested(m_mode);
        break;
    case ID_SELECT_ALL: SelectAllRows(); break;
    case ID_FILE_PRINT: PrintList(); break;
    default: break;
    }
}

QMenu* CTarvikView::BuildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [this, menu](const char* text, int id) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        // The action emits the id instead of calling Run, so commands handled here and elsewhere
        // take the same way. The id is captured by value because add has returned long before the
        // click.
        connect(action, &QAction::triggered, this, [this, id] { emit commandRequested(id); });
    };
    add("Refresh View", ID_REFRESH_ALL);
    menu->addSeparator();
    // Read once, so both tests below judge the same mode.
    const int mode = m_mode;
    if (unsigned(mode) > 3) {
        add("Add to Frequent Server List", ID_ADD_TO_FREQUENT);
        add("Del Selected", ID_EDIT_DEL);
        menu->addSeparator();
        add("Update Selected", ID_UPDATE_SELECTED);
        add("Launch Game", ID_LAUNCH);
    } else if (mode == 2) {
        add("Add Item", ID_EDIT_ADD);
        add("Del Selected", ID_EDIT_DEL);
        menu->addSeparator();
        add("Update Selected", ID_UPDATE_SELECTED);
        add("Launch Game", ID_LAUNCH);
    } else {
        add("Add Item", ID_EDIT_ADD);
        add("Del Selected", ID_EDIT_DEL);
    }
    menu->addSeparator();
    add("Property", ID_PROPERTY);
    return menu;
}

void CTarvikView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    // A menu opened from the keyboard has no useful mouse position, so it appears near the view's
    // top left corner.
    if (event->reason() == QContextMenuEvent::Keyboard)
        at = mapToGlobal(QPoint(5, 5));
    QMenu* menu = BuildContextMenu(this);
    // popup returns at once, so the menu lives on the heap and deletes itself on closing;
    // otherwise each one would stay until the view is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

void CTarvikView::keyPressEvent(QKeyEvent* event)
{
    // A plain Return asks for the properties and is not passed on; with Shift or Ctrl it goes to
    // the base class like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        emit commandRequested(ID_PROPERTY);
        return;
    }
    CListViewEx::keyPressEvent(event);
}

void CTarvikView::mouseDoubleClickEvent(QMouseEvent* event)
{
    CListViewEx::mouseDoubleClickEvent(event);
    // A double click on the empty area hits no row and does nothing more.
    if (!indexAt(event->position().toPoint()).isValid())
        return;
    switch (m_mode) {
    case 0:
        emit propertyRequested(m_mode);
        // A directly connected slot has finished when emit returns, so the rebuilt rows show what
        // it changed in the members.
        RebuildList();
        break;
    case 1: emit propertyRequested(m_mode); break;
    case 3: OpenSelectedLink(); break;
    default: emit commandRequested(ID_LAUNCH); break;
    }
}

void CTarvikView::focusInEvent(QFocusEvent* event)
{
    CListViewEx::focusInEvent(event);
    // Tells the receiver which view now has the focus, after the base class has dealt with the
    // event.
    emit activated(this);
}

} // namespace tarvik::ui
