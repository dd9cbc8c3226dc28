/*
 * Opens the editor that fits the current tab or list mode, stores an accepted record in the
 * document, and turns records into the cell texts a list shows. AddRecordForTab starts from an
 * empty record, EditRecordForMode from a copy of a stored one. Both write to the document only
 * after the editor was accepted, except that a selected server is added without an editor. The
 * cell helpers send records through the shared row types and formatters, so a rewritten row gets
 * its texts the same way.
 */
#include "ui/dialogs/record_dialogs.h"

#include "data/categories.h"
#include "query/result_format.h"

namespace tarvik::ui {

// Dispatchers

AddOutcome AddRecordForTab(ClanDocument& doc, int tab, const std::optional<ClanServer>& selectedServer, QWidget* parent)
{
    AddOutcome outcome;
    doc.SetModifiedFlag(true);
    switch (tab) {
    case 0: {
        ClanMember member;
        // The editor's answer is stored in outcome.added and tested in one step. The list is
        // marked for rebuilding whether or not a record was added.
        if ((outcome.added = EditMember(member, parent)))
            doc.AddMember(member);
        outcome.rebuildList = true;
        break;
    }
    case 1: {
        ClanWar war;
        if ((outcome.added = EditWar(war, doc.m_strClanName, parent)))
            doc.AddWar(war);
        outcome.rebuildList = true;
        break;
    }
    case 2: {
        ClanServer server;
        if ((outcome.added = EditServer(server, parent)))
            doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(server);
        outcome.rebuildList = true;
        break;
    }
    case 3: {
        ClanLink link;
        if ((outcome.added = EditLink(link, parent)))
            doc.AddLink(link);
        outcome.rebuildList = true;
        break;
    }
    // Any other tab adds the server selected there straight to the frequent servers. With nothing
    // selected, added stays false.
    default:
        if (selectedServer) {
            doc.GetCategoryList(IDS_FREQUENT_SERVERS).AddServer(*selectedServer);
            outcome.added = true;
        }
        break;
    }
    return outcome;
}

namespace {

// The texts of a record over its column set.
std::vector<std::string> CellsOf(const ListRecord& record, ListColumns columns)
{
    // One cell is made for each column header, and a column without text becomes an empty string,
    // so the cells always line up with the headers.
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < ColumnHeaders(columns).size(); ++c)
        cells.push_back(RecordText(record, int(c)).value_or(std::string()));
    return cells;
}

MemberRow MemberRecord(const ClanMember& member, const std::string& spotted)
{
    return {member.m_strName, member.m_strRank, spotted, 5};
}

} // namespace

std::vector<std::string> MemberCells(const ClanMember& member, const std::string& spotted)
{
    return CellsOf(MemberRecord(member, spotted), ListColumns::Members);
}

std::vector<std::string> WarCells(const ClanWar& war)
{
    return CellsOf(WarRow{war}, ListColumns::Wars);
}

int WarPicture(const ClanWar& war)
{
    return WarRowFormatter::Picture(WarRow{war});
}

std::vector<std::string> LinkCells(const ClanLink& link)
{
    return CellsOf(LinkRow{link.m_strName, link.m_strUrl}, ListColumns::Links);
}

// The brief form leaves out map and players; the full form overwrites those two cells with the
// server's own values after formatting.
std::vector<std::string> ServerCells(const ClanServer& server, bool withMapAndPlayers)
{
    const ServerRow row = withMapAndPlayers ? ServerRow::Of(server, 0) : ServerRow::Brief(server, 0);
    const auto texts = ServerRowFormatter::Texts(row);
    std::vector<std::string> cells(texts.begin(), texts.end());
    if (withMapAndPlayers) { // shown whatever the ping
        cells[kMapColumn] = server.m_strMap;
        cells[kPlayersColumn] = server.m_strPlayers;
    }
    return cells;
}

// Returns the untouched result when the record cannot be found. Otherwise the row is filled even
// after a cancelled edit, from a record read back from the document, so it shows what is stored
// and not what was typed.
RowRewrite EditRecordForMode(ClanDocument& doc, long mode, const SelectedRow& selected, QWidget* parent)
{
    RowRewrite out;
    switch (mode) {
    case kMembersMode: {
        const int at = doc.FindMember(selected.row >= 0 ? selected.firstCell : std::string());
        if (at < 0)
            return out;
        ClanMember member = doc.GetMember(at);
        if ((out.accepted = EditMember(member, parent)))
            doc.SetMember(at, member);
        const ClanMember stored = doc.GetMember(at);
        // The braced value is complete before it is assigned, so out.accepted inside it still
        // holds the editor's answer.
        out = {true, at, MemberCells(stored), 5, selected.row, out.accepted, at, MemberRecord(stored, {})};
        return out;
    }
    case kWarsMode: {
        // With no row selected, war 1 is edited. A first cell of "3" looks up war 3; text that is
        // not a number makes atoi return 0 and ends the call below.
        int number = 1;
        if (selected.row >= 0)
            number = std::atoi(selected.firstCell.c_str());
        if (number < 1)
            return out;
        const int at = doc.FindWar(number);
        if (at < 0)
            return out;
        ClanWar war = doc.GetWar(at);
        if ((out.accepted = EditWar(war, doc.m_strClanName, parent)))
            doc.SetWar(at, war);
        const ClanWar stored = doc.GetWar(at);
        out = {true, at, WarCells(stored), WarPicture(stored), at, out.accepted, at, WarRow{stored}};
        return out;
    }
    case kLinksMode: {
        if (selected.row < 0)
            return out;
        // Links are found by their URL and not by the text in the first cell, so the selection has
        // to carry linkUrl.
        const int at = doc.FindLink(selected.linkUrl);
        if (at < 0)
            return out;
        ClanLink link = doc.GetLink(at);
        if ((out.accepted = EditLink(link, parent)))
            doc.SetLink(at, link);
        const ClanLink stored = doc.GetLink(at);
        out = {true, at, LinkCells(stored), 4, at, out.accepted, at, LinkRow{stored.m_strName, stored.m_strUrl}};
        return out;
    }
    default: {
        if (selected.row < 0)
            return out;
        // Every other mode value is taken as a category number. The server is then found by
        // address and port, and the result carries the selection's own key where the other modes
        // pass the index.
        ServerList& list = doc.GetCategoryList(int(mode));
        const int at = list.FindServer(selected.ip, selected.port);
        if (at < 0)
            return out;
        ClanServer server = list.GetServer(at);
        if ((out.accepted = EditServer(server, parent)))
            list.SetServer(at, server);
        const ClanServer stored = list.GetServer(at);
        // The row keeps its picture; map and players are left out.
        out = {true, at, ServerCells(stored, false), -1, at, out.accepted, selected.key, ServerRow::Brief(stored, -1)};
        return out;
    }
    }
}

} // namespace tarvik::ui
