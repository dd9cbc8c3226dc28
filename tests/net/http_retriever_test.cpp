/*
 * Runs the HTTP retriever against scripted servers and checks the request, the collected page, the
 * messages on stdout and the final progress position. Both Fetch helpers end in Retrieve; the one
 * that takes a retriever lets a test preset its fields and read its status afterwards. Result 0
 * means that a page was read, whatever its HTTP status; 1 means a refused address or declined
 * credentials; 2 means a failed transfer, a failed redirect or an oversized page. One redirect and
 * one retry with credentials are followed. The last tests replay recorded responses and feed
 * header lines directly to the parsing functions.
 */
#include "net/http_retriever.h"

#include "recording_frame.h"
#include "recording_user_interface.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tarvik {
namespace {

using test::Answering;
using test::HttpAnswer;
using test::ScriptedConnection;
using test::ScriptedServer;

// The page is the retriever's whole text after the call, including anything it held before.
struct Fetched {
    int result;
    std::string page;
    std::string out; // stdout
    int finalPosition;
};

// The caller owns the retriever, so presets made before the call and the status after it are both
// within reach. A new frame for each call keeps the positions of earlier fetches out of the
// result.
Fetched Fetch(const std::string& url, HttpRetriever& r)
{
    test::RecordingFrame frame;
    testing::internal::CaptureStdout();
    const int result = r.Retrieve(url);
    Fetched f{result, r.m_strPage, testing::internal::GetCapturedStdout(), frame.LastPosition()};
    return f;
}

Fetched Fetch(const std::string& url)
{
    HttpRetriever r;
    // Adds the "Opening Internet..." text to the output. Tests that pass a retriever of their own
    // leave this unset and so see just the status line, as with the 404 page.
    r.m_nProgress = 1;
    return Fetch(url, r);
}

TEST(RetrieveHtml, ReadsThePageAndSendsItsOwnHeaders)
{
    // Mixed line ends and a last line without one show that the page is kept byte for byte.
    ScriptedServer server(Answering(HttpAnswer("200 OK", "", "line one\r\nline two\nthree")));
    const Fetched f = Fetch(server.Url("/servers.html"));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.page, "line one\r\nline two\nthree");
    EXPECT_EQ(f.out, "Opening Internet...Connection made!\nStatus Code is 200\n");
    // The tests expect position 12 at the end of failed fetches as well, so each way out of
    // Retrieve has to finish the progress.
    EXPECT_EQ(f.finalPosition, 12);

    const std::string request = server.WaitForTranscripts().at(0);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(request.rfind("GET /servers.html HTTP/1.1\r\n", 0), 0u) << request;
    for (const char* header : {"\r\nAccept: text/*\r\n", "\r\nUser-Agent: Tarvik's VudirAde\r\n",
                               "\r\nCache-Control: no-cache\r\n", "\r\nPragma: no-cache\r\n"})
        EXPECT_NE(request.find(header), std::string::npos) << header << " missing in\n" << request;
    EXPECT_EQ(request.find("*/*"), std::string::npos) << "the client's own Accept must give way";
}

TEST(RetrieveHtml, HeadersAreAddedOnlyWhereNotSetAlready)
{
    ScriptedServer server(Answering(HttpAnswer("200 OK", "", "x")));
    HttpRetriever r;
    r.m_strHeaders = "Accept: text/plain\r\nUser-Agent: Mine\r\nAccept: text/*\r\n";
    r.m_dwFlags = 0;
    EXPECT_EQ(Fetch(server.Url("/"), r).result, 0);
    const std::string request = server.WaitForTranscripts().at(0);
    EXPECT_NE(request.find("\r\nAccept: text/plain\r\n"), std::string::npos);
    EXPECT_EQ(request.find("text/*"), std::string::npos);
    EXPECT_NE(request.find("\r\nUser-Agent: Mine\r\n"), std::string::npos);
    EXPECT_EQ(request.find("no-cache"), std::string::npos) << "without the reload flag the cache may answer";
}

TEST(RetrieveHtml, PageTextIsAppendedAcrossFetches)
{
    ScriptedServer server(Answering(HttpAnswer("200 OK", "", "b")), 1);
    HttpRetriever r;
    // Retrieve does not empty the page first. A caller that reuses a retriever for an unrelated
    // page has to clear it.
    r.m_strPage = "a";
    EXPECT_EQ(Fetch(server.Url("/"), r).page, "ab");
}

TEST(RetrieveHtml, OtherSchemesAreRefusedWithoutAConnection)
{
    for (const char* url : {"ftp://127.0.0.1/servers.lst", "https://127.0.0.1/", "not a url", "http://", ""}) {
        HttpRetriever r;
        r.m_strPage = "kept";
        const Fetched f = Fetch(url, r);
        EXPECT_EQ(f.result, 1) << url;
        EXPECT_EQ(f.page, "kept") << url;
        EXPECT_EQ(f.finalPosition, 12) << url;
        EXPECT_EQ(f.out, "Error: can only use URLs beginning with http://\n") << url;
    }
}

