// Quake and Hexen II control replies (server info, player info, rule info)
// as one datagram of the engine's receive buffer. No reader looks past the
// datagram, and nothing read is longer than the datagram could carry.

#include "data/colour_name.h"
#include "query/quake_protocol.h"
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
    // An exact-size copy, so that a read past the datagram is caught.
    auto copy = std::make_unique<unsigned char[]>(size ? size : 1);
    if (size)
        std::memcpy(copy.get(), data, size);
    const int opcode = QuakeReplyOpcode(copy.get(), size);
    if (opcode < 0)
        return 0;
    FUZZ_CHECK(size >= 5 && opcode == copy[4]);
    const unsigned char* body = copy.get() + 5;
    const std::size_t length = size - 5;
    switch (opcode) {
    case CCREP_SERVER_INFO: {
        QuakeServerInfoReply info;
        const bool good = ParseQuakeServerInfo(body, length, info);
        if (info.name)
            FUZZ_CHECK(info.name->size() + 2 <= length);
        if (good) {
            FUZZ_CHECK(info.name && info.name->size() + info.map.size() + 5 <= length);
            FUZZ_CHECK(info.players >= 0 && info.players <= 255);
            FUZZ_CHECK(info.maxPlayers >= 0 && info.maxPlayers <= 255);
        }
        break;
    }
    case CCREP_PLAYER_INFO: {
        QueryPlayer player;
        if (ParseQuakePlayerInfo(body, length, player)) {
            FUZZ_CHECK(player.number >= 0 && player.number <= 255);
            FUZZ_CHECK(player.name && player.address);
            FUZZ_CHECK(player.name->size() + player.address->size() + 15 <= length);
            FUZZ_CHECK(player.shirt >= 0 && player.shirt < (1 << 28) && player.pants >= 0 && player.pants < 16);
            FUZZ_CHECK(ColourName(player.shirt) != nullptr && ColourName(player.pants) != nullptr);
            FUZZ_CHECK(PlayerNameText(player.name).size() <= 255);
            PlayTimeText(player.time, true);
        }
        break;
    }
    case CCREP_RULE_INFO: {
        std::optional<QueryRule> rule;
        if (ParseQuakeRuleInfo(body, length, rule)) {
            FUZZ_CHECK(rule.has_value() == (length > 0));
            if (rule) {
                FUZZ_CHECK(rule->name.size() + rule->value.size() + 2 <= length);
                FUZZ_CHECK(RuleTexts({*rule}, QUERY_QUAKE).size() <= 1);
            }
            // A name that fits the datagram fits the next request unless it is
            // longer than the request limit allows.
            if (rule && rule->name.size() + 6 <= kRuleRequestLimit)
                FUZZ_CHECK(!RuleInfoRequest(rule->name).empty());
        }
        break;
    }
    default: break;
    }
    return 0;
}
