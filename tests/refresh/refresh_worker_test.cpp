// The refresh workers against simulated servers on loopback, through a fake
// row target and a recording main frame.

#include "query/quake_protocol.h"
#include "query/quakeworld_protocol.h"
#include "refresh_fixture.h"

#include <algorithm>
#include <map>
#include <set>

namespace tarvik::test {
namespace {

using sim::SimKind;

// ---- the picture rule ----

ClanServer Answer(int players, int maxPlayers, int ping, std::vector<std::string> names = {})
{
    // The player count and the name list are set independently, so a case can claim 33 players
    // without listing one.
    ClanServer s;
    s.m_strName = "Some Server";
    s.m_nPlayers = players;
    s.m_nMaxPlayers = maxPlayers;
    s.m_nPing = ping;
    for (auto& n : names) {
        ClanMember m;
        m.m_strName = n;
        s.m_players.push_back(m);
    }
    return s;
}

// The cases fix both the rules and their order. A member playing gives 6 and beats everything
// else. A TIMEOUT name or a ping over 800 gives 1, a full server 3, a free slot with a ping over
// 10 gives 2, and the rest give 0. Having no slots, more than 32 slots or more than 32 players
// gives 0 before ping or fullness count, as the 64-slot case with ping 900 shows.
TEST(ServerStatusPicture, RulesInOrder)
{
    // Nothing but the name is set here; the other fields keep their defaults.
    ClanServer timeout;
    timeout.m_strName = "TIMEOUT";
    // The nickname is looked for anywhere inside a player's name: "ace" is found in "[TK]ACE" and
    // "xaceX", but not in "Ac e", where the space splits it.
    const std::vector<std::string> clan = {"ace"};
    struct Case {
        const char* what;
        std::vector<std::string> nicknames;
        ClanServer server;
        int picture;
    } cases[] = {
        {"member playing, any letter case", clan, Answer(2, 8, 5, {"Bob", "[TK]ACE"}), 6},
        {"member playing beats a full server with ping 900", clan, Answer(1, 1, 900, {"xaceX"}), 6},
        {"empty nickname: any server with a player", {"bob", ""}, Answer(1, 8, 5, {"Zed"}), 6},
        {"empty nickname, nobody playing", {""}, Answer(0, 8, 5), 0},
        {"no member playing", clan, Answer(2, 8, 100, {"Bob", "Ac e"}), 2},
        {"TIMEOUT", clan, timeout, 1},
        {"ping 900", {}, Answer(1, 8, 900), 1},
        {"ping 801 even when full", {}, Answer(8, 8, 801), 1},
        {"full, ping 100", {}, Answer(8, 8, 100), 3},
        {"full, ping 5", {}, Answer(8, 8, 5), 3},
        {"free slot, ping 100", {}, Answer(3, 8, 100), 2},
        {"free slot, ping 11", {}, Answer(3, 8, 11), 2},
        {"free slot, ping 5", {}, Answer(3, 8, 5), 0},
        {"free slot, ping 10", {}, Answer(3, 8, 10), 0},
        {"no slots at all", {}, Answer(0, 0, 100), 0},
        {"more than 32 slots", {}, Answer(3, 64, 900), 0},
        {"33 players", {}, Answer(33, 32, 900), 0},
    };
    // The table needs the case text in the failure message, because the line number is the same
    // for each case.
    for (const auto& c : cases)
        EXPECT_EQ(ServerStatusPicture(c.nicknames, c.server), c.picture) << c.what;

    // The overload that takes a document gets its nicknames from the members and tidies them
    // first: "  AcE \t" has to lose its blanks and its letter case before it can match "the_ace".
    ClanDocument doc;
    ClanMember m;
    m.m_strName = "  AcE \t";
    doc.AddMember(m);
    EXPECT_EQ(ServerStatusPicture(doc, Answer(1, 8, 5, {"the_ace"})), 6);
}

TEST(ServerRowTexts, MapAndPlayersOnlyBelowPing9000)
{
    // 8999 is the last ping that still shows map and players. Only the ping changes before the
    // second check, so the two blank cells there come from the limit of 9000 alone.
    ClanServer s = Answer(3, 8, 8999);
    s.m_strAddress = "host";
    s.m_strIP = "1.2.3.4";
    s.m_strPort = "26000";
    s.m_strLocation = "Here";
    s.m_strMap = "e1m1";
    s.m_strPlayers = "3/8";
    using Row = std::array<std::string, kServerColumnCount>;
    EXPECT_EQ(ServerRowTexts(s), (Row{"Some Server", "host", "8999ms", "1.2.3.4", "26000", "Here", "e1m1", "3/8"}));
    s.m_nPing = 9000;
    EXPECT_EQ(ServerRowTexts(s), (Row{"Some Server", "host", "9000ms", "1.2.3.4", "26000", "Here", "", ""}));
}

// ---- whole list ----

// One server of each outcome: picture 2, member playing, QuakeWorld (after a
// Quake time-out) full, Hexen II (after two) with picture 0, silent, closed.
std::vector<sim::SimServerConfig> MixedServers()
{
    // Two players on a server with free slots: the row has to read 2/8 and, with a ping above 10,
    // show picture 2.
    auto alpha = SimServer(SimKind::Quake, "Alpha");
    alpha.players = {SimPlayerNamed("Bob", 0), SimPlayerNamed("Carl", 1)};
    alpha.rules = {{"deathmatch", "1"}};
    auto members = SimServer(SimKind::Quake, "Members");
    // The clan's member is stored as " ACE ", so this name matches only after trimming and without
    // regard to letter case.
    members.players = {SimPlayerNamed("[TK]Ace")};
    auto bravo = SimServer(SimKind::QuakeWorld, "Bravo");
    // The limit is lowered to the number of players, which makes the server full: 2/2, picture 3.
    bravo.maxPlayers = 2;
    bravo.players = {SimPlayerNamed("P1", 0), SimPlayerNamed("P2", 1)};
    auto charlie = SimServer(SimKind::Hexen2, "Charlie");
    // More than 32 slots gives picture 0. The entry is then stored but its row is left alone,
    // which is why row 3 is missing from the expected rows.
    charlie.maxPlayers = 64;
    auto silent = SimServer(SimKind::Silent, "");
    auto closed = SimServer(SimKind::Quake, "gone");
    // Nothing answers on this port and the host refuses the datagram, so the query can end as DOWN
    // at once where the silent server has to run into its time-outs.
    closed.faults.closed = true;
    // The order matters: the tests below use these positions, 0 to 5, as row numbers, as list
    // entries and as indexes of the recorded requests.
    return {alpha, members, bravo, charlie, silent, closed};
}

// What one run left behind, copied out of the target so that it outlives the clearing before the
// next run.
struct Outcome {
    // Starts at a value that neither a finished job (0) nor an early end (1) returns.
    int code = -1;
    std::map<int, FakeRow> rows;
    std::vector<ClanServer> stored;
};

// A stored entry without its measured ping, for comparing two runs.
ClanServer WithoutPing(ClanServer s)
{
    // The entry came in by value, so the caller's copy keeps its ping.
    s.m_nPing = 0;
    return s;
}

class WholeList : public RefreshFixture {
protected:
    // The member and the blanked address belong to the picture and host name checks in
    // CheckOutcome; a test that refills the list must blank the address again.
    void SetUp() override
    {
        Serve(MixedServers());
        ClanMember m;
        m.m_strName = " ACE ";
        target.doc.AddMember(m);
        // No host name stored: the row shows the looked-up one.
        auto& list = target.doc.GetCategoryList(IDS_QUAKE_SERVERS);
        ClanServer first = list.GetServer(0);
        first.m_strAddress = "";
        list.SetServer(0, first);
    }
    // Runs a refresh of the whole list and takes the snapshot only after the job has returned,
    // when no worker writes any more.
    Outcome Run(bool oneAtATime)
    {
        Outcome o;
        o.code = RunRefreshJob(target, target.engine, Job(oneAtATime));
        o.rows = target.rows;
        for (std::size_t i = 0; i < m_ports.size(); ++i)
            o.stored.push_back(StoredNow(i));
        return o;
    }
    // Holds for both modes, so it checks nothing that depends on the order of the answers or on
    // the measured ping.
    void CheckOutcome(const Outcome& o)
    {
        EXPECT_EQ(o.code, 0);
        std::map<int, int> pictures;
        for (const auto& [row, r] : o.rows)
            pictures[row] = r.picture;
        // The whole map is compared, so a row too many fails as well; row 3 must be absent. Row 0
        // gets its 2 only if the measured ping lies between 11 and 800, so its simulated server
        // must not answer too quickly.
        EXPECT_EQ(pictures, (std::map<int, int>{{0, 2}, {1, 6}, {2, 3}, {4, 1}, {5, 1}}));

        // Rows show the address and location the list had; the store keeps
        // the host name the query found.
        const auto& alpha = o.rows.at(0).cells;
        EXPECT_EQ(alpha[0], "Alpha");
        EXPECT_EQ(alpha[1], "localhost");
        EXPECT_EQ(alpha[3], "127.0.0.1");
        EXPECT_EQ(alpha[4], std::to_string(m_ports[0]));
        EXPECT_EQ(alpha[5], "Lab");
        EXPECT_EQ(alpha[6], "e1m1");
        EXPECT_EQ(alpha[7], "2/8");
        // This entry already had a host name, so the row keeps showing it although the store now
        // holds "localhost".
        EXPECT_EQ(o.rows.at(2).cells[1], "old.name");
        EXPECT_EQ(o.rows.at(2).cells[7], "2/2");
        EXPECT_EQ(o.stored[2].m_strName, "Bravo");
        EXPECT_EQ(o.stored[2].m_strAddress, "localhost");
        EXPECT_EQ(o.stored[2].m_strLocation, "Lab");
        EXPECT_EQ(o.stored[3].m_strName, "Charlie"); // stored, row not rewritten

        // The silent server: a TIMEOUT row, the stored entry untouched but
        // for the note of its silence (the next refresh asks it first).
        using Row = std::array<std::string, kServerColumnCount>;
        EXPECT_EQ(o.rows.at(4).cells,
                  (Row{"TIMEOUT", "old.name", "9999ms", "127.0.0.1", std::to_string(m_ports[4]), "Lab", "", ""}));
        // Stored gives the entry as the fixture first filled it, StoredNow the one in the document
        // now. Changing one field of the former and comparing whole entries proves that no other
        // field moved.
        ClanServer silent = Stored(4);
        silent.m_nQueryKind = ClanServer::kQueryKindSilent;
        EXPECT_EQ(o.stored[4], silent);

        // The closed port: stored as DOWN, keeping the rest of its entry.
        ClanServer down = Stored(5);
        // The note of silence is not set here: a refused port and a silent server leave different
        // traces in the store.
        down.m_strName = "DOWN";
        EXPECT_EQ(o.stored[5], down);
        EXPECT_EQ(o.rows.at(5).cells[0], "DOWN");
    }
};

// Runs one server at a time first, where the order of rows and requests is fixed and can be
// checked exactly, and then holds the parallel run against that result.
TEST_F(WholeList, BothModesGiveTheSameRowsAndStoredEntries)
{
    const Outcome one = Run(true);
    CheckOutcome(one);
    // Whole list: rows with a picture are deselected, the TIMEOUT row is not.
    EXPECT_EQ(target.deselected, (std::vector<int>{0, 1, 2, 5}));
    // The order is the list's order because each server is finished before the next one starts.
    // Row 3 is missing for its picture 0.
    EXPECT_EQ(target.written, (std::vector<int>{0, 1, 2, 4, 5}));
    const auto events = frame.Events();
    ASSERT_FALSE(events.empty());
    // One step for each server in the list, and the position ends at the same six.
    EXPECT_EQ(events.front(), "steps:6");
    // The status line names the stored host; the first entry has none, so it shows the looked-up
    // "localhost".
    EXPECT_EQ(frame.Statuses(),
              (std::vector<std::string>{"localhost", "old.name", "old.name", "old.name", "old.name", "old.name"}));
    EXPECT_EQ(frame.Tail(3), (std::vector<std::string>{"pos:6", "clear", "end"}));

    // Kinds in turn: Bravo answered QuakeWorld after three Quake requests,
    // Charlie Hexen II after three of each.
    const std::string quake = ServerInfoRequest(false);
    const std::string hexen = ServerInfoRequest(true);
    const std::string qw = QuakeWorldStatusRequest();
    // Seven is three Quake, three QuakeWorld and one Hexen II request, the longest run of kinds
    // before an answer. Rule and player requests that follow are cut off, and a server that got
    // fewer requests gives a shorter list.
    auto firstKinds = [](const std::vector<sim::SimRequest>& rs) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < std::min<std::size_t>(7, rs.size()); ++i)
            out.push_back(rs[i].bytes);
        return out;
    };
    // Four is below the cut at seven, so this also shows that Bravo got no request after its
    // QuakeWorld answer.
    EXPECT_EQ(firstKinds(RequestsOf(2)), (std::vector<std::string>{quake, quake, quake, qw}));
    EXPECT_EQ(firstKinds(RequestsOf(3)), (std::vector<std::string>{quake, quake, quake, qw, qw, qw, hexen}));