TEST(RetrieveHtml, ErrorPagesAreReadLikeGoodOnes)
{
    ScriptedServer server(Answering(HttpAnswer("404 Not Found", "", "<h1>no such list</h1>")));
    HttpRetriever r;
    const Fetched f = Fetch(server.Url("/missing.lst"), r);
    // An HTTP error status is not a transfer error, so a caller who wants a good page has to look
    // at m_nStatus as well.
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.page, "<h1>no such list</h1>");
    EXPECT_EQ(r.m_nStatus, 404);
    EXPECT_EQ(f.out, "Status Code is 404\n");
}

TEST(RetrieveHtml, FollowsOneRedirectToAnotherServer)
{
    // Created before the origin, whose answer contains this server's address.
    ScriptedServer target(Answering(HttpAnswer("200 OK", "", "moved list")));
    // Content-Location stands first and ends in the same word, so a plain search for "Location:"
    // would go to /wrong.
    ScriptedServer origin(
        Answering(HttpAnswer("302 Found", "Content-Location: /wrong\r\nLocation: " + target.Url("/new") + "\r\n", "")));
    const Fetched f = Fetch(origin.Url("/old"));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.page, "moved list");
    EXPECT_NE(f.out.find("Caution: redirected to " + target.Url("/new") + "\n"), std::string::npos) << f.out;
    EXPECT_EQ(target.WaitForTranscripts().at(0).rfind("GET /new HTTP/1.1", 0), 0u);
}

TEST(RetrieveHtml, RelativeLocationIsResolvedAgainstThePage)
{
    // Answers by path: "new.txt" resolved against /dir/old gives /dir/new.txt. If it were resolved
    // against the root, the request would get no answer and the fetch would fail. The lower-case
    // header name also shows that case does not matter.
    ScriptedServer server(
        [](ScriptedConnection& c) {
            const std::string request = c.ReadUntil("\r\n\r\n");
            if (request.rfind("GET /dir/old ", 0) == 0)
                c.Write(HttpAnswer("301 Moved", "location: new.txt\r\n", ""));
            else if (request.rfind("GET /dir/new.txt ", 0) == 0)
                c.Write(HttpAnswer("200 OK", "", "here"));
        },
        2);
    const Fetched f = Fetch(server.Url("/dir/old"));
    EXPECT_EQ(f.result, 0) << f.out;
    EXPECT_EQ(f.page, "here");
}

TEST(RetrieveHtml, RedirectFailures)
{
    // This server answers with a further redirect, which must not be followed. It lives outside
    // the loop so that its connections can be counted at the end.
    ScriptedServer second(Answering(HttpAnswer("302 Found", "Location: http://127.0.0.1:1/third\r\n", "")));
    // In each row the first answer is a redirect that cannot be completed. Results are all 2, so
    // the printed message is what tells the reasons apart.
    struct Case {
        std::string answer;
        std::string diagnostic;
    } cases[] = {
        {HttpAnswer("302 Found", "", "no location"), "Error: Site redirects with no new location\n"},
        {HttpAnswer("303 See Other", "Location: ftp://127.0.0.1/x\r\n", ""),
         "Error: the redirected URL does not reference a HTTP resource.\n"},
        {HttpAnswer("301 Moved", "Location: http://[::1\r\n", ""), "Error: the redirected URL could not be parsed.\n"},
        // only one redirect is followed
        {HttpAnswer("302 Found", "Location: " + second.Url("/second") + "\r\n", ""), "Error: Got status code 302\n"},
    };
    for (const auto& c : cases) {
        ScriptedServer origin(Answering(c.answer));
        HttpRetriever r;
        const Fetched f = Fetch(origin.Url("/"), r);
        EXPECT_EQ(f.result, 2) << c.diagnostic;
        EXPECT_EQ(f.out, c.diagnostic);
        // The body of a redirect is not taken over: "no location" from the first row must not turn
        // up in the page.
        EXPECT_EQ(f.page, "");
        EXPECT_EQ(f.finalPosition, 12);
    }
    // Exactly one visit, from the last row: the first redirect was followed to this server and the
    // second was not.
    EXPECT_EQ(second.Accepted(), 1);
}

// Compares the complete header line, line ends included, so a different password gets the 401
// answer. The script handles one request and then ends, so a retry arrives as a second connection.
ScriptedServer::Script AuthServer()
{
    return [](ScriptedConnection& c) {
        const std::string request = c.ReadUntil("\r\n\r\n");
        // "clan:secret" in Base64
        if (request.find("\r\nAuthorization: Basic Y2xhbjpzZWNyZXQ=\r\n") != std::string::npos)
            c.Write(HttpAnswer("200 OK", "", "members only"));
        else
            c.Write(HttpAnswer("401 Unauthorized", "WWW-Authenticate: Basic realm=\"clan\"\r\n", "go away"));
    };
}

