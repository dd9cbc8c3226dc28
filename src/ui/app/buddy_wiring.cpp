/*
 * Connects server refreshes to the buddy features. When a refresh ends, TakeAnswers feeds the
 * refreshed list to the tracker, announces new sightings, keeps the buddy-servers category in
 * step, and then has the rows marked and the count shown. Messages the notifier hands back collect
 * in m_fallbacks during the pass, and ShowCount puts them on the status line and empties the list.
 * MarkRows also runs after each model reset, since refilled rows need their buddy picture set
 * again.
 */
#include "ui/app/buddy_wiring.h"

#include "data/categories.h"
#include "data/quake_text.h"
#include "refresh/server_status.h"
#include "refresh/view_mode.h"
#include "ui/base/artwork.h"
#include "ui/base/desktop_notifier.h"
#include "ui/frame/category_tree.h"
#include "ui/frame/main_window.h"
#include "ui/views/main_list_view.h"

#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace tarvik::ui {

namespace {

constexpr int kMessageMs = 20000; // how long a status-line message stays

// The program's icon with the number in a badge.
QIcon CountIcon(int count)
{
    QPixmap pixmap = AppIcon().pixmap(32, 32);
    if (count <= 0)
        return QIcon(pixmap);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge fills the lower right corner of the 32 by 32 icon, 14 plus 18 being 32.
    const QRectF badge(14, 14, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 40, 30));
    painter.drawEllipse(badge);
    QFont font = painter.font();
    // Two digits need the smaller font to fit the 18-pixel circle; numbers above 99 are shown as
    // 99.
    font.setPixelSize(count > 9 ? 9 : 12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, count > 99 ? QStringLiteral("99") : QString::number(count));
    return QIcon(pixmap);
}

} // namespace

BuddyWiring::BuddyWiring(MainWindow& frame, ClanDocument& doc, const QDBusConnection& bus)
    : m_frame(frame), m_doc(doc), m_tracker([](const std::string& s) { return ReadableText(s); })
{
    m_notifier = std::make_unique<DesktopNotifier>([this](const QString& text) { m_fallbacks << text; }, bus);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(CountIcon(0), this);
        m_tray->setToolTip(CountText(0));
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons, such as a middle click or a request for the context menu, leave the
            // window alone.
            if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
                return;
            m_frame.showNormal();
            m_frame.raise();
            m_frame.activateWindow();
        });
        m_tray->show();
    }
    MainListView* view = frame.MainList();
    // The mode is kept from the start because the view may show another category by the time the
    // refresh ends; -1 means that no refresh is being followed.
    connect(view, &MainListView::refreshStarted, this, [this](int mode) { m_refreshMode = mode; });
    connect(view, &MainListView::refreshEnded, this, [this] {
        if (m_refreshMode >= 0)
            TakeAnswers(m_refreshMode);
        m_refreshMode = -1;
    });
    // Every fill of the list (a category chosen, a rebuild) marks its rows.
    connect(&view->Model(), &QAbstractItemModel::modelReset, this, &BuddyWiring::MarkRows);
}

BuddyWiring::~BuddyWiring() = default;

QString BuddyWiring::CountText(int playing)
{
    if (playing == 0)
        return QStringLiteral("Tarvik - no buddies playing");
    return playing == 1 ? QStringLiteral("Tarvik - 1 buddy playing")
                        : QStringLiteral("Tarvik - %1 buddies playing").arg(playing);
}

void BuddyWiring::TakeAnswers(int mode)
{
    if (!IsServerMode(mode))
        return;
    // The list as typed in the options, with the clan's members.
    BuddyList buddies = BuddyList::Load();
    buddies.AddMembers(m_doc);
    ServerList& seen = m_doc.GetCategoryList(ID_BUDDY_SERVERS);
    const bool ownList = mode == ID_BUDDY_SERVERS;
    // A copy, since for the buddy category seen is the same list and the loop below removes
    // entries from it.
    const std::vector<ClanServer> servers = m_doc.GetCategoryList(mode).Servers();
    bool changed = false;
    m_fallbacks.clear();
    for (const ClanServer& server : servers) {
        for (const BuddySighting& sighting : m_tracker.Update(buddies, server)) {
            const QString message = QString::fromUtf8(sighting.Message());
            m_notifier->Notify(QStringLiteral("Buddy playing"), message);
            emit buddySeen(message);
        }
        const bool playing = !m_tracker.BuddiesOn(BuddyTracker::KeyOf(server)).empty();
        const bool listed = seen.FindServer(server.m_strIP, server.m_strPort) >= 0;
        if (playing && listed) {
            // When the buddy category itself was refreshed, this entry came from that very list
            // and needs no update.
            if (!ownList)
                seen.UpdateServer(server);
        } else if (playing) {
            seen.AddServer(server);
            changed = true;
        } else if (listed && BuddyTracker::Answered(server)) {
            // A listed server without buddies is dropped only if Answered() holds for it;
            // otherwise its entry stays for the next refresh.
            seen.RemoveServer(server.m_strIP, server.m_strPort);
            changed = true;
        }
    }
    m_frame.Tree()->UpdateCount(ID_BUDDY_SERVERS);
    MainListView* view = m_frame.MainList();
    // A rebuild is needed only if the refreshed buddy category changed and is still on screen;
    // otherwise marking the present rows is enough.
    if (changed && ownList && view->ViewMode() == ID_BUDDY_SERVERS)
        view->RebuildList(); // marks its rows too
    else
        MarkRows();
    ShowCount();
}

void BuddyWiring::MarkRows()
{
    MainListView* view = m_frame.MainList();
    if (!IsServerMode(view->ViewMode()) || m_tracker.PlayingCount() == 0)
        return;
    RecordListModel& model = view->Model();
    bool marked = false;
    for (int r = 0; r < model.rowCount(); ++r) {
        const auto* row = std::get_if<ServerRow>(model.RecordAt(r));
        // The key has to be in the form BuddyTracker::KeyOf makes, or no row would match. Rows
        // that already have the picture are not queued again.
        if (!row || row->picture == kPictureMemberPlaying || m_tracker.BuddiesOn(row->ip + ":" + row->port).empty())
            continue;
        ServerRow copy = *row;
        copy.picture = kPictureMemberPlaying;
        // Changes are queued by row key and flushed once after the loop.
        model.QueueServerRow(model.RowKey(r), std::move(copy));
        marked = true;
    }
    if (marked)
        model.FlushPending();
}

void BuddyWiring::ShowCount()
{
    const int playing = m_tracker.PlayingCount();
    // The status line holds one message: the pass's news that had no
    // notification service go there together, the first in full.
    QString line;
    if (!m_fallbacks.isEmpty()) {
        line = m_fallbacks.first();
        // With three messages this gives "3 buddies found (see Buddies): " and then the first.
        if (m_fallbacks.size() > 1)
            line = QStringLiteral("%1 buddies found (see Buddies): ").arg(m_fallbacks.size()) + line;
    }
    m_fallbacks.clear();
    if (m_tray) {
        m_tray->setIcon(CountIcon(playing));
        m_tray->setToolTip(CountText(playing));
    } else if (playing > 0 && !m_toldNoTray) {
        // Said once; the notifications and the "Buddies" category carry on.
        m_toldNoTray = true;
        const QString notice = QStringLiteral("no system tray here to show the buddy count");
        line = line.isEmpty() ? notice : line + QStringLiteral("  |  ") + notice;
    }
    // With nothing to tell, a message already on the status line is left in place.
    if (!line.isEmpty())
        m_frame.statusBar()->showMessage(line, kMessageMs);
}

} // namespace tarvik::ui
