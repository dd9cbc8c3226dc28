/*
 * Fills the two panes that show one server's players and rules. A document update stores the new
 * mode and calls Fill(), which clears the pane, puts the columns back in a server mode and asks
 * the server source for a fresh copy of the selected server. The rows are made from that copy,
 * m_server, and the players pane also sorts the copy and rebuilds its rows from it. A sorted order
 * therefore lasts only until the next Fill().
 */
#include "ui/views/detail_panes.h"

#include "ui/views/quake_name_delegate.h"

#include "data/clan_document.h"
#include "ui/views/main_list_view.h"

#include "data/colour_name.h"
#include "data/quake_text.h"
#include "query/result_format.h"
#include "refresh/server_status.h"

#include <QHeaderView>
#include <algorithm>

namespace tarvik::ui {

namespace {

const char* Colour(int number)
{
    // The name may be null for a number without a colour; a std::string must not be built from
    // null, so an empty text stands in.
    const char* name = ColourName(number);
    return name ? name : "";
}

} // namespace

std::vector<std::string> PlayerRowTexts(const ClanMember& p)
{
    // The order has to match PlayersPane::ColumnHeaders(), and the name has to stay at 1, where
    // the pane sets its delegate and its own name comparison. Pings from 1 to 4999 are shown; 0
    // and 5000 both give "---".
    return {
        std::to_string(p.m_nNumber),    p.m_strName,
        std::to_string(p.m_nFrags),     p.m_nPing < 1 || p.m_nPing > 4999 ? std::string("---") : PingText(p.m_nPing),
        PlayTimeText(p.m_nTime, false), Colour(p.m_nTopColor),
        Colour(p.m_nBottomColor)};
}

// ---- players ----

const std::vector<std::string>& PlayersPane::ColumnHeaders()
{
    static const std::vector<std::string> headers = {"Num",         "Player Name   ", "Frags ",    "Ping     ",
                                                     "PlayTime   ", "Shirt     ",     "Pants     "};
    return headers;
}

PlayersPane::PlayersPane(QWidget* parent) : ServerDetailPane(parent)
{
    setObjectName(QStringLiteral("playersPane"));
    setAccessibleName(QStringLiteral("Players"));
    // The pane offers no context menu, no drag and no fitting of a column
    // to its contents on a divider double click.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setDragEnabled(false);
    // Null receiver and slot remove every connection of this signal, so a handler of the pane's
    // own would have to be connected after this line.
    disconnect(header(), &QHeaderView::sectionHandleDoubleClicked, nullptr, nullptr);
    // Clicks go to SortPlayers() instead, which orders the players in m_server; rows sorted by
    // themselves would no longer follow that list.
    SetSortOnClick(false);
    connect(header(), &QHeaderView::sectionClicked, this, &PlayersPane::SortPlayers);
    // Player names in the game's colours.
    Model().SetQuakeColumns({1});
    setItemDelegateForColumn(1, new QuakeNameDelegate(this));
}

void PlayersPane::Fill()
{
    Model().RemoveAllRows();
    if (!IsServerMode(m_mode)) {
        Model().DeleteColumns(10);
        return;
    }
    // More than the seven columns there are, so all go and the headers are not appended twice.
    Model().DeleteColumns(20);
    for (const auto& h : ColumnHeaders())
        AppendColumn(h);
    // Emptied first, so that without a selected server the pane keeps its headers but holds no
    // players of the server before.
    m_server = ClanServer();
    if (!m_source || !m_source(m_server))
        return;
    AddPlayerRows();
}

void PlayersPane::SortPlayers(int column)
{
    if (!IsServerMode(m_mode) || column < 0)
        return;
    // Set on every player before the sort, so that both sides of each comparison carry the same
    // column.
    for (auto& p : m_server.m_players)
        p.m_nSortKey = column;
    // Equal players keep their order: a click on the names and then on the frags leaves players
    // with the same frags in name order. There is no direction flag, so a second click does not
    // reverse the list.
    std::stable_sort(m_server.m_players.begin(), m_server.m_players.end(),
                     [column](const ClanMember& a, const ClanMember& b) {
                         // Names sort by what they show: a brown name among the plain ones.
                         if (column == 1)
                             return ReadableText(a.m_strName) < ReadableText(b.m_strName);
                         return a.PlayerLess(b);
                     });
    Model().RemoveAllRows();
    AddPlayerRows();
}

void PlayersPane::AddPlayerRows()
{
    for (const auto& p : m_server.m_players) {
        const auto texts = PlayerRowTexts(p);
        // The row starts with its first cell alone; the loop adds the other six.
        const int row = Model().InsertRow(Model().rowCount(), texts[0]);
        for (std::size_t c = 1; c < texts.size(); ++c)
            Model().SetCellText(row, int(c), texts[c]);
    }
}

// ---- rules ----

RulesPane::RulesPane(QWidget* parent) : ServerDetailPane(parent)
{
    setObjectName(QStringLiteral("rulesPane"));
    setAccessibleName(QStringLiteral("Rules"));
    SetSortOnClick(false);
    // Gives the pane its header before the first Fill(), which removes the column and appends it
    // again in a server mode.
    AppendColumn(kHeader);
    // Rule values (and names) in the game's colours.
    Model().SetQuakeColumns({0});
    setItemDelegateForColumn(0, new QuakeNameDelegate(this));
}

void RulesPane::Fill()
{
    Model().DeleteColumns(10);
    Model().RemoveAllRows();
    if (!IsServerMode(m_mode))
        return;
    AppendColumn(kHeader);
    m_server = ClanServer();
    if (!m_source || !m_source(m_server))
        return;
    for (const auto& rule : m_server.m_rules)
        Model().InsertRow(Model().rowCount(), rule);
}

} // namespace tarvik::ui