    // The parallel refresh on the same servers and a fresh copy of the list.
    Fill(target.doc);
    // Refilling the list drops what the first run stored, so the parallel run starts with no known
    // kinds. It also brings back the first entry's address, which has to be blanked again as in
    // SetUp for row 0 to show "localhost".
    auto& list = target.doc.GetCategoryList(IDS_QUAKE_SERVERS);
    ClanServer first = list.GetServer(0);
    first.m_strAddress = "";
    list.SetServer(0, first);
    // Without clearing, rows left by the first run could satisfy the checks on the second.
    target.rows.clear();
    target.written.clear();
    target.deselected.clear();
    const Outcome parallel = Run(false);
    CheckOutcome(parallel);
    // The two runs measure different pings, so that column is emptied on both sides before the
    // cells are compared.
    for (const auto& [row, r] : one.rows) {
        auto a = r.cells, b = parallel.rows.at(row).cells;
        a[kPingColumn] = b[kPingColumn] = "";
        EXPECT_EQ(a, b) << "row " << row;
    }
    for (std::size_t i = 0; i < one.stored.size(); ++i)
        EXPECT_EQ(WithoutPing(one.stored[i]), WithoutPing(parallel.stored[i])) << "entry " << i;
    // In parallel the answers come in no fixed order. A multiset ignores the order but still
    // notices a row that was deselected twice.
    std::multiset<int> deselected(target.deselected.begin(), target.deselected.end());
    EXPECT_EQ(deselected, (std::multiset<int>{0, 1, 2, 5}));
    // The frame's record is not cleared between the runs, so the count covers both: five of the
    // six servers show "old.name" in each.
    const auto statuses = frame.Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "old.name"), 5 + 5);
    EXPECT_EQ(frame.Tail(3), (std::vector<std::string>{"pos:6", "clear", "end"}));
}

