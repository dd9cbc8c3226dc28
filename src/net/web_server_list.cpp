/*
 * Turns downloaded pages and master server answers into the server records of one category. A web
 * fetch runs in a fixed order: Download leaves the page in m_strPage, a parser turns it into
 * m_entries, and FillCategory empties the category's list and builds the records through a
 * callback. FetchMasterList fills m_entries from a query result instead. The two table parsers
 * share one scan state (m_scan, m_nCursor and the current token), so one scan must end before the
 * next begins.
 */
#include "net/web_server_list.h"

#include <functional>

#include "data/categories.h"
#include "data/clan_document.h"
#include "net/http_retriever.h"
#include "platform/user_interface.h"
#include "query/address_lookup.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace tarvik {

namespace {

// Compares plain ASCII values, so neither the locale nor a negative char affects the result.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The destructor gives the cursor back on each return path of a fetch, the early failures
// included.
class WaitCursor {
public:
    WaitCursor() { UI().BeginWaitCursor(); }
    ~WaitCursor() { UI().EndWaitCursor(); }
};

const char* const kNoListFiles = "Tarvik cannot find server list files through Internet";
const char* const kNoListHost = "Tarvik failed to connect to serverlists Host";

} // namespace

ClanDocument* WebServerList::Document() const
{
    return m_pDocument ? m_pDocument : ActiveDocument();
}

void WebServerList::BeginScan(std::string_view text)
{
    m_scan = text;
    m_nCursor = 0;
}

// Space is skipped only before a token and a run goes on to the next bracket, so "<TD>" reads as
// "<", "TD", ">", while a tag with attributes is one run and does not equal the bare tag name.
void WebServerList::NextToken()
{
    m_szToken[0] = '\0';
    m_nTokenKind = TOKEN_NONE;
    while (m_nCursor < m_scan.size() && IsSpace(m_scan[m_nCursor]))
        ++m_nCursor;
    if (m_nCursor >= m_scan.size()) {
        m_nCursor = m_scan.size();
        m_strToken.clear();
        return;
    }
    const char first = m_scan[m_nCursor];
    if (first == '<' || first == '>') {
        m_szToken[0] = first;
        m_szToken[1] = '\0';
        m_nTokenKind = TOKEN_BRACKET;
        ++m_nCursor;
    } else {
        std::size_t end = m_scan.find_first_of("<>", m_nCursor);
        if (end == std::string_view::npos)
            end = m_scan.size();
        const std::size_t kept = std::min(end - m_nCursor, kTokenSize - 1);
        std::memcpy(m_szToken, m_scan.data() + m_nCursor, kept);
        m_szToken[kept] = '\0';
        // The first character alone decides the kind: "10 players" is a TOKEN_NUMBER.
        m_nTokenKind = IsLetter(first) ? TOKEN_WORD : IsDigit(first) ? TOKEN_NUMBER : TOKEN_OTHER;
        m_nCursor = end;
    }
    m_strToken = m_szToken;
}

// A row keeps its brackets and cell tags because ParseRowCells scans it again:
// "<TR><TD>a</TD></TR>" is stored as "><TD>a</TD><".
void WebServerList::ParseTableRows()
{
    m_entries.clear();
    BeginScan(m_strPage);
    NextToken();
    while (m_nTokenKind != TOKEN_NONE && !EqualNoCase(m_strToken, "/TABLE")) {
        if (EqualNoCase(m_strToken, "TR")) {
            std::string row;
            NextToken();
            // The TOKEN_NONE test ends the loop when a row is never closed; what was gathered so
            // far still becomes an entry.
            while (m_nTokenKind != TOKEN_NONE && !EqualNoCase(m_strToken, "/TR")) {
                if (!EqualNoCase(m_strToken, "TR"))
                    row += m_strToken;
                NextToken();
            }
            m_entries.push_back(row);
        }
        NextToken();
    }
    // Drops the view of m_strPage, which FillCategory clears before the next scan starts.
    BeginScan({});
}

// From the row "><TD>a</TD><" the inner loop skips the brackets, takes "a" and stops at "/TD",
// giving the cell "a". Text between cells is ignored.
void WebServerList::ParseRowCells(const std::string& row, ClanServer& server)
{
    std::vector<std::string> cells;
    BeginScan(row);
    NextToken();
    while (cells.size() < 4 && m_nTokenKind != TOKEN_NONE) {
        if (EqualNoCase(m_strToken, "TD")) {
            std::string cell;
            NextToken();
            while (m_nTokenKind != TOKEN_NONE && !EqualNoCase(m_strToken, "/TD")) {
                if (m_nTokenKind != TOKEN_BRACKET && !EqualNoCase(m_strToken, "TD"))
                    cell += m_strToken;
                NextToken();
            }
            cells.push_back(cell);
        }
        NextToken();
    }
    BeginScan({});
    // Pads a short row with empty cells, so the fixed indexes below are valid.
    cells.resize(4);

    // The host name is the link text after the page name, less its last
    // character.
    const std::string& first = cells[0];
    const auto html = first.find(".html");
    // In "a.htmlhostX" the match is at 1, so the name starts at 6 and is 11 - 1 - 6 = 4 characters
    // long: "host". Without ".html" it starts at offset 4. The size test below keeps substr from
    // throwing on a start past the end.
    const std::size_t from = html == std::string::npos ? std::size_t(4) : html + 5;
    server.m_strAddress = from < first.size() ? first.substr(from, first.size() - 1 - from) : std::string();
    server.m_strIP = cells[1];
    server.m_strLocation = cells[2];
    server.m_strName = cells[3];
}

