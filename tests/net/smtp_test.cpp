/*
 * Drives SmtpClient through mail sessions against a local scripted server and checks the three
 * things a send leaves behind: the bytes the server received, the message box the user saw, and
 * the result, 1 for delivered and 0 for anything else. SmtpScript holds the server's answers and
 * turns them into a function that ScriptedServer runs for a connection, so a test changes one
 * answer and watches where the dialogue stops. Refusals by the server and bad input end in a
 * message box, while socket failures go to stderr with a tag and show no box. The last two tests
 * call the dot-stuffing and reply-parsing helpers directly, without a server.
 */
#include "net/smtp_client.h"

#include "recording_frame.h"
#include "recording_user_interface.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

namespace tarvik {
namespace {

using test::ScriptedConnection;
using test::ScriptedServer;

const char* const kDelivered = "Master, Messages were delivered to your email host successfully";

// A small SMTP server: answers each command with the reply its script
// gives (by the command's first word), or drops the line when that reply is
// "DROP". Greets after greetDelayMs and notes whether the client spoke first.
struct SmtpScript {
    // The key "." is no command: it holds the answer to the message text, sent after the client's
    // closing dot line. A command missing from the map gets an empty reply, because operator[]
    // adds an empty string for it.
    std::map<std::string, std::string> replies = {{"HELO", "250 hi\r\n"},  {"MAIL", "250 ok\r\n"},
                                                  {"RCPT", "250 ok\r\n"},  {"DATA", "354 go ahead\r\n"},
                                                  {".", "250 queued\r\n"}, {"QUIT", "221 bye\r\n"}};
    std::string greeting = "220 loopback ESMTP\r\n";
    // Zero skips the check for a client that talks too early, so only a test that sets a delay
    // learns anything from spokeFirst.
    int greetDelayMs = 0;
    // Atomic because the script sets it while the test's own thread is inside SendMail and reads
    // it later.
    std::atomic<bool> spokeFirst{false};

