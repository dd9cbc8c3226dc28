// The internet services against real servers, started by run_peers.sh:
// nginx on 18080 and http.server on 18000 serving NET_PEERS_RUN/www,
// aiosmtpd on 12525 storing mail in NET_PEERS_RUN/mail/new, and in.fingerd
// on 10079 with the user "tarviknews".

#include "../net/recording_frame.h"
#include "data/categories.h"
#include "data/clan_document.h"
#include "net/finger_client.h"
#include "net/http_retriever.h"
#include "net/server_list_fetch.h"
#include "net/smtp_client.h"
#include "net_peers_env.h"
#include "recording_user_interface.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

namespace tarvik {
namespace {

const std::string kNginx = "http://127.0.0.1:18080";
const std::string kHttp = "http://127.0.0.1:18000";
const std::string kSmtp = "127.0.0.1:12525";

using test::Env;

// Shared ground for the nginx, http.server, mail and finger tests, which use it under alias names.
// It offers file helpers in the run folder and a way to run the command line program, and gives a
// test its own settings and its own record of message boxes.
class PeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The text names what is missing and is empty when the peers are available. Skipping here
        // keeps the test body from running, so a machine without the servers reports skips and not
        // failures.
        if (const std::string missing = test::NetPeersMissing(); !missing.empty())
            GTEST_SKIP() << missing;
    }
    static std::string Run() { return Env("NET_PEERS_RUN"); }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // An ofstream does not create folders, so the parents are made first. The temporary stream
        // closes at the end of its statement, and the file is complete before a server is asked
        // for it.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, which lets callers poll for
        // content that is not there yet.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    struct CliRun {
        int code;
        std::string out, err;
    };
    // Runs the command line program to its end and collects its exit code and both output streams.
    // The input is passed on standard input.
    static CliRun Cli(const QStringList& args, const std::string& input = {})
    {
        QProcess p;
        p.start(QString::fromStdString(Env("NET_PEERS_CLI")), args);
        p.waitForStarted(10000);
        p.write(input.data(), qint64(input.size()));
        // Closing the channel gives the program an end of file; without it a command that reads
        // its text from standard input would wait for more.
        p.closeWriteChannel();
        // A program still running after 60 s is killed so that it cannot hang the test run.
        if (!p.waitForFinished(60000))
            p.kill();
        return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }

    test::TempSettings settings;
    test::ScopedUserInterface ui;
};

struct Got {
    int result;
    std::string page;
    std::string out;
    long status;
    int finalPosition;
};

// Fetches one address with a fresh retriever and gathers what it left behind: result, page,
// status, printed diagnostics and the last progress position. Standard output is captured only
// around Retrieve, so the text belongs to this fetch alone.
Got Get(const std::string& url)
{
    test::RecordingFrame frame;
    HttpRetriever r;
    r.m_nProgress = 1;
    testing::internal::CaptureStdout();
    const int result = r.Retrieve(url);
    return {result, r.m_strPage, testing::internal::GetCapturedStdout(), r.m_nStatus, frame.LastPosition()};
}

// ---- HTTP: nginx -----------------------------------------------------------

using NginxPeer = PeerTest;

// Result 0 means that a page was read, whatever its status: /boom answers 500 and still gives 0.
// Result 2 stands for redirects that lead nowhere, either because no new location is given or
// because the redirected request answers 302 again. In those rows the page stays empty.
TEST_F(NginxPeer, AnswersAsRetrieved)
{
    struct Case {
        const char* path;
        int result;
        const char* page; // exact page, or nullptr to skip
        const char* inOutput; // a diagnostic line expected on stdout
    } cases[] = {
        {"/inline.txt", 0, "127.0.0.1:27500\n", "Status Code is 200\n"},
        {"/redir", 0, "127.0.0.1:27500\n", "Caution: redirected to http://127.0.0.1:18080/servers.txt\n"},
        {"/redir-noloc", 2, "", "Error: Site redirects with no new location\n"},
        {"/redir-noloc2", 2, "", "Error: Site redirects with no new location\n"},
        {"/echo302", 2, "", "Error: Site redirects with no new location\n"},
        {"/loop", 2, "", "Error: Got status code 302\n"},
        {"/boom", 0, nullptr, "Status Code is 500\n"},
        {"/slow.txt", 0, "127.0.0.1:27500\n", "Status Code is 200\n"},
    };
    for (const auto& c : cases) {
        const Got g = Get(kNginx + c.path);
        EXPECT_EQ(g.result, c.result) << c.path << "\n" << g.out;
        if (c.page) {
            EXPECT_EQ(g.page, c.page) << c.path;
        }
        EXPECT_NE(g.out.find(c.inOutput), std::string::npos) << c.path << "\n" << g.out;
        // The progress must end at the same position for failures as for successes.
        EXPECT_EQ(g.finalPosition, 12) << c.path;
    }
    // The table skips the page text of /boom, since nginx writes that page itself; here only its
    // title is looked for.
    const Got boom = Get(kNginx + "/boom");
    EXPECT_NE(boom.page.find("500 Internal Server Error"), std::string::npos);
}

