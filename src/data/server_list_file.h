#pragma once
// The layout of the server-list file "tkservers.dat": 25 category lists in a
// fixed order. Spare lists have id 0.

#include <array>

namespace tarvik {

struct ServerListFileEntry {
    int id; // category id, 0 for a spare list
    int place; // place of the list in the clan document
};

constexpr int kServerListFileLists = 25;
const std::array<ServerListFileEntry, kServerListFileLists>& ServerListFileOrder();

} // namespace tarvik
