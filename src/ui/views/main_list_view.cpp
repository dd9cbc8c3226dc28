/*
 * Shows members, wars, links or servers of the clan document, depending on the mode, and runs
 * refreshes over the server rows. A document update sets the mode and rebuilds: Fill makes keyed
 * entries from the document and resets the record model, which the view shows through a filter
 * proxy. A refresh takes the keys and addresses once, hands them to the runner, and gets its
 * results back in OnServersFinished and OnJobEnded. Rows are tracked by key throughout, since
 * sorting and filtering move row numbers. The job number, the mode of the refresh and the running
 * flag together decide whether a late result still counts.
 */
#include "ui/views/main_list_view.h"

#include "data/categories.h"
#include "platform/main_frame_link.h"
#include "platform/user_interface.h"
#include "query/country_lookup.h"
#include "query/pinger.h"
#include "query/result_format.h"
#include "refresh/refresh_runner.h"
#include "refresh/refresh_target.h"
#include "refresh/server_status.h"
#include "ui/base/gui_thread.h"
#include "ui/views/list_printing.h"
#include "ui/views/quake_name_delegate.h"
#include "ui/views/server_filter_proxy.h"
#include "ui/views/view_refresh_target.h"

#include <QAbstractProxyModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tarvik::ui {

namespace {

constexpr int kFillPause = 100; // ms between the last row and clearing the bar
constexpr int kWidenDelayMs = 40; // ms between the refill of a refresh and widening its columns

} // namespace

// The proxy has to exist before the base class is built, so it is created in the base initializer
// and fetched back through model(). Only in the body can it get this view as its parent and the
// record model as its source.
MainListView::MainListView(QWidget* parent, bool withPing)
    : RecordListView(parent, new ServerFilterProxy()),
      m_proxy(static_cast<ServerFilterProxy*>(model())),
      m_model(new RecordListModel(this))
{
    m_proxy->setParent(this);
    m_proxy->SetRecords(m_model);
    // Server names and maps in the game's colours.
    auto* names = new QuakeNameDelegate(this);
    setItemDelegateForColumn(kServerNameColumn, names);
    setItemDelegateForColumn(kMapColumn, names);
    setObjectName(QStringLiteral("mainList"));
    setAccessibleName(QStringLiteral("Main list"));
    if (withPing)
        m_ping = std::make_unique<Pinger>();
    m_target = std::make_unique<ViewRefreshTarget>(*this);
    m_runner = std::make_unique<RefreshRunner>(*m_target);
    // A Qt view gets a new selection model with each setModel call, so this connection holds only
    // for the model set above.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainListView::OnSelectionChanged);
}

MainListView::~MainListView()
{
    // The refresh is shut down before any member goes away, because the runner works on m_target,
    // which in turn refers to this view.
    ShutdownRefresh();
    if (m_doc)
        m_doc->RemoveObserver(this);
}

RefreshTarget& MainListView::Target()
{
    return *m_target;
}
RefreshRunner& MainListView::Runner()
{
    return *m_runner;
}

void MainListView::ShutdownRefresh()
{
    // The flag is lowered first, so results that still arrive are dropped by OnServersFinished.
    m_refreshRunning = false;
    if (m_runner)
        m_runner->Shutdown();
}

void MainListView::SetCountries(std::shared_ptr<const CountryLookup> countries)
{
    m_countries = std::move(countries);
    m_model->SetCountries(m_countries);
    ReportCountryNotice();
}

// Lookups can leave a message at any time, so this is called after each step that may have caused
// some: setting the countries, a fill and the end of a refresh. An empty message emits nothing.
void MainListView::ReportCountryNotice()
{
    if (!m_countries)
        return;
    const std::string text = m_countries->TakeMessage();
    if (!text.empty())
        emit notice(QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
}

void MainListView::SetDocument(ClanDocument* doc)
{
    ObserveDocument(this, m_doc, doc);
}

// Null without a document or outside the server modes, so callers have to test the result before
// using it.
ServerList* MainListView::ModeList() const
{
    if (!m_doc || !IsServerMode(m_mode))
        return nullptr;
    return &m_doc->GetCategoryList(m_mode);
}

void MainListView::OnUpdate(DocumentObserver*, long hint, void*)
{
    const int mode = int(hint);
    m_mode = mode;
    // The unsigned comparison catches two cases at once: modes above kLinksMode and negative ones,
    // since -1 turns into the largest unsigned value. Both count as server category modes here.
    if (unsigned(mode) > unsigned(kLinksMode))
        emit tabRequested(4);
    else if (mode == kFrequentMode)
        emit tabRequested(2);
    StopRefresh();
    RebuildList();
}

// Keys, selection.

QModelIndex MainListView::IndexOfKey(int key) const
{
    // Turns a key into an index of the model the view shows, not of m_model. The result is invalid
    // when the key has no row or the proxy hides that row, so callers check isValid first.
    const int row = m_model->RowOfKey(key);
    if (row < 0)
        return {};
    const QModelIndex source = m_model->index(row, 0);
    // A proxy (a filter bar) may sit between the records and the view.
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(model()))
        return proxy->mapFromSource(source);
    return source;
}

