#pragma once
// The state of one server during a query job, and what a server reported.

#include "platform/udp_socket.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// Query kinds as callers name them.
enum QueryKind { QUERY_QUAKE = 1, QUERY_QUAKEWORLD = 2, QUERY_HEXEN2 = 5 };

// Status texts an entry can end with besides the server's own name.
inline constexpr const char* kStatusDown = "DOWN";
inline constexpr const char* kStatusTimeout = "TIMEOUT";
inline constexpr const char* kStatusSysError = "SYSERROR";
inline constexpr const char* kStatusError = "ERROR";

// The port a kind uses when the address names none (0 for an unknown kind).
int DefaultQueryPort(int kind);

// What one server's answer may hold at most, whatever it sends: a hostile
// server cannot make a job's memory grow past these.
inline constexpr std::size_t kMaxQueryRules = 1024; // a real server has a few dozen
inline constexpr std::size_t kMaxQueryPlayers = 255; // the most a game protocol can number
inline constexpr std::size_t kMaxQueryText = 1500; // bytes of one name, value or address

struct QueryPlayer {
    int number = 0;
    std::optional<std::string> name; // raw bytes as the server sent them
    int frags = 0;
    int time = 0; // seconds connected
    int shirt = 0;
    int pants = 0;
    std::optional<std::string> address; // Quake only
    int ping = 0; // QuakeWorld only
    std::optional<std::string> skin; // QuakeWorld only
};

struct QueryRule {
    std::string name;
    std::string value;
};

class ClanServer;

// What a finished entry wrote into its result record: the fields a report
// wrote are exactly the ones later copied to the caller's record.
struct QueryReport {
    enum Field : unsigned {
        NAME = 1u << 0,
        ADDRESS = 1u << 1,
        MAP = 1u << 2,
        PING = 1u << 3,
        PLAYERS = 1u << 4,
        MAX_PLAYERS = 1u << 5,
        PLAYERS_TEXT = 1u << 6,
        PLAYER_LIST = 1u << 7,
        RULES = 1u << 8,
        ALL = (1u << 9) - 1,
    };
    unsigned written = 0;
};

// Copies the fields marked in written from source to target and leaves
// every other field of target alone.
void TransferWrittenFields(const ClanServer& source, unsigned written, ClanServer& target);

struct QueryEntry {
    std::string argument; // host ":" port as given
    std::string hostName; // from the lookup, or the host text
    std::vector<std::uint32_t> addresses; // up to four, network byte order
    int kind = 0; // 1 or 2 (Hexen II runs as 1)
    UdpSocket socket;
    std::uint16_t port = 0;
    int mainRetriesLeft = 0;
    std::int64_t mainSendTime = 0; // microseconds, steady clock
    // Many-server jobs resend a lost walk request (rule or player) once it is
    // overdue by a few round trips instead of after a fixed second; the walk
    // is still given up at the fixed time. 0: the fixed schedule.
    std::int64_t walkResendUs = 0;
    bool adaptiveWalk = false; // measure walkResendUs from the first answer
    std::int64_t notBeforeUs = 0; // an all-at-once attempt held back until then
    // An all-at-once attempt of an earlier kind that has not answered by the
    // time a later kind did is given up then (0: the usual time-out).
    std::int64_t giveUpAtUs = 0;
    std::int64_t mainLastSend = 0; // microseconds, last transmission on the channel
    bool mainResent = false; // the current request on the channel was sent again
    bool awaiting = false; // open, no answer yet (counted by the engine's pace)
    int pingTotal = 0;
    int requests = 0;
    std::optional<std::string> errorText;
    std::optional<std::string> status;
    std::optional<std::string> map;
    int maxPlayers = 0;
    int players = 0;
    // A Quake server's players are asked a few at a time, each request on
    // its own schedule (a request names the player by index).
    struct PlayerAsk {
        int index = 0;
        int retriesLeft = 0;
        std::int64_t sendTime = 0; // first transmission
        std::int64_t lastSend = 0;
        bool resent = false;
    };
    std::vector<PlayerAsk> playerAsks; // requests out, oldest first
    // Requests out at once; falls to 1 for a server that drops requests
    // coming close together (an answer overtakes an older request).
    int playerWindow = 1;
    int nextPlayer = 0; // the next index not yet asked
    std::vector<QueryPlayer> playerList;
    std::optional<std::string> nextRule = std::string(); // "" asks for the first rule
    std::vector<QueryRule> ruleList;
    // QuakeWorld: a status answer that may go on in further datagrams is
    // gathered here until joinUntilUs (0: not waiting for a continuation).
    std::string joined;
    int joinedParts = 0; // datagrams looked at while joining
    std::int64_t joinUntilUs = 0;

    // Engine bookkeeping.
    bool hexen2 = false; // ask with the Hexen II server-info request
    bool started = false; // left the pending state
    std::size_t token = 0; // position in the job's table
    std::size_t openSlot = 0; // position among the open entries
    std::string failure; // why the socket could not be set up
    std::size_t task = 0; // owning server of a many-server job
    std::size_t attempt = 0; // which of the task's kinds
    ClanServer* result = nullptr; // where the report goes
    QueryReport* report = nullptr;
};

} // namespace tarvik
