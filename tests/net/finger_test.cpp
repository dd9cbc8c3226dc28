/*
 * Runs the finger client against scripted servers on loopback and checks the request sent, the
 * part of the reply that is kept, the log on stderr and the progress shown. Query makes a new
 * client for each call and gathers these results in Queried, so a test can compare them once the
 * connection is over. Result 1 means that some reply arrived, even a cut or unfinished one; 0
 * means none did. The last two tests go past the connection itself: FetchNews takes host and
 * account from the settings and hands out the text that PlanText picks from the reply.
 */
#include "net/finger_client.h"

#include "recording_frame.h"
#include "recording_user_interface.h"
#include "scripted_server.h"
#include "temp_settings.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::ScriptedConnection;
using test::ScriptedServer;

struct Queried {
    int result;
    std::string reply;
    std::string err;
    std::vector<std::string> frame;
};

// The recording frame has to exist before the query, as it collects the progress calls made
// meanwhile. Stderr is captured around the query alone; the braces evaluate from left to right,
// and fetching the text also ends the capture, so that the next call can start one.
Queried Query(unsigned short port, const std::string& user = "tarviknews", const std::string& host = "127.0.0.1",
              int timeoutMs = 30000)
{
    test::RecordingFrame frame;
    FingerClient finger;
    finger.m_nPort = port;
    finger.m_nTimeoutMs = timeoutMs;
    testing::internal::CaptureStderr();
    const int result = finger.Query(user, host);
    return {result, finger.m_strReply, testing::internal::GetCapturedStderr(), frame.Calls()};
}

TEST(FingerClient, SendsTheVerboseQueryAndReadsUntilClose)
{
    // The news arrives in pieces; all of them belong to it.
    ScriptedServer server([](ScriptedConnection& c) {
        c.ReadUntil("\r\n");
        c.Write("Login: tarviknews\r\n");
        // The pause splits the reply into separate arrivals. A client that stopped after its first
        // read would return the Login line alone.
        c.StaysSilent(100);
        c.Write("Plan:\r\nFirst news.\r\n");
        c.StaysSilent(100);
        c.Write("Second news.\r\n");
    });
    const Queried q = Query(server.Port());
    EXPECT_EQ(q.result, 1);
    EXPECT_EQ(q.reply, "Login: tarviknews\r\nPlan:\r\nFirst news.\r\nSecond news.\r\n");
    EXPECT_EQ(server.WaitForTranscripts().at(0), "/w tarviknews\r\n");
    // Progress is announced with eight steps, must reach the eighth, and is cleared as the very
    // last call.
    EXPECT_EQ(q.frame.front(), "range:8");
    EXPECT_EQ(q.frame.back(), "clear");
    EXPECT_NE(std::find(q.frame.begin(), q.frame.end(), "pos:8"), q.frame.end());
}

TEST(FingerClient, AReplyIsCutAtItsLimit)
{
    ScriptedServer server([](ScriptedConnection& c) {
        c.ReadUntil("\r\n");
        c.Write(std::string(8000, 'n'));
    });
    const Queried q = Query(server.Port());
    EXPECT_EQ(q.result, 1);
    // Of the 8000 bytes sent, 5119 are kept, and the cut still counts as success.
    EXPECT_EQ(q.reply, std::string(5119, 'n'));
}

TEST(FingerClient, ASilentServerThatSaidSomethingKeepsIt)
{
    ScriptedServer server([](ScriptedConnection& c) {
        c.ReadUntil("\r\n");
        c.Write("Plan: short\r\n");
        c.StaysSilent(3000);
    });
    // The client's 300 ms run out long before the server's 3000 ms of silence end, so the timeout
    // ends the read and not the close. What arrived before it is returned as a success.
    const Queried q = Query(server.Port(), "tarviknews", "127.0.0.1", 300);
    EXPECT_EQ(q.result, 1);
    EXPECT_EQ(q.reply, "Plan: short\r\n");
}