// A server that answered is asked its own kind alone the next time (one
// status request instead of two or three); the rows and stored entries come
// out as before, and the silent server is still asked every kind.
TEST_F(WholeList, SecondRefreshAsksTheKnownKindAlone)
{
    // The first run serves to store each server's kind; the list is deliberately not refilled
    // before the second.
    const Outcome first = Run(false);
    CheckOutcome(first);
    // The simulator's record only grows, so the number of requests per server at this point
    // divides the first run from the second.
    std::vector<std::size_t> before;
    for (std::size_t i = 0; i < m_ports.size(); ++i)
        before.push_back(RequestsOf(i).size());
    target.rows.clear();
    target.written.clear();
    target.deselected.clear();
    const Outcome second = Run(false);
    EXPECT_EQ(second.code, 0);
    // Storing the second time must change nothing but the ping, the silent server's note included.
    for (std::size_t i = 0; i < first.stored.size(); ++i)
        EXPECT_EQ(WithoutPing(first.stored[i]), WithoutPing(second.stored[i])) << "entry " << i;
    for (const auto& [row, r] : first.rows) {
        EXPECT_EQ(r.picture, second.rows.at(row).picture) << "row " << row;
        EXPECT_EQ(r.cells[0], second.rows.at(row).cells[0]) << "row " << row;
    }

    const std::string quake = ServerInfoRequest(false);
    const std::string hexen = ServerInfoRequest(true);
    const std::string qw = QuakeWorldStatusRequest();
    // Counts the status requests one server got in one run, by kind; rule and player requests are
    // passed over. With 5 requests before and 8 in all, the first run is 0 to 4 and the second 5
    // to 7.
    auto statusAsks = [&](std::size_t i, bool firstRun = false) {
        std::map<std::string, int> asked;
        const auto all = RequestsOf(i);
        for (std::size_t k = firstRun ? 0 : before[i]; k < (firstRun ? before[i] : all.size()); ++k)
            if (all[k].bytes == quake || all[k].bytes == hexen || all[k].bytes == qw)
                ++asked[all[k].bytes];
        return asked;
    };
    using Asks = std::map<std::string, int>;
    // The first time, the list's category (Quake servers) names the kind
    // its servers are asked alone first.
    EXPECT_EQ(statusAsks(0, true), (Asks{{quake, 1}}));
    EXPECT_EQ(statusAsks(1, true), (Asks{{quake, 1}}));
    EXPECT_EQ(statusAsks(0), (Asks{{quake, 1}}));
    EXPECT_EQ(statusAsks(1), (Asks{{quake, 1}}));
    // Bravo's stored kind now comes before the category's, so no Quake request is wasted on it;
    // the same goes for Charlie below.
    EXPECT_EQ(statusAsks(2), (Asks{{qw, 1}}));
    EXPECT_EQ(statusAsks(3), (Asks{{hexen, 1}}));
    // Nothing is known of a silent server but its silence, so each of the three kinds is tried
    // three times, nine requests in all.
    EXPECT_EQ(statusAsks(4), (Asks{{quake, 3}, {qw, 3}, {hexen, 3}}));
}

