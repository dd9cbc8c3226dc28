// The QuakeWorld status reply and its player lines, as one datagram of the
// engine's receive buffer (which holds a zero byte after the datagram). A
// reply never yields more rules or players than its bytes could hold.

#include "data/colour_name.h"
#include "query/quakeworld_protocol.h"
#include "query/query_engine.h"
#include "query/result_format.h"

#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(QueryEngine::kReceiveBuffer))
        return -1; // the engine never reads more
    auto copy = std::make_unique<unsigned char[]>(size + 1);
    if (size)
        std::memcpy(copy.get(), data, size);
    copy[size] = 0;
    QueryEntry e;
    ParseQuakeWorldStatus(e, copy.get(), size);
    // Each rule takes at least its two backslashes; each player line at least
    // a line end, four one-digit numbers with blanks between and two quoted texts.
    FUZZ_CHECK(e.ruleList.size() * 2 <= size);
    FUZZ_CHECK(e.playerList.size() * 12 <= size);
    FUZZ_CHECK(std::size_t(e.players) == e.playerList.size());
    std::size_t text = 0;
    for (const auto& r : e.ruleList)
        text += r.name.size() + r.value.size();
    for (const auto& p : e.playerList)
        text += p.name.value_or("").size() + p.skin.value_or("").size();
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
