#pragma once
// How a refresh asks its servers, from the settings store (not the clan
// file, so the clan file format stays as it is):
//   Refresh/OneAtATime       0 (default): the parallel refresh; 1: one server
//                            at a time, trying the kinds in turn
//   Refresh/ServersInFlight  servers asked at once by the parallel refresh at
//                            most, default 2048, kept within 1..4096; an
//                            upper bound: the pace decides how many go
//   Refresh/PacketsPerSecond the pace's budget: status requests per second
//                            at most (default 5000, kept within 10..100000);
//                            lower it for a slow line

#include "query/send_pacer.h"

namespace tarvik {

struct RefreshSettings {
    static constexpr int kDefaultInFlight = 2048;
    static constexpr int kMaxInFlight = 4096;
    static constexpr int kDefaultPacketsPerSecond = SendPacer::kDefaultPacketsPerSecond;
    static constexpr int kMinPacketsPerSecond = 10;
    static constexpr int kMaxPacketsPerSecond = 100000;

    bool oneAtATime = false;
    int serversInFlight = kDefaultInFlight;
    int packetsPerSecond = kDefaultPacketsPerSecond;

    static RefreshSettings Load();
    void Save() const;
};

} // namespace tarvik
