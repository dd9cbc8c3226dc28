// Master-server replies: one datagram read as a QuakeWorld master reply and
// as a DarkPlaces one, with the entry cap at a size the input chooses, and
// the union of what was read.

#include "net/master_query.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

using namespace tarvik;

namespace {

void CheckEntries(const std::vector<MasterEntry>& entries, const MasterReplyParse& parse, std::size_t cap,
                  std::size_t bytes, std::size_t entryBytes)
{
    FUZZ_CHECK(entries.size() <= cap);
    FUZZ_CHECK(parse.added == entries.size());
    // Every entry and every skipped one took its bytes of the datagram.
    FUZZ_CHECK((parse.added + parse.skipped) * entryBytes <= bytes);
    for (const MasterEntry& e : entries)
        FUZZ_CHECK(e.port != 0 && e.address != 0);
    if (!parse.valid)
        FUZZ_CHECK(entries.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the cap: small ones reach the limit often.
    const std::size_t cap = data[0] < 128 ? std::size_t(data[0] % 16) : kMaxMasterServers;
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    std::vector<MasterEntry> qw, dp;
    const MasterReplyParse qwParse = ParseQuakeWorldMasterReply(reply, length, qw, cap);
    CheckEntries(qw, qwParse, cap, length, 6);
    const MasterReplyParse dpParse = ParseDarkPlacesMasterReply(reply, length, dp, cap);
    CheckEntries(dp, dpParse, cap, length, 7);

    // The union keeps each address and port once, in the order first seen,
    // and never more than its limit.
    MasterServerUnion merged(cap);
    std::set<std::string> seen;
    for (const auto* list : {&qw, &dp})
        for (const MasterEntry& e : *list)
            if (merged.Add(e, list == &qw ? 0 : 1))
                FUZZ_CHECK(seen.insert(EntryText(e)).second);
    FUZZ_CHECK(merged.Servers().size() <= cap);
    FUZZ_CHECK(merged.Servers().size() == seen.size());
    return 0;
}
