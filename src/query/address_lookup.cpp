/*
 * Turns host text into IPv4 addresses and back on top of the platform's name lookup, for one host
 * or for a batch. The two string helpers fold failure into kNoAddress and drop the error number,
 * while ResolveQueryHost keeps the one from a failed name lookup in its result. ResolveQueryHosts
 * runs ResolveQueryHost on several threads that share only a counter and a presized result vector.
 */
#include "query/address_lookup.h"

#include "platform/name_lookup.h"
#include "platform/socket_error.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <thread>

namespace tarvik {

std::string HostToAddress(const std::string& host)
{
    // A valid address stands for itself; asking its reverse name first
    // would turn every address without one into "0.0.0.0".
    if (IsDottedAddress(host))
        return host;
    std::string dotted;
    int error = 0;
    if (LookupAddress(host, dotted, error))
        return dotted;
    return kNoAddress;
}

std::string AddressToHost(const std::string& dotted)
{
    if (!IsDottedAddress(dotted))
        return kNoAddress;
    std::string name;
    int error = 0;
    if (LookupHostName(dotted, name, error))
        return name;
    return kNoAddress;
}

std::string SplitHostPort(std::string& text)
{
    const auto last = text.rfind(':');
    if (last == std::string::npos)
        return {};
    std::string port = text.substr(last + 1);
    // The port is copied out first because this cut removes it: "a:b:80" leaves "a" and returns
    // "80".
    text.erase(text.find(':'));
    return port;
}

ResolvedHost ResolveQueryHost(const std::string& host)
{
    ResolvedHost r;
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) == 1) {
        r.ok = true;
        r.addresses.push_back(a.s_addr);
        std::string name;
        int error = 0;
        // A failed reverse lookup still counts as success: the dotted text becomes the name and
        // r.error stays 0.
        r.hostName = LookupHostName(host, name, error) ? name : host;
        return r;
    }
    std::string canonical;
    r.ok = LookupAddresses(host, 4, r.addresses, canonical, r.error);
    if (r.ok)
        r.hostName = canonical;
    return r;
}

std::unordered_map<std::string, ResolvedHost> ResolveQueryHosts(const std::vector<std::string>& hosts, int threads)
{
    std::unordered_map<std::string, ResolvedHost> results;
    std::vector<std::string> distinct;
    for (const auto& h : hosts)
        if (results.emplace(h, ResolvedHost{}).second)
            distinct.push_back(h);
    std::vector<ResolvedHost> resolved(distinct.size());
    // fetch_add hands each index to one thread, so no two threads write the same element and
    // resolved needs no lock.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < distinct.size();)
            resolved[i] = ResolveQueryHost(distinct[i]);
    };
    // The calling thread is one of the n workers: 16 threads and 3 distinct hosts start 2 extra
    // threads, and an empty list starts none.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(threads, 1)), distinct.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < n; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    for (std::size_t i = 0; i < distinct.size(); ++i)
        results[distinct[i]] = std::move(resolved[i]);
    return results;
}

std::string LookupErrorText(int code)
{
    switch (code) {
    case WSAHOST_NOT_FOUND: return "host not found";
    case WSATRY_AGAIN: return "try again";
    case WSANO_RECOVERY: return "no recovery";
    case WSANO_DATA: return "no address";
    default: return std::to_string(code);
    }
}

} // namespace tarvik
