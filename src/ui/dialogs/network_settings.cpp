/*
 * Gathers the network settings into one struct and writes them back to the settings store. Load
 * and Store are counterparts: the refresh values travel through RefreshSettings, the rest are
 * strings in the "Internet" section. An entry name or default changed on one side must match its
 * reader, or a stored value is no longer found.
 */
#include "ui/dialogs/network_settings.h"

#include "net/finger_client.h"
#include "platform/settings_store.h"

#include <algorithm>

namespace tarvik::ui {

namespace {
const char* const kInternet = "Internet";
} // namespace

NetworkSettings NetworkSettings::Load()
{
    NetworkSettings s;
    const RefreshSettings refresh = RefreshSettings::Load();
    s.oneAtATime = refresh.oneAtATime;
    s.inFlight = refresh.serversInFlight;
    s.packetsPerSecond = refresh.packetsPerSecond;
    s.listFileHost = SettingsStore::GetString(kInternet, "ListFileHost", "lists.tarvik.org");
    s.quakeListHost = SettingsStore::GetString(kInternet, "QuakeListHost", "quake.tarvik.org");
    s.quakeWorldListHost = SettingsStore::GetString(kInternet, "QuakeWorldListHost", "qw.tarvik.org");
    s.newsHost = NewsHost();
    s.newsAccount = NewsAccount();
    s.reportAddresses = ReportAddresses();
    return s;
}

void NetworkSettings::Store() const
{
    RefreshSettings refresh;
    refresh.oneAtATime = oneAtATime;
    // Limits are applied on writing, not in Load: an inFlight of 0 is saved as 1, and a value
    // above kMaxInFlight is saved as that maximum. The struct itself keeps what it held.
    refresh.serversInFlight = std::clamp(inFlight, kMinInFlight, kMaxInFlight);
    refresh.packetsPerSecond = std::clamp(packetsPerSecond, kMinPacketsPerSecond, kMaxPacketsPerSecond);
    refresh.Save();
    SettingsStore::WriteString(kInternet, "ListFileHost", listFileHost);
    SettingsStore::WriteString(kInternet, "QuakeListHost", quakeListHost);
    SettingsStore::WriteString(kInternet, "QuakeWorldListHost", quakeWorldListHost);
    SettingsStore::WriteString(kInternet, "NewsHost", newsHost);
    SettingsStore::WriteString(kInternet, "NewsAccount", newsAccount);
    // Index 0 belongs to ReportAddress1 and index 1 to ReportAddress2, the order in which
    // ReportAddresses returns them.
    SettingsStore::WriteString(kInternet, "ReportAddress1", reportAddresses[0]);
    SettingsStore::WriteString(kInternet, "ReportAddress2", reportAddresses[1]);
}

std::array<std::string, 2> ReportAddresses()
{
    return {SettingsStore::GetString(kInternet, "ReportAddress1", "bugs@tarvik.org"),
            SettingsStore::GetString(kInternet, "ReportAddress2", "ideas@tarvik.org")};
}

} // namespace tarvik::ui
