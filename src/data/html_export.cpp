// The member, war and link pages: one table each, written as a single line.

#include "data/clan_document.h"
#include "data/quake_text.h"
#include "platform/user_interface.h"

#include <functional>

namespace tarvik {

namespace {

// Makes text fit for element content and for double-quoted attributes. It reads only the input, so
// the & of an entity it has just written is not escaped again.
std::string Escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Escapes the text itself, so callers pass it raw; text already escaped would show its entities on
// the page.
std::string Cell(const std::string& text)
{
    return "<TD><P ALIGN=\"CENTER\">" + Escaped(text) + "</P></TD>";
}

// A level is a map name as the game writes it; the page shows it readable
// (gold digits as digits, brown letters as letters) instead of control and
// high bytes a browser would draw as something else.
std::string MapText(const std::string& bytes)
{
    // The result still needs Cell's escaping: byte 29, for one, turns into a < sign.
    return ReadableText(bytes);
}

std::string Cell(int number)
{
    return "<TD><P ALIGN=\"CENTER\">" + std::to_string(number) + "</P></TD>";
}

// Builds the whole page in memory. The title goes in as it is, so it must be valid HTML already,
// while the heads pass through Cell.
std::string Page(const std::string& title, std::initializer_list<const char*> heads,
                 const std::function<void(std::string&)>& rows)
{
    std::string page = "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD>";
    page += "<BODY BGCOLOR=\"#000000\" TEXT=\"#004080\">";
    page += "<table border=\"1\" cellpadding=\"5\" bordercolor=\"#FFFFFF\">";
    page += "<TR>";
    for (const char* h : heads)
        page += Cell(h);
    page += "</TR>";
    // The callback appends to the same string, so it must run between the heading row and the
    // closing tags; with no records the heading row stands alone.
    rows(page);
    page += "</TABLE></BODY></HTML>";
    return page;
}

// A failure is reported to the user here, so callers need no message of their own.
bool WritePage(const std::string& path, const std::string& page)
{
    if (Archive::WriteFile(path, page))
        return true;
    UI().MessageBox("Unable to open selected file.", "Tarvik", MB_OK);
    return false;
}

void AskAndWrite(const std::string& defaultName, const std::function<bool(const std::string&)>& write)
{
    const auto path = UI().AskSaveFileName("html", defaultName, "");
    // The result is dropped because WritePage has already shown its message; with no file name
    // chosen, nothing is written.
    if (path)
        write(*path);
}

} // namespace

bool ClanDocument::WriteMemberPageTo(const std::string& path) const
{
    return WritePage(path,
                     Page("Member List Page", {"QUAKE NIC", "CONNECTION", "EMAIL", "WEB ADDRESS", "STATEMENT"},
                          [this](std::string& out) {
                              for (const auto& m : m_members) {
                                  // Both values are used twice, as attribute and as visible text,
                                  // so they are escaped once here and put in without Cell, which
                                  // would escape them again.
                                  const std::string email = Escaped(m.m_strEmail);
                                  const std::string web = Escaped(m.m_strWebUrl);
                                  out += "<TR>" + Cell(m.m_strName) + Cell(m.m_strConnection);
                                  out += "<TD><a href=\"mailto:" + email + "\"><tt>" + email + "</tt></a></TD>";
                                  out += "<TD><a href=\"" + web + "\"><tt>" + web + "</tt></a></TD>";
                                  out += Cell(m.m_strComment) + "</TR>";
                              }
                          }));
}

bool ClanDocument::WriteWarPageTo(const std::string& path) const
{
    return WritePage(path,
                     Page("War Record Page",
                          {"Record Num", "Challenger", "Challenger's Score", "Our Score", "Result", "Game Type",
                           "Game Setting", "Game Level"},
                          [this](std::string& out) {
                              // The cells follow the order of the heads above, the challenger's
                              // score before ours, so the two must change together.
                              for (const auto& w : m_wars)
                                  out += "<TR>" + Cell(w.m_nNumber) + Cell(w.m_strEnemy) + Cell(w.m_nEnemyFrags)
                                      + Cell(w.m_nHomeFrags) + Cell(w.ResultText()) + Cell(w.m_strGameType)
                                      + Cell(w.m_strSetting) + Cell(MapText(w.m_strLevel)) + "</TR>";
                          }));
}

bool ClanDocument::WriteLinkPageTo(const std::string& path) const
{
    return WritePage(path, Page("Web Link Bookmark Page", {"Web Name", "Web Address"}, [this](std::string& out) {
                         // The address is plain cell text here, not an anchor as on the member
                         // page.
                         for (const auto& l : m_links)
                             out += "<TR>" + Cell(l.m_strName) + Cell(l.m_strUrl) + "</TR>";
                     }));
}

void ClanDocument::WriteMemberPage()
{
    // A caller that already has a path can skip the question and call WriteMemberPageTo directly.
    AskAndWrite("MemberList.html", [this](const std::string& p) { return WriteMemberPageTo(p); });
}

void ClanDocument::WriteWarPage()
{
    AskAndWrite("WarRecord.html", [this](const std::string& p) { return WriteWarPageTo(p); });
}

void ClanDocument::WriteLinkPage()
{
    AskAndWrite("WebLink.html", [this](const std::string& p) { return WriteLinkPageTo(p); });
}

} // namespace tarvik
