// The server-list pages and list files of the web sources: the Quake table
// page, ".lst" files, the QuakeWorld name="..." pages and the Hexen II
// address=...> page, each cut into entries and each entry into a server the
// way the fetches do. No entry is longer than the page, and there are never
// more entries than the page has bytes.

#include "data/clan_server.h"
#include "net/web_server_list.h"
#include "query/address_lookup.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tarvik;

namespace {

void CheckEntries(const WebServerList& list, std::size_t pageSize, std::size_t extraPerEntry)
{
    FUZZ_CHECK(list.m_entries.size() <= pageSize + 1);
    for (const auto& entry : list.m_entries)
        FUZZ_CHECK(entry.size() <= pageSize + extraPerEntry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WebServerList list;
    list.m_strPage.assign(reinterpret_cast<const char*>(data), size);

    list.ParseTableRows();
    CheckEntries(list, size, 0);
    for (const auto& row : list.m_entries) {
        ClanServer server;
        list.ParseRowCells(row, server);
        FUZZ_CHECK(server.m_strIP.size() <= row.size() && server.m_strName.size() <= row.size());
    }

    list.SplitIntoLines();
    CheckEntries(list, size, 0);
    for (const auto& line : list.m_entries) {
        ClanServer server;
        WebServerList::ParseListLine(line, server);
        FUZZ_CHECK(server.m_strIP.size() <= line.size() && server.m_strLocation.size() <= line.size());
    }

    list.m_entries = WebServerList::NameValues(list.m_strPage);
    CheckEntries(list, size, 0);
    list.m_entries = WebServerList::AddressValues(list.m_strPage);
    CheckEntries(list, size, 6); // each gets ":26900"
    for (const auto& entry : list.m_entries) {
        std::string host = entry;
        const std::string port = SplitHostPort(host);
        FUZZ_CHECK(host.size() + port.size() <= entry.size());
    }
    return 0;
}