    // The returned function keeps a pointer to this object, so the SmtpScript must outlive the
    // server that runs it. The tests declare the script before the server for that reason.
    ScriptedServer::Script Script()
    {
        return [this](ScriptedConnection& c) {
            if (greetDelayMs && !c.StaysSilent(greetDelayMs))
                spokeFirst = true;
            c.Write(greeting);
            for (;;) {
                // An empty result means no further command line came, and the session ends.
                std::string line = c.ReadUntil("\r\n");
                if (line.empty())
                    return;
                // Cutting at the first space or carriage return gives "MAIL" for "MAIL
                // FROM:<a@x>\r\n" and "QUIT" for "QUIT\r\n".
                std::string verb = line.substr(0, line.find_first_of(" \r"));
                if (verb == "DATA") {
                    // DATA has two answers. A reply starting with 354 invites the text, which is
                    // read up to the lone dot and then answered from the "." entry. With another
                    // reply, such as 451, no text follows and the loop goes back to reading
                    // commands.
                    c.Write(replies[verb]);
                    if (replies[verb].rfind("354", 0) != 0)
                        continue;
                    if (c.ReadUntil("\r\n.\r\n").empty())
                        return;
                    verb = ".";
                }
                const std::string reply = replies[verb];
                if (reply == "DROP")
                    return;
                c.Write(reply);
                if (verb == "QUIT")
                    return;
            }
        };
    }
};

// Gives what the first connection sent, or an empty string if there was none.
std::string Transcript(ScriptedServer& server)
{
    const auto t = server.WaitForTranscripts();
    return t.empty() ? std::string() : t[0];
}

TEST(SmtpSender, TheWholeDialogueByteForByte)
{
    SmtpScript script;
    // The greeting comes 300 ms late, which gives a client that does not wait for it time to be
    // caught.
    script.greetDelayMs = 300;
    std::vector<std::string> transcripts;
    struct {
        int result;
        std::vector<std::string> messages;
        std::vector<std::string> frame;
    } s;
    {
        // The server, the recorders and the client live only in this block, so the results are
        // copied into s and transcripts before they go away.
        ScriptedServer server(script.Script());
        test::ScopedUserInterface ui;
        test::RecordingFrame frame;
        SmtpClient smtp;
        // The text mixes bare line feeds with one CR LF, has a lone dot, a line starting with a
        // dot and a line reading QUIT, and ends without a line break. The empty second recipient
        // must be passed over.
        s.result = smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "War tonight", "leader@clan.example",
                                 "Be there.\n.\n.hidden\nQUIT\r\nend", {"a@clan.example", "", "b@clan.example"});
        s.messages = ui.ui.MessageTexts();
        s.frame = frame.Calls();
        transcripts = server.WaitForTranscripts();
    }
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.messages, std::vector<std::string>{kDelivered});
    EXPECT_FALSE(script.spokeFirst) << "the client must wait for the greeting";
    ASSERT_EQ(transcripts.size(), 1u);
    // The date changes from run to run, so it is checked by pattern only. A date of another shape
    // is not replaced, and the comparison below then fails.
    const std::regex date(
        "Date:(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{1,2} "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\r\n");
    const std::string withoutDate = std::regex_replace(transcripts[0], date, "Date:<now>\r\n");
    // The line "." goes out as ".." and ".hidden" as "..hidden", so neither can end the message
    // early. After "end" the client adds the missing line break and then the closing dot. HELO
    // carries the host without its port, and the empty recipient appears neither in RCPT nor in
    // To.
    EXPECT_EQ(withoutDate,
              "HELO 127.0.0.1\r\n"
              "MAIL FROM:<leader@clan.example>\r\n"
              "RCPT TO:<a@clan.example>\r\n"
              "RCPT TO:<b@clan.example>\r\n"
              "DATA\r\n"
              "Date:<now>\r\n"
              "REPLY_TO:leader@clan.example\r\n"
              "From:leader@clan.example\r\n"
              "Subject:War tonight\r\n"
              "To:a@clan.example, b@clan.example\r\n\r\n\r\n"
              "Be there.\r\n..\r\n..hidden\r\nQUIT\r\nend\r\n.\r\n"
              "QUIT\r\n");
    EXPECT_EQ(s.frame.back(), "clear");
    EXPECT_NE(std::find(s.frame.begin(), s.frame.end(), "pos:10"), s.frame.end());
}

TEST(SmtpSender, NoRecipientsStillSendsTheMessage)
{
    SmtpScript script;
    std::string transcript;
    int result;
    {
        ScriptedServer server(script.Script());
        test::ScopedUserInterface ui;
        SmtpClient smtp;
        result = smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "s", "me@x", "body\r\n", {"", ""});
        transcript = Transcript(server);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(transcript.find("RCPT"), std::string::npos);
    // The text already ends in a line break, so only the dot line follows it, with no blank line
    // between.
    EXPECT_NE(transcript.find("To:\r\n\r\n\r\nbody\r\n.\r\nQUIT\r\n"), std::string::npos) << transcript;
}

// Each row spoils one answer of an otherwise willing server. The send must return 0 and show
// exactly one message box that quotes the server's words.
TEST(SmtpSender, RefusalsStopTheDialogueAndQuoteTheServer)
{
    struct Case {
        std::string verb;
        std::string reply;
        std::string quoted;
        // True only where the refusal comes after the text was sent; the transcript then holds the
        // Subject header.
        bool dataSent;
    } cases[] = {
        {"GREETING", "554 go away\r\n", "554 go away", false},
        {"HELO", "501 who are you\r\n", "501 who are you", false},
        {"MAIL", "553 sender rejected\r\n", "553 sender rejected", false},
        {"RCPT", "550 no such user\r\n", "550 no such user", false},
        // a refusal that merely mentions a good code is still a refusal
        {"RCPT", "550 mailbox 250 is full\r\n", "550 mailbox 250 is full", false},
        {"DATA", "451 try later\r\n", "451 try later", false},
        {".", "552-too big\r\n552 really\r\n", "552-too big\r\n552 really", true},
    };
    for (const auto& c : cases) {
        SmtpScript script;
        // The greeting answers no command, so it has its own field instead of an entry in replies.
        if (c.verb == "GREETING")
            script.greeting = c.reply;
        else
            script.replies[c.verb] = c.reply;
        std::string transcript;
        test::ScopedUserInterface ui;
        int result;
        {
            ScriptedServer server(script.Script());
            SmtpClient smtp;
            result = smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "s", "me@x", "b", {"a@x"});
            transcript = Transcript(server);
        }
        EXPECT_EQ(result, 0) << c.verb;
        ASSERT_EQ(ui.ui.messages.size(), 1u) << c.verb;
        EXPECT_NE(ui.ui.messages[0].text.find(c.quoted), std::string::npos) << ui.ui.messages[0].text;
        EXPECT_NE(ui.ui.messages[0].text.find("not delivered"), std::string::npos);
        EXPECT_EQ(transcript.find("Subject:") != std::string::npos, c.dataSent) << c.verb;
    }
}