std::vector<int> MainListView::SelectedKeys() const
{
    std::vector<int> keys;
    if (!selectionModel())
        return keys;
    for (const auto& index : selectionModel()->selectedRows())
        keys.push_back(index.data(RecordListModel::KeyRole).toInt());
    // The selection comes in no order to rely on, so the keys are returned ascending, whatever the
    // list is sorted by.
    std::sort(keys.begin(), keys.end());
    return keys;
}

int MainListView::FirstSelectedKey() const
{
    const int row = FirstSelectedRow();
    return row < 0 ? -1 : model()->index(row, 0).data(RecordListModel::KeyRole).toInt();
}

bool MainListView::SelectKey(int key)
{
    const QModelIndex index = IndexOfKey(key);
    if (!index.isValid())
        return false;
    // Select without Clear adds the row to the current selection, so several keys can be selected
    // one after another.
    selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

void MainListView::DeselectKey(int key)
{
    // Most answered rows are not selected: nothing to do for them.
    if (!selectionModel()->hasSelection())
        return;
    const QModelIndex index = IndexOfKey(key);
    if (index.isValid() && selectionModel()->isRowSelected(index.row(), index.parent()))
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

bool MainListView::SortByClick(int column)
{
    m_model->SortByClick(column);
    return m_model->SortAscending();
}

// Filling.

std::vector<RecordListModel::Entry> MainListView::MemberEntries() const
{
    std::vector<RecordListModel::Entry> entries;
    // Members, wars and links use their index in the document as key, so such a key is good only
    // until the next fill.
    for (int i = 0; i < m_doc->GetMemberCount(); ++i) {
        const ClanMember member = m_doc->GetMember(i);
        std::string spotted;
        const std::string nick = Trimmed(LowerCase(member.m_strName));
        if (m_doc->FindServersWithPlayer(nick) > 0) {
            // The hits are read from the search results list right after the search for this
            // member, before the next member's search runs.
            const auto found = m_doc->GetCategoryList(ID_SEARCH_RESULTS).Servers();
            for (const auto& server : found)
                spotted += "[ " + server.m_strAddress + " ] ";
        }
        // Worked out before the next line moves the spotted text away; afterwards the string could
        // no longer be tested.
        const int picture = spotted.empty() ? 5 : 6;
        entries.push_back({i, MemberRow{member.m_strName, member.m_strRank, std::move(spotted), picture}});
    }
    return entries;
}

std::vector<RecordListModel::Entry> MainListView::WarEntries() const
{
    std::vector<RecordListModel::Entry> entries;
    for (int i = 0; i < m_doc->GetWarCount(); ++i)
        entries.push_back({i, WarRow{m_doc->GetWar(i)}});
    return entries;
}

std::vector<RecordListModel::Entry> MainListView::LinkEntries() const
{
    std::vector<RecordListModel::Entry> entries;
    for (int i = 0; i < m_doc->GetLinkCount(); ++i) {
        const ClanLink link = m_doc->GetLink(i);
        entries.push_back({i, LinkRow{link.m_strName, link.m_strUrl}});
    }
    return entries;
}

// Gives each server a key that stays the same over refills of one mode, so results of a running
// refresh still find their rows after a rebuild. The map remembers the key by address; the fill
// count tells whether an address was already met in this pass. The caller makes sure that m_doc is
// set.
std::vector<RecordListModel::Entry> MainListView::ServerEntries(const ServerList& list)
{
    // A new mode forgets the addresses but m_nextServerKey runs on, so a key from the former mode
    // is not handed to a server of the new one.
    if (m_keysMode != m_mode) {
        m_serverKeys.clear();
        m_keysMode = m_mode;
    }
    ++m_fillCount;
    const std::vector<std::string> nicknames = MemberNicknames(*m_doc);
    std::vector<RecordListModel::Entry> entries;
    std::string id;
    // The rows are made from the stored servers in place, not from a copy
    // of the whole list with its players and rules.
    std::lock_guard lock(list.Lock());
    const std::size_t count = std::size_t(list.GetServerCount());
    m_serverKeys.reserve(count);
    entries.reserve(count);
    list.ForEachServer([&](const ClanServer& server) {
        EndpointKey(server.m_strIP, server.m_strPort, id);
        auto [it, added] = m_serverKeys.try_emplace(id, ServerKey{m_nextServerKey, 0, 0});
        if (added)
            ++m_nextServerKey;
        int key = it->second.key;
        // For an address listed three times, the first entry uses the plain id, the second the id
        // with "\n1" and the third with "\n2". Each id has its own map entry, so the repeats keep
        // their keys on the next fill too, as long as their order holds.
        if (it->second.fill == m_fillCount) {
            // The address is listed again: each further entry has a key of
            // its own, by how many came before it.
            id += '\n' + std::to_string(++it->second.repeats);
            const auto [again, addedAgain] = m_serverKeys.try_emplace(id, ServerKey{m_nextServerKey, 0, 0});
            if (addedAgain)
                ++m_nextServerKey;
            key = again->second.key;
        } else {
            it->second.fill = m_fillCount;
            it->second.repeats = 0;
        }
        entries.push_back({key, ServerRow::Of(server, ServerStatusPicture(nicknames, server))});
    });
    return entries;
}

// Replaces all rows with those of the current mode. With report set, the number of servers is also
// shown in the progress bar; RefreshAll passes false because the refresh moves the bar itself.
void MainListView::Fill(bool report)
{
    clearSelection();
    header()->setSortIndicatorShown(false);
    if (!m_doc) {
        m_model->Clear();
        return;
    }
    const ListColumns columns = ColumnsOfMode(m_mode);
    switch (columns) {
    case ListColumns::Members: m_model->Reset(columns, MemberEntries()); break;
    case ListColumns::Wars: m_model->Reset(columns, WarEntries()); break;
    case ListColumns::Links: m_model->Reset(columns, LinkEntries()); break;
    case ListColumns::Servers: {
        const ServerList* list = ModeList();
        std::vector<RecordListModel::Entry> entries;
        if (list)
            entries = ServerEntries(*list);
        // Counted before the entries are moved into the model, as the vector cannot be relied on
        // afterwards.
        const std::size_t count = entries.size();
        m_model->Reset(columns, std::move(entries));
        // The bar shows the fill at its end for a moment, without holding up
        // the window.
        MainFrameLink* frame = report && list ? MainFrame() : nullptr;
        if (frame) {
            frame->SetStepCount(unsigned(count));
            if (count > 0)
                frame->ShowStatus("");
            frame->SetProgressPos(int(count));
            // With this view as context the timer does not fire once the view is destroyed. The
            // frame is asked for again inside, since it may be gone by then.
            QTimer::singleShot(kFillPause, this, [] {
                if (MainFrameLink* f = MainFrame())
                    f->ClearStatus();
            });
        }
        break;
    }
    case ListColumns::None: m_model->Clear(); break;
    }
    // A database found damaged by this fill's lookups says so now.
    ReportCountryNotice();
    SizeColumnsToHeaders();
}

void MainListView::RebuildList()
{
    if (m_doc)
        m_doc->ClassifyPainKeep();
    Fill(true);
    // Set once, after the fill: a refresh of this mode that is still
    // running (a Delete rebuilds the list) never sees it cleared for a
    // moment and stops.
    m_refreshRunning = m_doc && IsServerMode(m_mode);
    if (m_doc)
        WidenColumnsToContents();
}

// Refreshing.

void MainListView::RefreshAll()
{
    // Starts from a fresh fill, which also drops the selection, so the refresh covers the whole
    // list.
    Fill(false);
    if (!m_doc || !IsServerMode(m_mode))
        return;
    // Every server of the list keeps its row while the refresh rewrites
    // them, so servers whose rows the refresh leaves alone do not vanish.
    // The columns are widened a moment later, after the window has drawn
    // the refilled list: both at once would hold it up for twice as long.
    QTimer::singleShot(kWidenDelayMs, this, [this] {
        if (m_doc && IsServerMode(m_mode))
            WidenColumnsToContents();
    });
    std::vector<int> keys;
    keys.reserve(std::size_t(m_model->rowCount()));
    // The keys come from the record model, not from the proxy, so servers hidden by a filter are
    // refreshed as well.
    for (int r = 0; r < m_model->rowCount(); ++r)
        keys.push_back(m_model->RowKey(r));
    StartRefresh(false, std::move(keys));
}

void MainListView::RefreshSelected()
{
    if (!m_doc || !IsServerMode(m_mode))
        return;
    std::vector<int> keys = SelectedKeys();
    // Without a selection every record is asked, and the job is started as a full one. Unlike
    // RefreshAll, the rows are not refilled first.
    const bool selection = !keys.empty();
    if (!selection)
        for (int r = 0; r < m_model->rowCount(); ++r)
            keys.push_back(m_model->RowKey(r));
    StartRefresh(selection, std::move(keys));
}

// The rows are taken here, once: the workers never read the view.
void MainListView::StartRefresh(bool selection, std::vector<int> keys)
{
    // Servers are keyed in list order, so ascending keys ask them in the
    // order of the list.
    std::sort(keys.begin(), keys.end());
    m_refreshRunning = true;
    m_refreshMode = m_mode;
    // A new number makes the results of any earlier job stale: OnServersFinished and OnJobEnded
    // compare against it and ignore the rest.
    ++m_refreshJob;
    m_writtenKeys.clear();
    m_refreshScope.clear();
    m_refreshScope.reserve(keys.size());
    // get_if accepts a null pointer and returns null, so a key without a record, or one whose
    // record is not a server, is left out of the scope.
    for (int key : keys)
        if (const auto* server = std::get_if<ServerRow>(m_model->RecordOfKey(key)))
            m_refreshScope.push_back({key, server->ip, server->port});
    emit refreshStarted(m_mode);
    // When this hook is set it takes the place of the runner. It is called after the job number,
    // mode and scope are in place, so results can be reported just as for a real run.
    if (m_startRefresh) {
        m_startRefresh(selection);
        return;
    }
    // The job carries its own rows, nicknames and settings, so a later change in the view does not
    // reach it. The nicknames need a document, which both callers have checked.
    RefreshJob job;
    job.id = m_refreshJob;
    job.selection = selection;
    job.rows = m_refreshScope;
    job.mode = m_mode;
    job.nicknames = MemberNicknames(*m_doc);
    job.settings = RefreshSettings::Load();
    m_runner->Start(std::move(job));
}

// Applies a batch of results. Rows are queued one by one, while the status line and the bar are
// set once at the end: progress values 5, -1 and 7 move the bar straight to 7, as a negative value
// means no report.
void MainListView::OnServersFinished(std::vector<ServerUpdate> updates)
{
    // The status line and the bar show where the batch ended.
    std::string status;
    bool named = false;
    int progress = -1;
    for (ServerUpdate& u : updates) {
        // What lands after the mode changed, the toggle was cleared or a
        // newer refresh began is dropped here, on the thread that changes
        // them.
        if (u.job != m_refreshJob || m_mode != m_refreshMode || !m_refreshRunning)
            continue;
        if (!u.statuses.empty()) {
            status = std::move(u.statuses.back());
            named = true;
        }
        if (u.progress >= 0)
            progress = u.progress;
        if (u.write) {
            // Remembered so that ShowUnwrittenAnswers can tell the rows that this refresh left
            // alone.
            m_writtenKeys.insert(u.key);
            m_model->QueueServerRow(u.key, std::move(u.row));
        }
        if (u.deselect)
            DeselectKey(u.key);
    }
    if (MainFrameLink* frame = MainFrame()) {
        if (named)
            frame->ShowStatus(status);
        if (progress >= 0)
            frame->SetProgressPos(progress);
    }
}

void MainListView::OnJobEnded(int job, int exitCode)
{
    if (job != m_refreshJob)
        return; // a job that a newer one replaced
    // The order matters: queued rows go in first, then the unwritten rows are looked at, and only
    // then are the scope and the written keys cleared, because that lookup reads both. It is
    // skipped when the exit code is not 0.
    m_model->FlushPending();
    if (exitCode == 0)
        ShowUnwrittenAnswers();
    m_refreshScope.clear();
    m_writtenKeys.clear();
    ReportCountryNotice();
    emit refreshEnded();
}

// Goes over the servers of the refresh that got no row write and redraws those whose stored state
// now gives the quiet picture. Rows that have left the list or the model meanwhile are passed
// over, and nothing happens if the mode has changed since the start.
void MainListView::ShowUnwrittenAnswers()
{
    ServerList* list = ModeList();
    if (!list || m_mode != m_refreshMode)
        return;
    // Only the rows the refresh left alone are looked up (by the list's
    // address index), so the end of a large refresh copies no whole list.
    std::lock_guard lock(list->Lock());
    for (const RefreshRow& row : m_refreshScope) {
        if (m_writtenKeys.count(row.key) || m_model->RowOfKey(row.key) < 0)
            continue;
        const int pos = list->FindServer(row.ip, row.port);
        if (pos < 0)
            continue;
        const ClanServer server = list->GetServer(pos);
        if (StatusPicture(server) == kPictureQuiet)
            m_model->QueueServerRow(row.key, ServerRow::Of(server, kPictureQuiet));
    }
    m_model->FlushPending();
}

void MainListView::StopRefresh()
{
    // Only lowers the flag; the runner is not told here. Results that arrive while it is down are
    // dropped in OnServersFinished.
    m_refreshRunning = false;
}

int MainListView::StatusPicture(const ClanServer& server) const
{
    // Without a document there are no member names to compare, so an empty list stands in for
    // them.
    return m_doc ? ServerStatusPicture(*m_doc, server) : ServerStatusPicture(std::vector<std::string>{}, server);
}

// Commands.

bool MainListView::FirstSelectedServer(ClanServer& server) const
{
    // The row holds only what is shown, so the full server is looked up by address and copied
    // while the list is locked. On false, which covers no selection, another record kind or a
    // server already removed, the output is left untouched.
    const auto* row = std::get_if<ServerRow>(m_model->RecordOfKey(FirstSelectedKey()));
    const ServerList* list = ModeList();
    if (!row || !list)
        return false;
    std::lock_guard lock(list->Lock());
    const int at = list->FindServer(row->ip, row->port);
    if (at < 0)
        return false;
    server = list->GetServer(at);
    return true;
}

void MainListView::OnSelectionChanged()
{
    if (!m_doc)
        return;
    ClanServer server;
    // When no server is selected, the document keeps the last one chosen, but the detail panes are
    // still updated.
    if (FirstSelectedServer(server))
        m_doc->m_selectedServer = server;
    UpdateDetailPanes();
}

// The tab says which kind is to be deleted: 0 members, 1 wars, 3 links, anything else servers. A
// record of another kind is not removed. Members go by name, wars by number, links by URL and
// servers by address, so removing one does not shift the others as indexes would.
void MainListView::DeleteSelected(int tab)
{
    if (!m_doc)
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Take every record first: the rows stay as they are until the rebuild.
    std::vector<ListRecord> records;
    for (int row : rows)
        if (const ListRecord* record =
                m_model->RecordOfKey(model()->index(row, 0).data(RecordListModel::KeyRole).toInt()))
            records.push_back(*record);
    for (const ListRecord& record : records) {
        m_doc->SetModifiedFlag();
        if (tab == 0) {
            if (const auto* m = std::get_if<MemberRow>(&record))
                m_doc->RemoveMember(m->name);
        } else if (tab == 1) {
            if (const auto* w = std::get_if<WarRow>(&record))
                m_doc->RemoveWar(w->war.m_nNumber);
        } else if (tab == 3) {
            if (const auto* l = std::get_if<LinkRow>(&record))
                m_doc->RemoveLink(l->url);
        } else if (const auto* server = std::get_if<ServerRow>(&record)) {
            if (ServerList* list = ModeList())
                list->RemoveServer(server->ip, server->port);
        }
    }
    const int next = rows.front();
    RebuildList();
    // The row that took the place of the first deleted one is selected, so
    // Delete can be pressed again.
    if (model()->rowCount() > 0) {
        // With six rows, deleting rows 3 and 4 selects the new row 3. Deleting the last one, row
        // 5, leaves five rows, and the minimum moves the cursor to row 4.
        const int row = std::min(next, model()->rowCount() - 1);
        setCurrentIndex(model()->index(row, 0));
    }
}

void MainListView::AddSelectedToFrequent()
{
    ClanServer server;
    if (m_doc && FirstSelectedServer(server))
        m_doc->GetCategoryList(ID_FREQUENT).AddServer(server);
}

void MainListView::OpenSelectedLink()
{
    // With nothing selected the key is -1; no link comes back for it, so nothing is opened.
    const auto* link = std::get_if<LinkRow>(m_model->RecordOfKey(FirstSelectedKey()));
    if (link && !link->url.empty())
        UI().OpenUrl(link->url);
}

void MainListView::PrintList()
{
    // This is the proxy, so the print has the filtered rows in the order on screen.
    PrintItemModel(this, *model());
}

// Lists the commands that Run carries out. Others offered in the context menu, such as ID_LAUNCH
// or ID_EDIT_DEL, are not among them and leave the view through commandRequested.
bool MainListView::Handles(int id) const
{
    switch (id) {
    case ID_REFRESH_ALL:
    case ID_UPDATE_SELECTED:
    case ID_ADD_TO_FREQUENT:
    case ID_PROPERTY:
    case ID_SELECT_ALL:
    case ID_FILE_PRINT: return true;
    default: return false;
    }
}

bool MainListView::IsEnabled(int id) const
{
    switch (id) {
    case ID_UPDATE_SELECTED:
    case ID_ADD_TO_FREQUENT: return IsServerMode(m_mode);
    default: return true;
    }
}

void MainListView::Run(int id)
{
    switch (id) {
    case ID_REFRESH_ALL: RefreshAll(); break;
    case ID_UPDATE_SELECTED: RefreshSelected(); break;
    case ID_ADD_TO_FREQUENT: AddSelectedToFrequent(); break;
    case ID_PROPERTY:
        if (FirstSelectedRow() >= 0)
            emit propertyRequested(m_mode);
        break;
    case ID_SELECT_ALL: SelectAllRows(); break;
    case ID_FILE_PRINT: PrintList(); break;
    default: break;
    }
}

QMenu* MainListView::BuildContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [this, menu](const char* text, int id) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setData(id);
        // An entry does not call Run itself but emits its id, so the menu takes the same way as
        // Return and double click, and the receiver of the signal decides who acts.
        connect(action, &QAction::triggered, this, [this, id] { emit commandRequested(id); });
    };
    add("Refresh View", ID_REFRESH_ALL);
    menu->addSeparator();
    const int mode = m_mode;
    if (unsigned(mode) > unsigned(kLinksMode)) {
        add("Add to Frequent Server List", ID_ADD_TO_FREQUENT);
        add("Del Selected", ID_EDIT_DEL);
        menu->addSeparator();
        add("Update Selected", ID_UPDATE_SELECTED);
        add("Launch Game", ID_LAUNCH);
        // The optional hook adds its entries right after "Launch Game", in both kinds of server
        // menu.
        if (m_extendServerMenu)
            m_extendServerMenu(*menu);
    } else if (mode == kFrequentMode) {
        add("Add Item", ID_EDIT_ADD);
        add("Del Selected", ID_EDIT_DEL);
        menu->addSeparator();
        add("Update Selected", ID_UPDATE_SELECTED);
        add("Launch Game", ID_LAUNCH);
        if (m_extendServerMenu)
            m_extendServerMenu(*menu);
    } else {
        add("Add Item", ID_EDIT_ADD);
        add("Del Selected", ID_EDIT_DEL);
    }
    menu->addSeparator();
    add("Property", ID_PROPERTY);
    return menu;
}

