// Server-list files (tkservers.dat) are passed around too. Loading is all or
// nothing; lists that load store the same bytes again, and what is stored
// loads back into the same lists.

#include "data/server_list_file.h"
#include "data/clan_document.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ClanDocument doc;
    const std::string empty = doc.StoreServerLists();
    std::string reason;
    if (!doc.LoadServerLists(bytes, kServerListFileLists, reason)) {
        FUZZ_CHECK(!reason.empty());
        FUZZ_CHECK(doc.StoreServerLists() == empty); // nothing half-loaded
        return 0;
    }
    const std::string stored = doc.StoreServerLists();

    ClanDocument again;
    std::string why;
    FUZZ_CHECK(again.LoadServerLists(stored, kServerListFileLists, why));
    FUZZ_CHECK(again.StoreServerLists() == stored);
    return 0;
}
