// Watching a full server for a free slot, against a QuakeWorld server on
// loopback that is full for its first answers.

#include "refresh/slot_watch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace tarvik {
namespace {

// Answers "status" with two slots, both taken for the first fullAnswers
// answers and one taken after that.
class FullQuakeWorldServer {
public:
    // Binds to port 0 on loopback so that the kernel picks a free port, then reads that port back.
    // The thread starts last because Serve uses the socket.
    explicit FullQuakeWorldServer(int fullAnswers) : m_fullAnswers(fullAnswers)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the thread polls the socket until it sees the flag, so the socket may be
    // closed only after the join. The wait is about one poll, 100 ms.
    ~FullQuakeWorldServer()
    {
        m_quit = true;
        m_thread.join();
        ::close(m_fd);
    }
    int port = 0;
    // Atomic because the server thread counts while the test thread may read.
    std::atomic<int> answers{0};

private:
    void Serve()
    {
        // Bounded: the server lives at most a minute.
        for (int i = 0; i < 600 && !m_quit; ++i) {
            pollfd p{m_fd, POLLIN, 0};
            // A poll that times out goes round the loop again, which is how the quit flag gets
            // noticed without traffic.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[256];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            if (::recvfrom(m_fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len) <= 0)
                continue;
            // Decided before the count goes up: with fullAnswers 3, the answers numbered 0, 1 and
            // 2 are full and the fourth has a free slot.
            const bool full = answers.load() < m_fullAnswers;
            std::string reply = "\xff\xff\xff\xffn\\maxclients\\2\\hostname\\Full House\\map\\dm6\n";
            // Ace stays throughout, so the server goes from 2 of 2 players to 1 of 2 and is never
            // empty.
            reply += "1 10 20 30 \"Ace\" \"\" 4 4\n";
            if (full)
                reply += "2 5 20 30 \"Zed\" \"\" 4 4\n";
            ++answers;
            ::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }
    int m_fd = -1;
    int m_fullAnswers;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// Address and port are all a watch gets here; the game follows from the port.
ClanServer Server(int port)
{
    ClanServer s;
    s.m_strIP = "127.0.0.1";
    s.m_strPort = std::to_string(port);
    return s;
}

// Three full answers and one with a free slot must give four tries and a SlotFree end that carries
// the last answer.
TEST(SlotWatch, StartsTheGameOnceASlotFrees)
{
    FullQuakeWorldServer qw(3);
    ASSERT_GE(qw.port, 27500) << "the port decides the game; the kernel gave a low one";
    SlotWatch watch;
    std::atomic<int> lastTry{0};
    std::promise<std::pair<SlotWatch::End, ClanServer>> ended;
    // The last argument is the pause between tries and the time limit: 50 ms and 20 s, far more
    // than four tries need.
    ASSERT_TRUE(watch.Start(
        Server(qw.port), [&](int n) { lastTry = n; },
        [&](SlotWatch::End end, const ClanServer& s) {
            ended.set_value({end, s});
        },
        {std::chrono::milliseconds(50), std::chrono::seconds(20)}));
    // The first watch is still busy at this point, since it needs four tries with 50 ms between
    // them.
    EXPECT_FALSE(watch.Start(Server(qw.port), {}, {})) << "one watch at a time";
    auto result = ended.get_future();
    // A bounded wait, so a watch that never ends fails the test and does not hang it.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [end, server] = result.get();
    EXPECT_EQ(end, SlotWatch::End::SlotFree);
    EXPECT_EQ(lastTry.load(), 4);
    EXPECT_EQ(server.m_strName, "Full House");
    // One player shows that the server passed on is the one from the last answer, not the address
    // given to Start.
    EXPECT_EQ(server.m_nPlayers, 1);
    watch.Stop();
    EXPECT_FALSE(watch.Running());
}

TEST(SlotWatch, StopAndTheTimeLimitEndIt)
{
    // More full answers than either watch below can use up, so no slot ever frees and only the
    // limit or Stop can end them.
    FullQuakeWorldServer qw(1000);
    ASSERT_GE(qw.port, 27500);
    {
        SlotWatch watch;
        std::promise<SlotWatch::End> ended;
        // With 50 ms pauses, the 400 ms limit allows about eight tries before the watch gives up.
        ASSERT_TRUE(watch.Start(Server(qw.port), {},
                                [&](SlotWatch::End end, const ClanServer&) { ended.set_value(end); },
                                {std::chrono::milliseconds(50), std::chrono::milliseconds(400)}));
        auto result = ended.get_future();
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), SlotWatch::End::GaveUp);
    }
    {
        // The callbacks refer to locals that are destroyed before the watch, so Stop has to come
        // before the end of this block.
        SlotWatch watch;
        std::atomic<int> ends{0};
        // A plain variable written by the callback. Reading it after Stop relies on the callback
        // having finished by then, which the count of one end checks.
        SlotWatch::End last{};
        std::promise<void> firstTry;
        std::atomic<bool> told{false};
        ASSERT_TRUE(watch.Start(
            Server(qw.port),
            [&](int) {
                // A promise may be set only once and a second set_value throws, so the exchange
                // lets just the first try through.
                if (!told.exchange(true))
                    firstTry.set_value();
            },
            [&](SlotWatch::End end, const ClanServer&) {
                last = end;
                ++ends;
            },
            {std::chrono::seconds(5), std::chrono::minutes(30)}));
        // Waits for one try so that Stop meets the watch in its long pause and not before it has
        // begun.
        firstTry.get_future().wait_for(std::chrono::seconds(5));
        watch.Stop(); // returns well before the five-second pause is over
        EXPECT_EQ(ends.load(), 1);
        EXPECT_EQ(last, SlotWatch::End::Stopped);
    }
}

TEST(SlotWatch, OnlyQuakeAndQuakeWorldServersAreWatched)
{
    SlotWatch watch;
    // Port 26900 is refused by Start itself, so no server has to exist there.
    EXPECT_FALSE(watch.Start(Server(26900), {}, {})); // Hexen II
    ClanServer full = Server(27500);
    full.m_strName = "x";
    full.m_nPlayers = 16;
    full.m_nMaxPlayers = 16;
    // 16 of 16 is full and 15 of 16 has a slot. With the name TIMEOUT the same 15 of 16 no longer
    // counts, because the numbers are not those of a server that answered.
    EXPECT_FALSE(SlotWatch::HasFreeSlot(full));
    full.m_nPlayers = 15;
    EXPECT_TRUE(SlotWatch::HasFreeSlot(full));
    full.m_strName = "TIMEOUT";
    EXPECT_FALSE(SlotWatch::HasFreeSlot(full));
}

} // namespace
} // namespace tarvik