// ---- selection ----

class Selection : public RefreshFixture, public testing::WithParamInterface<bool> { };

// The parameter chooses the mode, and the second argument of Job limits the work to the selected
// rows.
TEST_P(Selection, AsksOnlyTheSelectedRowsAndDeselectsThem)
{
    auto busy = SimServer(SimKind::Quake, "Busy");
    busy.players = {SimPlayerNamed("Bob")};
    auto big = SimServer(SimKind::Quake, "Big");
    big.maxPlayers = 64; // picture 0: not rewritten, still deselected
    Serve({SimServer(SimKind::Quake, "A"), busy, SimServer(SimKind::Quake, "C"), big});
    ShowList();
    // A row whose server has left the list is skipped.
    target.rows[4] = FakeRow{{"Gone", "", "", "10.9.9.9", "1", "", "", ""}, 0};
    // Row 4 shows an address that no entry in the list has. It still counts as a step, so the
    // frame is told three steps though only two servers are asked.
    target.selected = {1, 3, 4};
    EXPECT_EQ(RunRefreshJob(target, target.engine, Job(GetParam(), true)), 0);

    // The simulator records what arrives, so an empty record proves that an unselected server was
    // not contacted at all.
    EXPECT_TRUE(RequestsOf(0).empty());
    EXPECT_TRUE(RequestsOf(2).empty());
    EXPECT_FALSE(RequestsOf(1).empty());
    EXPECT_FALSE(RequestsOf(3).empty());
    // Row 3 is not written because of its picture 0, and row 4 because it has no server.
    EXPECT_EQ(target.written, std::vector<int>{1});
    EXPECT_EQ(target.rows.at(1).cells[0], "Busy");
    EXPECT_EQ(target.rows.at(1).picture, 2);
    // The row keeps its old name while the store has the new one: the picture decides about the
    // row, not about storing.
    EXPECT_EQ(target.rows.at(3).cells[0], "Old 3");
    EXPECT_EQ(StoredNow(3).m_strName, "Big");
    EXPECT_EQ(StoredNow(0), Stored(0));
    // Only rows whose server was asked are deselected; the skipped one stays selected.
    EXPECT_EQ(target.selected, std::vector<int>{4});
    EXPECT_EQ(frame.Events().front(), "steps:3");
    EXPECT_EQ(frame.Tail(3), (std::vector<std::string>{"pos:3", "clear", "end"}));
}