void MainListView::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint at = event->globalPos();
    // A menu opened by key has no useful mouse position, so it appears just inside the top left
    // corner of the view.
    if (event->reason() == QContextMenuEvent::Keyboard)
        at = mapToGlobal(QPoint(5, 5));
    QMenu* menu = BuildContextMenu(this);
    // popup returns at once, so the menu cannot be deleted here. Without this attribute each
    // closed menu would stay as a child of the view until the view itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

void MainListView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        emit commandRequested(ID_PROPERTY);
        return;
    }
    RecordListView::keyPressEvent(event);
}

void MainListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    RecordListView::mouseDoubleClickEvent(event);
    // A double click on the empty area below the rows must not act on a row that is still
    // selected.
    if (!indexAt(event->position().toPoint()).isValid())
        return;
    switch (m_mode) {
    case kMembersMode:
        emit propertyRequested(m_mode);
        // A directly connected receiver has finished when the emit returns, so the rebuild picks
        // up changes it made to the member.
        RebuildList();
        break;
    case kWarsMode: emit propertyRequested(m_mode); break;
    case kLinksMode: OpenSelectedLink(); break;
    // Every mode other than members, wars and links holds servers, where a double click asks to
    // launch the game.
    default: emit commandRequested(ID_LAUNCH); break;
    }
}

void MainListView::focusInEvent(QFocusEvent* event)
{
    RecordListView::focusInEvent(event);
    emit activated(this);
}

} // namespace tarvik::ui
