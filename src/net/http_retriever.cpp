/*
 * Fetches a page over plain HTTP with libcurl's blocking easy interface and appends its body to
 * the retriever's page text. Retrieve checks the URL, runs one GET, repeats it with credentials
 * after a 401 and follows a single redirect. The callbacks fill the Transfer of the GET in
 * progress, and the header readers then pick the challenge and the new location out of its raw
 * header text. A failure on the way throws a stop code that Retrieve turns into its return value,
 * so the final progress step is shown in that case too.
 */
#include "net/http_retriever.h"

#include "platform/user_interface.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvik {

namespace {

// Ends a fetch early with its result code.
struct RetrieveStop {
    // One of HttpRetriever's Result values; Retrieve returns it unchanged.
    int code;
};

// libcurl objects must go back through their own cleanup calls. unique_ptr skips the deleter when
// it holds null, so a failed creation needs no special case.
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Concurrent first callers wait until the one initialisation has finished; later calls do nothing.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// pos must not be greater than text.size(), because the subtraction below is unsigned and would
// wrap.
bool StartsWithNoCase(const std::string& text, std::size_t pos, const std::string& word)
{
    if (text.size() - pos < word.size())
        return false;
    // tolower is undefined for negative values, so bytes above 127 must pass through unsigned char
    // first.
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i]))
            != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// True when the parsed URL is http with a host.
bool IsHttpUrl(CURLU* handle)
{
    // curl_url_get hands out copies that the caller must free. Both pointers start as null, so the
    // frees below do no harm when a part is absent.
    char* scheme = nullptr;
    const bool parsed = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
    char* host = nullptr;
    const bool hasHost = curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    // An https URL may parse well and still ends here as false.
    const bool http = parsed && scheme && std::string(scheme) == "http" && hasHost;
    curl_free(scheme);
    curl_free(host);
    return http;
}

// What one GET brought back. status stays 0 when no response came.
struct Transfer {
    long status = 0;
    std::string headers; // raw headers of the last response
    std::string body;
    // Set by OnBody when it stops the transfer on purpose, so that this stop can be told from a
    // real write error.
    bool truncated = false;
    CURLcode rc = CURLE_OK;
    std::string error;
};

// What the callbacks get as their user pointer. It owns nothing and lives on the stack of one GET,
// which is long enough because curl_easy_perform blocks until the last callback has run.
struct Context {
    Transfer* transfer;
    std::size_t maxBody;
    HttpRetriever* owner;
    // Goes in and comes out: OnConnected clears it, and the GET copies it back for the next one.
    bool countConnectSteps;
    bool announce;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* ctx = static_cast<Context*>(user);
    // The full count is returned even if the line was dropped for size, since any other number
    // would make libcurl abort the transfer.
    const std::size_t n = size * count;
    AddResponseHeaderLine(ctx->transfer->headers, std::string_view(data, n));
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* ctx = static_cast<Context*>(user);
    const std::size_t n = size * count;
    std::string& body = ctx->transfer->body;
    // With maxBody 10, 8 bytes held and 5 arriving, 2 are appended and the transfer stops. A body
    // of exactly maxBody bytes is not truncated. The stored size never passes maxBody, so the
    // subtraction cannot wrap.
    if (body.size() + n > ctx->maxBody) {
        body.append(data, ctx->maxBody - body.size());
        ctx->transfer->truncated = true;
        return 0; // stops the transfer
    }
    body.append(data, n);
    return n;
}

// Called once the connection stands, just before the request goes out.
int OnConnected(void* user, char*, char*, int, int)
{
    auto* ctx = static_cast<Context*>(user);
    if (ctx->announce)
        std::cout << "Connection made!" << std::endl;
    // libcurl calls this for each request, the second pass of a Digest login included, so the flag
    // keeps the bar from counting the same steps again.
    if (ctx->countConnectSteps) {
        // connection, request, headers, send
        for (int i = 0; i < 4; ++i)
            ctx->owner->ShowStatus("");
        ctx->countConnectSteps = false;
    }
    // Any other value would make libcurl abort the transfer.
    return CURL_PREREQFUNC_OK;
}

