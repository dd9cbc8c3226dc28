#include "ui/dialogs/network_settings.h"

#include "net/finger_client.h"
#include "platform/settings_store.h"

#include <algorithm>

namespace tarvik::ui {

namespace {
const char* const kRefresh = "Refresh";
const char* const kInternet = "Internet";
} // namespace

NetworkSettings NetworkSettings::Load()
{
    NetworkSettings s;
    s.oneAtATime = SettingsStore::GetInt(kRefresh, "OneAtATime", 0) != 0;
    s.inFlight = std::clamp(SettingsStore::GetInt(kRefresh, "ServersInFlight", 64), kMinInFlight, kMaxInFlight);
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
    SettingsStore::WriteInt(kRefresh, "OneAtATime", oneAtATime ? 1 : 0);
    SettingsStore::WriteInt(kRefresh, "ServersInFlight", std::clamp(inFlight, kMinInFlight, kMaxInFlight));
    SettingsStore::WriteString(kInternet, "ListFileHost", listFileHost);
    SettingsStore::WriteString(kInternet, "QuakeListHost", quakeListHost);
    SettingsStore::WriteString(kInternet, "QuakeWorldListHost", quakeWorldListHost);
    SettingsStore::WriteString(kInternet, "NewsHost", newsHost);
    SettingsStore::WriteString(kInternet, "NewsAccount", newsAccount);
    SettingsStore::WriteString(kInternet, "ReportAddress1", reportAddresses[0]);
    SettingsStore::WriteString(kInternet, "ReportAddress2", reportAddresses[1]);
}

std::array<std::string, 2> ReportAddresses()
{
    return {SettingsStore::GetString(kInternet, "ReportAddress1", "bugs@tarvik.org"),
            SettingsStore::GetString(kInternet, "ReportAddress2", "ideas@tarvik.org")};
}

} // namespace tarvik::ui
