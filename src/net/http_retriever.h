#pragma once
// HttpRetriever: fetches one web page over HTTP (libcurl, blocking) and keeps
// its text. Used by the server-list fetcher. Diagnostics go to stdout.

#include "net/network_job.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

class HttpRetriever : public NetworkJob {
public:
    // Results of Retrieve.
    enum Result { RETRIEVE_OK = 0, RETRIEVE_REFUSED = 1, RETRIEVE_FAILED = 2 };

    HttpRetriever();
    ~HttpRetriever() override;

    // Fetches url. 0: the body was read into m_strPage (whatever the status,
    // 404 included); 1: not an http:// URL, or access refused after 401;
    // 2: any other failure (redirect trouble, transfer error, page too big).
    // m_strPage keeps what was read before a failure. The progress bar ends
    // at m_nFinalStep (12).
    int Retrieve(std::string url);

    std::string m_strPage; // appended to, never emptied by Retrieve
    std::string m_strURL; // the URL of the last fetch
    long m_nStatus = 0; // status of the last response read (0: none)
    int m_nStrip = 0; // kept 0: bodies are stored as received
    int m_nProgress = 0; // progress lines on stdout and two extra steps
    int m_nAccessType = 0; // 0: the system's access (proxy from the environment)
    unsigned m_dwFlags = 0x80000000; // reload: always ask the origin server
    std::string m_strHeaders = "Accept: text/*\r\nUser-Agent: Tarvik's VudirAde\r\n";

    // Limits that keep a dead or hostile server from hanging or flooding us.
    long m_nConnectTimeoutSec = 20;
    long m_nStallTimeoutSec = 30; // no byte for this long ends the transfer
    long m_nTotalTimeoutSec = 300;
    std::size_t m_nMaxPage = 4u << 20;

    static constexpr unsigned kReloadFlag = 0x80000000;
};

// The retriever's reading of response headers, on plain bytes.
// Header bytes kept of one response; the rest is dropped.
inline constexpr std::size_t kMaxResponseHeaderBytes = 256 * 1024;
// Adds one raw header line (with its line end) of a response to headers; a
// status line starts them afresh, so an interim 1xx response is forgotten.
void AddResponseHeaderLine(std::string& headers, std::string_view line);
// The value of the header named name (at the start of a header line, any
// case), without its line end; nothing when absent.
std::optional<std::string> HttpHeaderValue(const std::string& headers, const std::string& name);
// The realm="..." of an authentication challenge ("" when none).
std::string ChallengeRealm(const std::string& challenge);

} // namespace tarvik