TEST(SmtpSender, MultiLineRepliesAreReadWhole)
{
    SmtpScript script;
    // A hyphen after the code says that more lines follow. A client that stopped at the first line
    // would take the rest of the greeting for the answer to HELO and fall out of step.
    script.greeting = "220-loopback\r\n220-says\r\n220 hello\r\n";
    script.replies["HELO"] = "250-first\r\n250 last\r\n";
    test::ScopedUserInterface ui;
    ScriptedServer server(script.Script());
    SmtpClient smtp;
    EXPECT_EQ(smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "s", "me@x", "b", {"a@x"}), 1);
    EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{kDelivered});
}

TEST(SmtpSender, LostConnectionsAreFailures)
{
    struct Case {
        std::string dropAt;
        const char* tag;
    } cases[] = {{"HELO", "[Socket.Receive]"}, {"RCPT", "[Socket.Receive]"}, {".", "[Socket.Receive]"}};
    for (const auto& c : cases) {
        SmtpScript script;
        // The server closes the connection instead of answering, so the client fails while waiting
        // for a reply: after HELO, after a recipient, and after the full text.
        script.replies[c.dropAt] = "DROP";
        test::ScopedUserInterface ui;
        test::RecordingFrame frame;
        ScriptedServer server(script.Script());
        SmtpClient smtp;
        testing::internal::CaptureStderr();
        EXPECT_EQ(smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "s", "me@x", "b", {"a@x"}), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.tag), std::string::npos) << c.dropAt << ": " << err;
        EXPECT_TRUE(ui.ui.messages.empty()) << c.dropAt;
        EXPECT_EQ(frame.Calls().back(), "clear");
    }
}