// The request headers: the retriever's own, each only where no header of that
// name is present yet, then the cache bypass.
curl_slist* BuildHeaders(const std::string& own, unsigned flags)
{
    std::vector<std::string> lines;
    auto addIfNew = [&lines](const std::string& header) {
        const auto colon = header.find(':');
        if (colon == std::string::npos || colon == 0)
            return;
        // The colon is part of the compared name, so "Accept:" does not match a line
        // "Accept-Language: en".
        const std::string name = header.substr(0, colon + 1);
        for (const auto& l : lines)
            if (StartsWithNoCase(l, 0, name))
                return;
        lines.push_back(header);
    };
    // Cuts the text at line feeds and drops a trailing carriage return; blank lines are passed
    // over. The last line needs no line end.
    std::size_t pos = 0;
    while (pos < own.size()) {
        std::size_t end = own.find('\n', pos);
        if (end == std::string::npos)
            end = own.size();
        std::string line = own.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            addIfNew(line);
        pos = end + 1;
    }
    if (flags & HttpRetriever::kReloadFlag) {
        addIfNew("Cache-Control: no-cache");
        addIfNew("Pragma: no-cache");
    }
    // curl_slist_append copies each string, so the vector may go away. The caller owns the list,
    // which is null when there are no headers.
    curl_slist* list = nullptr;
    for (const auto& l : lines)
        list = curl_slist_append(list, l.c_str());
    return list;
}

} // namespace

// Returns the first matching header. One that is present with nothing after the colon gives an
// empty string, not nullopt.
std::optional<std::string> HttpHeaderValue(const std::string& headers, const std::string& name)
{
    std::size_t line = 0;
    while (line < headers.size()) {
        std::size_t end = headers.find('\n', line);
        if (end == std::string::npos)
            end = headers.size();
        if (StartsWithNoCase(headers, line, name + ":")) {
            // Skips the name and its colon, then trims blanks on both sides: "Location:  /a \r\n"
            // gives "/a".
            std::size_t v = line + name.size() + 1;
            while (v < end && (headers[v] == ' ' || headers[v] == '\t'))
                ++v;
            std::size_t e = end;
            while (e > v && (headers[e - 1] == '\r' || headers[e - 1] == ' ' || headers[e - 1] == '\t'))
                --e;
            return headers.substr(v, e - v);
        }
        line = end + 1;
    }
    return std::nullopt;
}