TEST(FingerClient, Failures)
{
    ScriptedServer closesAtOnce([](ScriptedConnection& c) { c.ReadUntil("\r\n"); });
    ScriptedServer silent([](ScriptedConnection& c) {
        c.ReadUntil("\r\n");
        c.StaysSilent(3000);
    });
    unsigned short freePort;
    {
        // The inner block destroys this server at once, which leaves a port number that was free a
        // moment ago and now refuses connections.
        ScriptedServer gone([](ScriptedConnection&) {}, 0);
        freePort = gone.Port();
    }
    // The expected log is compared in full. It is empty for the two host cases, as they fail
    // before there is a connection to report on; names under .invalid are reserved and do not
    // resolve.
    struct Case {
        const char* what;
        unsigned short port;
        const char* host;
        std::string err;
    } cases[] = {
        {"no data", closesAtOnce.Port(), "127.0.0.1", "[Socket.Connect]: connection aborted\n"},
        {"silence", silent.Port(), "127.0.0.1", "[Socket.Connect]: connection timed out\n"},
        {"refused", freePort, "127.0.0.1", "[Socket.Connect]: connection refused\n"},
        {"unresolvable", closesAtOnce.Port(),
         "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid", ""},
        {"empty host", closesAtOnce.Port(), "", ""},
    };
    for (const auto& c : cases) {
        const Queried q = Query(c.port, "tarviknews", c.host, 300);
        EXPECT_EQ(q.result, 0) << c.what;
        EXPECT_EQ(q.reply, "") << c.what;
        EXPECT_EQ(q.err, c.err) << c.what;
        // The progress display has to be cleared on each failure path too, or it would stay on
        // screen.
        EXPECT_EQ(q.frame.back(), "clear") << c.what;
    }
    // Three rows use this port, but only "no data" may reach it.
    EXPECT_EQ(closesAtOnce.Accepted(), 1) << "an unresolvable host connects nowhere";
}

TEST(FingerClient, FetchNewsFromTheSettings)
{
    ScriptedServer server([](ScriptedConnection& c) {
        c.ReadUntil("\r\n");
        c.Write("Login: clan\r\nPlan:\r\nMeeting at nine.\r\n");
    });
    test::TempSettings settings;
    test::ScopedUserInterface ui;
    SettingsStore::WriteString("Internet", "NewsHost", "127.0.0.1:" + std::to_string(server.Port()));
    SettingsStore::WriteString("Internet", "NewsAccount", "clan");
    // A preset text shows both halves of the contract: success replaces it, and the failure
    // further down leaves it alone.
    std::string news = "old";
    ASSERT_EQ(FetchNews(news), 1);
    // The Login line is gone because the text starts at "Plan:".
    EXPECT_EQ(news, "Plan:\r\nMeeting at nine.\r\n");
    EXPECT_EQ(server.WaitForTranscripts().at(0), "/w clan\r\n");
    // Depth 0 means that each wait cursor shown during the fetch was also taken back.
    EXPECT_EQ(ui.ui.waitCursorDepth, 0);

    // The port part is not a number, so the setting is refused with result 0 and the caller's text
    // stays.
    SettingsStore::WriteString("Internet", "NewsHost", "127.0.0.1:notaport");
    news = "old";
    EXPECT_EQ(FetchNews(news), 0);
    EXPECT_EQ(news, "old");
}

// The text is taken from "Plan:" onwards, with the colon and in this exact case. "No Plan." and
// "plan:" do not match, and then the whole reply is returned, so an answer without a plan is still
// shown.
TEST(FingerClient, PlanText)
{
    struct Case {
        const char* reply;
        const char* plan;
    } cases[] = {
        {"Login: news\r\nPlan:\r\nToday: a new map.\r\n", "Plan:\r\nToday: a new map.\r\n"},
        {"Login: news\r\nNo Plan.\r\n", "Login: news\r\nNo Plan.\r\n"},
        {"plan: lower case is not the word\r\n", "plan: lower case is not the word\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        FingerClient finger;
        finger.m_strReply = c.reply;
        EXPECT_EQ(finger.PlanText(), c.plan);
    }
}

} // namespace
} // namespace tarvik
