// The QuakeWorld status reply and its player lines. The input is the
// datagrams of one answer, each starting with the reply header FF FF FF FF
// 'n' (a header anywhere after the start begins the next datagram); they are
// joined as the engine joins them and read. An answer never yields more
// rules or players than its bytes could hold, nor more than the engine's bounds.

#include "data/colour_name.h"
#include "query/quakeworld_protocol.h"
#include "query/query_engine.h"
#include "query/result_format.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(QueryEngine::kReceiveBuffer) * QueryEngine::kJoinMaxParts)
        return -1; // the engine never reads more
    // Cut into datagrams at each header after the first byte.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i + 5 <= size; ++i)
        if (std::memcmp(data + i, "\xff\xff\xff\xffn", 5) == 0)
            starts.push_back(i);
    starts.push_back(size);
    std::string joined;
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
        // An exact-size copy of each datagram, so that a read past it is caught.
        const std::size_t n = starts[k + 1] - starts[k];
        std::vector<unsigned char> part(data + starts[k], data + starts[k] + n);
        if (k == 0)
            StartQuakeWorldAnswer(joined, part.data(), n);
        else
            JoinQuakeWorldPart(joined, part.data(), n);
        FUZZ_CHECK(joined.size() <= starts[k + 1]);
    }
    QueryEntry e;
    ParseQuakeWorldStatus(e, reinterpret_cast<const unsigned char*>(joined.c_str()), joined.size());
    FUZZ_CHECK(e.ruleList.size() <= kMaxQueryRules && e.playerList.size() <= kMaxQueryPlayers);
    // Each rule takes at least its two backslashes; each player line at least
    // a line end, four one-digit numbers with blanks between and two quoted texts.
    FUZZ_CHECK(e.ruleList.size() * 2 <= size);
    FUZZ_CHECK(e.playerList.size() * 12 <= size);
    FUZZ_CHECK(std::size_t(e.players) == e.playerList.size());
    std::size_t text = 0;
    for (const auto& r : e.ruleList) {
        text += r.name.size() + r.value.size();
        FUZZ_CHECK(r.name.size() <= kMaxQueryText && r.value.size() <= kMaxQueryText);
    }
    for (const auto& p : e.playerList) {
        text += p.name.value_or("").size() + p.skin.value_or("").size();
        FUZZ_CHECK(p.name.value_or("").size() <= kMaxQueryText && p.skin.value_or("").size() <= kMaxQueryText);
    }
    FUZZ_CHECK(text <= size);
    if (e.status)
        FUZZ_CHECK(e.status->size() <= size);
    // What the panes show of it.
    FUZZ_CHECK(RuleTexts(e.ruleList, QUERY_QUAKEWORLD).size() <= e.ruleList.size());
    for (const auto& p : e.playerList) {
        FUZZ_CHECK(PlayerNameText(p.name).size() <= 255);
        FUZZ_CHECK(ColourName(p.shirt) != nullptr && ColourName(p.pants) != nullptr);
        PlayTimeText(p.time, true);
        PingText(p.ping);
    }
    if (e.errorText)
        FUZZ_CHECK(e.errorText->size() <= size);
    return 0;
}
