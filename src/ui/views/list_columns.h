#pragma once
// The records the main list shows, one formatter per record kind, and the
// column sets (header texts) of the view modes. The server row and its
// formatter live with the refresh (refresh/server_row_formatter.h), which
// builds its row writes with them.
//
// Adding a column: add its header to the set in list_columns.cpp, then its
// text and sort value to the kind's formatter (Text and SortValueOf), and
// the field to the row record when the record does not carry it yet.

#include "data/clan_war.h"
#include "refresh/server_row_formatter.h"
#include "refresh/view_mode.h"

#include <optional>
#include <span>
#include <string>
#include <variant>

namespace tarvik::ui {

struct MemberRow {
    std::string name;
    std::string rank;
    std::string spotted; // "[ host ] " per server the member plays on
    int picture = 5;
};

struct WarRow {
    ClanWar war;
};

struct LinkRow {
    std::string name;
    std::string url;
};

// What one row of the main list shows.
using ListRecord = std::variant<MemberRow, WarRow, ServerRow, LinkRow>;

struct MemberRowFormatter {
    static std::optional<std::string> Text(const MemberRow& row, int column);
    static int Picture(const MemberRow& row) { return row.picture; }
    static SortValue SortValueOf(const MemberRow& row, int column);
};

struct WarRowFormatter {
    static std::optional<std::string> Text(const WarRow& row, int column);
    // Victory 2, tie 3, lost 1.
    static int Picture(const WarRow& row);
    static SortValue SortValueOf(const WarRow& row, int column);
};

struct LinkRowFormatter {
    static std::optional<std::string> Text(const LinkRow& row, int column);
    static int Picture(const LinkRow&) { return 4; }
    static SortValue SortValueOf(const LinkRow& row, int column);
};

// The formatter of a record kind.
template <class Row>
struct FormatterOf;
template <>
struct FormatterOf<MemberRow> {
    using type = MemberRowFormatter;
};
template <>
struct FormatterOf<WarRow> {
    using type = WarRowFormatter;
};
template <>
struct FormatterOf<ServerRow> {
    using type = ServerRowFormatter;
};
template <>
struct FormatterOf<LinkRow> {
    using type = LinkRowFormatter;
};

std::optional<std::string> RecordText(const ListRecord& record, int column);
int RecordPicture(const ListRecord& record);
SortValue RecordSortValue(const ListRecord& record, int column);

// The header texts of a column set, exactly as shown (the trailing blanks
// set the first width of a column).
std::span<const char* const> ColumnHeaders(ListColumns columns);

// Column numbers of the member, war and link sets.
enum MemberColumn : int { kMemberNameColumn = 0, kMemberRankColumn = 1, kMemberSpottedColumn = 2 };
enum WarColumn : int {
    kWarNumberColumn = 0,
    kWarEnemyColumn = 1,
    kWarEnemyFragsColumn = 2,
    kWarHomeFragsColumn = 3,
    kWarResultColumn = 4,
    kWarGameTypeColumn = 5,
    kWarLevelColumn = 6,
    kWarSettingColumn = 7,
};
enum LinkColumn : int { kLinkNameColumn = 0, kLinkUrlColumn = 1 };

} // namespace tarvik::ui
