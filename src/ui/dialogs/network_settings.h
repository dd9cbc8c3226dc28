#pragma once
// The program's network settings that live in the settings store rather than
// in the clan file: how a refresh queries servers, where the server lists and
// the daily news come from, and where problem and idea reports go.
//
// Keys (section/entry) and defaults:
//   Refresh/OneAtATime, Refresh/ServersInFlight, Refresh/PacketsPerSecond
//                                 how a refresh asks its servers (read and
//                                 written through RefreshSettings, which the
//                                 refresh workers read; defaults there)
//   Internet/ListFileHost         lists.tarvik.org
//   Internet/QuakeListHost        quake.tarvik.org
//   Internet/QuakeWorldListHost   qw.tarvik.org
//   Internet/NewsHost             news.tarvik.org
//   Internet/NewsAccount          tarviknews
//   Internet/ReportAddress1       bugs@tarvik.org
//   Internet/ReportAddress2       ideas@tarvik.org

#include "refresh/refresh_settings.h"

#include <array>
#include <string>

namespace tarvik::ui {

struct NetworkSettings {
    bool oneAtATime = false;
    int inFlight = RefreshSettings::kDefaultInFlight;
    int packetsPerSecond = RefreshSettings::kDefaultPacketsPerSecond;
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
    static constexpr int kMaxInFlight = RefreshSettings::kMaxInFlight;
    static constexpr int kMinPacketsPerSecond = RefreshSettings::kMinPacketsPerSecond;
    static constexpr int kMaxPacketsPerSecond = RefreshSettings::kMaxPacketsPerSecond;
};

// The makers' two report addresses, in their configured order.
std::array<std::string, 2> ReportAddresses();

} // namespace tarvik::ui