TEST_F(NginxPeer, RequestsCarryOurUserAgent)
{
    // The query makes this request's log line different from those of other fetches of the same
    // page.
    ASSERT_EQ(Get(kNginx + "/inline.txt?agent").result, 0);
    // nginx writes its log line after the answer: wait for it (2 s at most).
    const std::string line = "\"GET /inline.txt?agent HTTP/1.1\" 200 16 \"-\" \"Tarvik's VudirAde\"";
    std::string log;
    for (int i = 0; i < 100; ++i) {
        log = ReadFile(Run() + "/nginx/logs/access.log");
        if (log.find(line) != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(log.find(line), std::string::npos) << log;
}

TEST_F(NginxPeer, UnauthorisedPages)
{
    // No answer is queued yet, so the request for a name and password counts as declined and the
    // fetch ends with result 1.
    const Got declined = Get(kNginx + "/auth");
    EXPECT_EQ(declined.result, 1);
    EXPECT_NE(declined.out.find("Access denied: Invalid password\n"), std::string::npos);
    ASSERT_EQ(ui.ui.credentialRequests.size(), 1u);

    // nginx refuses every password: the second answer is read as it comes
    ui.ui.credentialAnswers.push_back(Credentials{"clan", "secret"});
    const Got retried = Get(kNginx + "/auth");
    EXPECT_EQ(retried.result, 0);
    EXPECT_EQ(retried.status, 401);
    // The recorder counts over both fetches, so 2 means that the second fetch asked once. After
    // the refused password the user is not asked again, and the 401 page is handed back as the
    // result.
    EXPECT_EQ(ui.ui.credentialRequests.size(), 2u);
    const std::string log = ReadFile(Run() + "/nginx/logs/access.log");
    EXPECT_NE(log.find("GET /auth HTTP/1.1\" 401"), std::string::npos);
}

// ---- HTTP: static pages from http.server -----------------------------------

using HttpPeer = PeerTest;

// The two layers treat a 404 differently. Retrieve succeeds because a page came back, but
// FetchCategory must return false, tell the user, and leave the list as it was.
TEST_F(HttpPeer, MissingPageIsReadButFillsNoCategory)
{
    const Got g = Get(kHttp + "/servers/missing.lst");
    EXPECT_EQ(g.result, 0);
    EXPECT_EQ(g.status, 404);
    EXPECT_NE(g.page.find("404"), std::string::npos);

    ClanDocument doc;
    ClanServer kept;
    kept.m_strIP = "10.9.9.9";
    // An entry put in beforehand shows whether a failed download wipes the list.
    doc.GetCategoryList(IDS_QUAKE_EUROPE).AddServer(kept);
    ListFetchSetup setup;
    // This number is the source from which the Quake Europe list is fetched; it is pointed at the
    // page that does not exist.
    setup.sourceUrls[62011] = kHttp + "/servers/missing.lst";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(FetchCategory(doc, IDS_QUAKE_EUROPE, setup));
    // The output is thrown away, but the call is needed to end the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(doc.GetCategoryList(IDS_QUAKE_EUROPE).Servers(), std::vector<ClanServer>{kept});
    EXPECT_EQ(ui.ui.MessageTexts(), std::vector<std::string>{"Tarvik failed to connect to serverlists Host"});
}

// All the fetch commands here work on one data file in turn, so the final listing shows both what
// they added and that no run destroyed the lists of an earlier one.
TEST_F(HttpPeer, CliFetchWritesTheServerListFile)
{
    const std::string www = Run() + "/www";
    // The second link is labelled "master" and must be left out of the list.
    WriteFile(
        www + "/lists/qw-limbo.html",
        "<html><body><a name=\"10.0.0.1:27500\">Limbo</a>\n<a name=\"10.0.0.2:27000\">master</a></body></html>\n");
    // This address carries no port, and the listing later has to show 26900 for it.
    WriteFile(www + "/lists/hexen.html", "<html><a address=10.0.0.3\">Hexen box</a></html>");
    // The same line comes twice, followed by an empty line. One server must remain, with the last
    // word, Sydney, as its location.
    WriteFile(www + "/lists/ip-aus.lst", "10.0.0.4 some words Sydney\r\n10.0.0.4 some words Sydney\r\n\r\n");
    const std::string dat = settings.Path("tkservers.dat");

    // hexen2 into a new file
    auto r = Cli({"fetch", "hexen2", "--servers", QString::fromStdString(dat), "--source",
                  QString::fromStdString("62001=" + kHttp + "/lists/hexen.html")});
    EXPECT_EQ(r.code, 0) << r.err;
    // quakeworld: only Limbo is served; the other four fail and say so
    r = Cli({"fetch", "quakeworld", "--servers", QString::fromStdString(dat), "--source",
             QString::fromStdString("62005=" + kHttp + "/lists/qw-limbo.html"), "--source",
             QString::fromStdString("62003=" + kHttp + "/none"), "--source",
             QString::fromStdString("62004=" + kHttp + "/none"), "--source",
             QString::fromStdString("62006=" + kHttp + "/none"), "--source",
             QString::fromStdString("62007=" + kHttp + "/none")});
    // One good source out of five is enough for exit code 0; the failed ones are still reported on
    // stderr.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Tarvik cannot find server list files through Internet"), std::string::npos);
    // quake: every download fails -> exit 1, the file keeps the other lists
    r = Cli({"fetch", "quake", "--servers", QString::fromStdString(dat), "--source",
             "62002=http://127.0.0.1:18000/none", "--source", "62010=http://127.0.0.1:18000/none", "--source",
             "62011=http://127.0.0.1:18000/none", "--source", "62012=http://127.0.0.1:18000/none"});
    // With all four sources failing the exit code is 1. The lists saved by the earlier runs are
    // checked in the final listing.
    EXPECT_EQ(r.code, 1);
    r = Cli({"fetch", "quake", "--servers", QString::fromStdString(dat), "--source",
             QString::fromStdString("62012=" + kHttp + "/lists/ip-aus.lst"), "--source",
             "62002=http://127.0.0.1:18000/none", "--source", "62010=http://127.0.0.1:18000/none", "--source",
             "62011=http://127.0.0.1:18000/none"});
    EXPECT_EQ(r.code, 0) << r.err;

    r = Cli({"servers", "show", QString::fromStdString(dat)});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string& json = r.out;
    // Cuts out the part of the listing that belongs to one list, from its id to the next id. The
    // search for the end starts 8 characters on, past the key just found. For the last list there
    // is no next id, and the cut runs to the end of the text. An unknown id gives an empty string.
    auto listOf = [&json](int id) {
        const auto at = json.find("\"id\": " + std::to_string(id));
        const auto end = json.find("\"id\":", at + 8);
        return at == std::string::npos ? std::string() : json.substr(at, end - at);
    };
    // The Hexen entry was written by the first run, so finding it here shows that it survived the
    // three later ones.
    EXPECT_NE(listOf(IDS_HEXEN2_LIMBO).find("\"ip\": \"10.0.0.3\""), std::string::npos) << json;
    EXPECT_NE(listOf(IDS_HEXEN2_LIMBO).find("\"port\": \"26900\""), std::string::npos);
    EXPECT_NE(listOf(IDS_QW_LIMBO).find("\"ip\": \"10.0.0.1\""), std::string::npos);
    EXPECT_EQ(listOf(IDS_QW_LIMBO).find("10.0.0.2"), std::string::npos) << "master server skipped";
    const std::string aus = listOf(IDS_QUAKE_AUSTRALIA);
    EXPECT_NE(aus.find("\"location\": \"Sydney\""), std::string::npos) << aus;
    // Searches again from just after the first Sydney; a second hit would mean that the repeated
    // line was kept.
    EXPECT_EQ(aus.find("Sydney", aus.find("Sydney") + 1), std::string::npos) << "duplicates removed";
}

// ---- SMTP: aiosmtpd ----------------------------------------------------------

using SmtpPeer = PeerTest;

// The one message aiosmtpd stored since the last call (waits a little for it).
std::string TakeStoredMessage(const std::string& run)
{
    const QString dir = QString::fromStdString(run + "/mail/new");
    // Looks up to 100 times with 50 ms between, about 5 s, because the file may appear only after
    // the client is done.
    for (int i = 0; i < 100; ++i) {
        const QStringList files = QDir(dir).entryList(QDir::Files);
        if (!files.isEmpty()) {
            QFile f(dir + "/" + files.first());
            f.open(QIODevice::ReadOnly);
            const std::string bytes = f.readAll().toStdString();
            // Removing the file keeps the next call, or the next test, from picking up the same
            // message again.
            f.remove();
            return bytes;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An empty string means that nothing arrived in the whole waiting time, so a test that expects
    // no mail takes the full 5 s.
    return {};
}

// Replaces the two header lines that differ between runs, the date and the client's address, so
// that the rest can be compared exactly.
std::string WithoutVaryingLines(std::string message)
{
    message = std::regex_replace(message, std::regex("Date: [^\n]*\n"), "Date: <now>\n");
    return std::regex_replace(message, std::regex("X-Peer: [^\n]*\n"), "X-Peer: <peer>\n");
}

TEST_F(SmtpPeer, DeliveredMessageAsTheServerStoresIt)
{
    test::RecordingFrame frame;
    SmtpClient smtp;
    EXPECT_EQ(smtp.SendMail(kSmtp, "War tonight", "leader@clan.example", "Be there.\n.\n..two dots\nQUIT\n",
                            {"a@clan.example", "", "b@clan.example"}),
              1);
    EXPECT_EQ(ui.ui.MessageTexts(),
              std::vector<std::string>{"Master, Messages were delivered to your email host successfully"});
    // The server takes off the dots that the client doubled, so "." and "..two dots" come back
    // just as they were given, and QUIT stays part of the text. The X-MailFrom and X-RcptTo lines
    // show the addresses from the dialogue itself, where the empty recipient is missing as well.
    EXPECT_EQ(WithoutVaryingLines(TakeStoredMessage(Run())),
              "Date: <now>\n"
              "REPLY_TO: leader@clan.example\n"
              "From: leader@clan.example\n"
              "Subject: War tonight\n"
              "To: a@clan.example, b@clan.example\n"
              "X-Peer: <peer>\n"
              "X-MailFrom: leader@clan.example\n"
              "X-RcptTo: a@clan.example, b@clan.example\n"
              "\n"
              "\n"
              "Be there.\n"
              ".\n"
              "..two dots\n"
              "QUIT\n");
}

// The mail command takes its text from standard input. Its exit code must follow the delivery: 0
// for the accepted message, 1 for the refused one.
TEST_F(SmtpPeer, CliMail)
{
    auto r = Cli({"mail", "--host", QString::fromStdString(kSmtp), "--from", "me@clan.example", "--to",
                  "you@clan.example", "--subject", "Hello"},
                 "line one\n.\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("Master, Messages were delivered to your email host successfully"), std::string::npos);
    const std::string stored = TakeStoredMessage(Run());
    // The three line feeds are the end of the last header line and the two blank lines that the
    // client puts before the text.
    EXPECT_NE(stored.find("\n\n\nline one\n.\n"), std::string::npos) << stored;

    // a refused recipient is no delivery
    r = Cli({"mail", "--host", QString::fromStdString(kSmtp), "--from", "me@clan.example", "--to", "a@b@c", "--subject",
             "Hello"},
            "x\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("refused the recipient <a@b@c>:\r\n553 5.1.3 Error: malformed address"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("successfully"), std::string::npos);
    // The refusal came before the text was sent, so nothing may turn up in the mail folder.
    EXPECT_EQ(TakeStoredMessage(Run()), "");
}

// ---- finger: in.fingerd ------------------------------------------------------

using FingerPeer = PeerTest;

// The full reply starts with login details, and PlanText keeps only the part from "Plan:" on. The
// news command must print exactly that part, so its output is compared with the text obtained
// directly.
TEST_F(FingerPeer, NewsIsThePlanOfTheNewsAccount)
{
    FingerClient finger;
    // Here the port is set through a field; the command line run below gives it as part of the
    // host instead.
    finger.m_nPort = 10079;
    ASSERT_EQ(finger.Query("tarviknews", "127.0.0.1"), 1);
    EXPECT_NE(finger.m_strReply.find("Login: tarviknews"), std::string::npos) << finger.m_strReply;
    const std::string plan = finger.PlanText();
    EXPECT_EQ(plan.rfind("Plan:", 0), 0u) << plan;
    EXPECT_NE(plan.find("Loopback news of the day.\r\nSecond line.\r\n"), std::string::npos) << plan;

    const auto r = Cli({"news", "--host", "127.0.0.1:10079", "--account", "tarviknews"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, plan);
}

// An empty reply and a host name that cannot be found look the same to the user: exit code 1,
// nothing on standard output, and the same sentence on stderr.
TEST_F(FingerPeer, Failures)
{
    // in.fingerd says nothing on the connection for an unknown account
    for (const char* host :
         {"127.0.0.1:10079", "unresolvable-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.invalid"}) {
        const auto r = Cli({"news", "--host", host, "--account", "nosuchaccount"});
        EXPECT_EQ(r.code, 1) << host;
        EXPECT_EQ(r.out, "") << host;
        EXPECT_NE(r.err.find("Master, I failed to retrieve Tarvik News for you.\n"), std::string::npos) << host;
    }
}

} // namespace
} // namespace tarvik