TEST(RetrieveHtml, UnauthorisedAsksForCredentialsAndRetriesOnce)
{
    // Two connections: the first request goes out without credentials, the second carries those
    // from the dialog.
    ScriptedServer server(AuthServer(), 2);
    test::ScopedUserInterface ui;
    ui.ui.credentialAnswers.push_back(Credentials{"clan", "secret"});
    const Fetched f = Fetch(server.Url("/private"));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.page, "members only");
    ASSERT_EQ(ui.ui.credentialRequests.size(), 1u);
    // The request shown to the user names the page that wants the credentials.
    EXPECT_NE(ui.ui.credentialRequests[0].find(server.Url("/private")), std::string::npos);
}

TEST(RetrieveHtml, DeclinedCredentialsRefuseAccess)
{
    ScriptedServer server(AuthServer(), 1);
    test::ScopedUserInterface ui; // answers cancel
    const Fetched f = Fetch(server.Url("/private"));
    // Cancelling gives 1 and not 2, as nothing failed in the transfer, and the body "go away" is
    // not kept.
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.page, "");
    EXPECT_NE(f.out.find("Access denied: Invalid password\n"), std::string::npos);
    EXPECT_EQ(f.finalPosition, 12);
}

TEST(RetrieveHtml, WrongCredentialsGiveTheSecondAnswer)
{
    ScriptedServer server(AuthServer(), 2);
    test::ScopedUserInterface ui;
    ui.ui.credentialAnswers.push_back(Credentials{"clan", "wrong"});
    HttpRetriever r;
    const Fetched f = Fetch(server.Url("/private"), r);
    // The second 401 is final and is read like an ordinary page, hence result 0. The rejected
    // login shows only in m_nStatus.
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(r.m_nStatus, 401);
    EXPECT_EQ(ui.ui.credentialRequests.size(), 1u) << "asked once only";
}

TEST(RetrieveHtml, TransferErrorsGiveTwo)
{
    // nobody listens on a port the scripted server just released
    unsigned short freePort;
    {
        ScriptedServer gone([](ScriptedConnection&) {}, 0);
        freePort = gone.Port();
    }
    // Uses the helper with progress on, so the error follows "Opening Internet..." on the same
    // line. The number in brackets is libcurl's error code, here for a failed connect.
    const Fetched refused = Fetch("http://127.0.0.1:" + std::to_string(freePort) + "/");
    EXPECT_EQ(refused.result, 2);
    EXPECT_EQ(refused.out.find("Opening Internet...Error: (7) "), 0u) << refused.out;
    EXPECT_EQ(refused.finalPosition, 12);

    // a server that drops the line in the middle of the body
    ScriptedServer dropper([](ScriptedConnection& c) {
        c.ReadUntil("\r\n\r\n");
        // Sends 7 of the promised 1000 bytes and then closes, which libcurl reports as a partial
        // file, code 18.
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial");
    });
    HttpRetriever r;
    const Fetched dropped = Fetch(dropper.Url("/"), r);
    EXPECT_EQ(dropped.result, 2);
    EXPECT_NE(dropped.out.find("Error: (18) "), std::string::npos) << dropped.out;
}

TEST(RetrieveHtml, AStalledServerFailsInsteadOfHanging)
{
    ScriptedServer silent([](ScriptedConnection& c) {
        c.ReadUntil("\r\n\r\n");
        c.Write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
        c.StaysSilent(5000); // until the client gives up
    });
    HttpRetriever r;
    // The limit of one second lies well below the server's five. Were it longer than the silence,
    // the server would close first and the error would be 18 for a partial file, not 28 for a
    // timeout.
    r.m_nStallTimeoutSec = 1;
    const Fetched f = Fetch(silent.Url("/"), r);
    EXPECT_EQ(f.result, 2);
    EXPECT_NE(f.out.find("Error: (28) "), std::string::npos) << f.out;
}

TEST(RetrieveHtml, AHugePageIsCutAtTheLimit)
{
    const std::string body(100000, 'x');
    ScriptedServer server(Answering(HttpAnswer("200 OK", "", body)));
    HttpRetriever r;
    r.m_nMaxPage = 4096;
    const Fetched f = Fetch(server.Url("/"), r);
    EXPECT_EQ(f.result, 2);
    // The page is filled exactly to the limit and stays readable, but the result is 2, so a cut
    // page cannot pass for a complete one.
    EXPECT_EQ(f.page, std::string(4096, 'x'));
    EXPECT_NE(f.out.find("larger than 4096 bytes"), std::string::npos);
}