void WebServerList::ParseListLine(const std::string& line, ClanServer& server)
{
    const auto firstSpace = line.find(' ');
    server.m_strIP = firstSpace == std::string::npos ? std::string() : line.substr(0, firstSpace);
    const auto lastSpace = line.rfind(' ');
    server.m_strLocation = lastSpace == std::string::npos ? line : line.substr(lastSpace + 1);
    server.m_strPort = "26000";
}

// With the page name="a" name="b", skip 6 and a quote as terminator, the first value starts at 6
// and ends at 7; the search resumes at 8, finds the attribute at 9 and takes "b" from 15.
std::vector<std::string> WebServerList::AttributeValues(std::string_view page, std::string_view attribute,
                                                        std::size_t skip, std::string_view terminator,
                                                        std::string_view suffix)
{
    std::vector<std::string> values;
    std::size_t pos = page.find(attribute);
    while (pos != std::string_view::npos) {
        const std::size_t value = std::min(pos + skip, page.size());
        const std::size_t end = page.find(terminator, value);
        // A value without its terminator is dropped and ends the search.
        if (end == std::string_view::npos)
            break;
        values.push_back(std::string(page.substr(value, end - value)) + std::string(suffix));
        // Resuming behind the terminator's first character keeps attribute text inside a value
        // from matching.
        pos = page.find(attribute, end + 1);
    }
    return values;
}

std::vector<std::string> WebServerList::NameValues(std::string_view page)
{
    // 6: "name=" and the value's opening quote.
    return AttributeValues(page, "name=", 6, "\"", "");
}

// 8 is the length of "address=". The suffix makes each entry a host:port text, the form
// FromHostPort takes.
std::vector<std::string> WebServerList::AddressValues(std::string_view page)
{
    return AttributeValues(page, "address=", 8, "\">", ":26900");
}

void WebServerList::ParseAttributeValues(std::vector<std::string> values, const std::string& attribute)
{
    m_entries.clear();
    if (m_strPage.empty())
        return;
    // The progress range is the number of attributes on the page.
    m_nStepCount = 0;
    // Counts on the raw page, so an attribute with an unterminated value is included and the range
    // can exceed the number of values.
    for (auto p = m_strPage.find(attribute); p != std::string::npos; p = m_strPage.find(attribute, p + 1))
        ++m_nStepCount;
    SetStepCount(unsigned(m_nStepCount));

    for (auto& value : values) {
        ShowStatus("");
        m_entries.push_back(std::move(value));
    }
    m_nFinalStep = int(m_entries.size());
    ShowFinalStep();
    Pause(100);
    ClearStatus();
}

void WebServerList::ParseNameValues()
{
    ParseAttributeValues(NameValues(m_strPage), "name=");
}

void WebServerList::ParseAddressValues()
{
    ParseAttributeValues(AddressValues(m_strPage), "address=");
}

// "a\r\n\r\nb" gives "a", "" and "b": blank lines stay as entries, while a final line end adds
// none.
void WebServerList::SplitIntoLines()
{
    if (m_strPage.empty())
        return;
    m_entries.clear();
    std::size_t pos = 0;
    while (pos < m_strPage.size()) {
        std::size_t end = m_strPage.find('\n', pos);
        const std::size_t next = end == std::string::npos ? m_strPage.size() : end + 1;
        if (end == std::string::npos)
            end = m_strPage.size();
        std::size_t len = end - pos;
        // end is below the page size only when a LF was found, so a CR that closes the page
        // without one is kept. The len test comes first so that end - 1 stays inside this line.
        if (len > 0 && end < m_strPage.size() && m_strPage[end - 1] == '\r')
            --len; // CR LF ends lose the CR; a CR elsewhere is kept
        m_entries.push_back(m_strPage.substr(pos, len));
        pos = next;
    }
}

bool WebServerList::Download(const std::string& url, std::size_t minimumLength, const char* failureText)
{
    {
        // The inner block destroys the retriever before the pause and the status reset below.
        HttpRetriever retriever;
        retriever.SetStepCount(14);
        retriever.m_nProgress = 1;
        // An error page (404, 500, ...) or a page cut at the size limit is no
        // server list: taking it would replace the user's servers with junk.
        const int result = retriever.Retrieve(url);
        if (result == HttpRetriever::RETRIEVE_OK && retriever.m_nStatus == 200)
            m_strPage = retriever.m_strPage;
        else
            m_strPage.clear();
    }
    Pause(100);
    ClearStatus();
    // A failed retrieval has emptied m_strPage, so this one test covers it as well as a page that
    // is too short.
    if (m_strPage.size() < minimumLength || m_strPage.empty()) {
        UI().MessageBox(failureText, "Tarvik", MB_OK);
        return false;
    }
    return true;
}