// Values are true for one at a time and false for parallel, and the names keep the two apart in
// test listings.
INSTANTIATE_TEST_SUITE_P(Modes, Selection, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OneAtATime" : "Parallel"; });

// ---- early ends ----

enum class Change { Flag, Mode, Window };

// One way of ending a refresh before it is done: the mode, the scope, what changes after the first
// row is written, and how the frame must look afterwards.
struct EarlyEnd {
    const char* name;
    bool oneAtATime;
    bool selection;
    Change change;
    std::vector<std::string> tail; // last frame events; empty: no clean-up at all
};

class EarlyEnds : public RefreshFixture, public testing::WithParamInterface<EarlyEnd> { };

// The change is made from inside the first row write, so it falls at the same point of the work in
// each mode. The job then has to return 1, leave the other entries as they were and finish with
// the expected frame events.
TEST_P(EarlyEnds, StopAfterTheChangeAndStoreNothingMore)
{
    const EarlyEnd& c = GetParam();
    std::vector<sim::SimServerConfig> servers;
    for (int i = 0; i < 4; ++i) {
        // The last argument is 20, 80, 140 and 200, which keeps the servers' answers apart. In
        // parallel a second answer arriving together with the first could otherwise be written
        // before the change takes effect.
        auto s = SimServer(SimKind::Quake, "S" + std::to_string(i), 20 + 60 * i);
        s.players = {SimPlayerNamed("Bob")};
        servers.push_back(s);
    }
    Serve(servers);
    ShowList();
    // Selection cases and whole-list cases thus cover the same four rows.
    target.selected = {0, 1, 2, 3};
    std::size_t eventsBefore = 0;
    // Called after each row write, but only the first one makes the change; a later write returns
    // here and is caught by the check on the number of rows.
    target.afterWrite = [&](int) {
        if (target.written.size() != 1)
            return;
        // Marks where the frame's record stood at the change, for the window case below.
        eventsBefore = frame.Events().size();
        switch (c.change) {
        case Change::Flag: target.running = false; break;
        case Change::Mode: target.mode = IDS_QWORLD_SERVERS; break;
        case Change::Window: target.window = false; break;
        }
    };
    // 1 is the result of an early end, where a refresh that ran through gives 0.
    EXPECT_EQ(RunRefreshJob(target, target.engine, Job(c.oneAtATime, c.selection)), 1);

    // Must stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(target.written.size(), 1u);
    // The row is read back, not assumed to be 0, because the parallel mode does not promise which
    // answer is first.
    const int first = target.written[0];
    for (int i = 0; i < 4; ++i) {
        if (i != first) {
            // Whole entries are compared, so not even a query kind may have been noted. The row
            // that was written is left out.
            EXPECT_EQ(StoredNow(std::size_t(i)), Stored(std::size_t(i))) << "entry " << i;
        }
    }
    const auto events = frame.Events();
    // With the window gone, position and status events may still trickle in after the change, but
    // no clean-up may follow: no "clear" from then on and no "end" in the whole record.
    if (c.tail.empty()) {
        for (std::size_t i = eventsBefore; i < events.size(); ++i)
            EXPECT_TRUE(events[i].rfind("pos:", 0) == 0 || events[i].rfind("status:", 0) == 0) << events[i];
        EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
    } else {
        EXPECT_EQ(frame.Tail(c.tail.size()), c.tail);
        // The clean-up must run exactly once, even when several parallel workers notice the stop.
        EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 1);
    }
}