// Responses of a recorded hostile server: after the first byte (the fuzz
// target's choice byte), raw responses separated by a line "~~~".
std::vector<std::string> RecordedResponses(const std::string& file)
{
    // Opened in binary mode, because the responses depend on their exact line ends.
    std::ifstream in(std::string(TARVIK_SOURCE_DIR) + "/fuzz/corpus/http_fetch/" + file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> responses;
    // A file that is missing or empty gives no responses. Without this check, substr at position 1
    // of an empty string would throw.
    if (bytes.empty())
        return responses;
    std::size_t pos = 1;
    for (;;) {
        const std::size_t sep = bytes.find("\n~~~\n", pos);
        // For "Xab\n~~~\ncd" the separator is found at 3, so the first piece is the 2 bytes from
        // position 1, "ab". The search resumes at 3 + 5 = 8, finds nothing more, and "cd" is the
        // last piece.
        responses.push_back(bytes.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos));
        if (sep == std::string::npos)
            return responses;
        pos = sep + 5;
    }
}

// A Digest 401, then after the credentials a second Digest 401 whose first
// header line is folded, then the page. Reusing one libcurl handle for both
// requests made libcurl 7.88 read freed memory (AddressSanitizer:
// heap-use-after-free in strlen under curl_easy_perform); the retriever now
// ends cleanly, with the page or a transfer error.
TEST(RetrieveHtml, ASecondDigestChallengeWithAFoldedHeaderEndsCleanly)
{
    const auto responses = RecordedResponses("http-digest-second-challenge.bin");
    // Fatal, since without all three recorded answers the exchange below would not be the one
    // described.
    ASSERT_EQ(responses.size(), 3u);
    // Counts requests across connections, so each new one gets the next recorded answer. Both this
    // and the responses are declared before the server, whose script refers to them, and therefore
    // outlive it.
    std::atomic<std::size_t> next{0};
    ScriptedServer server(
        [&](ScriptedConnection& c) {
            c.ReadUntil("\r\n\r\n");
            const std::size_t i = next++;
            // A request beyond the recorded ones gets no answer, and its connection just ends.
            if (i < responses.size())
                c.Write(responses[i]);
        },
        3);
    test::ScopedUserInterface ui;
    ui.ui.credentialAnswers.push_back(Credentials{"clan", "secret"});
    HttpRetriever r;
    const Fetched f = Fetch(server.Url("/list.html"), r);
    // The second challenge must be handled with the credentials already given, without asking the
    // user again.
    EXPECT_EQ(ui.ui.credentialRequests.size(), 1u);
    if (f.result == 0) {
        EXPECT_EQ(r.m_nStatus, 200);
        EXPECT_EQ(f.page.rfind("10.5.0.1 some words City1\r\n", 0), 0u) << f.page;
    } else {
        // The other permitted ending has to be a reported transfer error; any further result value
        // or a silent failure is wrong.
        EXPECT_EQ(f.result, 2) << f.out;
        EXPECT_NE(f.out.find("Error: ("), std::string::npos) << f.out;
    }
    EXPECT_EQ(f.finalPosition, 12);
}

TEST(RetrieveHtml, HeaderReadingOnBytes)
{
    std::string headers;
    // Feeds an interim 100 response and then the real one through the same text, the way headers
    // arrive one line at a time.
    for (const char* line : {"HTTP/1.1 100 Continue\r\n", "X-Early: 1\r\n", "\r\n", "HTTP/1.1 302 Found\r\n",
                             "location:   /next.html \r\n", "WWW-Authenticate: Digest realm=\"clan\", nonce=\"n\"\r\n"})
        AddResponseHeaderLine(headers, line);
    EXPECT_EQ(headers.find("X-Early"), std::string::npos) << "the interim response is forgotten";
    // The name matches regardless of case, and the blanks around the value and its line end are
    // stripped.
    EXPECT_EQ(HttpHeaderValue(headers, "Location"), "/next.html");
    EXPECT_EQ(HttpHeaderValue(headers, "X-Early"), std::nullopt);
    // value_or turns a missing header into an empty challenge, so that case fails the comparison
    // instead of reading an empty optional.
    EXPECT_EQ(ChallengeRealm(HttpHeaderValue(headers, "WWW-Authenticate").value_or("")), "clan");
    // Without a closing quote the realm runs to the end of the text.
    EXPECT_EQ(ChallengeRealm("Basic realm=\"unterminated"), "unterminated");

    // A server that sends headers without end keeps at most the limit.
    const std::string line(1000, 'h');
    // Offers 1000 lines of 1002 bytes, about a million bytes, on top of the headers already held.
    for (int i = 0; i < 1000; ++i)
        AddResponseHeaderLine(headers, line + "\r\n");
    EXPECT_LE(headers.size(), kMaxResponseHeaderBytes);
}

} // namespace
} // namespace tarvik
