#include "ui/app/command_wiring.h"

#include "data/categories.h"

#include "ui/app/about_dialog.h"
#include "ui/app/auto_refresh.h"
#include "ui/app/buddy_wiring.h"
#include "ui/app/join_wiring.h"
#include "ui/base/command_ids.h"
#include "ui/dialogs/help_window.h"
#include "ui/dialogs/html_pages.h"
#include "ui/dialogs/hunter_dialog.h"
#include "ui/dialogs/list_download_job.h"
#include "ui/dialogs/messenger_dialogs.h"
#include "ui/dialogs/news_dialog.h"
#include "ui/dialogs/options_sheet.h"
#include "ui/dialogs/record_dialogs.h"
#include "ui/frame/category_tree.h"
#include "ui/frame/control_pad.h"
#include "ui/frame/main_window.h"
#include "ui/views/detail_panes.h"
#include "ui/views/main_list_view.h"

#include <QCoreApplication>

namespace tarvik::ui {

namespace {

// The first selected row, from its record.
SelectedRow FirstSelected(const MainListView& view)
{
    SelectedRow selected;
    selected.row = view.FirstSelectedRow();
    if (selected.row < 0)
        return selected;
    selected.key = view.FirstSelectedKey();
    const ListRecord* record = view.Model().RecordOfKey(selected.key);
    if (!record)
        return selected;
    if (const auto* m = std::get_if<MemberRow>(record)) {
        selected.firstCell = m->name;
    } else if (const auto* w = std::get_if<WarRow>(record)) {
        selected.firstCell = std::to_string(w->war.m_nNumber);
    } else if (const auto* l = std::get_if<LinkRow>(record)) {
        selected.firstCell = l->name;
        selected.linkUrl = l->url;
    } else if (const auto* server = std::get_if<ServerRow>(record)) {
        selected.firstCell = server->name;
        selected.ip = server->ip;
        selected.port = server->port;
    }
    return selected;
}

} // namespace

// The players and rules panes under the main list follow its selection.
void InstallDetailPanes(MainWindow& frame, ClanDocument& doc)
{
    MainListView* view = frame.MainList();
    auto* players = new PlayersPane;
    auto* rules = new RulesPane;
    const ServerSource source = [view](ClanServer& server) { return view->FirstSelectedServer(server); };
    players->SetServerSource(source);
    rules->SetServerSource(source);
    players->SetViewMode(view->ViewMode());
    rules->SetViewMode(view->ViewMode());
    players->SetDocument(&doc);
    rules->SetDocument(&doc);
    frame.SetDetailPanes(players, rules);
    QObject::connect(view, &MainListView::detailPanesUpdate, players, &PlayersPane::Fill);
    QObject::connect(view, &MainListView::detailPanesUpdate, rules, &RulesPane::Fill);
    players->Fill();
    rules->Fill();
}

void InstallHunter(MainWindow& frame)
{
    frame.SetCommandHandler(ID_SEARCH, [&frame] {
        if (ClanDocument* doc = frame.ActiveDocument())
            HunterSearch(&frame, *doc, [&frame] { frame.SetViewMode(ID_SEARCH_RESULTS); });
    });
}

CommandWiring::CommandWiring(MainWindow& frame, ClanDocument& doc)
    : m_frame(frame), m_doc(doc), m_downloads(std::make_unique<ListDownloadJob>(doc))
{
    MainWindow* f = &frame;
    ClanDocument* d = &doc;
    MainListView* view = frame.MainList();

    InstallDetailPanes(frame, doc);
    InstallHunter(frame);

    frame.SetCommandHandler(ID_APP_ABOUT, [f] {
        AboutDialog about(f);
        about.exec();
    });
    frame.SetCommandHandler(ID_HELP, [f] { ShowHelp(f, QCoreApplication::applicationDirPath()); });
    frame.SetCommandHandler(ID_OPTIONS, [this, f, d] {
        EditOptions(*d, f);
        m_autoRefresh->Reload();
    });
    frame.SetCommandHandler(ID_MESSENGER, [f, d] { OpenCommandCenter(*d, f); });
    frame.SetCommandHandler(ID_REPORT_PROBLEM, [f, d] { OpenReportDialog(*d, ReportKind::Problem, f); });
    frame.SetCommandHandler(ID_NEW_IDEA, [f, d] { OpenReportDialog(*d, ReportKind::Idea, f); });
    frame.SetCommandHandler(ID_DAILY_NEWS, [f] { StartDailyNews(f); });
    frame.SetCommandHandler(ID_GENERATE_HTML, [f, d] { GenerateHtmlForTab(*d, f->Pad()->CurrentTab()); });

    // Launch (the main list's first selected server), spectator and
    // password joins, the slot watch; buddies after every refresh.
    m_join = std::make_unique<JoinWiring>(frame, doc);
    m_buddies = std::make_unique<BuddyWiring>(frame, doc);

    // Add by tab; in the server tab the selected server joins the frequent
    // servers without a dialog.
    frame.SetCommandHandler(ID_EDIT_ADD, [f, d, view] {
        std::optional<ClanServer> server;
        ClanServer selected;
        if (view->FirstSelectedServer(selected))
            server = selected;
        const AddOutcome outcome = AddRecordForTab(*d, f->Pad()->CurrentTab(), server, f);
        if (outcome.rebuildList)
            view->RebuildList();
        f->Tree()->Rebuild();
    });

    // Property by view mode: the record dialog, then the row rewritten and
    // selected again.
    auto property = [d, view](int mode) {
        RowRewrite rewrite = EditRecordForMode(*d, mode, FirstSelected(*view), view);
        if (!rewrite.rewrite || !rewrite.record)
            return;
        auto& model = view->Model();
        // A server row keeps the picture it had.
        if (auto* server = std::get_if<ServerRow>(&*rewrite.record)) {
            const auto* old = std::get_if<ServerRow>(model.RecordOfKey(rewrite.key));
            server->picture = old ? old->picture : 0;
        }
        model.ReplaceRecord(rewrite.key, std::move(*rewrite.record));
        if (rewrite.selectRow >= 0) {
            view->clearSelection();
            view->SelectKey(rewrite.key);
        }
    };
    frame.SetCommandHandler(ID_PROPERTY, [view, property] { property(view->ViewMode()); });
    QObject::connect(view, &MainListView::propertyRequested, view, property);

    // Server-list downloads, one at a time; pressing the Refresh toggle off
    // cancels a running one between its steps.
    ListDownloadJob* downloads = m_downloads.get();
    frame.SetCommandHandler(ID_GET_QUAKE_LIST, [downloads] { downloads->Start(ListGame::Quake); });
    frame.SetCommandHandler(ID_GET_QUAKEWORLD_LIST, [downloads] { downloads->Start(ListGame::QuakeWorld); });
    frame.SetCommandHandler(ID_GET_HEXEN2_LIST, [downloads] { downloads->Start(ListGame::HexenII); });
    // Every download recounts the tree, also the QuakeWorld one that tells
    // the views nothing, so the counts never show a list that was replaced.
    QObject::connect(downloads, &ListDownloadJob::Finished, f, [f] {
        f->Tree()->Rebuild();
        f->UpdateCommandStates();
    });
    QObject::connect(f->Pad(), &ControlPad::refreshToggled, downloads, [downloads](bool on) {
        if (!on)
            downloads->Cancel();
    });

    // Auto-refresh of the shown list, never over another job.
    QObject::connect(view, &MainListView::refreshStarted, f, [this] { m_refreshing = true; });
    QObject::connect(view, &MainListView::refreshEnded, f, [this] {
        m_refreshing = false;
        m_autoRefresh->RefreshEnded();
    });
    AutoRefresh::Hooks hooks;
    hooks.busy = [this, d, downloads] {
        return m_refreshing || downloads->Running() || d->m_bFetching != 0 || m_join->WatchRunning();
    };
    hooks.start = [f, view] {
        if (!IsServerMode(view->ViewMode()))
            return;
        f->Pad()->SetRefreshChecked(true);
        view->RefreshAll();
    };
    m_autoRefresh = std::make_unique<AutoRefresh>(std::move(hooks));
    frame.UpdateCommandStates();
}

CommandWiring::~CommandWiring()
{
    m_autoRefresh.reset();
    m_join.reset();
    m_buddies.reset();
    // A running download ends first; it reports to the frame while it does.
    m_downloads.reset();
}

} // namespace tarvik::ui