std::string ChallengeRealm(const std::string& challenge)
{
    // Basic realm="Staff" gives Staff. Without a closing quote the rest of the challenge is taken.
    const auto pos = challenge.find("realm=\"");
    if (pos == std::string::npos)
        return {};
    const auto start = pos + 7;
    const auto end = challenge.find('"', start);
    return challenge.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A line that does not fit is left out whole, so the kept text never ends in half a header.
void AddResponseHeaderLine(std::string& headers, std::string_view line)
{
    // An interim (1xx) response is followed by the real one: keep only the last.
    if (line.rfind("HTTP/", 0) == 0)
        headers.clear();
    if (headers.size() + line.size() <= kMaxResponseHeaderBytes)
        headers.append(line);
}

HttpRetriever::HttpRetriever()
{
    // Assigned in the body because the member is inherited and an initialiser list cannot name it.
    m_nFinalStep = 12;
}

HttpRetriever::~HttpRetriever()
{
    m_strPage.clear();
}

int HttpRetriever::Retrieve(std::string url)
{
    GlobalInit();
    m_strURL = url;
    m_nStatus = 0;
    int result = RETRIEVE_OK;
    // libcurl keeps only a pointer to this list, so it must outlive every GET below.
    std::unique_ptr<curl_slist, SlistDeleter> headers(BuildHeaders(m_strHeaders, m_dwFlags));
    // Shared by all GETs of this call, so a login retry or a redirect does not repeat the
    // connection steps.
    bool connectStepsPending = true;

    // One GET of target; on a client error reports it and stops with 2.
    // Every GET gets an easy handle of its own: libcurl 7.88 keeps a pointer
    // to the last stored response header across transfers of one handle, and
    // a response whose first header line is folded then appends to freed
    // memory (curl pull request 11103, May 2023; fuzz/repro/libcurl_folded_header.c).
    // Within one transfer (libcurl's own Digest retry) the pointer stays valid.
    auto get = [&](const std::string& target, const Credentials* credentials, long authKind) {
        Transfer t;
        // Zeroed so that an empty first byte shows that libcurl left no text of its own.
        char errbuf[CURL_ERROR_SIZE] = {};
        Context ctx{&t, m_nMaxPage, this, connectStepsPending, m_nProgress != 0};
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy)
            throw RetrieveStop{RETRIEVE_FAILED};
        CURL* c = easy.get();
        curl_easy_setopt(c, CURLOPT_URL, target.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L); // our own single-redirect rule runs
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, m_nConnectTimeoutSec);
        // Together with the next option: below 1 byte per second for m_nStallTimeoutSec seconds
        // ends the transfer.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, m_nStallTimeoutSec);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, m_nTotalTimeoutSec);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &ctx);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &ctx);
        curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnConnected);
        curl_easy_setopt(c, CURLOPT_PREREQDATA, &ctx);
        if (m_dwFlags & kReloadFlag)
            curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        // Only the retry after a 401 passes credentials, so the password is not sent on to a
        // redirect target.
        if (credentials) {
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, authKind);
            curl_easy_setopt(c, CURLOPT_USERNAME, credentials->user.c_str());
            curl_easy_setopt(c, CURLOPT_PASSWORD, credentials->password.c_str());
        }
        t.rc = curl_easy_perform(c);
        connectStepsPending = ctx.countConnectSteps;
        // Read before the error check, so m_nStatus also holds the status of a response that broke
        // off.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.status);
        m_nStatus = t.status;
        // OnBody's own stop shows up as CURLE_WRITE_ERROR. It is let through so that the start of
        // the page is kept and the size error is reported at the end.
        if (t.rc != CURLE_OK && !(t.truncated && t.rc == CURLE_WRITE_ERROR)) {
            std::string message = errbuf[0] ? errbuf : curl_easy_strerror(t.rc);
            if (message.size() > 1024)
                message.resize(1024);
            std::cout << "Error: (" << int(t.rc) << ") " << message << std::endl;
            throw RetrieveStop{RETRIEVE_FAILED};
        }
        return t;
    };

    try {
        UrlHandle parsed(curl_url());
        // The flag lets unknown schemes parse, which leaves the decision to IsHttpUrl. A text with
        // no scheme at all fails to parse.
        if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK
            || !IsHttpUrl(parsed.get())) {
            std::cout << "Error: can only use URLs beginning with http://" << std::endl;
            throw RetrieveStop{RETRIEVE_REFUSED};
        }
        if (m_nProgress) {
            std::cout << "Opening Internet..." << std::flush;
            ShowStatus("");
        }

        Transfer t = get(url, nullptr, 0);
        ShowStatus(""); // status read

        if (t.status == 401) {
            const std::string challenge = HttpHeaderValue(t.headers, "WWW-Authenticate").value_or("");
            const auto credentials = UI().AskCredentials(url, ChallengeRealm(challenge));
            if (!credentials) {
                std::cout << "Access denied: Invalid password\n" << std::flush;
                throw RetrieveStop{RETRIEVE_REFUSED};
            }
            // A missing challenge or one of another kind falls back to Basic.
            const long kind = StartsWithNoCase(challenge, 0, "Digest") ? long(CURLAUTH_DIGEST) : long(CURLAUTH_BASIC);
            t = get(url, &*credentials, kind);
        }
        ShowStatus(""); // raw headers
        ShowStatus("");

        // Other 3xx codes are not followed; their bodies are stored like any page.
        if (t.status == 301 || t.status == 302 || t.status == 303) {
            const auto location = HttpHeaderValue(t.headers, "Location");
            if (!location || location->empty()) {
                std::cout << "Error: Site redirects with no new location" << std::endl;
                throw RetrieveStop{RETRIEVE_FAILED};
            }
            if (m_nProgress) {
                std::cout << "Caution: redirected to " << *location << std::endl;
                ShowStatus("");
            }
            // A relative location is resolved against the page that sent it.
            if (curl_url_set(parsed.get(), CURLUPART_URL, location->c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
                std::cout << "Error: the redirected URL could not be parsed." << std::endl;
                throw RetrieveStop{RETRIEVE_FAILED};
            }
            // Unlike a bad starting URL, this counts as a failure (2), not a refusal (1).
            if (!IsHttpUrl(parsed.get())) {
                std::cout << "Error: the redirected URL does not reference a HTTP resource." << std::endl;
                throw RetrieveStop{RETRIEVE_FAILED};
            }
            char* next = nullptr;
            curl_url_get(parsed.get(), CURLUPART_URL, &next, 0);
            const std::string target = next ? next : "";
            curl_free(next);
            t = get(target, nullptr, 0);
            // After a redirect only 200 is accepted, so a second redirect or a 401 ends here.
            if (t.status != 200) {
                std::cout << "Error: Got status code " << t.status << std::endl;
                throw RetrieveStop{RETRIEVE_FAILED};
            }
        }

        ShowStatus("");
        std::cout << "Status Code is " << t.status << std::endl;
        // Never let the page grow past the cap, even over several fetches.
        const std::size_t room = m_nMaxPage > m_strPage.size() ? m_nMaxPage - m_strPage.size() : 0;
        // With a cap of 4194304 and 4194000 bytes held from earlier fetches, room is 304, so a
        // body of 1000 bytes adds 304 and the result is RETRIEVE_FAILED.
        m_strPage.append(t.body, 0, std::min(room, t.body.size()));
        if (t.truncated || t.body.size() > room) {
            std::cout << "Error: the page is larger than " << m_nMaxPage << " bytes; only its start was read"
                      << std::endl;
            result = RETRIEVE_FAILED;
        }
    } catch (const RetrieveStop& stop) {
        result = stop.code;
    }
    // Reached after a thrown stop as well, so the bar is completed on failures too.
    ShowFinalStep();
    return result;
}

} // namespace tarvik
