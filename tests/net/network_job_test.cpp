/*
 * Checks how NetworkJob turns socket error codes into text and how it reports progress. The
 * ErrorText tests cover table entries, the fallback text for other codes and the caller's own
 * buffer. The CyberProg tests make status calls first without a main frame and then with a
 * RecordingFrame, whose log shows what was forwarded and in which order. The frame registers
 * itself on construction, so it has to exist before the calls it should record.
 */
#include "net/network_job.h"

#include "data/clan_document.h"
#include "recording_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace tarvik {
namespace {

struct ErrorTextCase {
    unsigned code;
    const char* text;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os)
{
    *os << "error " << c.code;
}

class ErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> { };

TEST_P(ErrorTextTest, WithAndWithoutBuffer)
{
    const auto& c = GetParam();
    EXPECT_STREQ(NetworkJob::ErrorText(c.code), c.text);
    char buffer[80];
    // The fill leaves no zero byte in the buffer, so the string compare below holds only if
    // ErrorText writes its own terminator.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(NetworkJob::ErrorText(c.code, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorTextTest,
    ::testing::Values(ErrorTextCase{10004, "Blocking call cancelled"},
                      ErrorTextCase{10035, "socket marked as non-blocking and SO_LINGER set not 0"},
                      ErrorTextCase{10060, "connection timed out"}, ErrorTextCase{10061, "connection refused"},
                      ErrorTextCase{11001, "Authoritive: Host not found"},
                      ErrorTextCase{11004, "Valid name, no data record for type"},
                      // not in the table
                      ErrorTextCase{10037, "error 10037"}, ErrorTextCase{0, "error 0"},
                      ErrorTextCase{4294967295u, "error 4294967295"}));

TEST(ErrorText, SmallBufferIsCutAndTerminated)
{
    char buffer[8];
    NetworkJob::ErrorText(10060, buffer, sizeof buffer);
    // Eight bytes hold seven characters and the terminator, so "connection timed out" is cut to
    // "connect".
    EXPECT_STREQ(buffer, "connect");
}

TEST(ErrorText, UnknownCodesOnOtherThreadsDoNotOverwriteOurs)
{
    const char* mine = NetworkJob::ErrorText(12345);
    // The join makes sure the other thread has formatted its text before the compare; storage
    // shared between threads would then read "error 99999".
    std::thread([] { NetworkJob::ErrorText(99999); }).join();
    EXPECT_STREQ(mine, "error 12345");
}

TEST(CyberProg, SilentWithoutMainFrame)
{
    ASSERT_EQ(MainFrame(), nullptr);
    NetworkJob prog;
    prog.SetStepCount(5);
    prog.ClearStatus();
    prog.ShowStatus("x");
    prog.ShowFinalStep();
    prog.EndRefresh();
    EXPECT_EQ(prog.MainFrame(), nullptr);
    EXPECT_EQ(prog.ActiveDocument(), nullptr);
    EXPECT_EQ(prog.ReportError("[Socket.Send]", 10054), "[Socket.Send]: connection reset");
}

TEST(CyberProg, ReportsThroughTheMainFrame)
{
    test::RecordingFrame frame;
    ClanDocument doc;
    frame.document = &doc;
    NetworkJob prog;
    prog.m_nFinalStep = 7;
    prog.SetStepCount(10);
    prog.ClearStatus();
    prog.ShowStatus(""); // an empty text still counts as a step
    prog.ShowStatus("Limbo");
    // ClearStatus set the position to 0 and both ShowStatus calls added one.
    EXPECT_EQ(frame.position, 2);
    prog.ShowFinalStep();
    prog.EndRefresh();
    EXPECT_EQ(frame.Calls(),
              (std::vector<std::string>{"range:10", "clear", "status:", "status:Limbo", "pos:7", "end-refresh"}));
    EXPECT_EQ(prog.ActiveDocument(), &doc);
    EXPECT_EQ(prog.MainFrame(), &frame);
}

TEST(CyberProg, ReportErrorComposesTheLineAndResetsTheBar)
{
    test::RecordingFrame frame;
    NetworkJob prog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(prog.ReportError("[Socket.Connect]", 10061), "[Socket.Connect]: connection refused");
    // A null first argument gives an empty result and no stderr line, yet the bar is still
    // cleared, hence the second "clear".
    EXPECT_EQ(prog.ReportError(nullptr, 10061), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Socket.Connect]: connection refused\n");
    EXPECT_EQ(frame.Calls(), (std::vector<std::string>{"clear", "clear"}));
}

} // namespace
} // namespace tarvik
