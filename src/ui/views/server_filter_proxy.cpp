/*
 * Hides the server rows that do not match the filter. For each source row filterAcceptsRow fetches
 * the record, SubjectOf copies its shown values into a ClanServer, and the filter judges that
 * together with the row's country. SetFilter makes the rows be judged again, and the two counts
 * compare the rows that passed with the rows of the source.
 */
#include "ui/views/server_filter_proxy.h"

#include "data/clan_server.h"
#include "ui/views/record_list_model.h"

namespace tarvik::ui {

namespace {

// The server as its row shows it, in the form ServerFilter judges.
ClanServer SubjectOf(const ServerRow& row)
{
    ClanServer server;
    server.m_strName = row.name;
    server.m_strAddress = row.address;
    server.m_strIP = row.ip;
    server.m_strPort = row.port;
    server.m_strLocation = row.location;
    server.m_strMap = row.map;
    server.m_nPing = row.ping;
    server.m_nPlayers = row.playerCount;
    server.m_nMaxPlayers = row.maxPlayers;
    // A mod "ctf" becomes the rule "*gamedir=ctf"; an empty mod adds no rule.
    if (!row.mod.empty())
        server.m_rules.push_back("*gamedir=" + row.mod);
    server.m_players.reserve(row.playerNames.size());
    for (const std::string& name : row.playerNames) {
        ClanMember player;
        player.m_strName = name;
        server.m_players.push_back(std::move(player));
    }
    return server;
}

} // namespace

ServerFilterProxy::ServerFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ServerFilterProxy::SetRecords(RecordListModel* records)
{
    // Set before the source model, because filterAcceptsRow reads m_records as soon as the proxy
    // maps the new rows.
    m_records = records;
    setSourceModel(records);
}

void ServerFilterProxy::SetFilter(const ServerFilter& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // Kept so that an inactive filter passes rows without building a ClanServer for each.
    m_active = m_filter.Active();
    invalidateRowsFilter();
}

bool ServerFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!m_active || !m_records || sourceParent.isValid())
        return true;
    // get_if gives null for a missing record as well as for another kind of record, so both pass.
    const auto* server = std::get_if<ServerRow>(m_records->RecordAt(sourceRow));
    if (!server)
        return true;
    return m_filter.Matches(SubjectOf(*server), server->country);
}

int ServerFilterProxy::ShownServers() const
{
    return m_records && m_records->Columns() == ListColumns::Servers ? rowCount() : 0;
}

int ServerFilterProxy::AllServers() const
{
    return m_records && m_records->Columns() == ListColumns::Servers ? m_records->rowCount() : 0;
}

} // namespace tarvik::ui