// The message is for a whole-list refresh stopped by the flag. A stopped selection or a change of
// mode blanks the status line instead.
const std::vector<std::string> kInterrupted = {"status:Progress Interrupted", "clear", "end"};
const std::vector<std::string> kQuietEnd = {"status:", "clear", "end"};

// The flag is tried with and without a selection because the two end with different status texts;
// the mode and window changes are tried on the whole list only.
INSTANTIATE_TEST_SUITE_P(Cases, EarlyEnds,
                         testing::Values(EarlyEnd{"OneAtATimeFlag", true, false, Change::Flag, kInterrupted},
                                         EarlyEnd{"OneAtATimeSelectionFlag", true, true, Change::Flag, kQuietEnd},
                                         EarlyEnd{"OneAtATimeMode", true, false, Change::Mode, kQuietEnd},
                                         EarlyEnd{"OneAtATimeWindow", true, false, Change::Window, {}},
                                         EarlyEnd{"ParallelFlag", false, false, Change::Flag, kInterrupted},
                                         EarlyEnd{"ParallelSelectionFlag", false, true, Change::Flag, kQuietEnd},
                                         EarlyEnd{"ParallelMode", false, false, Change::Mode, kQuietEnd},
                                         EarlyEnd{"ParallelWindow", false, false, Change::Window, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored address written as address:port is asked without the port part.
TEST_F(RefreshFixture, StoredAddressWithPortIsAskedWithoutIt)
{
    Serve({SimServer(SimKind::Quake, "Alpha")});
    auto& list = target.doc.GetCategoryList(IDS_QUAKE_SERVERS);
    ClanServer s = list.GetServer(0);
    // Port 1 inside the address is not the simulated server's. The answer can arrive only if that
    // part is dropped and the port field, left as it was, is used.
    s.m_strIP = "127.0.0.1:1";
    list.SetServer(0, s);
    EXPECT_EQ(RunRefreshJob(target, target.engine, Job(false)), 0);
    ASSERT_EQ(target.written, std::vector<int>{0});
    EXPECT_EQ(target.rows.at(0).cells[0], "Alpha");
    // The row shows the shortened address too, not the text that was stored.
    EXPECT_EQ(target.rows.at(0).cells[kIpAddrColumn], "127.0.0.1");
}

} // namespace
} // namespace tarvik::test