bool WebServerList::FillCategory(int categoryId, const std::function<void(const std::string&, ClanServer&)>& make,
                                 const std::string& status, bool statusFirst, bool removeDuplicates,
                                 bool skipMasterPort)
{
    // The entries are copies of the page text, so the page can go before they are used.
    m_strPage.clear();
    m_nFinalStep = int(m_entries.size());
    SetStepCount(unsigned(m_entries.size()));

    // The document is looked up before any list is touched; without one nothing is changed.
    ClanDocument* doc = Document();
    if (!doc)
        return false;
    ServerList& list = doc->GetCategoryList(categoryId);
    list.RemoveAllServers();
    for (const auto& entry : m_entries) {
        if (statusFirst)
            ShowStatus(status);
        ClanServer server;
        make(entry, server);
        // The port is compared as text after make has set it. A skipped entry has shown its status
        // only when statusFirst is set.
        if (skipMasterPort && server.m_strPort == "27000")
            continue; // a master server, not a game server
        list.AddServer(server);
        if (!statusFirst)
            ShowStatus(status);
    }
    if (removeDuplicates)
        list.RemoveDuplicateServers();
    Pause(100);
    ClearStatus();
    return true;
}

namespace {

// The whole entry goes into m_strIP first because SplitHostPort is called on that field, and its
// result becomes the port.
void FromHostPort(const std::string& entry, ClanServer& server)
{
    server.m_strIP = entry;
    server.m_strPort = SplitHostPort(server.m_strIP);
}

std::string CategoryText(int categoryId)
{
    // The null test matters because a std::string must not be built from a null pointer.
    const char* name = CategoryName(categoryId);
    return name ? name : "";
}

} // namespace

bool WebServerList::FetchQuakeWorldList(int categoryId, std::string url)
{
    WaitCursor wait;
    if (!Download(url, 50, kNoListFiles))
        return false;
    ParseNameValues();
    return FillCategory(categoryId, FromHostPort, CategoryText(categoryId), true, false);
}

bool WebServerList::FetchHexenList(int categoryId, std::string url)
{
    WaitCursor wait;
    if (!Download(url, 1, kNoListHost))
        return false;
    ParseAddressValues();
    return FillCategory(categoryId, FromHostPort, CategoryText(categoryId), false, false);
}

// Only IDS_QUAKE_SERVERS is read as an HTML table; other categories are line lists. This is the
// one fetch that asks FillCategory to remove duplicates.
bool WebServerList::FetchQuakeList(int categoryId, std::string url)
{
    WaitCursor wait;
    if (!Download(url, 1, kNoListHost))
        return false;
    const bool table = categoryId == IDS_QUAKE_SERVERS;
    if (table)
        ParseTableRows();
    else
        SplitIntoLines();
    // The callback needs this because ParseRowCells uses the object's scan state. FillCategory
    // runs it before returning, after the page scan has ended.
    return FillCategory(
        categoryId,
        [this, table](const std::string& entry, ClanServer& server) {
            if (table)
                ParseRowCells(entry, server);
            else
                ParseListLine(entry, server);
        },
        "", false, true);
}

bool WebServerList::FetchMasterList(int categoryId, const std::vector<std::string>& masters,
                                    const MasterQueryOptions& options)
{
    WaitCursor wait;
    ShowStatus("Asking the master servers");
    // With no masters nothing is queried, and the result of an earlier call is replaced by an
    // empty one.
    m_masterResult = masters.empty() ? MasterQueryResult{} : QueryMasters(masters, options);
    ClearStatus();
    ClanDocument* doc = Document();
    if (m_masterResult.servers.empty()) {
        std::string text;
        if (masters.empty())
            text = "Tarvik has no master servers to ask for this game's servers (see the settings).";
        else if (!m_masterResult.AnyAnswered())
            text = "Tarvik got no answer from the master servers: " + m_masterResult.SilentMastersText() + ".";
        else
            text = "The master servers listed no servers.";
        UI().MessageBox(text + " The server list was left as it was.", "Tarvik", MB_OK);
        return false;
    }
    // Returning here leaves m_entries as it was, which FillCategory's own test would come too late
    // to do.
    if (!doc)
        return false;
    m_entries.clear();
    m_entries.reserve(m_masterResult.servers.size());
    for (const auto& s : m_masterResult.servers)
        m_entries.push_back(EntryText(s.entry));
    // The last false turns the port 27000 filter off, so a listed server on that port is kept.
    return FillCategory(categoryId, FromHostPort, CategoryText(categoryId), true, false, false);
}

} // namespace tarvik
