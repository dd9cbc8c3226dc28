#pragma once
// WebServerList: fills one server category of the clan document from a
// web page or list file. Downloads with HttpRetriever, cuts the page into
// entries with one of the small parsers below and adds one server per entry.

#include "net/master_query.h"
#include "net/network_job.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class ClanServer;
class ClanDocument;

class WebServerList : public NetworkJob {
public:
    // Kinds of the token NextToken read last.
    enum TokenKind : unsigned char {
        TOKEN_NONE = 0, // end of text
        TOKEN_BRACKET = 1, // "<" or ">"
        TOKEN_WORD = 2, // a text run starting with a letter
        TOKEN_NUMBER = 3, // a text run starting with a digit
        TOKEN_OTHER = 5, // any other text run
    };
    static constexpr std::size_t kTokenSize = 1024; // holds 1023 characters

    // The fetches: each downloads url, and on a good download empties the
    // category's list and fills it. false (after a message box) when nothing
    // came, or without a message when there is no clan document.
    bool FetchQuakeWorldList(int categoryId, std::string url);
    bool FetchHexenList(int categoryId, std::string url);
    bool FetchQuakeList(int categoryId, std::string url);
    // Asks the masters and, when they listed any server, replaces the
    // category's list with those servers (address and port set, the record
    // defaults otherwise). When none did: a message box naming the masters
    // and why, the list untouched, false. m_masterResult keeps the answer.
    bool FetchMasterList(int categoryId, const std::vector<std::string>& masters, const MasterQueryOptions& options);
    MasterQueryResult m_masterResult;

    // Reads the next token of the text being scanned into m_strToken and
    // m_nTokenKind. A run longer than 1023 characters is cut to its start
    // (the scan still moves past all of it).
    void NextToken();
    // Starts scanning text (kept by reference: it must outlive the scan).
    void BeginScan(std::string_view text);

    // Rows of the page's first table, each as the concatenated text of its
    // tokens, into m_entries.
    void ParseTableRows();
    // The first four cells of a row text: host name (sliced from a link),
    // IP address, location, server name. Missing cells are empty.
    void ParseRowCells(const std::string& row, ClanServer& server);
    // A ".lst" line: IP address before the first space, location after the
    // last space.
    static void ParseListLine(const std::string& line, ClanServer& server);
    // Values of name="..." attributes (QuakeWorld pages), into m_entries.
    void ParseNameValues();
    // Values of address=...">, each with ":26900" (Hexen II page), into m_entries.
    void ParseAddressValues();
    // The same values read from page alone (no progress, no pause). Each
    // value starts skip bytes after the attribute and ends before terminator;
    // suffix is appended.
    static std::vector<std::string> AttributeValues(std::string_view page, std::string_view attribute, std::size_t skip,
                                                    std::string_view terminator, std::string_view suffix);
    static std::vector<std::string> NameValues(std::string_view page);
    static std::vector<std::string> AddressValues(std::string_view page);
    // m_strPage cut into lines without their CR LF / LF ends, into m_entries.
    void SplitIntoLines();

    // The document to fill; when none is set, the main frame's active one.
    ClanDocument* m_pDocument = nullptr;

    int m_nStepCount = 0;
    std::vector<std::string> m_entries;
    std::string m_strToken;
    std::string m_strPage;
    unsigned char m_nTokenKind = TOKEN_NONE;

private:
    ClanDocument* Document() const;
    // The rest of every fetch: the entries become the category's servers
    // (master servers on port 27000 left out), one progress step each,
    // showing status before each entry (statusFirst) or after each added one.
    bool FillCategory(int categoryId, const std::function<void(const std::string&, ClanServer&)>& make,
                      const std::string& status, bool statusFirst, bool removeDuplicates, bool skipMasterPort = true);
    // Steps 1 to 5 of every fetch: download into m_strPage and test it.
    bool Download(const std::string& url, std::size_t minimumLength, const char* failureText);
    // Takes values as the entries, with the progress steps of the attribute.
    void ParseAttributeValues(std::vector<std::string> values, const std::string& attribute);

    std::string_view m_scan;
    std::size_t m_nCursor = 0;
    char m_szToken[kTokenSize] = {};
};

} // namespace tarvik
