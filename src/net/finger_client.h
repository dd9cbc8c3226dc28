#pragma once
// FingerClient: a minimal finger client (TCP 79) that fetches the daily news,
// the plan of one account on the news host.

#include "net/network_job.h"

#include <string>

namespace tarvik {

class FingerClient : public NetworkJob {
public:
    FingerClient();

    // Sends "/w user" to host and keeps what the server answers, read until
    // it closes the connection (at most kMaxReply bytes, at most m_nTimeoutMs
    // in all). 1 when a reply came, 0 otherwise (nothing resolved, socket
    // failure, or no data).
    int Query(std::string user, std::string host);
    // The news part of the reply: from "Plan:" on, or the whole reply.
    std::string PlanText() const;

    std::string m_strReply;
    int m_nPort = 79;
    int m_nTimeoutMs = 30000;

    static constexpr std::size_t kMaxReply = 5119;
};

// Fetches the daily news: the plan of account on host ("name" or
// "name:port", port 79 by default), with the wait cursor shown. 1 with news
// set to PlanText(), 0 on any failure (news untouched).
int FetchNews(const std::string& account, const std::string& host, std::string& news);
// The same from the news settings below.
int FetchNews(std::string& news);

// Where the news comes from: entries "NewsHost" (default news.tarvik.org)
// and "NewsAccount" (default tarviknews) of section "Internet" in the
// settings store.
std::string NewsHost();
std::string NewsAccount();

} // namespace tarvik
