/*
 * Turns a list record and a column number into what the main list needs: cell text, a picture
 * number and a value to sort by. RecordText, RecordPicture and RecordSortValue visit the variant,
 * pick the formatter for the held kind through FormatterOf and call its static functions, so no
 * state is kept between calls. ColumnHeaders supplies the header texts of the same column sets.
 * Headers, Text and SortValueOf agree only through the column number, so a change to one set has
 * to be made in all three.
 */
#include "ui/views/list_columns.h"

namespace tarvik::ui {

namespace {

// The position of a text in these arrays is its column number, so the order here must follow the
// column enums: "Rank" stands at index 1 because kMemberRankColumn is 1.
constexpr const char* kMemberHeaders[] = {"Quake NIC   ", "Rank                              ",
                                          "Spotted on following servers                 "};
constexpr const char* kWarHeaders[] = {"Num    ", "Enemy Clan", "Enemy Frag", "Home Frag",
                                       "Result",  "Game Type",  "Level  ",    "Setting"};
constexpr const char* kServerHeaders[] = {"Server Name             ",
                                          "Server Addr             ",
                                          "Ping    ",
                                          "IP Addr                 ",
                                          "Port      ",
                                          "Location  ",
                                          "Map  ",
                                          "Players"};
constexpr const char* kLinkHeaders[] = {"Web Name                    ",
                                        "HTTP Link                                                   "};
// Stops the build when a server header is added or dropped without changing the column count. The
// other three sets have no such check and must be matched to their enums by hand.
static_assert(std::size(kServerHeaders) == kServerColumnCount);

} // namespace

// The span views the static arrays above, so it stays valid for the whole run and the caller owns
// nothing. None, or a value outside the enum, gives an empty span, which means no columns.
std::span<const char* const> ColumnHeaders(ListColumns columns)
{
    switch (columns) {
    case ListColumns::Members: return kMemberHeaders;
    case ListColumns::Wars: return kWarHeaders;
    case ListColumns::Servers: return kServerHeaders;
    case ListColumns::Links: return kLinkHeaders;
    case ListColumns::None: break;
    }
    return {};
}

// An empty field and an unknown column are different answers: a member without a rank gives an
// empty string, while column 3 gives nullopt.
std::optional<std::string> MemberRowFormatter::Text(const MemberRow& row, int column)
{
    switch (column) {
    case kMemberNameColumn: return row.name;
    case kMemberRankColumn: return row.rank;
    case kMemberSpottedColumn: return row.spotted;
    default: return std::nullopt;
    }
}

SortValue MemberRowFormatter::SortValueOf(const MemberRow& row, int column)
{
    switch (column) {
    case kMemberNameColumn: return SortValue::Of(row.name);
    case kMemberRankColumn: return SortValue::Of(row.rank);
    case kMemberSpottedColumn: return SortValue::Of(row.spotted);
    default: return {};
    }
}

std::optional<std::string> WarRowFormatter::Text(const WarRow& row, int column)
{
    const ClanWar& w = row.war;
    switch (column) {
    case kWarNumberColumn: return std::to_string(w.m_nNumber);
    case kWarEnemyColumn: return w.m_strEnemy;
    case kWarEnemyFragsColumn: return std::to_string(w.m_nEnemyFrags);
    case kWarHomeFragsColumn: return std::to_string(w.m_nHomeFrags);
    case kWarResultColumn: return std::string(w.ResultText());
    case kWarGameTypeColumn: return w.m_strGameType;
    case kWarLevelColumn: return w.m_strLevel;
    case kWarSettingColumn: return w.m_strSetting;
    default: return std::nullopt;
    }
}

// The picture comes from the frags, not from the result text. Home 20 against enemy 10 gives 2, 15
// against 15 gives 3, and home 10 against enemy 20 gives 1.
int WarRowFormatter::Picture(const WarRow& row)
{
    const ClanWar& w = row.war;
    if (w.m_nEnemyFrags < w.m_nHomeFrags)
        return 2;
    return w.m_nEnemyFrags == w.m_nHomeFrags ? 3 : 1;
}

// The war number and both frag columns are passed on as numbers, not as the text shown, because in
// text order "10" would come before "9". The result column sorts by its word, not by the frag
// difference.
SortValue WarRowFormatter::SortValueOf(const WarRow& row, int column)
{
    const ClanWar& w = row.war;
    switch (column) {
    case kWarNumberColumn: return SortValue::Of(double(w.m_nNumber));
    case kWarEnemyColumn: return SortValue::Of(w.m_strEnemy);
    case kWarEnemyFragsColumn: return SortValue::Of(double(w.m_nEnemyFrags));
    case kWarHomeFragsColumn: return SortValue::Of(double(w.m_nHomeFrags));
    case kWarResultColumn: return SortValue::Of(std::string_view(w.ResultText()));
    case kWarGameTypeColumn: return SortValue::Of(w.m_strGameType);
    case kWarLevelColumn: return SortValue::Of(w.m_strLevel);
    case kWarSettingColumn: return SortValue::Of(w.m_strSetting);
    default: return {};
    }
}

std::optional<std::string> LinkRowFormatter::Text(const LinkRow& row, int column)
{
    switch (column) {
    case kLinkNameColumn: return row.name;
    case kLinkUrlColumn: return row.url;
    default: return std::nullopt;
    }
}

SortValue LinkRowFormatter::SortValueOf(const LinkRow& row, int column)
{
    switch (column) {
    case kLinkNameColumn: return SortValue::Of(row.name);
    case kLinkUrlColumn: return SortValue::Of(row.url);
    default: return {};
    }
}

std::optional<std::string> RecordText(const ListRecord& record, int column)
{
    // The decay strips const and the reference from the visited type, so that FormatterOf is
    // looked up for the plain row type. A new kind in ListRecord without its own FormatterOf
    // specialization fails to compile here.
    return std::visit([column](const auto& r) { return FormatterOf<std::decay_t<decltype(r)>>::type::Text(r, column); },
                      record);
}

int RecordPicture(const ListRecord& record)
{
    return std::visit([](const auto& r) { return FormatterOf<std::decay_t<decltype(r)>>::type::Picture(r); }, record);
}

SortValue RecordSortValue(const ListRecord& record, int column)
{
    return std::visit(
        [column](const auto& r) { return FormatterOf<std::decay_t<decltype(r)>>::type::SortValueOf(r, column); },
        record);
}

} // namespace tarvik::ui
