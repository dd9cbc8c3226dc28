#pragma once
// The main list's view modes and the column sets they show. A mode is one
// of the four record lists below or a category id (data/categories.h): the
// frequent servers, the search results and every server category show
// server rows.

namespace tarvik {

enum ViewMode : int {
    kMembersMode = 0,
    kWarsMode = 1,
    kFrequentMode = 2, // ID_FREQUENT
    kLinksMode = 3,
};

// The column sets of the main list, one per record kind.
enum class ListColumns { None, Members, Wars, Servers, Links };

// View modes that show a server list: everything but members, wars and
// links.
constexpr bool IsServerMode(int mode)
{
    return mode != kMembersMode && mode != kWarsMode && mode != kLinksMode;
}

constexpr ListColumns ColumnsOfMode(int mode)
{
    switch (mode) {
    case kMembersMode: return ListColumns::Members;
    case kWarsMode: return ListColumns::Wars;
    case kLinksMode: return ListColumns::Links;
    default: return ListColumns::Servers;
    }
}

} // namespace tarvik
