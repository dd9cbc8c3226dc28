#pragma once
// QRetrieveHTML: fetches one web page over HTTP (libcurl, blocking) and keeps
// its text. Used by the server-list fetcher. Diagnostics go to stdout.

#include "net/cyber_prog.h"

#include <cstddef>
#include <string>

namespace tarvik {

class QRetrieveHTML : public QCyberProg {
public:
    // Results of Retrieve.
    enum Result { RETRIEVE_OK = 0, RETRIEVE_REFUSED = 1, RETRIEVE_FAILED = 2 };

    QRetrieveHTML();
    ~QRetrieveHTML() override;

    // Fetches url. 0: the body was read into m_strPage (whatever the status,
    // 404 included); 1: not an http:// URL, or access refused after 401;
    // 2: any other failure (redirect trouble, transfer error, page too big).
    // m_strPage keeps what was read before a failure. The progress bar ends
    // at m_nFinalStep (12).
    int Retrieve(std::string url);

    std::string m_strPage;      // appended to, never emptied by Retrieve
    std::string m_strURL;       // the URL of the last fetch
    long m_nStatus = 0;         // status of the last response read (0: none)
    int m_nStrip = 0;           // kept 0: bodies are stored as received
    int m_nProgress = 0;        // progress lines on stdout and two extra steps
    int m_nAccessType = 0;      // 0: the system's access (proxy from the environment)
    unsigned m_dwFlags = 0x80000000; // reload: always ask the origin server
    std::string m_strHeaders = "Accept: text/*\r\nUser-Agent: Tarvik's VudirAde\r\n";

    // Limits that keep a dead or hostile server from hanging or flooding us.
    long m_nConnectTimeoutSec = 20;
    long m_nStallTimeoutSec = 30;   // no byte for this long ends the transfer
    long m_nTotalTimeoutSec = 300;
    std::size_t m_nMaxPage = 4u << 20;

    static constexpr unsigned kReloadFlag = 0x80000000;
};

} // namespace tarvik
