#pragma once
// How a refresh asks its servers, from the settings store (not the clan
// file, so the clan file format stays as it is):
//   Refresh/OneAtATime       0 (default): the parallel refresh; 1: one server
//                            at a time, trying the kinds in turn
//   Refresh/ServersInFlight  servers asked at once by the parallel refresh,
//                            default 64, kept within 1..1024

namespace tarvik {

struct RefreshSettings {
    static constexpr int kDefaultInFlight = 64;
    static constexpr int kMaxInFlight = 1024;

    bool oneAtATime = false;
    int serversInFlight = kDefaultInFlight;

    static RefreshSettings Load();
    void Save() const;
};

} // namespace tarvik
