#pragma once
// The program's network settings that live in the settings store rather than
// in the clan file: how a refresh queries servers, where the server lists and
// the daily news come from, and where problem and idea reports go.
//
// Keys (section/entry) and defaults:
//   Refresh/OneAtATime            0: the parallel refresh; 1: one server at a time
//   Refresh/ServersInFlight       64 (servers asked at once by the parallel
//                                 refresh, 1..1024)
// (the two refresh values are the ones the refresh workers read)
//   Internet/ListFileHost         lists.tarvik.org
//   Internet/QuakeListHost        quake.tarvik.org
//   Internet/QuakeWorldListHost   qw.tarvik.org
//   Internet/NewsHost             news.tarvik.org
//   Internet/NewsAccount          tarviknews
//   Internet/ReportAddress1       bugs@tarvik.org
//   Internet/ReportAddress2       ideas@tarvik.org

#include <array>
#include <string>

namespace tarvik::ui {

struct NetworkSettings {
    bool oneAtATime = false;
    int inFlight = 64;
    std::string listFileHost;
    std::string quakeListHost;
    std::string quakeWorldListHost;
    std::string newsHost;
    std::string newsAccount;
    std::array<std::string, 2> reportAddresses;

    // Reads every value (defaults where nothing is stored).
    static NetworkSettings Load();
    // Writes every value.
    void Store() const;

    static constexpr int kMinInFlight = 1;
    static constexpr int kMaxInFlight = 1024;
};

// The makers' two report addresses, in their configured order.
std::array<std::string, 2> ReportAddresses();

} // namespace tarvik::ui