TEST(SmtpSender, ASilentServerTimesOut)
{
    // The server stays quiet for 3000 ms, far longer than the client's 200 ms limit, so the client
    // is the one that gives up.
    ScriptedServer server([](ScriptedConnection& c) { c.StaysSilent(3000); });
    test::ScopedUserInterface ui;
    SmtpClient smtp;
    smtp.m_nTimeoutMs = 200;
    testing::internal::CaptureStderr();
    EXPECT_EQ(smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "s", "me@x", "b", {"a@x"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Socket.Receive]: connection timed out\n");
    EXPECT_EQ(smtp.m_nLastError, 10060);
}

// The rows with HOST point at a listening server, so the zero accepted connections at the end show
// that the input was refused before connecting. A line break inside a subject or address would let
// it add headers or commands of its own, and a bare line feed counts as much as CR LF.
TEST(SmtpSender, InputsRefusedBeforeAnyConnection)
{
    struct Case {
        std::string host, subject, sender;
        std::vector<std::string> to;
        std::string message;
    } cases[] = {
        {"", "s", "me@x", {"a@x"}, "Please Enter SMTP hostname in Option page, Thank you."},
        {"HOST", "s\r\nBcc: victim@x", "me@x", {"a@x"}, "Master, the subject holds a line break; nothing was sent."},
        {"HOST",
         "s",
         "me@x>\r\nRCPT TO:<v@x",
         {"a@x"},
         "Master, the sender address holds a line break; nothing was sent."},
        {"HOST",
         "s",
         "me@x",
         {"a@x", "b@x\nDATA"},
         "Master, the recipient address holds a line break; nothing was sent."},
        {"unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid",
         "s",
         "me@x",
         {"a@x"},
         "Fail to Find SMTP server, \r\nPlease make sure you have the correct SMTP host address"},
        {"HOST:notaport",
         "s",
         "me@x",
         {"a@x"},
         "Fail to Find SMTP server, \r\nPlease make sure you have the correct SMTP host address"},
    };
    ScriptedServer server([](ScriptedConnection&) {}, 1);
    for (const auto& c : cases) {
        test::ScopedUserInterface ui;
        test::RecordingFrame frame;
        SmtpClient smtp;
        std::string host = c.host;
        if (host.rfind("HOST", 0) == 0)
            host = "127.0.0.1" + (host == "HOST" ? ":" + std::to_string(server.Port()) : host.substr(4));
        EXPECT_EQ(smtp.SendMail(host, c.subject, c.sender, "b", c.to), 0);
        EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(frame.Calls().back(), "clear");
    }
    EXPECT_EQ(server.Accepted(), 0);
}

TEST(SmtpSender, ConnectFailureIsReported)
{
    // Taking the port of a server that has just been destroyed gives a number on which nothing
    // should be listening.
    unsigned short freePort;
    {
        ScriptedServer gone([](ScriptedConnection&) {}, 0);
        freePort = gone.Port();
    }
    test::ScopedUserInterface ui;
    SmtpClient smtp;
    testing::internal::CaptureStderr();
    EXPECT_EQ(smtp.SendMail("127.0.0.1:" + std::to_string(freePort), "s", "me@x", "b", {"a@x"}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Socket.Connect]: connection refused\n");
    EXPECT_TRUE(ui.ui.messages.empty());
}

TEST(SmtpSender, CancelFromAnotherThreadStopsBeforeTheMessageStarts)
{
    // The server holds back its answer to the recipient; meanwhile the user
    // gives up. The send ends at its next step: no DATA, no message box.
    std::atomic<bool> waiting{false};
    // Both waits give up after 400 rounds of 10 ms, about 4 s, so a client that never reaches RCPT
    // makes the test fail instead of hang.
    std::atomic<bool> release{false};
    ScriptedServer server([&](ScriptedConnection& c) {
        c.Write("220 hi\r\n");
        for (int i = 0; i < 10; ++i) {
            const std::string line = c.ReadUntil("\r\n");
            if (line.empty())
                return;
            if (line.rfind("RCPT", 0) == 0) {
                waiting = true;
                for (int k = 0; k < 400 && !release; ++k)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            c.Write(line.rfind("DATA", 0) == 0 ? "354 go\r\n" : "250 ok\r\n");
        }
    });
    test::ScopedUserInterface ui;
    SmtpClient smtp;
    std::thread user([&] {
        for (int k = 0; k < 400 && !waiting; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Cancel must come before release. The other way round, the answer to RCPT could reach the
        // client first and DATA might go out before the cancel.
        smtp.Cancel();
        release = true;
    });
    const int result =
        smtp.SendMail("127.0.0.1:" + std::to_string(server.Port()), "s", "me@clan.example", "body", {"a@clan.example"});
    user.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(smtp.Cancelled());
    EXPECT_TRUE(ui.ui.MessageTexts().empty());
    const auto transcripts = server.WaitForTranscripts();
    ASSERT_EQ(transcripts.size(), 1u);
    EXPECT_NE(transcripts[0].find("RCPT TO:<a@clan.example>"), std::string::npos);
    EXPECT_EQ(transcripts[0].find("DATA"), std::string::npos);
}

// A bare CR, a bare LF and CR LF each end a line and come out as CR LF. Only a dot at the start of
// a line is doubled: "x.y\r.z" keeps its first dot and doubles the second. No line break is added
// at the end.
TEST(SmtpSender, WireBody)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {".", ".."},
        {"a\n.\nb", "a\r\n..\r\nb"},
        {"a\r\n.\r\n", "a\r\n..\r\n"},
        {"x.y\r.z", "x.y\r\n..z"},
        {"no dots", "no dots"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmtpClient::WireBody(c.in), c.out) << c.in;
}

// The result is -1 both for a reply that is still incomplete and for one that cannot be read. In
// the 250-mail.example row the first two lines have a hyphen and only "250 HELP" ends the reply.
TEST(SmtpSender, ReplyCodeIsTheLastLinesThreeDigits)
{
    struct Case {
        const char* reply;
        int code;
    };
    const Case cases[] = {
        {"220 ready\r\n", 220},
        {"250-mail.example\r\n250-SIZE 1000\r\n250 HELP\r\n", 250},
        {"250-first\r\n", -1}, // more lines to come
        {"250 no line end yet", -1},
        {"354\r\n", 354}, // a code alone
        {"25x broken\r\n", -1},
        {"", -1},
        {"\n", -1},
        {"2\n", -1}, // shorter than a code
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmtpReplyCode(c.reply), c.code) << c.reply;
}

} // namespace
} // namespace tarvik
